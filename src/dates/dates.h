// Dates: the shared date record, the date prompt and parser, day
// arithmetic, and the month calendar.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct NoteDate {
    int16_t year = 0;     // with its century
    int16_t month = 0;
    int16_t day = 0;
};

extern const std::array<const char*, 13> month_names;      // "jan" .. "dec", then ""
extern const std::array<const char*, 7> weekday_abbrevs;   // "SU" .. "SA"
extern const std::array<int, 13> days_per_month;            // index 0 holds 0

int ask_date(int future_only, std::string_view prompt, NoteDate& out);   // 1 or 0
int parse_date(int future_only, std::string& text, NoteDate& out);       // 1 or 0
int expand_month_name(std::string& text);                               // -1: no month name or digit
int check_date(int future_only, std::string_view text, NoteDate& out);
int weekday_date(std::string_view text, NoteDate& out);
int add_days(std::string_view date_text, int n, NoteDate& out);
int compare_dates(const NoteDate& a, const NoteDate& b);                // 1, -1, 0
int weekday_of(int year, int month, int day);                          // 0 = Sunday

// The calendar stays open (calendar_window not 0) and is redrawn in place
// until a text names no month.
extern int calendar_window;
void ask_calendar_month();
int show_calendar(std::string_view text);
