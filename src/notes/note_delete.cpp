// Deleting a note chosen from the pick list, and a category with its notes.
#include <optional>
#include <string>

#include "category/category.h"
#include "core/core.h"
#include "notes/notes.h"
#include "ui/ui.h"

namespace notes {

void delete_note(core::Session& s) {
    if (choose_note(s, "Choose a note to delete") < 0) return;
    const core::NoteName name = s.notes.note_index[static_cast<std::size_t>(s.notes.current_note)];
    show_note(s, s.core.note_window, name);
    if (ui::ask_yes_no(ui::DELETE_QUESTION, "Delete this note?")) {
        // A file already gone is no news; one that stays is, and so is
        // whatever took its place (a directory is no file to delete).
        if (!remove_note(note_store(s.core), name))
            ui::show_error(ui::ERROR_BOX, "Can not delete note file " + note_path(note_store(s.core), name), 0);
    }
    s.notes.current_note = 0;
    s.core.redisplay_requested = true;
}

int delete_category_and_notes(core::Session& s) {
    std::optional<int> removed = 0;
    // Removed under the list's lock: an import elsewhere waits for it
    // before it can give the freed code to a category of its own.
    const int r = category::delete_category(
        s, nullptr, [&](const std::string& code) { removed = remove_category_notes(note_store(s.core), code); });
    if (!removed) ui::fatal_error_at(ui::NOTE_DIR_BOX, core::base_dir_missing(s.core), 0, core::base_dir_host(s.core));
    if (*removed > 0) s.core.redisplay_requested = true;
    return r;
}

}  // namespace notes
