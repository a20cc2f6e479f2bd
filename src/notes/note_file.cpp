// Reading note files: the file of a name in the note directory, read in
// pieces of at most 255 characters, as every part of the program that
// shows, copies or searches a note reads it.
#include <string>

#include "core/core.h"
#include "dos/dos.h"
#include "notes/notes.h"

namespace notes {

namespace {

constexpr std::size_t PIECE_READ = 256;

}  // namespace

dos::FileHandle open_note(const core::State& state, const core::NoteName& name) {
    return dos::open_file(state.base_dir + core::note_file_name(name), dos::Mode::READ);
}

bool read_note_piece(dos::File& file, std::string& piece) { return dos::read_line(file, piece, PIECE_READ); }

bool read_shown_piece(dos::File& file, std::string& piece) {
    if (!read_note_piece(file, piece)) return false;
    for (char& c : piece)
        if (c == '\0') c = ' ';
    return true;
}

}  // namespace notes
