// Reading note files: the file of a name in the note directory, read in
// pieces of at most 255 characters and only as far as what a note may
// hold, as every part of the program that shows, copies, searches, prints
// or lists a note reads it.
#include <string>

#include "core/core.h"
#include "dos/dos.h"
#include "notes/notes.h"

namespace notes {

dos::FileHandle open_note(const core::State& state, const core::NoteName& name) {
    return dos::open_file(state.base_dir + core::note_file_name(name), dos::Mode::READ);
}

bool read_note_piece(dos::File& file, std::string& piece) { return dos::read_line(file, piece, NOTE_PIECE_READ); }

NoteReader open_note_reader(const core::State& state, const core::NoteName& name, bool shown) {
    NoteReader reader;
    reader.file = open_note(state, name);
    reader.shown = shown;
    return reader;
}

bool NoteReader::next(std::string& piece, std::size_t max_chars) {
    if (!file || ended) return false;
    if (taken >= NOTE_READ_MAX) {
        // The part past the bound is not read; whether there is one is.
        ended = true;
        cut = !dos::at_end(*file);
        return false;
    }
    if (!dos::read_line(*file, piece, max_chars)) {
        ended = true;
        return false;
    }
    if (shown)
        for (char& c : piece)
            if (c == '\0') c = ' ';
    taken += piece.size();
    return true;
}

}  // namespace notes
