/*
 * Records menu commands instead of carrying them out: a call appends its name, in some cases with
 * its arguments, to one shared list and returns a fixed value or one that depends on editor_path.
 * The list grows in call order and nothing here empties it, so a caller that compares entries must
 * clear it first.
 */
#include "frame/pending_commands.h"

#include <cstdio>

#include "frame/state.h"

std::vector<std::string> pending_calls;

namespace {

// The month comes first whatever the day order setting, padded with zeros: 16 March 1994 gives
// "03/16/1994".
std::string date_arg(const NoteDate& d) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", d.month, d.day, d.year);
    return text;
}

void log_call(std::string call) { pending_calls.push_back(std::move(call)); }

}  // namespace

int next_note() { log_call("next_note"); return 0; }
int previous_note() { log_call("previous_note"); return 0; }
int read_chosen_note() { log_call("read_chosen_note"); return 0; }

int write_note(const NoteDate& date) {
    log_call("write_note(" + date_arg(date) + ")");
    return 0;
}

int write_note_range(const NoteDate& first, const NoteDate& last) {
    log_call("write_note_range(" + date_arg(first) + "," + date_arg(last) + ")");
    return 0;
}

int copy_note() { log_call("copy_note"); return 0; }
int delete_note() { log_call("delete_note"); return 0; }
int edit_chosen_note() { log_call("edit_chosen_note"); return 0; }

int print_notes(const NoteDate& date, std::string_view destination) {
    log_call("print_notes(" + date_arg(date) + "," + std::string(destination) + ")");
    return 0;
}

// Without the editor prompts: an editor is known only when one was installed
// or given with "/E=".
int ask_editor() {
    // Logged before the path is tested, so a refused call appears in the list too.
    log_call("ask_editor");
    return editor_path.empty() ? -1 : 0;
}

int call_editor(std::string_view file) {
    log_call("call_editor(" + std::string(file) + ")");
    return editor_path.empty() ? -1 : 0;
}

// Neither argument reaches the log.
int search_notes(const char* const*, int) { log_call("search_notes"); return 0; }

int search_phone_list(int mode) {
    log_call("search_phone_list(" + std::to_string(mode) + ")");
    return 0;
}

int browse_phone_list() { log_call("browse_phone_list"); return 0; }
// Returns -1 on every call, unlike its neighbours.
int add_phone_entry() { log_call("add_phone_entry"); return -1; }
int edit_phone_list() { log_call("edit_phone_list"); return 0; }

int run_dos_shell(std::string_view prompt_text) {
    log_call("run_dos_shell(" + std::string(prompt_text) + ")");
    return 0;
}
