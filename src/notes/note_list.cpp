// The "Note Files" list beside the note window.
#include <algorithm>
#include <cstdio>
#include <string>

#include "dos/dos.h"
#include "core/core.h"
#include "kit/kit.h"
#include "notes/notes_internal.h"
#include "notes/notes.h"

namespace notes {

namespace {

// Each row opens its note's file, so this also bounds the reads: 99 indexed notes still open only
// 17 files.
constexpr int LIST_ROWS = 17;
// Text starts at column 18, and 18 + 22 = 40, the viewport width set in list_notes; change them
// together.
constexpr std::size_t FIRST_LINE_CHARS = 22;

// At most n characters of the first line of a note file, without its line break.
std::string first_line(const core::State& state, const core::NoteName& name) {
    NoteReader note = open_note_reader(state, name, NoteRead::TEXT);
    std::string line;
    // A note that cannot be opened, or is empty, fails here and gives a blank text column.
    if (!note.next(line)) line.clear();
    // The length 3 keeps the NUL in the search set; without it the view would stop before it.
    const std::size_t end = line.find_first_of(std::string_view("\r\n\0", 3));
    if (end != std::string::npos) line.resize(end);
    line.resize(kit::text_prefix_bytes(line, FIRST_LINE_CHARS));
    return line;
}

}  // namespace

std::string shown_date(const core::Settings& settings, const dos::Date& date) {
    const bool swap = settings.day_before_month;
    char text[48];
    // 4 March 1995 gives 03/04/1995, or 04/03/1995 with day_before_month set.
    std::snprintf(text, sizeof text, "%02d/%02d/%d", swap ? date.day : date.month, swap ? date.month : date.day,
                  date.year);
    return text;
}

std::string note_list_date(const core::Settings& settings, const core::NoteName& name) {
    return shown_date(settings, name.date);
}

void list_notes(const core::Session& s) {
    const NoteIndex& index = s.notes.note_index;
    const int w = s.core.note_list_window;
    kit::clear_window(w);
    kit::show_window(w, 0);
    const int count = static_cast<int>(index.size());
    // This branch returns early, so it sets its own viewport and border and shows the window
    // itself.
    if (count == 0) {
        kit::print_at(w, 5, 2, "*** No reminder notes found ***");
        kit::set_viewport(w, 9, 40);
        kit::set_border(w, ui::ATTR_PROMPT, kit::BORDER_DOUBLE);
        kit::show_window(w, 1);
        return;
    }
    const int rows = std::min(count, LIST_ROWS);
    for (int row = 0; row < rows; ++row) {
        const core::NoteName& n = index[static_cast<std::size_t>(row)];
        if (s.settings.categories)
            kit::print_at(w, row, 1, std::string{n.letter1, n.letter2});
        else
            kit::print_at(w, row, 1, weekday_name(n.date).substr(0, 2));
        // With a four-digit year the date fills columns 4 to 13, clear of the priority at 15.
        kit::print_at(w, row, 4, note_list_date(s.settings, n));
        kit::print_at(w, row, 15, std::string(1, core::priority_letter(n.priority)));
        kit::print_at(w, row, 18, first_line(s.core, n));
    }
    // Five notes give a height of 6, and 17 or more give 18.
    kit::set_viewport(w, rows + 1, 40);
    kit::set_border(w, ui::ATTR_PROMPT, kit::BORDER_DOUBLE);
    kit::show_window(w, 1);
}

}  // namespace notes
