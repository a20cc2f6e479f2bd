// The program frame: the command line, start-up, the main loop and the exit,
// the screen colours, the Configuration Notice, the main menu table and the
// dispatcher behind it, and the Info window.
//
// Start-up is split into steps so that each can be run on its own; the
// fatal paths end the process through kit::kit_exit.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/core.h"
#include "ui/ui.h"

// ---------------------------------------------------------------- host options
// Options in the host's style ("kv --help"), answered on standard output
// without the screen; an argument not beginning with "--" keeps its DOS
// meaning.
struct HostRequest {
    std::string_view program;     // the name the program was started by
    std::string_view value;       // the option's value, for an option that takes one
    std::vector<std::string_view> dos_arguments;   // the other arguments, in order
    std::FILE* out;
    std::FILE* err;
    std::string_view note_dir = {};   // --note-dir: host or DOS form, for this run
};
struct HostOption {
    std::string_view name;         // without the leading "--"
    std::string_view value_name;   // empty: the option takes no value
    std::string_view help;         // its line in --help
    int (*run)(const HostRequest& request);   // the exit code; none for a setting
    std::string_view HostRequest::*setting = nullptr;   // where a setting's value goes
};
std::span<const HostOption> host_options();
// The exit code when an argument is one of the options (the first one runs;
// its value is the next argument or follows "="); nullopt for a DOS command
// line, whose request (the DOS arguments and the settings) then goes to
// screen when given. Output that cannot be written makes the code 1; an
// argument beginning with "--" that is no option, or one without its
// value, is refused on err with code 2.
std::optional<int> run_host_options(int argc, const char* const* argv, std::FILE* out,
                                    std::FILE* err,
                                    std::span<const HostOption> options = host_options(),
                                    HostRequest* screen = nullptr);
// The settings of the command line for this run (the note directory).
void apply_host_settings(const HostRequest& request);

// ---------------------------------------------------------------- start-up
// The whole program: start-up, main loop, exit. Never returns.
[[noreturn]] void run_kivel(int argc, const char* const* argv);
[[noreturn]] void run_kivel(const HostRequest& request);   // the arguments host options left

// The installed editor texts and flags into the run-time state.
void copy_installed_parameters();
// The arguments after the program name as one option text: each argument is
// preceded by "/" unless it already begins with one ("kv n" reads as "kv /n").
std::string join_arguments(std::span<const std::string_view> arguments);
// Options "/C=", "/D=", "/E=", "/E1=", "/E2=", "/N"; errors are shown and
// parsing goes on. Always 0.
int parse_options(std::string_view text);
constexpr std::size_t OPTION_MAX = 31;

// The note directory of the installed copy kv, made at start-up when it is
// missing (as DEFAULT_NOTE_DIR_MADE: ~/kivel on a default drive C:), open
// to its user alone.
constexpr std::string_view DEFAULT_NOTE_DIR = "C:\\KIVEL\\";
constexpr std::string_view DEFAULT_NOTE_DIR_MADE = "C:\\kivel";

// The note directory from the block: base_dir, its drive and path, the drive
// selected, the category list loaded, the colours set, the menu table fitted.
// DEFAULT_NOTE_DIR is made when it is missing. Ends the program
// (code 1) when the copy is not configured, the directory is empty, the
// drive is missing or the category list cannot be loaded.
void setup_note_directory();
// The part of it that also serves a start without the screen: base_dir from
// the block's note directory, its drive selected, the category list loaded.
// With may_write the default directory and a missing category list are
// made; without it nothing on disk changes, and false tells that the
// default directory is not there yet (no notes). Ends the program
// (fatal_error) on an empty directory, a missing drive or a category list
// not loaded.
bool open_note_directory(bool may_write);
// Fills base_dir, base_dir_len, base_dir_path and base_dir_drive from the
// note directory parameter (startup_drive is the drive taken when the text
// names none). No check, no message.
void build_base_dir(std::string_view note_dir);

// Title window, kept open for the whole run. Returns its handle.
int show_title_window();
// The two permanent note windows.
void open_note_windows();
// Shown by an unconfigured copy; waits for a key and ends with code 1,
// CONFIGURED_ELSEWHERE on standard error after the terminal is back.
[[noreturn]] void show_configuration_notice();
constexpr std::string_view CONFIGURED_ELSEWHERE =
    "kivel: this copy is not configured; the configured program is kv, and kivel-setopt "
    "configures a copy (man kivel-setopt)";

// The block's background and colour pairs into the kit's palette; a refused
// pair is reported and skipped. Returns the result of the last pair.
int apply_colours();

// ---------------------------------------------------------------- without the screen
// The rows "--today" and "--list DATE" of the host options: the notes of
// the date on the request's output, the DOS options of the command line
// honoured. 0 when at least one note was printed, 1 when none, 2 for a
// refused date or an error (the reason on the request's error stream).
// Never takes the terminal and changes nothing on disk.
int list_notes_of_today(const HostRequest& request);
int list_notes_of_date(const HostRequest& request);

// ---------------------------------------------------------------- main loop and exit
// Re-checks and sorts the note index, answers "/N" on its first call, lists
// the notes and brings the category line and the note window to the front.
void refresh();
// Runs until the dispatcher says leave.
void run_main_loop();
// The exit sequence short of ending the process: the index over all
// categories, the automatic deletion, the start-up drive again.
void finish_run();
[[noreturn]] void exit_sequence();

// ---------------------------------------------------------------- main menu
extern MenuTable menu_table;
extern int16_t menu_position;       // item * 100 + title, both from 0, as shown
// The full table, with "Categories " first.
void reset_menu_table();
// Drops "Categories " and its items (the categories word is 0).
void remove_categories_menu();
// Runs the menu bar once and the chosen command through the command table:
// COMMAND_STAY, COMMAND_LEAVE or COMMAND_NEW_CATEGORY.
int dispatch();
// The confirmation of leaving: COMMAND_LEAVE or COMMAND_STAY.
int confirm_exit();
// Command 702.
void show_info_window();

// ---------------------------------------------------------------- command table
// A menu command: its number (title * 100 + item, titles counted with
// "Categories ") and the function that runs it, which tells the main loop
// COMMAND_STAY, COMMAND_LEAVE or COMMAND_NEW_CATEGORY.
struct Command {
    int number;
    int (*run)();
};
// A command whose own result is not for the main loop.
template <auto F>
int stay() {
    F();
    return COMMAND_STAY;
}
// The rows of the program's commands.
std::span<const Command> program_commands();
// The table the dispatcher reads; tests put their own in its place.
extern std::span<const Command> command_table;
// The command of that number; COMMAND_STAY when it has no row.
int run_command(int number);
