// Commands the main menu reaches that are not written yet. Each one does
// nothing visible and returns its neutral value; each call is logged in
// pending_calls so that the menu can be checked end to end until the real
// command replaces it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dates/dates.h"

extern std::vector<std::string> pending_calls;   // "name" or "name(args)"

// Notes: navigation, writing, deleting, editing, printing.
int next_note();
int previous_note();
int read_chosen_note();
int write_note(const NoteDate& date);
int write_note_range(const NoteDate& first, const NoteDate& last);
int copy_note();
int delete_note();
int edit_chosen_note();
int print_notes(const NoteDate& date, std::string_view destination);

// External editor: ask_editor goes on (0) only when an editor path is known.
int ask_editor();
int call_editor(std::string_view file);

// Search and phone list.
int search_notes(const char* const* note_names, int window);
int search_phone_list(int mode);
int browse_phone_list();
int add_phone_entry();
int edit_phone_list();

// DOS shell.
int run_dos_shell(std::string_view prompt_text);
