// The program's window layer over the kit: message boxes and questions,
// line and note input with the alternate input file, the pull-down menu bar
// with help, scrolling pick lists with help, and the mouse.
//
// Errors: what goes wrong is shown to the user in a box (show_error and its
// kin); a window that cannot be opened is no error of its own, the kit calls
// that follow fail quietly, and the functions that open one return the kit's
// negative error where they say so.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dos/dos.h"
#include "kit/kit.h"

namespace ui {

// ---------------------------------------------------------------- state
// What the window layer keeps from one call to the next; one lives in the
// program's session.
struct State {
    int mouse_state = -1;  // -1 not looked for, 0 none or off, 1 in use
    int mouse_last_row = 0, mouse_last_col = 0;
    int mouse_ax = 0, mouse_bx = 0, mouse_cx = 0, mouse_dx = 0;  // registers of the last call
    bool input_cancelled = false;                                // Esc ended the last input_field
    std::function<void()> input_help_hook;                       // called by F1 in a field, normally none
    dos::FileHandle alternate_input;                             // the note entry's "@file"
};

// ---------------------------------------------------------------- palette
// Slots of the kit's palette (attribute numbers) that several windows share.
constexpr int ATTR_PROMPT = 1;    // prompts, the note list, the calendar
constexpr int ATTR_QUESTION = 2;  // yes/no questions
constexpr int ATTR_NOTE = 13;     // note text, message boxes, progress windows
constexpr int ATTR_ANSWER = 15;
constexpr int ATTR_BAR = 17;        // the menu bar, pull-downs and pick lists
constexpr int ATTR_HIGHLIGHT = 25;  // the chosen item
constexpr int ATTR_HELP = 29;       // help windows
constexpr int ATTR_NOTICE = 33;     // the Info window and the Configuration Notice
constexpr int ATTR_CATEGORY = 45;   // the category line and the phone windows
constexpr int ATTR_TITLE = 61;      // the title window

// ---------------------------------------------------------------- framed windows
// A window of rows x cols cells in attribute attr, placed with its inside
// at (row, col), framed and titled, and shown unless `shown` is false.
struct FramedWindow {
    int rows, cols, attr;
    int row, col;
    kit::BorderSet border = kit::BORDER_DOUBLE;  // empty: no frame
    std::string_view title = {};                 // none when empty
    int title_attr = 0;                          // of the title and the border; 0: attr
    bool shown = true;
};
// The handle, or the kit's negative error with nothing left open.
int open_framed_window(const FramedWindow& layout);

// Closes a window on every way out of a scope, also when a key wait is
// left by an exception; release() keeps it open.
struct WindowGuard {
    int handle;
    explicit WindowGuard(int h) : handle(h) {}
    WindowGuard(const WindowGuard&) = delete;
    WindowGuard& operator=(const WindowGuard&) = delete;
    ~WindowGuard() {
        if (handle > 0) kit::close_window(handle);
    }
    int release() { return std::exchange(handle, 0); }
};

// ---------------------------------------------------------------- message boxes
// The screen position of a box's inside; a row or column 0 is taken as 1.
struct BoxPlace {
    int row;
    int col;
};
// Where the program's boxes and questions stand.
constexpr BoxPlace ERROR_BOX = {12, 12};       // what a command could not do
constexpr BoxPlace NOTE_DIR_BOX = {11, 11};    // a note directory missing or not set
constexpr BoxPlace MEMORY_BOX = {11, 11};      // a text too large to hold whole
constexpr BoxPlace PRINT_BOX = {11, 11};       // Print Notes
constexpr BoxPlace COPY_BOX = {8, 11};         // Copy a Note
constexpr BoxPlace OPTION_BOX = {14, 5};       // the command line's options
constexpr BoxPlace COLOUR_BOX = {12, 15};      // the installed colours
constexpr BoxPlace DRIVE_BOX = {5, 10};        // the installed drive
constexpr BoxPlace DISK_BOX = {7, 7};          // the note directory cannot be written
constexpr BoxPlace PHONE_BOX = {13, 5};        // dialling
constexpr BoxPlace PHONE_FILE_BOX = {13, 4};   // no phone list file
constexpr BoxPlace DIAL_BOX = {17, 3};         // the call in progress
constexpr BoxPlace EDITOR_HINT_BOX = {12, 3};  // an editor given for one run
constexpr BoxPlace HELP_BOX = {15, 2};         // a menu item's help
constexpr BoxPlace EXIT_QUESTION = {8, 14};
constexpr BoxPlace DELETE_QUESTION = {12, 4};
constexpr BoxPlace HELD_DIR_BOX = {10, 8};  // another program holds the note directory

// The number is shown after the message when it is not 0. Each returns the
// key that closed the box.
int show_box(BoxPlace place, std::string_view message, int number, std::string_view title);
int show_error(BoxPlace place, std::string_view message, int number);
// The error box, then the end of the program with the terminal restored (code 1).
[[noreturn]] void fatal_error(BoxPlace place, std::string_view message, int number);
// The same for a message that names a note directory: the box shows the
// DOS text alone, a line (below) the host path after it.
[[noreturn]] void fatal_error_at(BoxPlace place, std::string_view message, int number, std::string_view host_path);
// Without a screen (the program printing to standard output): every box
// becomes the line "PROGRAM: TITLE message number (host path PATH)" on
// stream and waits for no key; a fatal error ends with fatal_code. nullptr
// goes back to boxes.
void boxes_as_lines(std::FILE* stream, std::string_view program, int fatal_code);
int show_warning(BoxPlace place, std::string_view message, int number);
bool ask_yes_no(BoxPlace place, std::string_view question);

// ---------------------------------------------------------------- a held note directory
// "Another program (NAME, process PID) holds the note directory DIR.", the
// holder left out when the system does not tell it.
std::string held_directory_text(std::string_view dir);
// An attempt on a note directory another program may hold. attempt(wait_ms)
// gives true when it was not done because the directory's lock was held
// (waited for up to wait_ms). It is tried first without waiting; when the
// lock is held, a window tells who holds it while the attempt waits
// dos::LOCK_WAIT_MS, and after each wait that runs out the user is asked
// whether to wait again (after_no tells what a No does). false when the user
// gave up; true when the attempt came through, whatever it did then.
bool try_while_held(std::string_view dir, const std::function<bool(int wait_ms)>& attempt,
                    std::string_view after_no = {});

// ---------------------------------------------------------------- line input
// buffer receives the text (it is emptied first); the results are lengths.
// ask_line is the prompt window around one field.
int ask_line(State& ui, int row, int col, std::string_view prompt, std::string& buffer, int max_length);
int input_field(State& ui, int window, int row, int col, std::string_view marker, int field_col, int max_length,
                std::string& buffer);
// A path typed in a field, for the DOS layer: a host path ("/...", "~/...")
// in the host's UTF-8, since a typed letter such as é is its CP437 byte in
// the field; a DOS path as it is.
std::string typed_path(std::string_view typed);
// A file name typed in a field: as typed_path, a relative one naming a
// place in the folder the program was started in.
std::string typed_file_name(std::string_view typed);
// The note entry: buffer receives the lines, each ending in "\n" and
// followed by a zero byte; the result is the byte count (0: first line empty).
int read_note_text(State& ui, int row, int col, std::string_view title, std::string& buffer, int limit);

// ---------------------------------------------------------------- menu bar
// One item of a menu bar: the title it stands under, its label and its help
// text (may be empty). The bar's titles are those of its items, in the order
// of their first items.
struct MenuItem {
    std::string_view title;
    std::string_view label;
    std::string_view help;
};
// A place on the bar: a title and an item of its pull-down, both from 0.
struct MenuPlace {
    int title = 0;
    int item = 0;
    bool operator==(const MenuPlace&) const = default;
};
constexpr int ERR_MENU_TOO_WIDE = -111;

// A menu bar: its place, the direction its pull-downs open in, its
// attributes, its items, where it opens and the key wait's idle callback.
struct MenuBarSetup {
    int row = 0;
    int col = 0;
    int direction = 1;  // 1: pull-downs below the bar, 0: above it
    int normal_attr = ATTR_BAR;
    int highlight_attr = ATTR_HIGHLIGHT;
    std::span<const MenuItem> items = {};
    MenuPlace* place = nullptr;   // where it opens and is left; null: the first item
    int letter = 0;               // not 0: opens the first title it begins instead
    kit::IdleCallback idle = {};  // empty: none
};
// The number of the chosen item in items, from 1, on Enter; 0 on Esc; or a
// negative kit error. The bar opens at place (a place off the bar: the
// first title) and leaves it at the chosen item, or at the first item of
// the current title.
int run_menu_bar(const MenuBarSetup& bar);

// ---------------------------------------------------------------- pick list
// Entries end at the vector's end or at an empty entry. Help lines: tag
// lines "[* D *]" or "[* %3d *]" followed by the lines they explain.
using HelpLines = std::vector<std::string>;
// The number of the chosen entry from 1, or PICK_NONE (Esc, nothing to
// choose from, no room for the window).
constexpr int PICK_NONE = -1;
int pick_from_list(State& ui, int row, int col, const std::vector<std::string>& entries, std::string_view title,
                   const HelpLines* help);
// The same for a list too long to be made before it is shown: how many
// entries, the characters of the longest, entry i (from 0) as it comes on the
// page, and the help lines for the entry numbered n (from 1; null: none).
struct PickSource {
    int count = 0;
    int longest = 0;
    std::function<std::string(int index)> entry;
    std::function<const HelpLines*(int number)> help;
};
int pick_from_source(State& ui, int row, int col, const PickSource& source, std::string_view title);

// ---------------------------------------------------------------- mouse
void start_mouse(State& ui);
// The mouse as the idle callback of a key wait: its moves and clicks as keys.
kit::IdleCallback mouse_idle(State& ui);

// ---------------------------------------------------------------- DOS shell
// The System Access command: the shell with the reminder to type EXIT.
void system_access_command();

}  // namespace ui
