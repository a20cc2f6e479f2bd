// Editing a note chosen from the pick list with the user's own editor.
#include <string>

#include "core/core.h"
#include "notes/notes.h"
#include "ui/ui.h"

void edit_chosen_note() {
    if (choose_note("Choose a note to edit") < 0) return;
    const std::string name = note_index.entries[current_note];
    call_editor(base_dir + name);
    // The note as the editor left it, not as it was before.
    show_note(note_window, name);
    // The editor may have changed or removed the file.
    redisplay_requested = 1;
}

void edit_note_command() {
    if (ask_editor() >= 0) edit_chosen_note();
}
