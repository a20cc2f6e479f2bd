// Notes: the note index, the note display, the Note Files list and the note
// commands, automatic deletion of old notes, printing, and the external
// editor.
//
// Errors: the index and the note files give their results and show
// nothing; the displays and the commands show what failed in a box, and a
// note directory that is gone ends the program (code 1).
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/core.h"
#include "dos/dos.h"
#include "notes/note_store.h"

namespace notes {

// ---------------------------------------------------------------- the note index
// The note index of the current category, found and sorted with the
// "Checking Notes" and "Sorting Notes" windows; due_today is raised when a
// note is for today. A note directory that is gone ends the program.
void check_notes(core::Session& s);
void sort_notes(core::Session& s);

// ---------------------------------------------------------------- the note window
int show_today_notes(core::Session& s, int window);
// The window remembers the date it shows (today's notes, or one note's
// date) and what that date's notes were (NotesState::shown). When they are
// no longer so in the index (a command wrote or deleted some), the window
// shows that date's notes as they now are: true then.
bool show_changed_notes(core::Session& s, int window);
void forget_shown_notes(core::Session& s);  // the window shows no date (a search result)
// text is a run of pieces, each one logical line (it may end in "\n")
// followed by a zero byte; length counts the bytes used, terminators
// included. A date titles the window with that date; null gives
// " SEARCH Results ".
void show_text(core::Session& s, int window, const std::string& text, std::size_t length, int width,
               const dos::Date* date);
// The same from pieces given one at a time, as the pages need them: each
// call puts the next piece in `piece` (valid until the next call), false
// when there is none.
using PieceSource = std::function<bool(std::string_view& piece)>;
void show_pieces(core::Session& s, int window, const PieceSource& next_piece, int width, const dos::Date* date);
std::string date_title(const core::Settings& settings, const dos::Date& date);
int show_note(core::Session& s, int window, const core::NoteName& name);
std::string note_title(const core::Settings& settings, const core::NoteName& name);

// The Note Files list.
void list_notes(const core::Session& s);
// Its date as the settings show it.
std::string note_list_date(const core::Settings& settings, const core::NoteName& name);

int delete_old_notes(core::Session& s);

// ---------------------------------------------------------------- choosing and reading notes
// "XY mm/dd/yy Weekday P": the pick-list entry of a note (month first).
std::string note_pick_entry(const core::NoteName& name);
// The pick list of the index: the entry number from 1 (current_note is then
// that entry), or PICK_NONE after Esc (current_note unchanged).
int choose_note(core::Session& s, std::string_view title);
void read_chosen_note(core::Session& s);  // "Select Note"
int next_note(core::Session& s);          // 1, or 0 when already after the last note
void previous_note(core::Session& s);
void delete_note(core::Session& s);  // "Delete a Note"
// "Delete a category": the category chosen goes from the list, then its
// notes from the note directory. As category::delete_category returns.
int delete_category_and_notes(core::Session& s);

// ---------------------------------------------------------------- writing notes
// What the note entry takes: the lines typed (or read from a file) and the
// priority 1..5 (A..E); room for NOTE_TEXT_MAX bytes of text.
constexpr int NOTE_TEXT_MAX = 8000;
struct NewNote {
    std::vector<std::string> lines;
    int priority = 0;
};
// nullopt when nothing was entered.
std::optional<NewNote> enter_note(core::Session& s);
// The category a new note is filed under: the current one, or the general
// category "AA" while all categories are shown together.
std::string write_category(const core::State& state);
// Appends the note to the note file of the date; a failure is shown and
// leaves the file as it was. 0, or -1 when the date cannot be filed.
int write_note_file(core::Session& s, const dos::Date& date, const NewNote& note);
int write_note(core::Session& s, const dos::Date& date);
int write_note_range(core::Session& s, const dos::Date& first, const dos::Date& last);  // -1: first after last
int copy_note(core::Session& s);
// The Write commands: the date prompts, then the writing above.
void write_for_selected_date(core::Session& s);
void write_for_range_of_dates(core::Session& s);

// ---------------------------------------------------------------- without the screen
// The note index of the current category, found and sorted without a
// window; a note directory that is gone ends the program.
void read_note_index(core::Session& s);
// The notes of the current category for the date as plain text on out, in
// index order: each note's heading "Category %s, priority %c" (a category
// without a text by its code), then its lines indented by two blanks, in
// UTF-8. Writes nothing to disk; a note directory that is gone ends the
// program. Returns the number of notes written.
int write_agenda(core::Session& s, const dos::Date& date, std::FILE* out);
// The same from the note index as it stands, after the heading (lines of
// its own, none when empty) when the date has a note.
int write_indexed_agenda(const core::Session& s, const dos::Date& date, std::string_view heading, std::FILE* out);

// ---------------------------------------------------------------- printing
// n > 0 adds n lines to printed_lines and starts a new page ("\f\n\n", 2
// lines) past line 61; n = 0 starts one when the page has more than its 2
// lines. The count.
int count_print_lines(core::Session& s, int n, dos::File& out);
// The notes of the date in the current category to the destination (a DOS
// text file, or "PRN" the printer). Every failure is shown in a box. 0.
int print_notes(core::Session& s, const dos::Date& date, std::string_view destination);
// The Print Notes command: the date, then the destination ("PRN" when
// nothing is typed; Esc prints nothing).
void print_notes_command(core::Session& s);

// ---------------------------------------------------------------- external editor
// 0 or more when an editor path is known (taken from $VISUAL, else $EDITOR,
// when it is empty, and asked for when neither is set), -1 when the user
// gives none.
int ask_editor(core::Session& s);
// Runs the editor on a DOS file name (none when empty) and waits; a run
// that fails or ends with a non-zero status is shown in two boxes. -1 when
// no editor path is known, else 0.
int call_editor(core::Session& s, std::string_view file);
// The Text Editor command: the editor, then the file to edit.
void text_editor_command(core::Session& s);
// A note chosen from the pick list in the editor; the display is then redone.
void edit_chosen_note(core::Session& s);
// The Edit a Note command: the editor, then the note.
void edit_note_command(core::Session& s);

}  // namespace notes
