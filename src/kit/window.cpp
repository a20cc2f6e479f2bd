// Windows, printing, palette and the composed frame.
//
// Attribute numbers are mapped through the palette when a cell is written:
// a cell keeps the video byte it was written with, so a later palette change
// does not recolour what is on the screen. The window's own attribute and the
// background stay numbers (mapped when used).

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "kit/kit_internal.h"

namespace kit {
namespace detail {

// Holds a fixed table of character-cell windows in one shared State and flattens them into a
// single screen frame. Opening a window fills a table slot and yields a handle, which later calls
// turn back into the slot through window(), failing with ERR_BAD_HANDLE when it is not open.
// Printing changes the window's cells and cursor, and nothing reaches the frame until compose()
// paints the shown windows over the background, from the bottom of z_order to the top. Each window
// has a buffer of rows by cols and a viewport no larger than it: positioned printing is bounded by
// the buffer, wrapped printing and scrolling by the viewport.
State& state() {
    static State s;
    return s;
}

// Numbers without a line of their own here get 0x07, so each valid number maps to a defined byte.
static void default_palette(std::array<uint8_t, PALETTE_SIZE + 1>& p) {
    p.fill(0x07);
    p[0] = 0x07;
    p[1] = 0x71;  // prompts
    p[2] = 0x0F;
    p[13] = 0x1E;
    p[33] = 0x70;  // notice and info windows keep this one
    p[63] = 0x71;  // screen background
    p[64] = 0x07;
}

// Puts every slot back to closed, so handles given out earlier stop resolving until open_window()
// assigns them again.
void reset_model() {
    State& s = state();
    for (auto& w : s.windows) w = Window{};
    s.z_order.clear();
    default_palette(s.palette);
    s.background = 63;
    // Makes set_palette() refuse changes again until a window has been opened.
    s.window_opened = false;
}

// Returns null for a handle out of range as well as for a closed slot, so callers need one test.
// The pointer leads into the shared table: after close_window() it would still point at a slot,
// but a blank one.
Window* window(int handle) {
    if (handle < 1 || handle > MAX_WINDOWS) return nullptr;
    Window& w = state().windows[static_cast<std::size_t>(handle)];
    return w.open ? &w : nullptr;
}

// Slot 0 of the palette exists but cannot be chosen through a number; the valid ones run from 1 to
// PALETTE_SIZE inclusive, which is why the array has one element more.
static bool attr_number_ok(int number) { return number >= 1 && number <= PALETTE_SIZE; }

// Video byte for an attribute argument; false when the argument is no number.
static bool resolve_attr(const Window& w, int attr, uint8_t& out) {
    State& s = state();
    // ATTR_WINDOW is replaced first, so the window's own number goes through the same range check
    // and palette lookup as an explicit one.
    if (attr == ATTR_WINDOW) attr = w.attr;
    if (!attr_number_ok(attr)) return false;
    out = s.palette[static_cast<std::size_t>(attr)];
    return true;
}

// Moves the handle to the end of z_order, the top of the stack. Erasing it first keeps each handle
// in the list once, and also makes this work for a handle not yet listed.
static void raise(int handle) {
    auto& z = state().z_order;
    z.erase(std::remove(z.begin(), z.end(), handle), z.end());
    z.push_back(handle);
}

static void blank_all(Window& w) {
    uint8_t a = state().palette[static_cast<std::size_t>(w.attr)];
    std::fill(w.cells.begin(), w.cells.end(), Cell{U' ', a});
}

// ---------------------------------------------------------------- frame

void compose(Frame& f) {
    State& s = state();
    // Keeps the index inside the palette even if the stored number is out of range.
    int bg = std::clamp(s.background, 1, PALETTE_SIZE);
    f.fill(Cell{U' ', s.palette[static_cast<std::size_t>(bg)]});
    // Clips each cell to the screen, so windows and borders may hang over an edge without writing
    // outside the frame.
    auto put = [&](int r, int c, char32_t ch, uint8_t a) {
        if (r < 0 || r >= SCREEN_ROWS || c < 0 || c >= SCREEN_COLS) return;
        f[static_cast<std::size_t>(r * SCREEN_COLS + c)] = Cell{ch, a};
    };
    // Later windows overwrite earlier ones, so the last handle in z_order ends up in front.
    for (int h : s.z_order) {
        Window& w = s.windows[static_cast<std::size_t>(h)];
        if (!w.open || !w.shown) continue;
        // row and col place the first inner cell; the border lies one cell outside the viewport. A
        // window at row 0 therefore has its top border at row -1, where put() drops it.
        int top = w.row - 1, bottom = w.row + w.view_rows;
        int left = w.col - 1, right = w.col + w.view_cols;
        if (w.has_border) {
            const auto& b = w.border;
            for (int c = w.col; c < right; ++c) {
                put(top, c, b[0], w.border_attr);
                put(bottom, c, b[0], w.border_attr);
            }
            for (int r = w.row; r < bottom; ++r) {
                put(r, left, b[1], w.border_attr);
                put(r, right, b[1], w.border_attr);
            }
            put(top, left, b[2], w.border_attr);
            put(top, right, b[3], w.border_attr);
            put(bottom, right, b[4], w.border_attr);
            put(bottom, left, b[5], w.border_attr);
            // The title is cut to the viewport's width and centred on the top border: with 20
            // columns and 5 characters it starts (20 - 5) / 2 = 7 cells in. It is drawn in this
            // branch, so a window without a border shows none.
            int len = std::min(static_cast<int>(w.title.size()), w.view_cols);
            int start = w.col + (w.view_cols - len) / 2;
            for (int i = 0; i < len; ++i) put(top, start + i, w.title[static_cast<std::size_t>(i)], w.title_attr);
        }
        // The viewport always shows the buffer's top left part; cells beyond it keep their content
        // but are not drawn.
        for (int r = 0; r < w.view_rows; ++r)
            for (int c = 0; c < w.view_cols; ++c) {
                const Cell& cell = w.at(r, c);
                put(w.row + r, w.col + c, cell.ch, cell.attr);
            }
    }
}

// Writes code points from (row, col) with the video byte a, cut at the row's
// end; a TAB moves on to the next multiple of 8 with blanks. Leaves the
// cursor after the text.
static void put_text(Window& w, int row, int col, uint8_t a, std::string_view text) {
    std::size_t i = 0;
    int c = col;
    while (i < text.size() && c < w.cols) {
        if (text[i] == '\t') {
            // From column 5 the next stop is 8; from column 8 it is 16, so a TAB always moves at
            // least one cell.
            int next = (c / 8 + 1) * 8;
            while (c < next && c < w.cols) w.at(row, c++) = Cell{U' ', a};
            ++i;
            continue;
        }
        w.at(row, c++) = Cell{decode_one(text, i), a};
    }
    w.cur_row = row;
    // After text that fills the row this equals w.cols, one past the last cell. print_text() and
    // put_char() test for that before they write.
    w.cur_col = c;
}

}  // namespace detail

using namespace detail;

// ---------------------------------------------------------------- palette

uint8_t make_attr(int foreground, int background) {
    // The background goes in the high four bits and the foreground in the low four: foreground 15
    // on background 1 gives 0x1F.
    return static_cast<uint8_t>(((background & 0x0F) << 4) | (foreground & 0x0F));
}

int set_palette(int number, int value) {
    State& s = state();
    // The flag stays set once any window has been opened, even if all are closed again.
    if (!s.window_opened) return ERR_NO_WINDOW;
    if (!attr_number_ok(number)) return ERR_RANGE;
    s.palette[static_cast<std::size_t>(number)] = static_cast<uint8_t>(value & 0xFF);
    return 0;
}

uint8_t palette_value(int number) {
    if (!attr_number_ok(number)) return 0x07;
    return state().palette[static_cast<std::size_t>(number)];
}

// Stores the number alone; the colour is looked up at the next compose(), so a later set_palette()
// on that number changes the background too.
int set_background(int number) {
    if (!attr_number_ok(number)) return ERR_RANGE;
    state().background = number;
    return 0;
}

// ---------------------------------------------------------------- windows

int open_window(int rows, int cols, int attr) {
    State& s = state();
    if (rows < 1 || cols < 1 || rows > MAX_WINDOW_ROWS || cols > MAX_WINDOW_COLS) return ERR_RANGE;
    if (!attr_number_ok(attr)) return ERR_RANGE;
    int handle = 0;
    // Takes the lowest free slot, so the handle of a closed window is soon given out again and an
    // old copy of it would then address the new window.
    for (int h = 1; h <= MAX_WINDOWS; ++h)
        if (!s.windows[static_cast<std::size_t>(h)].open) {
            handle = h;
            break;
        }
    if (handle == 0) return ERR_TOO_MANY;
    Window& w = s.windows[static_cast<std::size_t>(handle)];
    w = Window{};
    w.open = true;
    w.rows = w.view_rows = rows;
    w.cols = w.view_cols = cols;
    w.attr = attr;
    w.cells.assign(static_cast<std::size_t>(rows * cols), Cell{});
    blank_all(w);
    // Starting colours for title and border, until set_title() and set_border() replace them.
    w.title_attr = w.border_attr = s.palette[static_cast<std::size_t>(attr)];
    raise(handle);
    s.window_opened = true;
    return handle;
}

int close_window(int handle) {
    Window* w = window(handle);
    if (!w) return ERR_BAD_HANDLE;
    *w = Window{};
    auto& z = state().z_order;
    z.erase(std::remove(z.begin(), z.end(), handle), z.end());
    return 0;
}

int show_window(int handle, int show) {
    Window* w = window(handle);
    if (!w) return ERR_BAD_HANDLE;
    // A hidden window keeps its cells and its place in z_order and can still be printed to;
    // showing it also brings it to the front.
    w->shown = show != 0;
    if (w->shown) raise(handle);
    return 0;
}

// Changes the stacking order alone: a hidden window stays hidden.
int make_current(int handle) {
    if (!window(handle)) return ERR_BAD_HANDLE;
    raise(handle);
    return 0;
}

int place_window(int handle, int row, int col) {
    Window* w = window(handle);
    if (!w) return ERR_BAD_HANDLE;
    // Just the first inner cell has to lie on the screen; compose() clips whatever reaches past
    // the edge.
    if (row < 0 || row >= SCREEN_ROWS || col < 0 || col >= SCREEN_COLS) return ERR_RANGE;
    w->row = row;
    w->col = col;
    return 0;
}

int set_viewport(int handle, int rows, int cols) {
    Window* w = window(handle);
    if (!w) return ERR_BAD_HANDLE;
    // The viewport may shrink and grow again within the buffer, and the cells outside it are not
    // erased.
    if (rows < 1 || cols < 1 || rows > w->rows || cols > w->cols) return ERR_RANGE;
    w->view_rows = rows;
    w->view_cols = cols;
    return 0;
}

int set_border(int handle, int attr, BorderSet chars) {
    Window* w = window(handle);
    if (!w) return ERR_BAD_HANDLE;
    uint8_t a;
    // compose() reads the six characters in this order: horizontal, vertical, top left, top right,
    // bottom right, bottom left.
    if (!resolve_attr(*w, attr, a) || chars.size() < 6) return ERR_RANGE;
    for (std::size_t i = 0; i < 6; ++i) w->border[i] = chars[i];
    w->border_attr = a;
    w->has_border = true;
    return 0;
}

int set_title(int handle, int attr, std::string_view title) {
    Window* w = window(handle);
    if (!w) return ERR_BAD_HANDLE;
    uint8_t a;
    if (!resolve_attr(*w, attr, a)) return ERR_RANGE;
    w->title = decode_text(title);
    w->title_attr = a;
    // The headless backend logs the title as the bytes passed in, not the decoded characters.
    if (state().backend == Backend::HEADLESS) state().title_log.emplace_back(title);
    return 0;
}

int set_window_attr(int handle, int attr) {
    Window* w = window(handle);
    if (!w) return ERR_BAD_HANDLE;
    // The window's own attribute stands for itself here, so there is nothing to change.
    if (attr == ATTR_WINDOW) return 0;
    if (!attr_number_ok(attr)) return ERR_RANGE;
    // Cells already written keep their colour; the new number applies to later writes, clears and
    // scrolled-in rows.
    w->attr = attr;
    return 0;
}

int set_word_wrap(int handle, int on) {
    Window* w = window(handle);
    if (!w) return ERR_BAD_HANDLE;
    w->word_wrap = on != 0;
    return 0;
}

int set_cursor(int handle, int row, int col) {
    Window* w = window(handle);
    if (!w) return ERR_BAD_HANDLE;
    // Bounded by the buffer, so the cursor may be put outside the viewport.
    if (row < 0 || row >= w->rows || col < 0 || col >= w->cols) return ERR_RANGE;
    w->cur_row = row;
    w->cur_col = col;
    return 0;
}

int get_cursor(int handle, int& row, int& col) {
    Window* w = window(handle);
    if (!w) return ERR_BAD_HANDLE;
    // The column can equal the buffer's width after a full row, a value set_cursor() rejects.
    row = w->cur_row;
    col = w->cur_col;
    return 0;
}

int clear_window(int handle) {
    Window* w = window(handle);
    if (!w) return ERR_BAD_HANDLE;
    blank_all(*w);
    w->cur_row = w->cur_col = 0;
    return 0;
}

// The visible rows move up by n; blank rows in the window's attribute enter below.
static void scroll_visible(Window& w, int n) {
    // A larger n would blank the same rows, so capping it loses nothing. With 5 visible rows and n
    // = 2, rows 0 to 2 take rows 2 to 4, and rows 3 and 4 become blank. Going from the top down
    // reads each source row before it is overwritten.
    n = std::min(n, w.view_rows);
    uint8_t a = state().palette[static_cast<std::size_t>(w.attr)];
    for (int r = 0; r < w.view_rows; ++r)
        for (int c = 0; c < w.view_cols; ++c) w.at(r, c) = r + n < w.view_rows ? w.at(r + n, c) : Cell{U' ', a};
}

int scroll_up(int handle, int lines) {
    Window* w = window(handle);
    if (!w) return ERR_BAD_HANDLE;
    if (lines < 0) return ERR_RANGE;
    // The cursor stays where it is.
    scroll_visible(*w, lines);
    return 0;
}

// ---------------------------------------------------------------- printing

int print_at_attr(int handle, int row, int col, int attr, std::string_view text) {
    Window* w = window(handle);
    if (!w) return ERR_BAD_HANDLE;
    uint8_t a;
    if (!resolve_attr(*w, attr, a)) return ERR_RANGE;
    if (row < 0 || row >= w->rows || col < 0 || col >= w->cols) return ERR_RANGE;
    put_text(*w, row, col, a, text);
    return 0;
}

int print_at(int handle, int row, int col, std::string_view text) {
    return print_at_attr(handle, row, col, ATTR_WINDOW, text);
}

static std::string vformat(const char* format, va_list ap) {
    // Measuring uses up an argument list, so the first pass runs on a copy and leaves ap for the
    // second.
    va_list copy;
    va_copy(copy, ap);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0) return {};
    // One byte more for the terminating null that vsnprintf writes; the resize below takes it off
    // again.
    std::string out(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, ap);
    out.resize(static_cast<std::size_t>(n));
    return out;
}

