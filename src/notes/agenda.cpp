// The notes of one date as plain text, for the command line.
#include <cstdio>

#include "category/category.h"
#include "core/core.h"
#include "dos/dos.h"
#include "kit/kit.h"
#include "notes/notes_internal.h"
#include "notes/notes.h"
#include "ui/ui.h"

namespace notes {

namespace {

void put(std::FILE* out, const std::string& text) { std::fwrite(text.data(), 1, text.size(), out); }

}  // namespace

// Replaces the session's whole index with the notes of the current category. Without a list it
// ends in the fatal error, because the move that follows needs a value.
void read_note_index(core::Session& s) {
    std::optional<NoteIndex> index = list_notes_of(note_store(s.core), s.core.current_category);
    if (!index) ui::fatal_error_at(ui::NOTE_DIR_BOX, core::base_dir_missing(s.core), 0, core::base_dir_host(s.core));
    s.notes.note_index = std::move(*index);
}

int write_agenda(core::Session& s, const dos::Date& date, std::FILE* out) {
    read_note_index(s);
    return write_indexed_agenda(s, date, "", out);
}

// Relies on note_index being filled already and writes matching notes in index order. Returns how
// many notes matched the date, 0 if none.
int write_indexed_agenda(const core::Session& s, const dos::Date& date, std::string_view heading, std::FILE* out) {
    const dos::Date day = core::note_date(date);
    int written = 0;
    for (const core::NoteName& name : s.notes.note_index) {
        if (name.date != day) continue;
        // Written just before the first match, so a date without notes prints no heading either.
        if (written == 0 && !heading.empty()) put(out, std::string(heading) + "\n");
        const std::string code{name.letter1, name.letter2};
        std::string category = category::category_text(s.category, code);
        // A code without a category text is shown as its two letters.
        if (category.empty()) category = code;
        put(out, kit::text_as_utf8(category_heading(category, name)) + "\n");
        // Counted before the file is opened, so a note that cannot be read is still in the result.
        ++written;
        // A note that cannot be read still shows its heading, as on the screen.
        NoteReader note = open_note_reader(s.core, name, NoteRead::SHOWN);
        if (!note.file) continue;
        std::string line;
        while (note.next(line)) {
            if (!line.empty() && line.back() == '\n') line.pop_back();  // the host's line end instead
            put(out, "  " + kit::text_as_utf8(line) + "\n");
        }
        // next() sets cut only when it stops at the reading bound with more text left, so this is
        // tested after the loop.
        if (note.cut) put(out, "  " + std::string(REST_NOT_SHOWN) + "\n");
        dos::close_file(std::move(note.file));
    }
    return written;
}

}  // namespace notes
