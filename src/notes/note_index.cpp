// The note index: the note files of the current category, found in the note
// directory and sorted by date and priority.
#include <string>

#include "dos/dos.h"
#include "core/core.h"
#include "kit/kit.h"
#include "notes/notes_internal.h"
#include "notes/notes.h"
#include "ui/ui.h"

namespace notes {

namespace {

// Closes a progress window however the step ends.
struct Progress {
    // 0 means no window was opened; the destructor closes positive handles only.
    int window = 0;
    Progress() = default;
    // A copy would close the same window a second time.
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;
    ~Progress() {
        if (window > 0) kit::close_window(window);
    }
};

}  // namespace

std::string_view weekday_name(const dos::Date& date) { return dos::weekday_name(dos::weekday(date)); }

// The caller owns the window returned and has to close it; callers here treat only a positive
// value as open.
int open_progress_window(int row, int col, std::string_view title) {
    return ui::open_framed_window({5, 34, ui::ATTR_NOTE, row, col, kit::BORDER_DOUBLE, title});
}

// Leaves the index in the order found, so sort_notes has to run before delete_old_notes, which
// stops at the first note of today or later.
void check_notes(core::Session& s) {
    Progress progress;
    const auto found = [&progress](const core::NoteName* n) {
        // Opened on the first callback, so no window appears if the listing never calls back.
        if (progress.window == 0) progress.window = open_progress_window(3, 14, " Checking Notes ");
        // A null name still opens the window but prints no date.
        if (n != nullptr && progress.window > 0)
            kit::printf_at(progress.window, 3, 10, "%02d/%02d/%d", n->date.month, n->date.day, n->date.year);
    };
    std::optional<NoteIndex> index =
        list_notes_of(note_store(s.core), s.core.current_category, NoteCount::INDEX_MAX, found, NoteOrder::AS_FOUND);
    if (!index) ui::fatal_error_at(ui::NOTE_DIR_BOX, core::base_dir_missing(s.core), 0, core::base_dir_host(s.core));
    s.notes.note_index = std::move(*index);
    const dos::Date today = core::note_date(s.core.today_date);
    // Only raises due_today; a flag set earlier stays set when no note matches.
    for (const core::NoteName& n : s.notes.note_index)
        if (n.date == today) s.core.due_today = true;
}

void sort_notes(core::Session& s) {
    Progress progress;
    progress.window = open_progress_window(6, 8, " Sorting Notes ");
    const int w = progress.window;
    // Sorts the session's index in place; the callback just shows the name it is handed.
    sort_index(s.notes.note_index, [w](const core::NoteName& n) {
        if (w > 0) kit::print_at(w, 3, 2, core::note_file_name(n));
    });
}

}  // namespace notes
