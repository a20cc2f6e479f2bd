// Deleting the notes dated before today, at the end of a run.
#include <string>

#include "dos/dos.h"
#include "core/core.h"
#include "kit/kit.h"
#include "notes/notes_internal.h"
#include "notes/notes.h"

namespace notes {

int delete_old_notes(core::Session& s) {
    if (!s.settings.auto_delete) return 0;
    const int w = open_progress_window(8, 18, " Auto-deleting Notes ");
    const dos::Date today = core::note_date(s.core.today_date);
    const NoteIndex& index = s.notes.note_index;
    int& current_note = s.notes.current_note;
    // The index is sorted: the old notes are the entries before the first
    // note of today or later.
    for (current_note = 0; current_note < static_cast<int>(index.size()); ++current_note) {
        const core::NoteName& name = index[static_cast<std::size_t>(current_note)];
        if (name.date >= today) break;
        const std::string path = note_path(note_store(s.core), name);
        if (w > 0) {
            kit::print_at(w, 3, 2, "Deleting ");
            kit::print_at(w, 3, 11, std::string(23, ' '));
            kit::print_at(w, 3, 11, path);
        }
        // A file that cannot go stays; the rest still do.
        remove_note(note_store(s.core), name);
    }
    if (w > 0) kit::close_window(w);
    return 0;
}

}  // namespace notes
