// Typed dates, month texts and note file names: whatever the bytes, the
// parsers must not crash, and an accepted date must be a real one.
//
// Byte 0 chooses the mode: bit 0 future_only, bit 1 the day-before-month
// option. The rest is the text; for the note-name order it is split in two
// at its first '|'.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dates/dates.h"
#include "dos/dos.h"
#include "core/core.h"
#include "kit/kit.h"

namespace {

void check_valid(const dos::Date& d) {
    if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > dos::month_length(d.year, d.month) || d.year < 1)
        __builtin_trap();
}

}  // namespace

namespace {

core::Session* session = nullptr;   // the calendar stays open from one input to the next

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    dos::set_test_date(1994, 3, 16);
    kit::start_headless();
    session = new core::Session;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    using namespace dates;
    const bool future_only = (data[0] & 1) != 0;
    core::set_param_day_before_month(static_cast<int16_t>((data[0] >> 1) & 1));
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    const dos::Date today{1994, 3, 16};

    std::string text(input);
    if (const auto out = parse_date(today, future_only, text)) {
        check_valid(*out);
        if (future_only && *out < today) __builtin_trap();
    }

    std::string expanded(input);
    const std::string before = expanded;
    if (expand_month_name(today, expanded) < 0 && expanded != before) __builtin_trap();

    if (const auto out = check_date(today, future_only, input)) check_valid(*out);

    const std::size_t bar = input.find('|');
    const std::string_view a = input.substr(0, bar);
    const std::string_view b = bar == std::string_view::npos ? std::string_view() : input.substr(bar + 1);
    const int ab = core::compare_note_names(a, b);
    const int ba = core::compare_note_names(b, a);
    if ((ab > 0) != (ba < 0) || (ab == 0) != (ba == 0)) __builtin_trap();

    show_calendar(*session, input);
    const int w = session->core.calendar_window;
    if (w != 0 && kit::headless::window_info(w).rows != 7) __builtin_trap();
    return 0;
}
