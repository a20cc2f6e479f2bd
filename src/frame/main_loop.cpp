// The main loop and the exit sequence.
#include "category/category.h"
#include "dos/dos.h"
#include "frame/frame.h"
#include "core/core.h"
#include "kit/kit.h"
#include "notes/notes.h"

namespace frame {

// Checking and sorting come before the early exit, so a run that has nothing due ends before the
// list is drawn.
void redisplay(core::Session& s) {
    notes::check_notes(s);
    notes::sort_notes(s);
    if (s.core.only_if_due && !s.core.due_today) {
        notes::delete_old_notes(s);
        dos::select_drive(s.core.startup_drive);
        kit::kit_exit(0);
    }
    // Cleared on the first pass, so a later redisplay can't end the program.
    s.core.only_if_due = false;
    notes::list_notes(s);
    if (s.core.category_line_window > 0) kit::make_current(s.core.category_line_window);
    kit::make_current(s.core.note_window);
}

// A result of 0 or more stays in the inner loop, COMMAND_LEAVE returns, and any other negative
// result starts an outer pass that redraws everything.
void run_main_loop(core::Session& s, std::span<const Command> commands) {
    for (;;) {
        redisplay(s);
        category::show_category_line(s);
        notes::show_today_notes(s, s.core.note_window);
        for (;;) {
            const int r = dispatch(s, commands);
            if (r >= 0) {
                if (s.core.redisplay_requested) {
                    redisplay(s);
                    s.core.redisplay_requested = false;
                    // The note window too, where the command changed the notes of its date.
                    notes::show_changed_notes(s, s.core.note_window);
                }
                continue;
            }
            if (r == core::COMMAND_LEAVE) return;
            break;  // a new category: a new outer pass
        }
    }
}

// A run left in one category goes back to all of them, then checks and sorts again before old
// notes are deleted.
void finish_run(core::Session& s) {
    if (s.core.current_category != core::ALL_CATEGORIES) {
        s.core.current_category = core::ALL_CATEGORIES;
        notes::check_notes(s);
        notes::sort_notes(s);
    }
    notes::delete_old_notes(s);
    // Undoes the drive change made by open_note_directory.
    dos::select_drive(s.core.startup_drive);
}

void exit_sequence(core::Session& s) {
    finish_run(s);
    kit::kit_exit(0);
}

}  // namespace frame
