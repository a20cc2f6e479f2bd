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

namespace notes {

namespace {

// The text read appended as it is, "..." lines and all.
int append_copy(core::Session& s, const core::NoteName& to, const std::string& text) {
    const NoteStore store = note_store(s.core);
    const std::string destination = note_path(store, to);
    switch (append_block(store, to, note_block(text_lines(text), BlockEnd::AS_GIVEN))) {
        case Appended::NOT_OPENED: ui::show_error(ui::COPY_BOX, "Can Not OPEN - " + destination, 2); return 0;
        case Appended::NOT_WRITTEN: ui::show_error(ui::COPY_BOX, "Can Not WRITE - " + destination, 2); return 0;
        default: s.core.redisplay_requested = true; return 0;
    }
}

}  // namespace

int copy_note(core::Session& s) {
    if (choose_note(s, "Choose a note to copy") < 0) return 0;
    const core::NoteName name = s.notes.note_index[static_cast<std::size_t>(s.notes.current_note)];
    show_note(s, s.core.note_window, name);
    const std::optional<dos::Date> chosen = dates::ask_date(s, dates::DateRange::FROM_TODAY, "Copy to Date");
    if (!chosen) return 0;
    const dos::Date& date = *chosen;

    // The source is read whole first: a copy onto its own file must not
    // read back what it appends.
    std::string text;
    bool read = false;
    NoteReader source = open_note_reader(s.core, name, NoteRead::TEXT);
    try {
        if (source.file) {
            std::string piece;
            while (source.next(piece)) text += piece;
            read = dos::close_file(std::move(source.file));
        }
    } catch (const std::bad_alloc&) {
        ui::show_error(ui::ERROR_BOX, "Insufficient memory", 0);
        return 0;
    }
    // A note past what a note may hold would be copied only in part.
    if (source.cut) {
        ui::show_error(ui::COPY_BOX, "Note too long to copy - " + core::note_file_name(name), 1);
        return 0;
    }
    if (!read) {
        ui::show_error(ui::COPY_BOX, "Can Not OPEN - " + core::note_file_name(name), 1);
        return 0;
    }
    return append_copy(s, filed_name(s.core, date, name.priority), text);
}

}  // namespace notes