int printf_at(int handle, int row, int col, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    std::string text = vformat(format, ap);
    va_end(ap);
    return print_at(handle, row, col, text);
}

int printf_at_attr(int handle, int row, int col, int attr, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    std::string text = vformat(format, ap);
    va_end(ap);
    return print_at_attr(handle, row, col, attr, text);
}

int print_text(int handle, std::string_view text) {
    Window* w = window(handle);
    if (!w) return ERR_BAD_HANDLE;
    // Without this test, print_at() would report ERR_RANGE for a column that merely follows a full
    // row.
    if (w->cur_col >= w->cols) return 0;  // at the row's end: nothing fits
    return print_at(handle, w->cur_row, w->cur_col, text);
}

int printf_window(int handle, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    std::string text = vformat(format, ap);
    va_end(ap);
    return print_text(handle, text);
}

int put_char(int handle, int attr, char32_t ch) {
    Window* w = window(handle);
    if (!w) return ERR_BAD_HANDLE;
    uint8_t a;
    // Checked before the full-row test, so a bad attribute is reported even when nothing would be
    // written.
    if (!resolve_attr(*w, attr, a)) return ERR_RANGE;
    if (w->cur_col >= w->cols) return 0;
    w->at(w->cur_row, w->cur_col++) = Cell{ch, a};
    return 0;
}

