// Start-up: the installed parameters, the note directory and its drive, the
// title window, the Configuration Notice and the two note windows.
#include <algorithm>
#include <cstddef>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "category/category.h"
#include "dates/dates.h"
#include "dos/dos.h"
#include "frame/frame.h"
#include "core/core.h"
#include "core/param_block.h"
#include "kit/kit.h"
#include "ui/ui.h"

#ifndef KIVEL_VERSION
// Used when the build does not define a version.
#define KIVEL_VERSION "unknown"
#endif

namespace frame {

std::string_view version() { return KIVEL_VERSION; }

// Flags are stored as numbers in the block, and any value but zero counts as true.
core::Settings installed_settings() {
    // Volatile makes the program read each field from memory at run time; without it the compiler
    // could build in the block's initial values.
    const volatile core::ParamBlock& block = core::param_block();
    core::Settings settings;
    settings.configured = block.configured != 0;
    settings.note_dir = core::param_text(block.note_dir, sizeof block.note_dir);
    settings.auto_delete = block.auto_delete != 0;
    settings.exit_confirm = block.exit_confirm != 0;
    settings.day_before_month = block.day_before_month != 0;
    settings.categories = block.categories != 0;
    settings.dialling = block.dialling != 0;
    settings.com_port = block.com_port;
    settings.pulse = block.pulse != 0;
    settings.mouse = block.mouse != 0;
    // The prefix keeps its last byte free, as the field is filled.
    settings.dial_prefix = core::param_text(block.dial_prefix, sizeof block.dial_prefix - 1);
    settings.editor_path = core::param_text(block.editor_path, sizeof block.editor_path);
    settings.editor_before = core::param_text(block.editor_before, sizeof block.editor_before);
    settings.editor_after = core::param_text(block.editor_after, sizeof block.editor_after);
    settings.background_attr = block.background_attr;
    // Two parallel arrays in the block become one list of pairs, so entry i of both must belong
    // together.
    for (std::size_t i = 0; i < settings.colours.size(); ++i)
        settings.colours[i] = {block.colour_numbers[i], block.colour_values[i]};
    return settings;
}

// Later steps overwrite earlier ones: the installed values, then the command line's DOS options,
// then the host settings. The number of refused options is handed back only to a caller that
// passes a pointer.
core::Settings run_settings(const HostRequest& request, int* refused) {
    core::Settings settings = installed_settings();
    // The arguments are joined into one text first: "/C=AB" and "N" become "/C=AB/N".
    const int n = read_options(settings, join_arguments(request.dos_arguments));
    if (refused != nullptr) *refused = n;
    apply_host_settings(settings, request);
    return settings;
}

// Copies into the state the values the run works with. The category and the only-if-due flag
// change there later, while the settings keep what the run was started with.
void start_from_settings(core::Session& s, core::Settings settings) {
    s.settings = std::move(settings);
    core::State& state = s.core;
    state.editor_path = s.settings.editor_path;
    state.editor_before = s.settings.editor_before;
    state.editor_after = s.settings.editor_after;
    state.current_category = s.settings.category;
    state.only_if_due = s.settings.only_if_due;
}

// Splits the note directory into its parts; startup_drive must be set before the call. "C:\KIVEL"
// gives base_dir "C:\KIVEL\" with length 9, drive 2 and path "\KIVEL".
void build_base_dir(core::State& state, std::string_view note_dir) {
    std::string& base_dir = state.base_dir;
    const bool has_colon = note_dir.find(':') != std::string_view::npos;
    // A name with neither a leading backslash nor a colon is taken from the root: "NOTES" becomes
    // "\NOTES\". An empty name becomes "\", so back() below has a character to read.
    base_dir = (!note_dir.empty() && note_dir[0] == '\\') || has_colon ? "" : "\\";
    base_dir.append(note_dir);
    if (base_dir.back() != '\\') base_dir.push_back('\\');
    state.base_dir_len = static_cast<int>(base_dir.size());

    // Stands when the directory names no drive.
    state.base_dir_drive = state.startup_drive;
    std::string_view rest = base_dir;
    if (const std::size_t colon = rest.find(':'); colon != std::string_view::npos) {
        state.base_dir_drive = dos::to_upper(rest[0]) - 'A';
        rest.remove_prefix(colon + 1);
    }
    // Every piece that ends in a backslash, so the last one without it.
    const std::size_t last = rest.rfind('\\');
    state.base_dir_path = last == std::string_view::npos ? "" : std::string(rest.substr(0, last + 1));
    // The root keeps its only backslash: "C:\" leaves the path "\".
    if (state.base_dir_path.size() > 1) state.base_dir_path.pop_back();
}

void setup_note_directory(core::Session& s) {
    // dispatch starts the mouse only while this state is negative, so 0 keeps it off for the run.
    if (!s.settings.mouse) s.ui.mouse_state = 0;
    if (!s.settings.configured) {
        // The notice stands over the title window, in the installed colours.
        apply_colours(s.settings);
        show_title_window(s.core);
        show_configuration_notice();
    }
    open_note_directory(s, NoteDirAccess::MAY_WRITE);
    apply_colours(s.settings);
}

// Returns false only when a read-only run finds the default directory missing; other failures end
// in a fatal error box. On success the note drive stays selected, so the caller has to go back to
// startup_drive at the end.
bool open_note_directory(core::Session& s, NoteDirAccess access) {
    constexpr std::string_view NO_DRIVE = "Installed KIVEL drive not found.";
    core::State& state = s.core;
    std::string note_dir = s.settings.note_dir;
    if (note_dir.empty()) {
        state.base_dir = "\\";
        state.base_dir_len = 1;
        ui::fatal_error(ui::NOTE_DIR_BOX, NO_NOTE_DIR, 0);
    }
    // Saved before any drive change, because build_base_dir falls back on it and the exit steps
    // return to it.
    state.startup_drive = dos::get_drive();
    // A host directory is taken as the DOS path of the drive that holds it.
    if (dos::is_host_path(note_dir)) {
        const auto on_drive = dos::dos_path_of(note_dir);
        if (!on_drive)
            ui::fatal_error_at(ui::DRIVE_BOX, NO_DRIVE, 0, dos::typed_host_path(note_dir).value_or(note_dir));
        note_dir = *on_drive;
    }
    build_base_dir(state, note_dir);

    // The drive is read back after the selection, so a call that reports success without changing
    // drive is caught as well.
    if (dos::select_drive(state.base_dir_drive) != 0 || dos::get_drive() != state.base_dir_drive) {
        ui::fatal_error(ui::DRIVE_BOX, NO_DRIVE, state.base_dir_drive);
    }
    // A new account has no directory yet for the installed kv: the default
    // one is made, in lower case, at the first start; until then it holds
    // no notes. Any other directory must exist.
    if (dos::same_ignoring_case(state.base_dir, DEFAULT_NOTE_DIR) && !dos::dir_exists(state.base_dir)) {
        // Leaves the disk untouched; the listing then ends with its no-notes status.
        if (access == NoteDirAccess::READ_ONLY) return false;
        dos::make_dir(DEFAULT_NOTE_DIR_MADE, 0700);  // notes and the phone list are the user's own
    }
    // A read-only run keeps a missing category list in memory, while a normal run makes the file.
    if (category::load_categories(s.category, state.base_dir,
                                  access == NoteDirAccess::MAY_WRITE ? category::IfMissing::MAKE_FILE
                                                                     : category::IfMissing::IN_MEMORY) != 0) {
        ui::fatal_error_at(ui::DISK_BOX, "Disk full or base directory error.", 4, core::base_dir_host(state));
    }
    return true;
}

// Returns the window handle, or the negative result when the window can't be opened; title_window
// is then left as it was.
int show_title_window(core::State& state) {
    using ui::ATTR_TITLE;
    kit::set_palette(ATTR_TITLE, kit::make_attr(kit::LIGHT_GREY, kit::RED));
    const int w = ui::open_framed_window({10, 34, ATTR_TITLE, 13, 44, kit::BORDER_DOUBLE, " KIVEL "});
    if (w < 0) return w;
    kit::print_at_attr(w, 0, 1, ATTR_TITLE, "The KIVEL project");
    kit::print_at_attr(w, 1, 1, ATTR_TITLE, "Reminders for text terminals");
    kit::print_at_attr(w, 2, 1, ATTR_TITLE, "Free to use, copy and share");
    kit::print_at_attr(w, 4, 1, ATTR_TITLE, "KIVEL");
    kit::print_at_attr(w, 4, 15, ATTR_TITLE, "Version " + std::string(version()));
    kit::print_at_attr(w, 6, 1, ATTR_TITLE, "Daily Reminder System");
    kit::print_at_attr(w, 8, 1, ATTR_TITLE, "F1 = HELP");
    state.title_window = w;
    return w;
}

// Ends the program with status 1 even when the window can't be opened; only the text and the wait
// for a key depend on it.
void show_configuration_notice() {
    const int w = ui::open_framed_window(
        {18, 40, ui::ATTR_NOTICE, 6, 0, kit::BORDER_DOUBLE, "Configuration Notice", ui::ATTR_PROMPT});
    if (w > 0) {
        kit::set_word_wrap(w, 1);
        kit::print_wrapped(w, "KIVEL is distributed with several parameters not configured.  "
                              "Before using KIVEL you should establish a directory that will be "
                              "used for KIVEL notes and data files.  Then execute SETOPT to "
                              "install the full set of parameters (including the identification "
                              "of the KIVEL data file drive and directory).  As an example:\n"
                              "    C:\n"
                              "    MD KIVEL (create the directory);\n"
                              "    SETOPT KIVEL.EXE KV.EXE  \n"
                              "      (install parameters into KV.EXE)");
        kit::print_at_attr(w, 16, 2, ui::ATTR_NOTE, "PRESS ANY KEY TO TERMINATE");
        kit::read_key();
        kit::close_window(w);
    }
    // The notice speaks of DOS: where a Linux user finds the configured program.
    kit::kit_exit(1, CONFIGURED_ELSEWHERE);
}

void open_note_windows(core::State& state) {
    state.note_list_window = ui::open_framed_window({18, 40, ui::ATTR_PROMPT, 6, 0, kit::BORDER_DOUBLE, "Note Files"});

    // Opened with 100 rows but shown through a viewport of 18, so a longer text fits in the window
    // and can be scrolled.
    const int w = kit::open_window(100, 44, ui::ATTR_NOTE);
    state.note_window = w;
    kit::set_viewport(w, 18, 44);
    kit::place_window(w, 6, 35);
    kit::set_border(w, ui::ATTR_NOTE, kit::BORDER_DOUBLE);
    // Shown last, when size, place and border are already set.
    kit::show_window(w, 1);
}

void run_kivel(int argc, const char* const* argv) {
    HostRequest request{};
    // Skips the program name; the min keeps the range valid and empty when argc is 0. The request
    // holds views of the argv strings, so these must outlive the run.
    request.dos_arguments.assign(argv + std::min(argc, 1), argv + argc);
    run_kivel(request);
}

// The order matters: the directory step reads the settings, and the main loop draws into windows
// that must already be open. The terminal and the DOS layer must be started before this call.
void run_kivel(const HostRequest& request) {
    core::Session s;
    // The refused count is not asked for, so a wrong option shows its box and the run goes on,
    // whereas a listing without the screen stops.
    start_from_settings(s, run_settings(request));
    setup_note_directory(s);
    show_title_window(s.core);
    dates::check_system_date(s.core);
    open_note_windows(s.core);
    run_main_loop(s);
    exit_sequence(s);
}

}  // namespace frame
