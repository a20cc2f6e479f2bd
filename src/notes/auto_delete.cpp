// Deleting the notes dated before today, at the end of a run.
#include <string>

#include "dates/dates.h"
#include "dos/dos.h"
#include "core/core.h"
#include "kit/kit.h"
#include "notes/notes_internal.h"
#include "notes/notes.h"

int delete_old_notes() {
    if (auto_delete == 0) return 0;
    const int w = open_progress_window(8, 18, " Auto-deleting Notes ");
    // The index is sorted: the old notes are the entries before the first
    // note of today or later.
    for (current_note = 0; current_note < static_cast<int>(note_index.entries.size()); ++current_note) {
        const char* entry = note_index.entries[current_note];
        if (entry == nullptr || entry[0] == '\0') break;
        if (same_date(entry, today_key) || compare_note_names(entry, today_key) > 0) break;
        const std::string path = base_dir + entry;
        if (w > 0) {
            kit::print_at(w, 3, 2, "Deleting ");
            kit::print_at(w, 3, 11, std::string(23, ' '));
            kit::print_at(w, 3, 11, path);
        }
        // A file that cannot go stays; the rest still do.
        dos::remove_every_spelling(path);
    }
    if (w > 0) kit::close_window(w);
    return 0;
}
