// Dates: the date prompt and parser and the month calendar, over the DOS
// layer's date type.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "dos/dos.h"

extern const std::array<const char*, 13> month_names;      // "jan" .. "dec", then ""
extern const std::array<const char*, 7> weekday_abbrevs;   // "SU" .. "SA"

int ask_date(int future_only, std::string_view prompt, dos::Date& out);   // 1 or 0
int parse_date(int future_only, std::string& text, dos::Date& out);       // 1 or 0
int expand_month_name(std::string& text);                               // -1: no month name or digit
int check_date(int future_only, std::string_view text, dos::Date& out);
int weekday_date(std::string_view text, dos::Date& out);

// The calendar stays open (calendar_window not 0) and is redrawn in place
// until a text names no month.
extern int calendar_window;
void ask_calendar_month();
int show_calendar(std::string_view text);
