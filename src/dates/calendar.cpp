// The month calendar in the lower right corner: drawn on request, kept on
// the screen and redrawn in place for the next month asked for.
#include <cstdio>
#include <string>

#include "dates/dates.h"
#include "frame/state.h"
#include "kit/kit.h"
#include "ui/ui.h"

int16_t calendar_open = 0;
int calendar_window = 0;

namespace {

constexpr int CAL_ROWS = 7;
constexpr int CAL_COLS = 24;
constexpr int CAL_ATTR = 1;
constexpr int TODAY_ATTR = 9;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// "%d" at pos: blanks, a sign, digits; saturating. False when no number.
bool read_number(std::string_view s, std::size_t& pos, long& out) {
    std::size_t p = pos;
    while (p < s.size() && is_space(s[p])) ++p;
    bool negative = false;
    if (p < s.size() && (s[p] == '+' || s[p] == '-')) negative = s[p++] == '-';
    if (p >= s.size() || !is_digit(s[p])) return false;
    long value = 0;
    for (; p < s.size() && is_digit(s[p]); ++p)
        if (value < 100000000) value = value * 10 + (s[p] - '0');
    out = negative ? -value : value;
    pos = p;
    return true;
}

int close_calendar() {
    if (calendar_open) {
        kit::close_window(calendar_window);
        calendar_open = 0;
        calendar_window = 0;
    }
    return 0;
}

// Month and year named by the text; false when it names no month.
bool month_of(std::string text, int& month, int& year) {
    std::string copy = text;
    for (char& c : copy)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (std::size_t i = 0; i < 12; ++i) {
        const std::size_t at = copy.find(month_names[i]);
        if (at == std::string::npos) continue;
        std::size_t p = at;
        while (p < text.size() && !is_digit(text[p])) ++p;
        if (p < text.size()) {
            long y = 0;
            read_number(text, p, y);
            text = std::to_string(i + 1) + "/" + std::to_string(y);
        } else {
            text = std::to_string(i + 1);
        }
        break;
    }

    std::size_t pos = 0;
    long m = 0, y = 0;
    if (!read_number(text, pos, m)) return false;
    bool have_year = false;
    if (text.find('/') != std::string::npos && pos < text.size() && text[pos] == '/') {
        ++pos;
        have_year = read_number(text, pos, y);
        if (have_year && y < 1000) y += 1900;
    }
    if (m < 1 || m > 12) return false;
    if (!have_year) {
        // The next time this month comes round; the current month is this year's.
        check_system_date();
        y = today_date.year + (m < today_date.month ? 1 : 0);
    }
    // The calendar has four digits of year to show.
    if (y < 1 || y > 9999) return false;
    month = static_cast<int>(m);
    year = static_cast<int>(y);
    return true;
}

}  // namespace

int show_calendar(std::string_view text) {
    input_help_hook = nullptr;

    int month = 0, year = 0;
    if (!month_of(std::string(text), month, year)) return close_calendar();

    if (!calendar_open) {
        const int w = kit::open_window(CAL_ROWS, CAL_COLS, CAL_ATTR);
        if (w < 0) return w;
        kit::set_border(w, CAL_ATTR, kit::BORDER_DOUBLE);
        kit::place_window(w, 17, 52);
        calendar_window = w;
        calendar_open = 1;
    }
    const int w = calendar_window;
    char title[32];
    std::snprintf(title, sizeof title, " %2d/%d ", month, year);
    kit::set_title(w, CAL_ATTR, title);
    kit::show_window(w, 1);

    const std::string blanks(CAL_COLS - 1, ' ');
    kit::print_at_attr(w, 0, 1, CAL_ATTR, " Su Mo Tu We Th Fr Sa ");
    for (int r : {1, 2, 3, 4, 6}) kit::print_at(w, r, 1, blanks);

    check_system_date();
    const bool this_month = today_date.year == year && today_date.month == month;
    int j = weekday_of(year, month, 1);
    int row = 1;
    int result = 0;
    auto print_day = [&](int d) {
        if (this_month && d == today_date.day)
            result = kit::printf_at_attr(w, row, 3 * j + 1, TODAY_ATTR, "%2d", d);
        else
            result = kit::printf_at(w, row, 3 * j + 1, "%2d", d);
        ++j;
    };
    for (int d = 1; d <= days_per_month[static_cast<std::size_t>(month)]; ++d) {
        print_day(d);
        if (j == 7) {
            j = 0;
            ++row;
        }
    }
    if (month == 2 && kit::is_leap_year(year)) print_day(29);

    // What is left of an earlier, longer month goes.
    const int col = 3 * j + 1;
    if (col < CAL_COLS) result = kit::print_at(w, row, col, blanks.substr(0, CAL_COLS - col));
    if (row + 1 < CAL_ROWS) result = kit::print_at(w, row + 1, col, blanks.substr(0, CAL_COLS - col));
    return result;
}

void ask_calendar_month() {
    // F1 in this prompt must not open another one over it.
    void (*const hook)() = input_help_hook;
    input_help_hook = nullptr;
    std::string text;
    read_line(7, 13, "Enter Month - MM or MM/YY for calendar.", text, 16);
    input_help_hook = hook;
    if (!text.empty()) show_calendar(text);
}
