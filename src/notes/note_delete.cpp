// Deleting a note chosen from the pick list.
#include <string>

#include "core/core.h"
#include "dos/dos.h"
#include "notes/notes.h"
#include "ui/ui.h"

namespace notes {

void delete_note(core::Session& s) {
    if (choose_note(s, "Choose a note to delete") < 0) return;
    const core::NoteName name = s.notes.note_index[static_cast<std::size_t>(s.notes.current_note)];
    show_note(s, s.core.note_window, name);
    if (ui::ask_yes_no(12, 4, "Delete this note?")) {
        const std::string path = s.core.base_dir + core::note_file_name(name);
        dos::remove_every_spelling(path);
        // A file already gone is no news; one that stays is, and so is
        // whatever took its place (a directory is no file to delete).
        if (dos::name_exists(path)) ui::show_error(12, 12, "Can not delete note file " + path, 0);
    }
    s.notes.current_note = 0;
    s.core.redisplay_requested = true;
}

}  // namespace notes
