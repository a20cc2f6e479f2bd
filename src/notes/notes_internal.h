// Shared by the note files: dates as shown and the small progress window.
#pragma once

#include <string>
#include <string_view>

#include "core/note_name.h"

// "%02d/%02d/%d", day first when the installation asks for it.
std::string shown_date(const dos::Date& date);

// "Category %s, priority %c": the line that heads a note of one date, with
// the category as the caller names it and the priority letter of the note
// name (which is not empty).
std::string category_heading(std::string_view category, std::string_view name);

// A 5 by 34 titled window shown at row, col while a long step runs; the
// handle, or a kit error (the step goes on without it).
int open_progress_window(int row, int col, std::string_view title);

// The category a new note is filed under: the current one, or the general
// category "AA" while all categories are shown together.
std::string write_category();
