// The text-window kit: an 80x25 cell screen of overlapping windows, a
// 64-entry attribute palette, keyboard with function-key codes, a mouse
// driver and word-wrap. Two backends: the terminal (ncursesw)
// for users and a headless one for tests. Nothing here knows of reminders.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// ---------------------------------------------------------------- results
constexpr int ERR_BAD_HANDLE = -101;
constexpr int ERR_NO_MEMORY = -103;
constexpr int ERR_NO_WINDOW = -104;  // nothing opened yet since start
constexpr int ERR_RANGE = -105;      // size or place out of range
constexpr int ERR_TOO_MANY = -109;

constexpr int SCREEN_ROWS = 25;
constexpr int SCREEN_COLS = 80;
constexpr int MAX_WINDOWS = 64;

// ---------------------------------------------------------------- keys
constexpr int KEY_BACKSPACE = 8;
constexpr int KEY_TAB = 9;
constexpr int KEY_ENTER = 13;
constexpr int KEY_ESC = 27;
constexpr int KEY_F1 = 128;
constexpr int KEY_HOME = 138;
constexpr int KEY_LEFT = 139;
constexpr int KEY_END = 140;
constexpr int KEY_UP = 141;
constexpr int KEY_DOWN = 142;
constexpr int KEY_PGUP = 154;
constexpr int KEY_RIGHT = 155;
constexpr int KEY_PGDN = 156;
// Every other key has a code above 156 that no field accepts.
constexpr int KEY_F2 = 160;  // F2..F12 are 160..170
constexpr int KEY_INSERT = 171;
constexpr int KEY_DELETE = 172;
constexpr int KEY_OTHER = 199;         // unknown escape sequence
constexpr int KEY_CONTROL_BASE = 200;  // control byte b (not 8,9,10,13,27) is 200 + b
// A typed character that CP437 holds (é, £, ½, ═) is KEY_CP437_BASE + its
// byte (128..255): the bytes of a DOS note, kept apart from the function keys.
constexpr int KEY_CP437_BASE = 0x100;
constexpr int KEY_UNICODE_BASE = 0x10000;  // any other typed non-ASCII character cp is base + cp
// The byte a text field stores for a key: printable ASCII as itself, a
// typed CP437 character as its byte; -1 for every other key.
int text_byte(int key);
// The key that types a stored text byte again.
int byte_key(unsigned char byte);
// A typed character that no field takes, since CP437 cannot hold it.
bool refused_character(int key);
void beep();  // the terminal's bell

// ---------------------------------------------------------------- attributes
// Attribute numbers 1..64 index the palette; -1 means the window's own.
// A number is mapped to its video byte when a cell is written, so a later
// set_palette does not recolour cells already written; the window's own
// attribute and the background stay numbers and take the current value.
constexpr int ATTR_WINDOW = -1;
constexpr int PALETTE_SIZE = 64;
// PC colour order.
enum Colour : uint8_t {
    BLACK,
    BLUE,
    GREEN,
    CYAN,
    RED,
    MAGENTA,
    BROWN,
    LIGHT_GREY,
    DARK_GREY,
    LIGHT_BLUE,
    LIGHT_GREEN,
    LIGHT_CYAN,
    LIGHT_RED,
    LIGHT_MAGENTA,
    YELLOW,
    WHITE
};
uint8_t make_attr(int foreground, int background);  // low nibble fg, high nibble bg
int set_palette(int number, int value);             // 0, ERR_RANGE, ERR_NO_WINDOW
uint8_t palette_value(int number);                  // current video byte of a number
int set_background(int number);                     // the screen behind all windows

// ---------------------------------------------------------------- windows
// Six border characters: horizontal, vertical, top-left, top-right,
// bottom-right, bottom-left.
using BorderSet = std::u32string_view;
constexpr BorderSet BORDER_DOUBLE = U"═║╔╗╝╚";
constexpr BorderSet BORDER_SINGLE = U"─│┌┐┘└";

int open_window(int rows, int cols, int attr);  // handle >= 1 of a hidden blank window
int close_window(int handle);
int show_window(int handle, int show);             // 1 shows (and raises), 0 hides
int make_current(int handle);                      // raises to the top
int place_window(int handle, int row, int col);    // screen position of the inside
int set_viewport(int handle, int rows, int cols);  // visible part, from buffer row/col 0
int set_border(int handle, int attr, BorderSet chars);
int set_title(int handle, int attr, std::string_view title);  // centred on the top border
int set_word_wrap(int handle, int on);
int set_cursor(int handle, int row, int col);
int get_cursor(int handle, int& row, int& col);
int clear_window(int handle);          // blanks in the window's attribute, cursor 0,0
int scroll_up(int handle, int lines);  // the visible rows; blank rows enter below

