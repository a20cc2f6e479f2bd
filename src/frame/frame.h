// The program frame: the command line, start-up, the main loop and the exit,
// the screen colours, the Configuration Notice, the main menu (one table of
// its items and their commands) and the dispatcher behind it, and the Info
// window.
//
// Start-up is split into steps so that each can be run on its own; the
// fatal paths end the process through kit::kit_exit.
//
// Errors: shown in boxes; the ones start-up cannot get past end the program
// (code 1). The host options answer on the streams they are given, with an
// exit code.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/core.h"
#include "ui/ui.h"

namespace frame {

// The version the title window, --version and the exports name.
std::string_view version();

// ---------------------------------------------------------------- host options
// Options in the host's style ("kv --help"), answered on standard output
// without the screen; an argument not beginning with "--" keeps its DOS
// meaning.
struct HostRequest {
    std::string_view program;                     // the name the program was started by
    std::string_view value;                       // the option's value, for an option that takes one
    std::vector<std::string_view> dos_arguments;  // the other arguments, in order
    std::FILE* out;
    std::FILE* err;
    // Every host option of the command line with its value, in order.
    std::vector<std::pair<std::string_view, std::string_view>> given = {};
    std::string_view note_dir = {};  // --note-dir: host or DOS form, for this run
};
struct HostOption {
    std::string_view name;                   // without the leading "--"
    std::string_view value_name;             // empty: the option takes no value
    std::string_view help;                   // its line in --help
    int (*run)(const HostRequest& request);  // the exit code; none for "--days" or a setting
    // The option names dates ("--list", "--today", "--days"): beside another
    // option it is that one's dates, and the other one runs.
    bool names_dates = false;
    std::string_view HostRequest::*setting = nullptr;  // where a setting's value goes
};
std::span<const HostOption> host_options();
// The names of the options that name dates.
constexpr std::string_view OPTION_TODAY = "today";
constexpr std::string_view OPTION_LIST = "list";
constexpr std::string_view OPTION_DAYS = "days";
// The exit code when an argument is one of the options (the first one runs,
// one that names dates only when no other is given; a value is the next
// argument or follows "="); nullopt for a DOS command line, whose request
// (the DOS arguments and the settings) then goes to screen when given.
// Output that cannot be written makes the code 1; an argument beginning
// with "--" that is no option, or one without its value, is refused on err
// with code 2.
std::optional<int> run_host_options(int argc, const char* const* argv, std::FILE* out, std::FILE* err,
                                    std::span<const HostOption> options = host_options(),
                                    HostRequest* screen = nullptr);
// The settings of the command line for this run: a --note-dir as given,
// of any length (a relative one names a place in the folder the program was
// started in), which configures the copy for the run.
void apply_host_settings(core::Settings& settings, const HostRequest& request);

// ---------------------------------------------------------------- start-up
// The whole program: a session made, start-up, main loop, exit. Never returns.
[[noreturn]] void run_kivel(int argc, const char* const* argv);
[[noreturn]] void run_kivel(const HostRequest& request);  // the arguments host options left

// The installed parameter block as settings: the one place the program
// reads its block.
core::Settings installed_settings();
// The run's settings: the installed ones, changed by the DOS options of the
// request's command line, then by its host settings. The number of DOS
// options refused (each shown in its box) goes to *refused when given.
core::Settings run_settings(const HostRequest& request, int* refused = nullptr);
// The session takes the settings, and its state what it starts from: the
// editor texts, the flags, the category.
void start_from_settings(core::Session& s, core::Settings settings);
// The arguments after the program name as one option text: each argument is
// preceded by "/" unless it already begins with one ("kv n" reads as "kv /n").
std::string join_arguments(std::span<const std::string_view> arguments);
// Options "/C=", "/D=", "/E=", "/E1=", "/E2=", "/N" into the settings;
// errors are shown and parsing goes on. parse_options always gives 0,
// read_options the number of options refused.
int parse_options(core::Settings& settings, std::string_view text);
int read_options(core::Settings& settings, std::string_view text);
constexpr std::size_t OPTION_MAX = 31;

// The note directory of the installed copy kv, made at start-up when it is
// missing (as DEFAULT_NOTE_DIR_MADE: ~/kivel on a default drive C:), open
// to its user alone.
constexpr std::string_view DEFAULT_NOTE_DIR = "C:\\KIVEL\\";
constexpr std::string_view DEFAULT_NOTE_DIR_MADE = "C:\\kivel";

// The note directory of the settings: base_dir, its drive and path, the drive
// selected, the category list loaded, the colours set.
// DEFAULT_NOTE_DIR is made when it is missing. Ends the program
// (code 1) when the copy is not configured, the directory is empty, the
// drive is missing or the category list cannot be loaded.
void setup_note_directory(core::Session& s);
// The part of it that also serves a start without the screen: base_dir from
// the settings' note directory, its drive selected, the category list
// loaded. MAY_WRITE makes the default directory and a missing category
// list; with READ_ONLY nothing on disk changes, and false tells that the
// default directory is not there yet (no notes). Ends the program
// (fatal_error) on an empty directory, a missing drive or a category list
// not loaded.
enum class NoteDirAccess { READ_ONLY, MAY_WRITE };
bool open_note_directory(core::Session& s, NoteDirAccess access);
constexpr std::string_view NO_NOTE_DIR = "Use SETOPT.EXE or /D= option to set note directory!";
// Fills base_dir, base_dir_len, base_dir_path and base_dir_drive from the
// note directory parameter (startup_drive is the drive taken when the text
// names none). No check, no message.
void build_base_dir(core::State& state, std::string_view note_dir);

// Title window, kept open for the whole run. Returns its handle.
int show_title_window(core::State& state);
// The two permanent note windows.
void open_note_windows(core::State& state);
// Shown by an unconfigured copy; waits for a key and ends with code 1,
// CONFIGURED_ELSEWHERE on standard error after the terminal is back.
[[noreturn]] void show_configuration_notice();
constexpr std::string_view CONFIGURED_ELSEWHERE =
    "kivel: this copy is not configured; the configured program is kv, and kivel-setopt "
    "configures a copy (man kivel-setopt)";

// The background and colour pairs of the settings into the kit's palette; a
// refused pair is reported and skipped. Returns the result of the last pair.
int apply_colours(const core::Settings& settings);

// ---------------------------------------------------------------- without the screen
// The rows "--today" and "--list DATE" of the host options: the notes of
// the date on the request's output, the DOS options of the command line
// honoured. 0 when at least one note was printed, 1 when none, 2 for a
// refused date or an error (the reason on the request's error stream).
// Never takes the terminal and changes nothing on disk.
int list_notes_of_today(const HostRequest& request);
int list_notes_of_date(const HostRequest& request);
// The value of a host option on the command line; nullopt when not given.
std::optional<std::string_view> given_value(const HostRequest& request, std::string_view name);
// The DOS options and settings of the command line read as the program
// reads them, the note directory opened (nothing on disk made) and today
// read, into the session; false when it is the default one, not made yet by
// a first start. A refusal ends the program with code 2, the reason on the
// request's error stream.
bool start_without_screen(core::Session& s, const HostRequest& request);
// The dates that "--today", "--list DATE" and "--days N" name: the first
// and the count of days, from the session's today. Ends with code 2 for a
// refused date or count.
constexpr int DAYS_MAX = 366;
struct ListedDays {
    dos::Date first;
    int days = 1;
};
ListedDays listed_days(const core::Session& s, const HostRequest& request);
// The rows of the exchange with calendars and address books.
int export_notes_as_ics(const HostRequest& request);
int import_notes_from_ics(const HostRequest& request);
int export_phone_list_as_vcf(const HostRequest& request);
int import_phone_list_from_vcf(const HostRequest& request);
int sync_notes_with_vdir(const HostRequest& request);
int sync_phone_list_with_vdir(const HostRequest& request);
// ---------------------------------------------------------------- command table
// The main menu is one table: a row per item with the title it stands under
// (as the bar shows it; the titles go in the order of their first rows), its
// label, the function that runs it on the session, which tells the main
// loop COMMAND_STAY, COMMAND_LEAVE or COMMAND_NEW_CATEGORY, and its help
// text.
struct Command {
    std::string_view title;
    std::string_view label;
    int (*run)(core::Session& s);
    std::string_view help;
};
constexpr std::string_view CATEGORIES_TITLE = "Categories ";
// A command whose own result is not for the main loop (one that needs no
// state is called without the session).
template <auto F>
int stay(core::Session& s) {
    if constexpr (std::is_invocable_v<decltype(F), core::Session&>)
        F(s);
    else
        F();
    return core::COMMAND_STAY;
}
// The rows of the program's commands.
std::span<const Command> program_commands();

// ---------------------------------------------------------------- main loop and exit
// Re-checks and sorts the note index, answers "/N" on its first call, lists
// the notes and brings the category line and the note window to the front.
void redisplay(core::Session& s);
// Runs until the dispatcher says leave; the commands are those of the table.
void run_main_loop(core::Session& s, std::span<const Command> commands = program_commands());
// The exit sequence short of ending the process: the index over all
// categories, the automatic deletion, the start-up drive again.
void finish_run(core::Session& s);
[[noreturn]] void exit_sequence(core::Session& s);

// ---------------------------------------------------------------- main menu
// The items the bar shows: the table's rows, without the Categories title
// when the settings have no categories.
std::vector<ui::MenuItem> shown_menu(const core::Settings& settings,
                                     std::span<const Command> commands = program_commands());
// Runs the menu bar once from the session's menu_place and the chosen row's
// command: COMMAND_STAY, COMMAND_LEAVE or COMMAND_NEW_CATEGORY.
int dispatch(core::Session& s, std::span<const Command> commands = program_commands());
// The confirmation of leaving: COMMAND_LEAVE or COMMAND_STAY.
int confirm_exit(core::Session& s);
// The Info item.
void show_info_window();

}  // namespace frame