int put_char_at(int handle, int row, int col, char32_t ch) {
    Window* w = window(handle);
    if (!w) return ERR_BAD_HANDLE;
    if (row < 0 || row >= w->rows || col < 0 || col >= w->cols) return ERR_RANGE;
    w->at(row, col) = Cell{ch, state().palette[static_cast<std::size_t>(w->attr)]};
    w->cur_row = row;
    w->cur_col = col + 1;
    return 0;
}

// Works within the viewport: on its last row the cursor stays there and the text moves up instead.
static void new_line(Window& w) {
    w.cur_col = 0;
    if (w.cur_row + 1 >= w.view_rows) {
        w.cur_row = w.view_rows - 1;
        scroll_visible(w, 1);
    } else {
        ++w.cur_row;
    }
}

// A carriage return, line feed, backspace or TAB at the cursor; false for
// any other byte.
bool print_control(Window& w, char b, uint8_t a) {
    const int width = w.view_cols;
    switch (b) {
        case '\r': w.cur_col = 0; return true;
        case '\n': new_line(w); return true;
        case '\b':
            if (w.cur_col > 0) {
                // After a full row the cursor stands one past the edge; with width 10 it goes from
                // 10 to 9 and clears the last character. The min also brings back a cursor left
                // further right by print_at().
                w.cur_col = std::min(w.cur_col, width) - 1;
                w.at(w.cur_row, w.cur_col) = Cell{U' ', a};
            }
            return true;
        case '\t':
            // At the edge no stop is left, so the TAB counts from the next line. Stops are capped
            // at the width: with 20 columns, column 17 leads to 20 rather than 24, and the next
            // character wraps.
            if (w.cur_col >= width) new_line(w);
            // Like a terminal: the cursor moves, what it passes stays.
            w.cur_col = std::min((w.cur_col / 8 + 1) * 8, width);
            return true;
        default: return false;
    }
}

