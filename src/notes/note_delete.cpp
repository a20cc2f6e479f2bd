// Deleting a note chosen from the pick list.
#include <string>

#include "core/core.h"
#include "dos/dos.h"
#include "notes/notes.h"
#include "ui/ui.h"

void delete_note() {
    if (choose_note("Choose a note to delete") < 0) return;
    const std::string name = note_index.entries[current_note];
    show_note(note_window, name);
    if (ask_yes_no(12, 4, "Delete this note?") == 1) {
        const std::string path = base_dir + name;
        dos::remove_every_spelling(path);
        // A file already gone is no news; one that stays is, and so is
        // whatever took its place (a directory is no file to delete).
        if (dos::name_exists(path)) show_error(12, 12, "Can not delete note file " + path, 0);
    }
    current_note = 0;
    redisplay_requested = 1;
}
