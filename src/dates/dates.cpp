// The date parser and the date prompt.
#include "dates/dates.h"

#include <climits>
#include <cstdint>

#include "dates/dates_internal.h"
#include "core/core.h"
#include "ui/ui.h"

namespace dates {

const std::array<const char*, 13> month_names = {"jan", "feb", "mar", "apr", "may", "jun", "jul",
                                                 "aug", "sep", "oct", "nov", "dec", ""};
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

std::size_t next_digit(std::string_view text, std::size_t from) {
    while (from < text.size() && !is_digit(text[from])) ++from;
    return from;
}

std::optional<FoundMonth> find_month_name(std::string_view text) {
    const std::string copy = lower_copy(text);
    for (std::size_t i = 0; i < 12; ++i)
        if (const std::size_t at = copy.find(month_names[i]); at != std::string::npos)
            return FoundMonth{static_cast<int>(i) + 1, at};
    return std::nullopt;
}

}  // namespace detail

using namespace detail;

namespace {

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A year below 1900 is one of two digits (or a short one): 87..1899 are
// taken as 1987.., 0..86 as 2000..2086.
int with_century(int year) { return year < 1900 ? core::full_year(year) : year; }

// The index of the weekday abbreviation the text begins with, or -1.
int weekday_index(std::string_view text) {
    if (text.size() < 2) return -1;
    for (std::size_t i = 0; i < weekday_abbrevs.size(); ++i) {
        const char* abbrev = weekday_abbrevs[i];
        if (lower(text[0]) == lower(abbrev[0]) && lower(text[1]) == lower(abbrev[1])) return static_cast<int>(i);
    }
    return -1;
}

// A number (blanks, a sign, digits) that is the whole text.
std::optional<int> number_alone(std::string_view text) {
    std::size_t pos = 0;
    int n = 0;
    if (!scan_int(text, pos, n) || pos != text.size()) return std::nullopt;
    return n;
}

// A number at the start of the text, whatever follows it.
std::optional<int> number_first(std::string_view text) {
    std::size_t pos = 0;
    int n = 0;
    if (!scan_int(text, pos, n)) return std::nullopt;
    return n;
}

// A month name anywhere in the text (the first in the calendar's order),
// the first run of digits the day, the next one the year: "April 17, 93",
// "17 apr". Nothing without a name or a digit.
std::optional<TypedDate> read_month_name(std::string_view text) {
    const std::optional<FoundMonth> found = find_month_name(text);
    std::size_t p = next_digit(text, 0);
    if (!found || p == text.size()) return std::nullopt;

    TypedDate typed;
    typed.form = TypedDate::Form::CALENDAR;
    typed.month = found->month;
    scan_int(text, p, typed.day);
    p = next_digit(text, p);
    if (int year = 0; p < text.size() && scan_int(text, p, year)) typed.year = year;
    return typed;
}

// The text cut at its first two slashes.
struct SlashParts {
    std::string_view first, second, rest;
    int slashes = 0;  // in the whole text
};

SlashParts split_at_slashes(std::string_view text) {
    SlashParts parts;
    for (char c : text) parts.slashes += c == '/';
    const std::size_t one = text.find('/');
    parts.first = text.substr(0, one);
    if (one == std::string_view::npos) return parts;
    const std::size_t two = text.find('/', one + 1);
    parts.second = text.substr(one + 1, two == std::string_view::npos ? std::string_view::npos : two - one - 1);
    if (two != std::string_view::npos) parts.rest = text.substr(two + 1);
    return parts;
}

// "m/d", "m/d/y" (or "d/m", "d/m/y"), or a day alone; the text begins with
// a digit and has at most two slashes. The month is digits only, the day a
// number and nothing more, the year a number followed by anything.
TypedDate read_calendar(const SlashParts& parts, DayOrder order) {
    const bool day_first = order == DayOrder::DAY_FIRST;
    TypedDate typed;
    if (parts.slashes == 0) {
        const std::optional<int> day = number_alone(parts.first);
        if (!day) return {};
        typed.day = *day;
    } else {
        typed.month = number_alone(day_first ? parts.second : parts.first);
        const std::optional<int> day = number_alone(day_first ? parts.first : parts.second);
        if (!typed.month || !day) return {};
        typed.day = *day;
        if (parts.slashes == 2) {
            typed.year = number_first(parts.rest);
            if (!typed.year) return {};
        }
    }
    typed.form = TypedDate::Form::CALENDAR;
    return typed;
}

}  // namespace