int print_wrapped(int handle, std::string_view text) {
    Window* w = window(handle);
    if (!w) return ERR_BAD_HANDLE;
    uint8_t a = state().palette[static_cast<std::size_t>(w->attr)];
    const int width = w->view_cols;
    // The cursor may stand outside the visible part after a print_at.
    if (w->cur_row >= w->view_rows) w->cur_row = w->view_rows - 1;
    std::size_t i = 0;
    // With word wrap, the blanks at a break end the line: none of them
    // starts the next one.
    bool at_break = false;
    auto put = [&](char32_t ch) {
        // The line breaks when a further character arrives, not when the last column fills, so
        // text that exactly fills the bottom row does not scroll the window.
        if (w->cur_col >= width) new_line(*w);
        w->at(w->cur_row, w->cur_col++) = Cell{ch, a};
    };
    while (i < text.size()) {
        char b = text[i];
        // The first blank at the edge starts the new line and the ones after it are swallowed.
        // Blanks that follow a line feed in the text are kept, as at_break is false then.
        if (b == ' ' && w->word_wrap && (at_break || w->cur_col >= width)) {
            if (!at_break) new_line(*w);
            at_break = true;
            ++i;
            continue;
        }
        at_break = false;
        if (print_control(*w, b, a)) {
            ++i;
            continue;
        }
        if (b == ' ') {
            put(U' ');
            ++i;
            continue;
        }
        // A word: up to the next blank or control byte.
        std::size_t end = i;
        while (end < text.size() && text[end] != ' ' && text[end] != '\r' && text[end] != '\n' && text[end] != '\b' &&
               text[end] != '\t')
            ++end;
        // Decoded first so that the length counts characters, not bytes.
        std::u32string word = decode_text(text.substr(i, end - i));
        int len = static_cast<int>(word.size());
        // With 10 columns and the cursor at 7, a word of 5 moves to the next line, as 12 > 10. A
        // word of 12 fits no line, so it starts at 7 and put() splits it after 3 characters.
        if (w->word_wrap && w->cur_col > 0 && len <= width && w->cur_col + len > width) new_line(*w);
        for (char32_t ch : word) put(ch);
        i = end;
    }
    return 0;
}

int paint_cells(int handle, int row, int col, int count, int attr) {
    Window* w = window(handle);
    if (!w) return ERR_BAD_HANDLE;
    uint8_t a;
    if (!resolve_attr(*w, attr, a)) return ERR_RANGE;
    if (row < 0 || row >= w->rows || col < 0 || col >= w->cols) return ERR_RANGE;
    // A negative count reaches to the row's end. Characters and cursor are left alone; only the
    // attribute bytes change.
    int end = count < 0 ? w->cols : std::min(w->cols, col + count);
    for (int c = col; c < end; ++c) w->at(row, c).attr = a;
    return 0;
}

// Recolours as many cells as the text has characters, without comparing them with what the window
// holds.
int repaint_text(int handle, int row, int col, int attr, std::string_view text) {
    return paint_cells(handle, row, col, static_cast<int>(decode_text(text).size()), attr);
}

}  // namespace kit
