// The headless inspection calls: the composed screen and the windows as
// tests read them back.

#include <algorithm>

#include "kit/kit_internal.h"

namespace kit {
using namespace detail;

namespace headless {

char32_t cell_char(int row, int col) {
    if (row < 0 || row >= SCREEN_ROWS || col < 0 || col >= SCREEN_COLS) return 0;
    Frame f;
    compose(f);
    return f[static_cast<std::size_t>(row * SCREEN_COLS + col)].ch;
}

uint8_t cell_attr(int row, int col) {
    if (row < 0 || row >= SCREEN_ROWS || col < 0 || col >= SCREEN_COLS) return 0;
    Frame f;
    compose(f);
    return f[static_cast<std::size_t>(row * SCREEN_COLS + col)].attr;
}

std::string row_text(int row) {
    if (row < 0 || row >= SCREEN_ROWS) return {};
    Frame f;
    compose(f);
    std::string out;
    for (int c = 0; c < SCREEN_COLS; ++c) append_utf8(out, f[static_cast<std::size_t>(row * SCREEN_COLS + c)].ch);
    return out;
}

std::string screen_text() {
    Frame f;
    compose(f);
    std::string out;
    for (int r = 0; r < SCREEN_ROWS; ++r) {
        if (r) out.push_back('\n');
        for (int c = 0; c < SCREEN_COLS; ++c) append_utf8(out, f[static_cast<std::size_t>(r * SCREEN_COLS + c)].ch);
    }
    return out;
}

char32_t window_char(int handle, int row, int col) {
    Window* w = window(handle);
    if (!w || row < 0 || row >= w->rows || col < 0 || col >= w->cols) return 0;
    return w->at(row, col).ch;
}

uint8_t window_attr(int handle, int row, int col) {
    Window* w = window(handle);
    if (!w || row < 0 || row >= w->rows || col < 0 || col >= w->cols) return 0;
    return w->at(row, col).attr;
}

std::string window_row_text(int handle, int row) {
    Window* w = window(handle);
    if (!w || row < 0 || row >= w->rows) return {};
    std::string out;
    for (int c = 0; c < w->cols; ++c) append_utf8(out, w->at(row, c).ch);
    return out;
}

WindowInfo window_info(int handle) {
    WindowInfo info{};
    Window* w = window(handle);
    if (!w) return info;
    info.open = true;
    info.shown = w->shown;
    info.rows = w->rows;
    info.cols = w->cols;
    info.view_rows = w->view_rows;
    info.view_cols = w->view_cols;
    info.row = w->row;
    info.col = w->col;
    for (char32_t ch : w->title) append_utf8(info.title, ch);
    const auto& z = state().z_order;
    info.z = static_cast<int>(std::find(z.begin(), z.end(), handle) - z.begin());
    return info;
}

int open_window_count() { return static_cast<int>(state().z_order.size()); }

const std::vector<std::string>& title_log() { return state().title_log; }

}  // namespace headless
}  // namespace kit
