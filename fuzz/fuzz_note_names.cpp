// Note file names as the directory search may return them: the name
// parser accepts only the exact form, and whatever it accepts can be
// titled, listed and ordered.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dates/dates.h"
#include "dos/dos.h"
#include "core/core.h"
#include "kit/kit.h"
#include "notes/notes_internal.h"
#include "notes/notes.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    dos::set_test_date(1994, 3, 16);
    kit::start_headless();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    using namespace core;
    Settings settings;
    settings.day_before_month = (data[0] & 1) != 0;
    const std::string_view name(reinterpret_cast<const char*>(data + 1), size - 1);

    NoteName n;
    const bool parsed = parse_note_name(name, n);
    if (parsed) {
        if (name.size() != 12 || n.priority < 0 || n.priority > 9) __builtin_trap();
        if (n.date.month < 0 || n.date.month > 99 || n.date.day < 0 || n.date.day > 99) __builtin_trap();
        if (n.date.year < 1987 || n.date.year > 2086) __builtin_trap();
        if (compare_note_names(name, name) != 0 || !same_date(name, name)) __builtin_trap();
        // A parsed name reads back as itself and can be titled and listed.
        if (note_file_name(n) != name) __builtin_trap();
        if (notes::note_title(settings, n).size() > 40) __builtin_trap();
        if (notes::note_list_date(settings, n).size() > 11) __builtin_trap();
    }
    same_date(name, "AA031694");
    return 0;
}
