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

extern const std::array<const char*, 13> month_names;      // "jan" .. "dec", then ""
extern const std::array<const char*, 7> weekday_abbrevs;   // "SU" .. "SA"

// ---------------------------------------------------------------- the parser
// A typed date in any of its forms (12/4/1994, 11/13, 23, Tu, April 17, 93,
// +7), day first when the installation asks for it; a missing month or year
// is today's, "+n" and a weekday count from today. With future_only a date
// before today is refused. text is rewritten to the form that was checked.
// nullopt when the text names no date a note name can carry.
std::optional<dos::Date> parse_date(const dos::Date& today, bool future_only, std::string& text);
// A month name in the text (and the first numbers after the start) into
// "m/d/y" (day first when the installation asks for it); -1 when there is
// no month name or no digit, the text unchanged.
int expand_month_name(const dos::Date& today, std::string& text);
// "m/d/y" with a year of two or four digits, checked against the calendar,
// today and ten years on.
std::optional<dos::Date> check_date(const dos::Date& today, bool future_only, std::string_view text);
// The next day after today named by the weekday the text begins with.
std::optional<dos::Date> weekday_date(const dos::Date& today, std::string_view text);

// ---------------------------------------------------------------- the clock and the prompt
// Reads the clock into today_date and today_key; a year that cannot be
// right is shown in an error box and ends the program (code 1). Returns
// core::date_text(today_date).
std::string check_system_date(core::State& state);
// Asks for a date (the calendar behind F1) until one is given; nullopt
// when nothing was typed.
std::optional<dos::Date> ask_date(core::Session& s, bool future_only, std::string_view prompt);

// ---------------------------------------------------------------- the calendar
// The calendar stays open (calendar_window not 0) and is redrawn in place
// until a text names no month.
void ask_calendar_month(core::Session& s);
int show_calendar(core::Session& s, std::string_view text);

}  // namespace dates
