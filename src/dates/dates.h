// Dates: the date parser, the date prompt and the month calendar, over the
// DOS layer's date type.
//
// Errors: the parser says a text names no date by giving none; the prompt
// asks again until a date or nothing is typed. A clock whose year cannot be
// right is the one error box here, and it ends the program.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/core.h"
#include "dos/dos.h"

namespace dates {

extern const std::array<const char*, 13> month_names;     // "jan" .. "dec", then ""
extern const std::array<const char*, 7> weekday_abbrevs;  // "SU" .. "SA"

// ---------------------------------------------------------------- the parser
// Which of its first two numbers a typed date gives the month in.
enum class DayOrder { MONTH_FIRST, DAY_FIRST };
constexpr DayOrder day_order(bool day_first) { return day_first ? DayOrder::DAY_FIRST : DayOrder::MONTH_FIRST; }
// Which dates are taken: any, or only today and later ones.
enum class DateRange { ANY, FROM_TODAY };

// What a typed date says, read from the text once, before today is known:
// a calendar date (a month or year it lacks is today's), a weekday (the
// next one after today), or a number of days from today.
struct TypedDate {
    enum class Form { NONE, CALENDAR, WEEKDAY, DAYS_ON };
    Form form = Form::NONE;      // NONE: the text names no date
    std::optional<int> month{};  // CALENDAR: absent for a day alone
    int day = 0;                 // CALENDAR
    std::optional<int> year{};   // CALENDAR: as typed, two or four digits
    int weekday = 0;             // WEEKDAY: 0 = Sunday
    int days = 0;                // DAYS_ON: 0 .. 32767
    friend bool operator==(const TypedDate&, const TypedDate&) = default;
};
// Every form: 12/4/1994, 11/13, 23, Tu, April 17, 93, +7.
TypedDate read_typed_date(std::string_view text, DayOrder order);
// The date it names from today, checked against the calendar and the
// range; nullopt when there is none a note name can carry.
std::optional<dos::Date> resolve_date(const TypedDate& typed, const dos::Date& today, DateRange range);
// Both: the date a typed text names, or nullopt.
std::optional<dos::Date> parse_date(const dos::Date& today, DateRange range, DayOrder order, std::string_view text);
// A month, day and year (two or four digits) checked against the calendar,
// the range and ten years on from today.
std::optional<dos::Date> check_date(const dos::Date& today, DateRange range, int month, int day, int year);
// The next day after today that falls on weekday (0 = Sunday).
std::optional<dos::Date> weekday_date(const dos::Date& today, int weekday);

// ---------------------------------------------------------------- the clock and the prompt
// Reads the clock into today_date and today_key; a year that cannot be
// right is shown in an error box and ends the program (code 1). Returns
// core::date_text(today_date).
std::string check_system_date(core::State& state);
// Asks for a date (the calendar behind F1) until one is given, in the day
// order of the installation; nullopt when nothing was typed.
std::optional<dos::Date> ask_date(core::Session& s, DateRange range, std::string_view prompt);

// ---------------------------------------------------------------- the calendar
// The calendar stays open (calendar_window not 0) and is redrawn in place
// until a text names no month.
void ask_calendar_month(core::Session& s);
int show_calendar(core::Session& s, std::string_view text);

}  // namespace dates
