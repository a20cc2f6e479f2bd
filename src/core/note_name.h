// Note file names "XYmmddyy.NTp": the category code, the date with a
// two-digit year, the priority digit (1 = A .. 5 = E). Every part of the
// program forms, reads and orders note names here.
#pragma once

#include <string>
#include <string_view>

#include "dos/dos.h"

namespace core {

// The code that stands for every category at once.
constexpr std::string_view ALL_CATEGORIES = "**";
// Two capital letters: a code that can name note files. It becomes part of
// file names and search patterns, so nothing else (no path) passes.
constexpr bool is_category_code(std::string_view code) {
    return code.size() == 2 && code[0] >= 'A' && code[0] <= 'Z' && code[1] >= 'A' && code[1] <= 'Z';
}

// Two-digit years 87..99 are 1987..1999 and 00..86 are 2000..2086; a note
// name can carry no other year.
constexpr int NOTE_YEAR_FIRST = 1987;
constexpr int NOTE_YEAR_LAST = 2086;
constexpr int full_year(int year2) { return year2 >= 87 ? 1900 + year2 : 2000 + year2; }
constexpr int two_digit_year(int year) { return year % 100; }
constexpr bool note_can_carry(int year) { return year >= NOTE_YEAR_FIRST && year <= NOTE_YEAR_LAST; }

// A date as a note name carries it: the year through its two digits.
constexpr dos::Date note_date(const dos::Date& date) {
    return {full_year(two_digit_year(date.year)), date.month, date.day};
}

struct NoteName {
    char letter1 = 0, letter2 = 0;
    dos::Date date;    // as written: the month and day may be out of range
    int priority = 0;  // digit after ".NT"
};

// The letter of a priority digit: 1 is A, 5 is E.
constexpr char priority_letter(int priority) { return static_cast<char>('A' + priority - 1); }

// Reads the name strictly: two characters, six decimal digits, ".NT" and
// one digit. Signs, blanks and short numbers are not accepted, so a stray
// file never passes for a dated note (and is never deleted as an old one).
bool parse_note_name(std::string_view name, NoteName& out);
// The file name a parsed name was read from.
std::string note_file_name(const NoteName& name);

// "XYmmddyy" for the first two characters of category and a full year.
std::string note_key(std::string_view category, int month, int day, int year);
// "XYmmddyy.NTp".
std::string format_note_name(std::string_view category, int month, int day, int year, int priority);

// Orders names by date (year, month, day), then by priority: a negative
// number, 0 or a positive one; -PRIORITY_ORDER or PRIORITY_ORDER when only
// the priority differs. An empty name sorts after every other. Fields a
// name lacks count as 0.
constexpr int PRIORITY_ORDER = 100;
int compare_note_names(std::string_view a, std::string_view b);
// The two names are for the same date (the priority plays no part).
bool same_date(std::string_view a, std::string_view b);
// The order of the note index: by date, then by priority.
bool note_before(const NoteName& a, const NoteName& b);

}  // namespace core
