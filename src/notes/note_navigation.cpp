// Moving through the note index: the pick list of the notes, Select Note,
// Next Note and Previous Note, all on current_note.
#include <cstdio>
#include <string>
#include <vector>

#include "core/core.h"
#include "notes/notes_internal.h"
#include "notes/notes.h"
#include "ui/ui.h"

namespace notes {

namespace {

const ui::HelpLines note_help = {
    "[* D *]",
    "Choose one of the dates shown to read the note",
    "for that date.  ESC will allow you to return",
    "without changing the current note.",
};

// The index may have been rebuilt smaller since current_note was set: a
// position past the notes is the index's end.
int ending_entry(const core::Session& s) { return static_cast<int>(s.notes.note_index.size()); }

void clamp_current_note(core::Session& s) {
    if (s.notes.current_note > ending_entry(s)) s.notes.current_note = ending_entry(s);
}

void show_current(core::Session& s) {
    show_note(s, s.core.note_window, s.notes.note_index[static_cast<std::size_t>(s.notes.current_note)]);
}

}  // namespace

std::string note_pick_entry(const core::NoteName& n) {
    char text[48];
    std::snprintf(text, sizeof text, "%c%c %02d/%02d/%02d %s %c", n.letter1, n.letter2, n.date.month, n.date.day,
                  core::two_digit_year(n.date.year), std::string(weekday_name(n.date)).c_str(),
                  core::priority_letter(n.priority));
    return text;
}

int choose_note(core::Session& s, std::string_view title) {
    std::vector<std::string> entries;
    const NoteIndex& index = s.notes.note_index;
    entries.reserve(index.size() + 1);
    for (const core::NoteName& n : index) entries.push_back(note_pick_entry(n));
    entries.emplace_back();  // the list's end
    const int count = static_cast<int>(index.size());
    const int r = ui::pick_from_list(s.ui, 4, 20, entries, title, &note_help);
    if (r < 1 || r > count) return ui::PICK_NONE;
    s.notes.current_note = r - 1;
    return r;
}

void read_chosen_note(core::Session& s) {
    if (choose_note(s, "Choose a note to read") > 0) show_current(s);
}

int next_note(core::Session& s) {
    clamp_current_note(s);
    int& current_note = s.notes.current_note;
    const int end = ending_entry(s);
    if (current_note >= 0 && current_note == end) return 0;
    current_note = current_note < 0 ? 0 : current_note + 1;
    if (current_note < end)
        show_current(s);
    else
        --current_note;
    return 1;
}

void previous_note(core::Session& s) {
    clamp_current_note(s);
    int& current_note = s.notes.current_note;
    --current_note;
    if (current_note < 0) {
        current_note = -1;
        return;
    }
    show_current(s);
}

}  // namespace notes
