// Moving through the note index: the pick list of the notes, Select Note,
// Next Note and Previous Note, all on current_note.
#include <cstdio>
#include <string>
#include <vector>

#include "core/core.h"
#include "notes/notes_internal.h"
#include "notes/notes.h"
#include "ui/ui.h"

namespace {

const HelpLines note_help = {
    "[* D *]",
    "Choose one of the dates shown to read the note",
    "for that date.  ESC will allow you to return",
    "without changing the current note.",
};

// The index may have been rebuilt smaller since current_note was set: a
// position past the notes is the ending entry.
int ending_entry() { return note_count(note_index); }

void clamp_current_note() {
    if (current_note > ending_entry()) current_note = static_cast<int16_t>(ending_entry());
}

}  // namespace

std::string note_pick_entry(std::string_view name) {
    NoteName n;
    parse_note_name(name, n);
    char text[48];
    std::snprintf(text, sizeof text, "%c%c %02d/%02d/%02d %s %c", n.letter1, n.letter2, n.date.month,
                  n.date.day, two_digit_year(n.date.year), std::string(dos::weekday_name(dos::weekday(n.date))).c_str(),
                  priority_letter(n.priority));
    return text;
}

int choose_note(std::string_view title) {
    std::vector<std::string> entries;
    const int count = note_count(note_index);
    entries.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) entries.push_back(note_pick_entry(note_index.entries[i]));
    const int r = pick_from_list(4, 20, entries, title, &note_help);
    if (r < 1 || r > count) return PICK_NONE;
    current_note = static_cast<int16_t>(r - 1);
    return r;
}

void read_chosen_note() {
    if (choose_note("Choose a note to read") > 0) show_note(note_window, note_index.entries[current_note]);
}

int next_note() {
    clamp_current_note();
    const int end = ending_entry();
    if (current_note >= 0 && current_note == end) return 0;
    current_note = current_note < 0 ? 0 : static_cast<int16_t>(current_note + 1);
    if (current_note < end)
        show_note(note_window, note_index.entries[current_note]);
    else
        --current_note;
    return 1;
}

void previous_note() {
    clamp_current_note();
    --current_note;
    if (current_note < 0) {
        current_note = -1;
        return;
    }
    show_note(note_window, note_index.entries[current_note]);
}
