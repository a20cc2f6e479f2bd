// Shared state of the kit's translation units. Not part of the public face.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/kit.h"

namespace kit {

// Window operations no other folder calls (kit.h says how printing works).
constexpr int MAX_WINDOW_ROWS = 255;
constexpr int MAX_WINDOW_COLS = 255;
int set_window_attr(int handle, int attr);  // attribute for later writes
int printf_window(int handle, const char* format, ...) __attribute__((format(printf, 2, 3)));
int put_char(int handle, int attr, char32_t ch);                                  // at the cursor, which advances
int repaint_text(int handle, int row, int col, int attr, std::string_view text);  // re-colours only

}  // namespace kit

namespace kit::detail {

struct Cell {
    char32_t ch = U' ';
    uint8_t attr = 0x07;
    bool operator==(const Cell&) const = default;
};

struct Window {
    bool open = false;
    bool shown = false;
    int rows = 0, cols = 0;
    int view_rows = 0, view_cols = 0;
    int row = 0, col = 0;     // screen position of the inside
    std::vector<Cell> cells;  // rows * cols
    bool has_border = false;
    std::array<char32_t, 6> border{};
    uint8_t border_attr = 0x07;
    std::u32string title;
    uint8_t title_attr = 0x07;
    int cur_row = 0, cur_col = 0;
    int attr = 1;  // attribute number for writes
    bool word_wrap = false;

    Cell& at(int r, int c) { return cells[static_cast<std::size_t>(r * cols + c)]; }
};

enum class Backend { NONE, HEADLESS, TERMINAL };

struct ScriptEntry {
    enum Kind { KEY, PAUSE, ACTION, MOUSE } kind = KEY;
    int key = 0;
    std::function<void()> action;
    int buttons = 0, row = 0, col = 0;
};

struct MouseState {
    bool present = false;
    bool reporting = false;
    int buttons = 0;
    int x = 0, y = 0;                // pixels, 8 per cell
    int motion_x = 0, motion_y = 0;  // mickeys since the last function 11
    int pressed_unread = 0;          // buttons pressed since the last button read
    bool held_answered = false;      // the last button read already said "held"
};

struct State {
    Backend backend = Backend::NONE;
    std::array<Window, MAX_WINDOWS + 1> windows{};  // index = handle, 0 unused
    std::vector<int> z_order;                       // handles, bottom first
    std::array<uint8_t, PALETTE_SIZE + 1> palette{};
    int background = 63;
    bool window_opened = false;          // since start
    std::vector<std::string> title_log;  // headless: every title set, in order
    std::deque<ScriptEntry> script;
    std::deque<int> pending_keys;  // decoded terminal keys not yet read
    MouseState mouse;
    int idle_release_spins = 0;  // headless guard for wait-for-release loops
    int bells = 0;               // headless: bells rung
};

State& state();
void reset_model();          // windows, palette, background
Window* window(int handle);  // nullptr when not open

// The composed 80x25 frame.
using Frame = std::array<Cell, SCREEN_ROWS * SCREEN_COLS>;
void compose(Frame& frame);

// Text bytes to code points: valid UTF-8 as such, other bytes >= 128 and
// control bytes as CP437 glyphs.
std::u32string decode_text(std::string_view text);
char32_t decode_one(std::string_view text, std::size_t& i);  // advances i
char32_t cp437_glyph(unsigned char byte);
void append_utf8(std::string& out, char32_t cp);

// The too-small message ("KIVEL needs a screen of 80x25; this one is
// 40x10.") wrapped into at most rows lines of at most cols characters;
// when it does not fit, its end (the size the terminal has) is kept. Where
// there is room, a blank line and SIZE_WAY_OUT follow.
std::vector<std::string> size_message(int cols, int rows);
constexpr std::string_view SIZE_WAY_OUT = "Esc or q ends KIVEL.";

// Mouse driver: a report as the terminal sends it.
void mouse_report(int buttons, int cell_row, int cell_col);

// Backend hooks (terminal.cpp).
void terminal_flush();
// Waits up to timeout_ms (-1 forever) for input; decoded keys go to
// pending_keys, mouse reports to the driver. Returns when a key is pending,
// the time is up, or after a mouse report.
void terminal_wait(int timeout_ms);
void terminal_pump();  // reads what is there without waiting
void terminal_exit_cleanup();
void terminal_mouse(bool on);  // xterm mouse reporting
void terminal_beep();

}  // namespace kit::detail
