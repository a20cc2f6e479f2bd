// The main loop and the exit sequence.
#include "category/category.h"
#include "dos/dos.h"
#include "frame/frame.h"
#include "core/core.h"
#include "kit/kit.h"
#include "notes/notes.h"

void refresh() {
    check_notes(note_index);
    sort_notes(note_index);
    if (only_if_due != 0 && due_today == 0) {
        delete_old_notes();
        dos::select_drive(startup_drive);
        kit::kit_exit(0);
    }
    only_if_due = 0;
    list_notes(note_index);
    if (category_line_window > 0) kit::make_current(category_line_window);
    kit::make_current(note_window);
}

void run_main_loop() {
    for (;;) {
        refresh();
        show_category_line();
        show_today_notes(note_index, note_window);
        for (;;) {
            const int r = dispatch();
            if (r >= 0) {
                if (redisplay_requested != 0) {
                    refresh();
                    redisplay_requested = 0;
                    // The note window too, where the command changed the notes of its date.
                    show_changed_notes(note_index, note_window);
                }
                continue;
            }
            if (r == -1) return;
            break;   // a new category: a new outer pass
        }
    }
}

void finish_run() {
    if (current_category != "**") {
        current_category = "**";
        check_notes(note_index);
        sort_notes(note_index);
    }
    delete_old_notes();
    dos::select_drive(startup_drive);
}

void exit_sequence() {
    finish_run();
    kit::kit_exit(0);
}
