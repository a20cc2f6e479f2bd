// Typed dates, month texts and note file names: whatever the bytes, the
// parsers must not crash, and an accepted date must be a real one.
//
// Byte 0 chooses the mode: bit 0 dates from today only, bit 1 day before
// month. The rest is the text; for the note-name order it is split in two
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

core::Session* session = nullptr;  // the calendar stays open from one input to the next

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
    const DateRange range = (data[0] & 1) != 0 ? DateRange::FROM_TODAY : DateRange::ANY;
    const DayOrder order = day_order(((data[0] >> 1) & 1) != 0);
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    const dos::Date today{1994, 3, 16};

    const TypedDate typed = read_typed_date(input, order);
    if (typed.form == TypedDate::Form::DAYS_ON && (typed.days < 0 || typed.days > INT16_MAX)) __builtin_trap();
    if (typed.form == TypedDate::Form::WEEKDAY && (typed.weekday < 0 || typed.weekday > 6)) __builtin_trap();
    if (const auto out = resolve_date(typed, today, range)) {
        check_valid(*out);
        if (range == DateRange::FROM_TODAY && *out < today) __builtin_trap();
    }
    // A date that is no note's is refused, never taken in part.
    if (typed.form == TypedDate::Form::NONE && parse_date(today, DateRange::ANY, order, input)) __builtin_trap();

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
