// Notes: note file names and the note index, the note display, the Note
// Files list and the note commands, automatic deletion of old notes,
// printing, and the external editor.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "dates/dates.h"
#include "dos/dos.h"

// The sorted note file names of the current category; at most 99 notes.
// entries ends with an empty name.
constexpr int NOTE_INDEX_MAX = 99;
struct NoteIndex {
    std::array<std::array<char, 14>, 100> names;   // slot 99 is scratch for the search
    std::array<const char*, 100> entries;
};
extern NoteIndex note_index;
extern int16_t current_note;

int check_notes(NoteIndex& index);
void sort_notes(NoteIndex& index);
int note_count(const NoteIndex& index);

int show_today_notes(NoteIndex& index, int window);
// text is a run of pieces, each one logical line (it may end in "\n")
// followed by a zero byte; length counts the bytes used, terminators
// included. date_text "%02d/%02d/%d" titles the window with that date;
// null or "" gives " SEARCH Results ".
void show_text(int window, const std::string& text, std::size_t length, int width, const char* date_text);
// The same from pieces given one at a time, as the pages need them: each
// call puts the next piece in `piece` (valid until the next call), false
// when there is none.
using PieceSource = std::function<bool(std::string_view& piece)>;
void show_pieces(int window, const PieceSource& next_piece, int width, const char* date_text);
std::string date_title(std::string_view date_text);
int show_note(int window, std::string_view name);
std::string note_title(std::string_view name);

void list_notes(const NoteIndex& index);
int note_list_date(std::string_view name, std::string& out);

int delete_old_notes();

// ---------------------------------------------------------------- reading note files
// The note file of a name in the note directory, opened for reading;
// nullptr when it cannot be.
dos::FileHandle open_note(std::string_view name);
// The next piece of a note file: at most 255 characters, a line's break
// kept on its last piece. false at the end of the file.
bool read_note_piece(dos::File& file, std::string& piece);
// The same piece as it is shown: a NUL byte, which would end a
// zero-terminated piece early, becomes a blank.
bool read_shown_piece(dos::File& file, std::string& piece);

// ---------------------------------------------------------------- choosing and reading notes
// "XY mm/dd/yy Weekday P": the pick-list entry of a note (month first).
std::string note_pick_entry(std::string_view name);
// The pick list of the index: the entry number from 1 (current_note is then
// that entry), or PICK_NONE after Esc (current_note unchanged).
int choose_note(std::string_view title);
void read_chosen_note();            // "Select Note"
int next_note();                    // 1, or 0 when already after the last note
void previous_note();
void delete_note();                 // "Delete a Note"

// ---------------------------------------------------------------- writing notes
// The text being written: lines each ending in "\n" and a zero byte, room
// for NOTE_TEXT_MAX bytes; note_priority 1..5 (A..E).
constexpr int NOTE_TEXT_MAX = 8000;
extern std::string note_text;
extern int16_t note_priority;
int enter_note();                   // text length, 0 when nothing was entered
// Appends note_text to the note file of the date; a failure is shown and
// leaves the file as it was. 0, or -1 when the date cannot be filed.
int write_note_file(const NoteDate& date, int length);
int write_note(const NoteDate& date);
int write_note_range(const NoteDate& first, const NoteDate& last);   // -1: first after last
int copy_note();
void free_note_text();
// The Write commands: the date prompts, then the writing above.
void write_for_selected_date();
void write_for_range_of_dates();

// ---------------------------------------------------------------- without the screen
// The notes of the current category for the date of key ("XYmmddyy"; the
// letters play no part) as plain text on out, in index order: each note's
// heading "Category %s, priority %c" (a category without a text by its
// code), then its lines indented by two blanks, in UTF-8. Writes nothing
// to disk. Returns the number of notes written.
int write_agenda(std::string_view key, std::FILE* out);

// ---------------------------------------------------------------- printing
// Lines on the current page, kept from one print to the next for the run.
extern int16_t printed_lines;
// n > 0 adds n lines and starts a new page ("\f\n\n", 2 lines) past line
// 61; n = 0 starts one when the page has more than its 2 lines. The count.
int count_print_lines(int n, dos::File& out);
// The notes of the date in the current category to the destination (a DOS
// text file, or "PRN" the printer). Every failure is shown in a box. 0.
int print_notes(const NoteDate& date, std::string_view destination);
// The Print Notes command: the date, then the destination ("PRN" when
// nothing is typed; Esc prints nothing).
void print_notes_command();

// ---------------------------------------------------------------- external editor
// 0 or more when an editor path is known (asked for when it is empty), -1
// when the user gives none.
int ask_editor();
// Runs the editor on a DOS file name (none when empty) and waits; a run
// that fails or ends with a non-zero status is shown in two boxes. -1 when
// no editor path is known, else 0.
int call_editor(std::string_view file);
// The Text Editor command: the editor, then the file to edit.
void text_editor_command();
// A note chosen from the pick list in the editor; the display is then redone.
void edit_chosen_note();
// The Edit a Note command: the editor, then the note.
void edit_note_command();
