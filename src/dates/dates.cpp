// The date parser and the date prompt.
#include "dates/dates.h"

#include <climits>
#include <cstdio>

#include "dates/dates_internal.h"
#include "core/core.h"
#include "ui/ui.h"

namespace dates {

const std::array<const char*, 13> month_names = {
    "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec", ""};
const std::array<const char*, 7> weekday_abbrevs = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};

namespace detail {

std::string lower_copy(std::string_view text) {
    std::string copy(text);
    for (char& c : copy) c = lower(c);
    return copy;
}

bool scan_int(std::string_view s, std::size_t& pos, int& out, std::size_t width) {
    std::size_t p = pos;
    while (p < s.size() && is_space(s[p])) ++p;
    const std::size_t start = p;
    auto room = [&] { return width == 0 || p - start < width; };
    bool negative = false;
    if (p < s.size() && room() && (s[p] == '+' || s[p] == '-')) {
        negative = s[p] == '-';
        ++p;
    }
    long long value = 0;
    bool any = false;
    while (p < s.size() && room() && is_digit(s[p])) {
        if (value <= INT_MAX) value = value * 10 + (s[p] - '0');
        any = true;
        ++p;
    }
    if (!any) return false;
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    if (value < INT_MIN) value = INT_MIN;
    out = static_cast<int>(value);
    pos = p;
    return true;
}

}  // namespace detail

using namespace detail;

namespace {

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool scan_literal(std::string_view s, std::size_t& pos, std::string_view literal) {
    if (s.substr(pos, literal.size()) != literal) return false;
    pos += literal.size();
    return true;
}

// "%d/%d/%d": the number of values read, as sscanf counts them.
int scan_mdy(std::string_view s, int& month, int& day, int& year) {
    std::size_t pos = 0;
    if (!scan_int(s, pos, month)) return 0;
    if (!scan_literal(s, pos, "/") || !scan_int(s, pos, day)) return 1;
    if (!scan_literal(s, pos, "/") || !scan_int(s, pos, year)) return 2;
    return 3;
}

std::string format_date(int a, int b, int c) {
    char text[48];
    std::snprintf(text, sizeof text, "%d/%d/%d", a, b, c);
    return text;
}

int with_century(int year) {
    return year < 1900 ? core::full_year(year) : year;
}

// The index of the weekday abbreviation the text begins with, or -1.
int weekday_index(std::string_view text) {
    if (text.size() < 2) return -1;
    for (std::size_t i = 0; i < weekday_abbrevs.size(); ++i) {
        const char* abbrev = weekday_abbrevs[i];
        if (lower(text[0]) == lower(abbrev[0]) && lower(text[1]) == lower(abbrev[1]))
            return static_cast<int>(i);
    }
    return -1;
}

int count_slashes(std::string_view text) {
    int n = 0;
    for (char c : text) n += c == '/';
    return n;
}

}  // namespace

int expand_month_name(const dos::Date& today, std::string& text) {
    const std::string copy = lower_copy(text);
    int month = 0;
    for (std::size_t i = 0; i < 12; ++i) {
        if (copy.find(month_names[i]) != std::string::npos) {
            month = static_cast<int>(i) + 1;
            break;
        }
    }
    if (month == 0) return -1;

    std::size_t p = 0;
    while (p < text.size() && !is_digit(text[p])) ++p;
    if (p == text.size()) return -1;
    int day = 0;
    scan_int(text, p, day);
    while (p < text.size() && !is_digit(text[p])) ++p;
    int year = 0;
    if (p < text.size()) {
        scan_int(text, p, year);
    } else {
        year = today.year;
    }
    text = core::param_day_before_month() ? format_date(day, month, year) : format_date(month, day, year);
    return 0;
}

std::optional<dos::Date> check_date(const dos::Date& today, bool future_only, std::string_view text) {
    int month = 0, day = 0, year = 0;
    if (scan_mdy(text, month, day, year) != 3) return std::nullopt;
    year = with_century(year);
    const dos::Date date{year, month, day};

    if (month < 1 || month > 12 || day < 1) return std::nullopt;
    if (future_only && date < today) return std::nullopt;
    if (year > today.year + 10) return std::nullopt;
    // There is no year 0 and no negative year to file a note under.
    if (year < 1) return std::nullopt;
    if (day > dos::month_length(year, month)) return std::nullopt;
    return date;
}

std::optional<dos::Date> weekday_date(const dos::Date& today, std::string_view text) {
    const int w = dos::weekday(today);
    const int i = weekday_index(text);
    if (i < 0) return std::nullopt;
    const int n = i > w ? i - w : i + 7 - w;
    return dos::add_days(today, n);
}

namespace {

std::optional<dos::Date> parse_text(const dos::Date& today, bool future_only, std::string& text);

}  // namespace

std::optional<dos::Date> parse_date(const dos::Date& today, bool future_only, std::string& text) {
    const std::optional<dos::Date> date = parse_text(today, future_only, text);
    // A note name keeps the year in two digits, 87..99 and 00..86: any other
    // date would be filed under the wrong century, a far one even deleted as
    // past at the end of the run.
    if (!date || !core::note_can_carry(date->year)) return std::nullopt;
    return date;
}

namespace {

std::optional<dos::Date> parse_text(const dos::Date& today, bool future_only, std::string& text) {
    expand_month_name(today, text);

    if (core::param_day_before_month()) {
        const std::size_t first = text.find('/');
        if (first != std::string::npos) {
            const std::string a = text.substr(0, first);
            const std::size_t second = text.find('/', first + 1);
            std::string b, c;
            if (second == std::string::npos) {
                b = text.substr(first + 1);
                c = std::to_string(today.year);
            } else {
                b = text.substr(first + 1, second - first - 1);
                c = text.substr(second + 1);
            }
            text = b + "/" + a + "/" + c;
        }
    }

    if (!text.empty() && is_letter(text[0]) && weekday_index(text) >= 0)
        return weekday_date(today, text);

    if (text.size() >= 2 && text[0] == '+' && is_digit(text[1])) {
        std::size_t pos = 0;
        int n = 0;
        scan_int(text, pos, n);
        // The count is a 16-bit number: one that does not fit is refused
        // rather than wrapped round to some other count.
        if (n < 0 || n > INT16_MAX) return std::nullopt;
        return dos::add_days(today, n);
    }

    if (text.empty() || !is_digit(text[0])) return std::nullopt;

    const int slashes = count_slashes(text);
    if (slashes > 2) return std::nullopt;
    if (slashes == 1) {
        text += "/" + std::to_string(today.year);
    } else if (slashes == 0) {
        text = std::to_string(today.month) + "/" + text + "/" + std::to_string(today.year);
    }
    return check_date(today, future_only, text);
}

}  // namespace

std::string check_system_date(core::State& state) {
    const std::optional<dos::Date> today = core::read_today();
    if (!today) ui::fatal_error(12, 12, "System date is not correct.", 0);
    core::set_today(state, *today);
    return core::date_text(state.today_date);
}

std::optional<dos::Date> ask_date(core::Session& s, bool future_only, std::string_view prompt) {
    // The calendar behind F1 while the date is typed.
    s.ui.input_help_hook = [&s] { ask_calendar_month(s); };
    std::string text;
    std::optional<dos::Date> date;
    for (;;) {
        ui::ask_line(s.ui, 4, 8, prompt, text, 21);
        if (text.empty()) break;
        check_system_date(s.core);
        date = parse_date(s.core.today_date, future_only, text);
        if (date) break;
    }
    s.ui.input_help_hook = nullptr;
    return date;
}

}  // namespace dates
