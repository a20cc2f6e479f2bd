// Shared by the note files: dates as shown and the small progress window.
#pragma once

#include <string>
#include <string_view>

#include "core/core.h"

namespace notes {

// The bytes of the note files, known to the store alone: a line's end, the
// line that closes a note, the marker that ends a DOS text.
constexpr std::string_view LINE_END = "\r\n";
constexpr std::string_view CLOSING_LINE = "...";
constexpr char CTRL_Z = '\x1a';

// "%02d/%02d/%d", day first when the settings ask for it.
std::string shown_date(const core::Settings& settings, const dos::Date& date);
// The weekday of a date as a name, "" when the date is not a plausible one.
std::string_view weekday_name(const dos::Date& date);

// The name a new note of that date and priority is filed under, in the
// category write_category gives.
core::NoteName filed_name(const core::State& state, const dos::Date& date, int priority);

// "Category %s, priority %c": the line that heads a note of one date, with
// the category as the caller names it and the priority letter of the note.
std::string category_heading(std::string_view category, const core::NoteName& name);

// A 5 by 34 titled window shown at row, col while a long step runs; the
// handle, or a kit error (the step goes on without it).
int open_progress_window(int row, int col, std::string_view title);

}  // namespace notes
