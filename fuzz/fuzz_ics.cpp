// iCalendar files as they may come from anywhere: any bytes, fed in two
// pieces split where the input says. Whatever the file holds, the reader
// ends (with an error or not), every event it hands over is one KIVEL can
// file, and the same bytes in other pieces give the same events.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/note_name.h"
#include "exchange/exchange.h"
#include "notes/notes.h"

namespace {

using namespace exchange;

struct Seen {
    std::vector<std::string> lines;
    std::size_t events = 0;
    std::string error;
};

void check(const IcsEntry& e, Seen& seen) {
    ++seen.events;
    // Taken: dates and the lines to file on them. Not taken: why, and no
    // date. Neither: a word about the file (another calendar begins) or an
    // instance that an event of its own replaces, with nothing to file.
    if (!e.skipped.empty() && !e.dates.empty()) __builtin_trap();
    if (!e.dates.empty() && e.lines.empty()) __builtin_trap();
    if (e.skipped.empty() && e.dates.empty() && (!e.lines.empty() || !e.categories.empty() || e.exact))
        __builtin_trap();
    // An event over several days: the lines of each day, the first's the note's.
    if (!e.lines_of.empty() && (e.lines_of.size() < e.dates.size() || e.lines_of.front() != e.lines)) __builtin_trap();
    if (e.priority < 1 || e.priority > 5) __builtin_trap();
    if (e.dates.size() > static_cast<std::size_t>(REPEAT_DAYS)) __builtin_trap();
    for (const dos::Date& d : e.dates)
        if (!core::note_can_carry(d.year) || d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31) __builtin_trap();
    std::size_t bytes = 0;
    for (const std::string& line : e.lines) {
        if (line.find('\n') != std::string::npos || line.find('\r') != std::string::npos) __builtin_trap();
        bytes += line.size() + 2;
        seen.lines.push_back(line);
    }
    if (!e.exact && e.lines.size() > 1 && bytes > static_cast<std::size_t>(notes::NOTE_TEXT_MAX)) __builtin_trap();
    if (!e.note_name.empty()) {
        core::NoteName n;
        if (!core::parse_note_name(e.note_name, n)) __builtin_trap();
    }
}

Seen run(std::string_view input, std::size_t split) {
    Seen seen;
    IcsReader reader;
    reader.today = {2020, 2, 29};
    const IcsSink sink = [&seen](const IcsEntry& e) { check(e, seen); };
    if (ics_feed(reader, input.substr(0, split), sink) && ics_feed(reader, input.substr(split), sink))
        ics_finish(reader, sink);
    seen.error = reader.error;
    return seen;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const Seen whole = run(input, input.size());
    const Seen halves = run(input, size > 0 ? data[0] % size : 0);
    if (whole.error != halves.error || whole.events != halves.events || whole.lines != halves.lines) __builtin_trap();
    return 0;
}
