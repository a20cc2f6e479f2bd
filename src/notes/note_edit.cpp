// Editing a note chosen from the pick list with the user's own editor.
#include <string>

#include "core/core.h"
#include "notes/notes.h"

namespace notes {

void edit_chosen_note(core::Session& s) {
    if (choose_note(s, "Choose a note to edit") < 0) return;
    const core::NoteName name = s.notes.note_index[static_cast<std::size_t>(s.notes.current_note)];
    call_editor(s, note_path(note_store(s.core), name));
    // The note as the editor left it, not as it was before.
    show_note(s, s.core.note_window, name);
    // The editor may have changed or removed the file.
    s.core.redisplay_requested = true;
}

void edit_note_command(core::Session& s) {
    if (ask_editor(s) >= 0) edit_chosen_note(s);
}

}  // namespace notes
