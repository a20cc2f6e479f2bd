// vCard files as they may come from anywhere: any bytes, fed whole and in
// two pieces. The reader must end, hand over cards whose fields hold no
// line break where the phone list cannot take one, and give the same cards
// whatever the pieces.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/exchange.h"

namespace {

using namespace exchange;

struct Seen {
    std::vector<std::string> fields;
    std::string error;
};

std::string written_name(const std::string& name) {
    std::string out;
    for (std::size_t at = 0; at < name.size();) {
        if (name.compare(at, NAME_BLANK.size(), NAME_BLANK) == 0) {
            out += ' ';
            at += NAME_BLANK.size();
        } else {
            out += name[at++];
        }
    }
    const std::size_t first = out.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return out.substr(first, out.find_last_not_of(" \t") - first + 1);
}

Seen run(std::string_view input, std::size_t split) {
    Seen seen;
    VcardReader reader;
    const VcardSink sink = [&seen](const VcardCard& c) {
        if (c.name.find_first_of("\r\n") != std::string::npos) __builtin_trap();
        if (c.number.find_first_of("\r\n") != std::string::npos) __builtin_trap();
        if (c.note.find('\r') != std::string::npos) __builtin_trap();
        if (c.name.size() > VCARD_LINE_MAX || c.number.size() > VCARD_LINE_MAX || c.note.size() > VCARD_LINE_MAX)
            __builtin_trap();
        seen.fields.insert(seen.fields.end(), {c.name, c.number, c.note});
    };
    if (vcard_feed(reader, input.substr(0, split), sink) && vcard_feed(reader, input.substr(split), sink))
        vcard_finish(reader, sink);
    seen.error = reader.error;
    // What the writer makes of a card, the reader takes back unchanged.
    // (A number the reader shortens, "tel:...", aside.)
    const auto plain_number = [](std::string n) {
        for (char& c : n) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        return n.compare(0, 4, "tel:") != 0;
    };
    if (seen.fields.size() >= 3 && seen.fields[0].size() + seen.fields[2].size() < 4096 &&
        plain_number(seen.fields[1])) {
        Seen back;
        VcardReader again;
        const std::optional<std::string> number = seen.fields[1].empty() ? std::nullopt : std::optional(seen.fields[1]);
        const std::string card = vcard_of({seen.fields[0], number, seen.fields[2]});
        const VcardSink keep = [&back](const VcardCard& c) {
            back.fields.insert(back.fields.end(), {c.name, c.number, c.note});
        };
        if (!vcard_feed(again, card, keep) || !vcard_finish(again, keep) || back.fields.size() != 3) __builtin_trap();
        // The writer keeps the phone list's name blank as a blank, which
        // the reader trims at the ends like any other.
        if (back.fields[0] != written_name(seen.fields[0]) || back.fields[1] != seen.fields[1] ||
            back.fields[2] != seen.fields[2])
            __builtin_trap();
    }
    return seen;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const Seen whole = run(input, input.size());
    const Seen halves = run(input, size > 0 ? data[0] % size : 0);
    if (whole.error != halves.error || whole.fields != halves.fields) __builtin_trap();
    return 0;
}
