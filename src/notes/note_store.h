// The note store: the one owner of the note files of a note directory. It
// lists them, reads them (only as far as a note may hold), appends notes,
// replaces a file's text and removes files. Only here are the files' name
// pattern, their line ends, the "..." line that closes a note, the ^Z
// marker an old file may end in and the locks that guard a change known.
//
// Errors: nothing here shows anything or ends the program; what can fail
// says so in its result (errno tells why).
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/core.h"
#include "dos/dos.h"

namespace notes {

// The note files of one directory: a DOS path ending in "\" ("C:\NOTES\").
struct NoteStore {
    std::string dir;
};
NoteStore note_store(const core::State& state);  // the session's note directory
std::string note_path(const NoteStore& store, const core::NoteName& name);

// ---------------------------------------------------------------- listing
// The index holds at most 99 notes.
constexpr std::size_t NOTE_INDEX_MAX = 99;
using NoteIndex = std::vector<core::NoteName>;
// A name the index takes: a note name whose code begins with A to H and a letter.
bool indexed_note_name(std::string_view name);
// By date, then priority; notes alike keep their order. compared is told of
// each name as it is placed.
void sort_index(NoteIndex& index, const std::function<void(const core::NoteName&)>& compared = {});

// Told of each file the directory search finds: its name when it reads as
// a note name, else null.
using FoundFile = std::function<void(const core::NoteName* parsed)>;
enum class NoteCount { INDEX_MAX, EVERY };  // the first 99 in name order, or all of them
// In index order, or as the search finds them, for a caller that sorts them
// itself (the screen's index, in its "Sorting Notes" window).
enum class NoteOrder { INDEX, AS_FOUND };
// The notes of a category ("**": all of them): names of the right form
// whose code begins with A to H and a letter. nullopt when the note
// directory is gone; none for a code that is no category.
std::optional<NoteIndex> list_notes_of(const NoteStore& store, std::string_view category,
                                       NoteCount count = NoteCount::INDEX_MAX, const FoundFile& found = {},
                                       NoteOrder order = NoteOrder::INDEX);

// ---------------------------------------------------------------- reading
// What one note may hold, in characters as read. Every reader of notes (the
// display, copy, search, print, the listings, the export) takes a note file
// only this far: far more than anyone writes (some 1,600 lines of 40
// characters), far less than memory.
// Where a note that holds more is shown, REST_NOT_SHOWN follows its text;
// a copy of it is refused.
constexpr std::size_t NOTE_READ_MAX = 64 * 1024;
constexpr std::string_view REST_NOT_SHOWN = "** The rest is not shown **";
constexpr std::size_t NOTE_PIECE_READ = 256;

// TEXT: lines as a DOS text file reads them; SHOWN: the same with a NUL
// byte (which would end a zero-terminated piece early) as a blank; BYTES:
// the file's bytes unchanged, line ends and ^Z as they are.
enum class NoteRead { TEXT, SHOWN, BYTES };
// A note file read piece by piece as far as NOTE_READ_MAX; `cut` is set
// once the bound is reached with more left in the file.
struct NoteReader {
    dos::FileHandle file;  // nullptr when the note could not be opened
    NoteRead how = NoteRead::TEXT;
    std::size_t taken = 0;
    bool cut = false;
    bool ended = false;
    // The next piece of at most max_chars - 1 characters (as dos::read_line),
    // a line's break kept on its last piece; false at the end of the file
    // or at the bound.
    bool next(std::string& piece, std::size_t max_chars = NOTE_PIECE_READ);
};
NoteReader open_note_reader(const NoteStore& store, const core::NoteName& name, NoteRead how);
NoteReader open_note_reader(const core::State& state, const core::NoteName& name, NoteRead how);
// A note file's bytes unchanged, as far as NOTE_READ_MAX (never a byte
// more); `cut` when the file holds more. nullopt (errno set) when it
// cannot be opened or read.
struct NoteBytes {
    std::string bytes;
    bool cut = false;
};
std::optional<NoteBytes> read_note_bytes(const NoteStore& store, const core::NoteName& name);

// ---------------------------------------------------------------- the note block
// The bytes of a note as the files hold it: each line and CR LF, then the
// "..." line that closes it (DOTS), or the lines alone (AS_GIVEN: a text
// that carries its own "..." lines, as a copy does).
enum class BlockEnd { DOTS, AS_GIVEN };
std::string note_block(const std::vector<std::string>& lines, BlockEnd end = BlockEnd::DOTS);
// The lines of a note file's bytes as a DOS text file reads them (CR LF or
// LF, up to a ^Z); block_lines leaves out the "..." line that closes the
// last note.
std::vector<std::string> text_lines(std::string_view bytes);
std::vector<std::string> block_lines(std::string_view bytes);
// A note file's bytes cut into its notes: each ends after its "..." line
// (line end included); bytes after the last one that hold a line are a
// note of their own, any others (a ^Z) stay with the note before. Joined
// they give the bytes again.
std::vector<std::string_view> note_blocks(std::string_view bytes);

// ---------------------------------------------------------------- appending
// A file that ends without a line break gets one first; one that ends in a
// ^Z marker loses it, so the new note is read. What the file held before
// never changes: a failed append leaves it as it was (a file it made goes).
enum class IfThere { APPEND, KEEP };  // KEEP: a file that holds the block at a line start is left alone
enum class Appended { DONE, THERE_ALREADY, NOT_OPENED, NOT_WRITTEN };
// wait_ms: how long the directory's lock is waited for (NOT_OPENED with
// errno EWOULDBLOCK when it is not had by then).
Appended append_block(const NoteStore& store, const core::NoteName& name, std::string_view block,
                      IfThere if_there = IfThere::APPEND, int wait_ms = dos::LOCK_WAIT_MS);
Appended append_note(const NoteStore& store, const core::NoteName& name, const std::vector<std::string>& lines,
                     int wait_ms = dos::LOCK_WAIT_MS);

// Many appends written together, as an import makes them: the directory's
// lock held once for all, each file found and read once, its new notes
// written in one append and made durable once. Each append keeps every
// promise of append_block, and is judged against the file as the appends
// before it leave it.
struct NoteAppend {
    core::NoteName name;
    std::string block;
    // 0: always appended; 1: left out when the file holds the block at a
    // line start (IfThere::KEEP); n > 1: left out when n of the file's
    // notes are these very bytes.
    int copies = 0;
};
// Told of each append's result, file by file in the order the files are
// first named. The appends of a file that could not be written are told
// why (errno set); the files after it are neither written nor told.
using AppendTold = std::function<void(const NoteAppend&, Appended)>;
// false when a file could not be written or the lock not had.
bool append_blocks(const NoteStore& store, const std::vector<NoteAppend>& appends, const AppendTold& told,
                   int wait_ms = dos::LOCK_WAIT_MS);

// ---------------------------------------------------------------- replacing
// The file's text replaced as a whole: written to a temporary file beside
// it and renamed over it under the directory's lock, its mode and owner
// kept, so a failed or killed replace leaves the old text whole. Empty
// bytes remove the file: no note file is left empty. before_rename is
// called once the temporary file is written (tests stop there). 0 or -1.
int replace_note_file(const NoteStore& store, const core::NoteName& name, std::string_view bytes,
                      const std::function<void()>& before_rename = {});

// A change of some notes of a file, the rest of it byte for byte: under the
// directory's lock, change is given the file's bytes (nullopt: there is no
// such file) and returns those that replace them, written as above (empty:
// the file goes), or nullopt to leave the file as it is.
enum class Changed { DONE, LEFT_AS_IT_IS, NOT_READ, NOT_WRITTEN };
using NoteChange = std::function<std::optional<std::string>(const std::optional<std::string>& old)>;
Changed change_note_file(const NoteStore& store, const core::NoteName& name, const NoteChange& change,
                         int wait_ms = dos::LOCK_WAIT_MS);

// ---------------------------------------------------------------- removing
// Every spelling of the note's file removed; true when nothing of that
// name stays (a directory in its place does).
bool remove_note(const NoteStore& store, const core::NoteName& name);
// The notes of a category code that are plainly notes (a real month, day
// and priority); the number that went, nullopt when the directory is gone.
std::optional<int> remove_category_notes(const NoteStore& store, std::string_view code);

// Whether a file, however it is spelt or linked, is one the note directory
// keeps its data in (a note, the category file, the phone list): writing
// over it would destroy it.
bool is_own_file(const NoteStore& store, std::string_view dos_path);

}  // namespace notes
