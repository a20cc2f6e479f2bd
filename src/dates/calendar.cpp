// The month calendar in the lower right corner: drawn on request, kept on
// the screen and redrawn in place for the next month asked for.
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "dates/dates.h"
#include "dates/dates_internal.h"
#include "core/core.h"
#include "kit/kit.h"
#include "ui/ui.h"

namespace dates {

using namespace detail;

namespace {

constexpr int CAL_ROWS = 7;
constexpr int CAL_COLS = 24;
constexpr int CAL_ATTR = ui::ATTR_PROMPT;
constexpr int TODAY_ATTR = 9;

int close_calendar(core::State& state) {
    if (state.calendar_window != 0) {
        kit::close_window(state.calendar_window);
        state.calendar_window = 0;
    }
    return 0;
}

// What a month text says: "3", "3/95", "march", "mar 95"; the year as typed.
struct TypedMonth {
    int month = 0;
    std::optional<int> year;
};

// A month name anywhere (the first in the calendar's order) and the first
// number after it; else a number, and one after a slash right behind it.
std::optional<TypedMonth> read_month(std::string_view text) {
    if (const std::optional<FoundMonth> found = find_month_name(text)) {
        TypedMonth typed{found->month, std::nullopt};
        std::size_t p = next_digit(text, found->at);
        if (int y = 0; p < text.size() && scan_int(text, p, y)) typed.year = y;
        return typed;
    }
    std::size_t pos = 0;
    TypedMonth typed;
    if (!scan_int(text, pos, typed.month)) return std::nullopt;
    if (int y = 0; pos < text.size() && text[pos] == '/' && scan_int(text, ++pos, y)) typed.year = y;
    return typed;
}

// Month and year named by the text; false when it names no month.
bool month_of(core::State& state, std::string_view text, int& month, int& year) {
    const std::optional<TypedMonth> typed = read_month(text);
    if (!typed || typed->month < 1 || typed->month > 12) return false;
    int y = 0;
    if (typed->year) {
        y = *typed->year < 1000 ? *typed->year + 1900 : *typed->year;
    } else {
        // The next time this month comes round; the current month is this year's.
        check_system_date(state);
        y = state.today_date.year + (typed->month < state.today_date.month ? 1 : 0);
    }
    // The calendar has four digits of year to show.
    if (y < 1 || y > 9999) return false;
    month = typed->month;
    year = y;
    return true;
}

}  // namespace

int show_calendar(core::Session& s, std::string_view text) {
    s.ui.input_help_hook = nullptr;

    int month = 0, year = 0;
    if (!month_of(s.core, text, month, year)) return close_calendar(s.core);

    if (s.core.calendar_window == 0) {
        const int w = ui::open_framed_window({CAL_ROWS, CAL_COLS, CAL_ATTR, 17, 52, kit::BORDER_DOUBLE, {}, 0, false});
        if (w < 0) return w;
        s.core.calendar_window = w;
    }
    const int w = s.core.calendar_window;
    char title[32];
    std::snprintf(title, sizeof title, " %2d/%d ", month, year);
    kit::set_title(w, CAL_ATTR, title);
    kit::show_window(w, 1);

    const std::string blanks(CAL_COLS - 1, ' ');
    kit::print_at_attr(w, 0, 1, CAL_ATTR, " Su Mo Tu We Th Fr Sa ");
    for (int r : {1, 2, 3, 4, 6}) kit::print_at(w, r, 1, blanks);

    const dos::Date& today = s.core.today_date;
    check_system_date(s.core);
    const bool this_month = today.year == year && today.month == month;
    int j = dos::weekday({year, month, 1});
    int row = 1;
    int result = 0;
    auto print_day = [&](int d) {
        if (this_month && d == today.day)
            result = kit::printf_at_attr(w, row, 3 * j + 1, TODAY_ATTR, "%2d", d);
        else
            result = kit::printf_at(w, row, 3 * j + 1, "%2d", d);
        ++j;
    };
    for (int d = 1; d <= dos::month_length(year, month); ++d) {
        print_day(d);
        if (j == 7) {
            j = 0;
            ++row;
        }
    }

    // What is left of an earlier, longer month goes.
    const int col = 3 * j + 1;
    if (col < CAL_COLS) result = kit::print_at(w, row, col, blanks.substr(0, CAL_COLS - col));
    if (row + 1 < CAL_ROWS) result = kit::print_at(w, row + 1, col, blanks.substr(0, CAL_COLS - col));
    return result;
}

void ask_calendar_month(core::Session& s) {
    // F1 in this prompt must not open another one over it.
    std::function<void()> hook = std::exchange(s.ui.input_help_hook, nullptr);
    std::string text;
    ui::ask_line(s.ui, 7, 13, "Enter Month - MM or MM/YY for calendar.", text, 16);
    s.ui.input_help_hook = std::move(hook);
    if (!text.empty()) show_calendar(s, text);
}

}  // namespace dates
