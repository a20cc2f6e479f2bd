// Shared by the note files: parsing of note file names "XYmmddyy.NTp",
// dates as shown, and the small progress window.
#pragma once

#include <string>
#include <string_view>

struct NoteName {
    char letter1 = 0, letter2 = 0;
    int month = 0, day = 0, year2 = 0;   // two-digit year as written
    int year = 0;                        // 87..99 -> 1987..1999, 00..86 -> 2000..2086
    int priority = 0;                    // digit after ".NT"
};

// Reads the name strictly: two characters, six decimal digits, ".NT" and
// one digit. Signs, blanks and short numbers are not accepted, so a stray
// file never passes for a dated note (and is never deleted as an old one).
bool parse_note_name(std::string_view name, NoteName& out);

// Full year of a two-digit note year.
inline int note_year(int year2) { return year2 >= 87 ? 1900 + year2 : 2000 + year2; }

// Weekday name of a date, "" when the date is not a plausible one.
std::string_view note_weekday(int year, int month, int day);

// "%02d/%02d/%d", day first when the installation asks for it.
std::string shown_date(int month, int day, int year);

// A 5 by 34 titled window shown at row, col while a long step runs; the
// handle, or a kit error (the step goes on without it).
int open_progress_window(int row, int col, std::string_view title);