TypedDate read_typed_date(std::string_view text, DayOrder order) {
    if (const std::optional<TypedDate> named = read_month_name(text)) return *named;

    const SlashParts parts = split_at_slashes(text);
    // Typed day first, the month after the first slash leads: a weekday or
    // "+n" is looked for there.
    const bool day_first = order == DayOrder::DAY_FIRST && parts.slashes > 0;
    const std::string_view lead = day_first ? parts.second : parts.first;
    TypedDate typed;
    if (!lead.empty() && is_letter(lead[0]) && weekday_index(lead) >= 0) {
        typed.form = TypedDate::Form::WEEKDAY;
        typed.weekday = weekday_index(lead);
        return typed;
    }
    if (lead.size() >= 2 && lead[0] == '+' && is_digit(lead[1])) {
        const int n = number_first(lead).value_or(0);
        // The count is a 16-bit number: one that does not fit is refused
        // rather than wrapped round to some other count.
        if (n < 0 || n > INT16_MAX) return {};
        typed.form = TypedDate::Form::DAYS_ON;
        typed.days = n;
        return typed;
    }
    if (lead.empty() || !is_digit(lead[0]) || parts.slashes > 2) return {};
    return read_calendar(parts, order);
}

std::optional<dos::Date> check_date(const dos::Date& today, DateRange range, int month, int day, int year) {
    year = with_century(year);
    const dos::Date date{year, month, day};

    if (month < 1 || month > 12 || day < 1) return std::nullopt;
    if (range == DateRange::FROM_TODAY && date < today) return std::nullopt;
    if (year > today.year + 10) return std::nullopt;
    // There is no year 0 and no negative year to file a note under.
    if (year < 1) return std::nullopt;
    if (day > dos::month_length(year, month)) return std::nullopt;
    return date;
}

std::optional<dos::Date> weekday_date(const dos::Date& today, int weekday) {
    if (weekday < 0 || weekday > 6) return std::nullopt;
    const int w = dos::weekday(today);
    const int n = weekday > w ? weekday - w : weekday + 7 - w;
    return dos::add_days(today, n);
}

std::optional<dos::Date> resolve_date(const TypedDate& typed, const dos::Date& today, DateRange range) {
    std::optional<dos::Date> date;
    switch (typed.form) {
        case TypedDate::Form::NONE: return std::nullopt;
        case TypedDate::Form::WEEKDAY: date = weekday_date(today, typed.weekday); break;
        case TypedDate::Form::DAYS_ON: date = dos::add_days(today, typed.days); break;
        case TypedDate::Form::CALENDAR:
            // Today's year is taken as a typed one would be.
            date =
                check_date(today, range, typed.month.value_or(today.month), typed.day, typed.year.value_or(today.year));
            break;
    }
    // A note name keeps the year in two digits, 87..99 and 00..86: any other
    // date would be filed under the wrong century, a far one even deleted as
    // past at the end of the run.
    if (!date || !core::note_can_carry(date->year)) return std::nullopt;
    return date;
}

std::optional<dos::Date> parse_date(const dos::Date& today, DateRange range, DayOrder order, std::string_view text) {
    return resolve_date(read_typed_date(text, order), today, range);
}

std::string check_system_date(core::State& state) {
    const std::optional<dos::Date> today = core::read_today();
    if (!today) ui::fatal_error(ui::ERROR_BOX, "System date is not correct.", 0);
    core::set_today(state, *today);
    return core::date_text(state.today_date);
}

std::optional<dos::Date> ask_date(core::Session& s, DateRange range, std::string_view prompt) {
    // The calendar behind F1 while the date is typed.
    s.ui.input_help_hook = [&s] { ask_calendar_month(s); };
    std::string text;
    std::optional<dos::Date> date;
    for (;;) {
        ui::ask_line(s.ui, 4, 8, prompt, text, 21);
        if (text.empty()) break;
        check_system_date(s.core);
        date = parse_date(s.core.today_date, range, day_order(s.settings.day_before_month), text);
        if (date) break;
    }
    s.ui.input_help_hook = nullptr;
    return date;
}

}  // namespace dates
