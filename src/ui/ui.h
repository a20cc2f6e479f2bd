// The program's window layer over the kit: message boxes and questions,
// line and note input with the alternate input file, the pull-down menu bar
// with help, scrolling pick lists with help, and the mouse.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dos/dos.h"
#include "kit/kit.h"

// ---------------------------------------------------------------- palette
// Slots of the kit's palette (attribute numbers) that several windows share.
constexpr int ATTR_PROMPT = 1;       // prompts, the note list, the calendar
constexpr int ATTR_QUESTION = 2;     // yes/no questions
constexpr int ATTR_NOTE = 13;        // note text, message boxes, progress windows
constexpr int ATTR_ANSWER = 15;
constexpr int ATTR_BAR = 17;         // the menu bar, pull-downs and pick lists
constexpr int ATTR_HIGHLIGHT = 25;   // the chosen item
constexpr int ATTR_HELP = 29;        // help windows
constexpr int ATTR_NOTICE = 33;      // the Info window and the Configuration Notice
constexpr int ATTR_CATEGORY = 45;    // the category line and the phone windows
constexpr int ATTR_TITLE = 61;       // the title window

// ---------------------------------------------------------------- framed windows
// A window of rows x cols cells in attribute attr, placed with its inside
// at (row, col), framed and titled, and shown unless `shown` is false.
struct FramedWindow {
    int rows, cols, attr;
    int row, col;
    kit::BorderSet border = kit::BORDER_DOUBLE;   // empty: no frame
    std::string_view title = {};       // none when empty
    int title_attr = 0;                // 0: attr
    bool shown = true;
};
// The handle, or the kit's negative error with nothing left open.
int open_framed_window(const FramedWindow& spec);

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
// Row and column are the screen position of the inside; 0 is taken as 1.
// The number is shown after the message when it is not 0. Each returns the
// key that closed the box.
int show_box(int row, int col, std::string_view message, int number, std::string_view title);
int show_error(int row, int col, std::string_view message, int number);
// The error box, then the end of the program with the terminal restored (code 1).
[[noreturn]] void fatal_error(int row, int col, std::string_view message, int number);
// Without a screen (the program printing to standard output): every box
// becomes the line "PROGRAM: TITLE message number" on stream and waits for
// no key; a fatal error ends with fatal_code. nullptr goes back to boxes.
void boxes_as_lines(std::FILE* stream, std::string_view program, int fatal_code);
int show_warning(int row, int col, std::string_view message, int number);
int show_notice(int row, int col, std::string_view message, int number);
int ask_yes_no(int row, int col, std::string_view question);   // 1 yes, 0 no

// ---------------------------------------------------------------- line input
extern int16_t input_cancelled;        // Esc ended the last input_field
extern void (*input_help_hook)();      // called by F1 in a field, normally none
extern dos::FileHandle alternate_input;

// buffer receives the text (it is emptied first); the results are lengths.
int read_line(int row, int col, std::string_view prompt, std::string& buffer, int max_length);
int input_field(int window, int row, int col, std::string_view marker, int field_col,
                int max_length, std::string& buffer);
// The note entry: buffer receives the lines, each ending in "\n" and
// followed by a zero byte; the result is the byte count (0: first line empty).
int read_note_text(int row, int col, std::string_view title, std::string& buffer, int limit);
int input_note_line(int window, int row, int col, std::string_view marker, int field_col,
                    int read_limit, std::string& carry, std::string& buffer, int width);

// ---------------------------------------------------------------- menu bar
struct MenuEntry {
    const char* text;      // a list ends with an entry whose text is empty
    const char* help;      // may be empty
};
// lists[0] is the title list; lists[i] the items of title i - 1.
using MenuTable = std::vector<const MenuEntry*>;
constexpr int ERR_MENU_TOO_WIDE = -111;

// Result (title + 1) * 100 + (item + 1) on Enter, 0 on Esc, or a negative
// kit error. position (item * 100 + title, from 0) may be null, letter 0.
int run_menu_bar(int row, int direction, int col, int normal_attr, int highlight_attr,
                 const MenuTable& table, int16_t* position, int letter,
                 kit::IdleCallback idle);
int show_help(int row, int col, std::string_view text);

// ---------------------------------------------------------------- pick list
// Entries end at the vector's end or at an empty entry. Help lines: tag
// lines "[* D *]" or "[* %3d *]" followed by the lines they explain.
using HelpLines = std::vector<std::string>;
// The number of the chosen entry from 1, or PICK_NONE (Esc, nothing to
// choose from, no room for the window).
constexpr int PICK_NONE = -1;
int pick_from_list(int row, int col, const std::vector<std::string>& entries,
                   std::string_view title, const HelpLines* help);
// The same for a list too long to be made before it is shown: how many
// entries, the bytes of the longest, entry i (from 0) as it comes on the
// page, and the help lines for the entry numbered n (from 1; null: none).
struct PickSource {
    int count = 0;
    int longest = 0;
    std::function<std::string(int index)> entry;
    std::function<const HelpLines*(int number)> help;
};
int pick_from_source(int row, int col, const PickSource& source, std::string_view title);
int show_list_help(int row, int col, int highlighted_row, int first_shown, const HelpLines* help);

// ---------------------------------------------------------------- mouse
extern int16_t mouse_state;            // -1 not looked for, 0 none or off, 1 in use
extern int16_t mouse_last_row, mouse_last_col;
extern int mouse_ax, mouse_bx, mouse_cx, mouse_dx;   // registers of the last call
void mouse_call(int function, int bx, int cx, int dx);
void start_mouse();
int mouse_key(int phase);              // the idle callback for get_key

// ---------------------------------------------------------------- DOS shell
// The command interpreter (COMSPEC, else SHELL, else /bin/sh) with the
// environment, its PROMPT prefixed by prompt_text ("$_" a line break); a
// POSIX shell also gets the reminder in PS1, and it is printed before the
// shell starts. -1 when there is no memory for the environment, else 0
// with the screen back, whether the interpreter could run or not.
int run_dos_shell(std::string_view prompt_text);
// The System Access command: the shell with the reminder to type EXIT.
void system_access_command();