// Printing. Texts are bytes: valid UTF-8 shows as such, any other byte of
// 128 or more, and a control byte, as its CP437 glyph; a TAB moves on to the
// next multiple of 8 with blanks. Printing is cut at the row's end and leaves
// the cursor after the text. Attribute arguments outside 1..64 (and not -1)
// give ERR_RANGE.
int print_at(int handle, int row, int col, std::string_view text);
int print_at_attr(int handle, int row, int col, int attr, std::string_view text);
int printf_at(int handle, int row, int col, const char* format, ...) __attribute__((format(printf, 4, 5)));
int printf_at_attr(int handle, int row, int col, int attr, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
int print_text(int handle, std::string_view text);  // at the cursor, cut at the row's end
int put_char_at(int handle, int row, int col, char32_t ch);
// At the cursor: CR to column 0, LF to the next line, TAB to the next
// multiple of 8, BS erases the character before; wraps at the visible width
// (at a blank when word wrap is on) and scrolls at the visible bottom.
int print_wrapped(int handle, std::string_view text);
int paint_cells(int handle, int row, int col, int count, int attr);  // count -1: rest of row

// ---------------------------------------------------------------- keyboard
// Idle callback: called with phase 0 before waiting, 1 while no key waits,
// 2 after a key came from the keyboard; a result other than -1 from phase 0
// or 1 is taken as the key (and returned at once, without phase 2).
using IdleCallback = std::function<int(int phase)>;  // empty: none
int get_key(const IdleCallback& idle);               // flushes the screen, then waits without spinning
int read_key();                                      // get_key without a callback
int key_waiting();                                   // non-zero when a key can be read at once
void wait_any_key();

// Yes/No field: prints the prompt at row, col and the answer after it in
// attr; Y y T t 1 make it Yes, N n F f 0 No; Enter accepts what it shows,
// Esc gives No. result holds the starting answer and receives the final one.
int yes_no_field(int handle, int row, int col, std::string_view prompt, int attr, int& result);

// First entry from start on (wrapping after last) whose first character is
// key, ignoring case; -1 when none.
int find_by_letter(std::span<const std::string_view> entries, int key, int last, int start);

// Copies the next display line of text into line: up to and including a
// line break, or ending at a "#" (which is dropped), or at most width
// characters (width at most 80) cut after the last blank within them.
// Returns the rest of the text, or nothing when the text is used up.
std::optional<std::string_view> next_wrapped_line(std::string& line, std::string_view text, int width);
// The display lines of text as next_wrapped_line cuts them, at most
// max_lines of them and at least one; a line break ending a line becomes
// a blank.
std::vector<std::string> wrapped_lines(std::string_view text, int width, int max_lines);

// At most n characters of source, without leading and trailing blanks.
std::string copy_trimmed(std::string_view source, std::size_t n);

// UTF-8 as every reader here takes it: no overlong form, no surrogate,
// nothing past U+10FFFF.
struct Utf8Char {
    char32_t code = 0;
    std::size_t length = 0;  // its bytes, 1 to 4
};
// The character that begins bytes; nullopt when the bytes there are not
// valid UTF-8 (or there are none).
std::optional<Utf8Char> utf8_step(std::string_view bytes);
// A valid character's start cut short: a lead byte and only continuation
// bytes after it, fewer than the lead byte asks for (more may follow).
bool utf8_cut_short(std::string_view bytes);
// The whole text valid UTF-8.
bool is_utf8(std::string_view text);

// The text in UTF-8 as the screen shows it, for plain output: valid UTF-8
// as it is, a TAB kept, any other byte (128 or more, or a control byte)
// as its CP437 glyph, so that no byte of a note reaches a terminal as a
// control sequence.
std::string text_as_utf8(std::string_view text);

// The reverse for text from outside (UTF-8) that is to be kept in a file:
// its CP437 bytes when CP437 holds every character and those bytes show as
// the same text again; nullopt otherwise (the caller then keeps UTF-8,
// which shows as it is).
std::optional<std::string> utf8_as_cp437(std::string_view utf8);

// Capitals for a search that ignores case. letter_upper: ASCII, Latin-1,
// Latin Extended-A, Greek and Cyrillic letters (a letter and its capital
// take the same number of bytes in UTF-8, and no other letter becomes an
// ASCII one); any other code point as it is. cp437_upper: the same for a
// CP437 byte, where CP437 holds the capital (é 0x82 to É 0x90; á has none).
char32_t letter_upper(char32_t cp);
unsigned char cp437_upper(unsigned char byte);
// A UTF-8 text with each letter letter_upper folds as its capital, in as
// many bytes; any other character, and a byte not valid UTF-8, as it is.
std::string utf8_capitals(std::string_view text);

// A value (a path, TERM) for an error line on the terminal: each control
// character, and each byte of a broken UTF-8 sequence, as \xNN; cut after
// max_chars characters with "...".
constexpr std::size_t ECHOED_VALUE_MAX = 200;
std::string escaped_value(std::string_view value, std::size_t max_chars = ECHOED_VALUE_MAX);

// Bytes of the first n characters of text, counted as they are shown: a
// valid UTF-8 sequence is one character, any other byte one.
std::size_t text_prefix_bytes(std::string_view text, std::size_t n);
// Characters of text counted so (the cells it takes, a TAB counted as one).
std::size_t text_length(std::string_view text);

// ---------------------------------------------------------------- mouse driver
// The interrupt 33h stand-in: functions 0 reset (ax 0 = no mouse, else
// 0xFFFF and bx buttons), 3 buttons and position in pixels (8 per cell),
// 4 set position, 10 text cursor (accepted), 11 motion counters since the
// last call (8 per cell).
struct MouseRegs {
    int ax, bx, cx, dx;
};
bool mouse_vector_present();  // false: no driver "installed"
MouseRegs mouse_interrupt(MouseRegs in);

// ---------------------------------------------------------------- life cycle
// The ncursesw backend; screen cleared, ready. Without a terminal on
// standard input and output it says so on standard error and ends with 1.
void start_terminal();
void start_headless();  // the test backend; also resets every window and the palette
bool started();
// The terminal back to normal (cooked, echoing) for a child program, and
// back to the full screen, all redrawn, with the keys typed meanwhile and
// left unread thrown away.
void suspend_screen();
void resume_screen();
void print_suspended(std::string_view text);  // to the terminal while suspended, as it is
[[noreturn]] void kit_exit(int code);         // restores the terminal and ends the process
// The same, with a line on standard error once the terminal is back.
[[noreturn]] void kit_exit(int code, std::string_view farewell);
void flush();  // send the composed frame now (normally done by the key wait)

// ---------------------------------------------------------------- headless backend
// Keys come from a script; the frame is read back as text and attributes.
namespace headless {
struct OutOfKeys {};  // thrown when the program waits for a key the script lacks
void push_key(int code);
void push_text(std::string_view text);    // one key per byte
void push_typed(std::string_view bytes);  // keys as a terminal sends them (UTF-8 text)
int bells();                              // bells rung since start_headless
void push_pause();                        // a key typed later: key_waiting() is 0 before it
// While the program holds a mouse button, function 3 reaches the next mouse
// report of the script (a wait-for-release loop); with none there it throws
// OutOfKeys after a while instead of spinning for ever.
void push_action(std::function<void()> action);            // runs when reached; also a pause
void push_mouse(int buttons, int cell_row, int cell_col);  // a mouse report, when reached
void set_mouse_present(bool present);
std::size_t keys_left();
void clear_keys();
char32_t cell_char(int row, int col);  // composed frame
uint8_t cell_attr(int row, int col);
std::string row_text(int row);  // UTF-8, 80 columns
std::string screen_text();      // 25 rows joined with '\n'
// Window contents regardless of visibility: buffer cells.
char32_t window_char(int handle, int row, int col);
uint8_t window_attr(int handle, int row, int col);  // video byte
std::string window_row_text(int handle, int row);   // UTF-8, the whole buffer row
struct WindowInfo {
    bool open, shown;
    int rows, cols, view_rows, view_cols, row, col;
    std::string title;
    int z;  // 0 = bottom
};
WindowInfo window_info(int handle);
int open_window_count();
// Every title set since start_headless, in order: shows windows that came
// and went without waiting for a key.
const std::vector<std::string>& title_log();
}  // namespace headless

// ---------------------------------------------------------------- terminal input decoding
// A pure function over the bytes a terminal sends. decode_input looks at
// the start of bytes: it returns the number of bytes used (0 when a sequence
// is incomplete and more may come; with more_coming false an incomplete
// sequence is decoded as far as it goes, a lone ESC being Esc).
struct InputEvent {
    enum Kind { NONE, KEY, MOUSE } kind = NONE;
    int key = 0;
    int mouse_buttons = 0;             // bit 0 left, bit 1 right, bit 2 middle: state after the event
    int mouse_row = 0, mouse_col = 0;  // cell, from 0
    bool mouse_button_event = false;   // press or release (else motion)
    int mouse_button = 0;              // the bit of the button pressed or released
    bool mouse_press = false;          // with mouse_button_event: press (else release)
};
std::size_t decode_input(std::string_view bytes, bool more_coming, InputEvent& event);

}  // namespace kit
