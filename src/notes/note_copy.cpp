// Copying a note to another date: the chosen note's lines, "..." lines and
// all, appended to the note file of that date with the same priority.
#include <new>
#include <string>

#include "core/core.h"
#include "dates/dates.h"
#include "dos/dos.h"
#include "notes/notes_internal.h"
#include "notes/notes.h"
#include "ui/ui.h"

int copy_note() {
    if (choose_note("Choose a note to copy") < 0) return 0;
    const std::string name = note_index.entries[current_note];
    show_note(note_window, name);
    NoteDate date;
    if (ask_date(1, "Copy to Date", date) != 1) return 0;

    // The source is read whole first: a copy onto its own file must not
    // read back what it appends.
    std::string text;
    bool read = false;
    NoteReader source = open_note_reader(name, false);
    try {
        if (source.file) {
            std::string piece;
            while (source.next(piece)) text += piece;
            read = dos::close_file(std::move(source.file));
        }
    } catch (const std::bad_alloc&) {
        show_error(12, 12, "Insufficient memory", 0);
        return 0;
    }
    // A note past what a note may hold would be copied only in part.
    if (source.cut) {
        show_error(8, 11, "Note too long to copy - " + name, 1);
        return 0;
    }
    if (!read) {
        show_error(8, 11, "Can Not OPEN - " + name, 1);
        return 0;
    }

    NoteName source_name;
    parse_note_name(name, source_name);
    const std::string destination =
        base_dir + format_note_name(write_category(), date.month, date.day, date.year, source_name.priority);
    auto out = dos::open_file(destination, dos::Mode::APPEND);
    if (!out) {
        show_error(8, 11, "Can Not OPEN - " + destination, 2);
        return 0;
    }
    bool ok = dos::write_text(*out, text);
    // Closing a failed append puts the file back as it was before.
    ok = dos::close_file(std::move(out)) && ok;
    if (!ok) {
        show_error(8, 11, "Can Not WRITE - " + destination, 2);
        return 0;
    }
    redisplay_requested = 1;
    return 0;
}
