// Shared set-up for the menu, pick list and mouse tests: a fresh headless
// screen with distinct colours for the attribute numbers these windows use.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "ui/ui.h"
#include "ui/ui_internal.h"

namespace menu_test {

using namespace ::ui;

constexpr uint8_t NORMAL = 0x17;     // number 17
constexpr uint8_t HIGHLIGHT = 0x4E;  // number 25
constexpr uint8_t HELP = 0x5F;       // number 29

// A new screen and a new window-layer state, the mouse switched off.
inline void fresh_screen(ui::State& ui) {
    kit::start_headless();
    // The palette can be set only once a window has been opened.
    kit::close_window(kit::open_window(1, 1, 1));
    kit::set_palette(13, 0x1E);
    kit::set_palette(17, NORMAL);
    kit::set_palette(25, HIGHLIGHT);
    kit::set_palette(29, HELP);
    ui = ui::State{};
    ui.mouse_state = 0;
}

// ASCII text of the cells of one screen row in the given video byte,
// without trailing blanks; "" when none.
inline std::string cells_in(int row, uint8_t attr) {
    std::string out;
    for (int c = 0; c < kit::SCREEN_COLS; ++c) {
        if (kit::headless::cell_attr(row, c) != attr) continue;
        const char32_t ch = kit::headless::cell_char(row, c);
        out += ch < 128 ? static_cast<char>(ch) : '?';
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// Every highlighted run on the screen, top to bottom.
inline std::vector<std::string> highlighted() {
    std::vector<std::string> runs;
    for (int r = 0; r < kit::SCREEN_ROWS; ++r) {
        std::string run = cells_in(r, HIGHLIGHT);
        if (!run.empty()) runs.push_back(run);
    }
    return runs;
}

// UTF-8 text of n cells of a screen row from col on.
inline std::string row_cells(int row, int col, int n) {
    const std::string all = kit::headless::row_text(row);  // one character per cell
    const std::size_t from = kit::text_prefix_bytes(all, static_cast<std::size_t>(col));
    const std::size_t to = kit::text_prefix_bytes(all, static_cast<std::size_t>(col + n));
    return all.substr(from, to - from);
}

// What a menu bar's result names: the chosen item's label, "" for Esc,
// "error N" for a kit error.
inline std::string chosen_label(std::span<const MenuItem> items, int result) {
    if (result < 0) return "error " + std::to_string(result);
    if (result == 0) return "";
    return std::string(items[static_cast<std::size_t>(result - 1)].label);
}

inline bool screen_has(const std::string& text) { return kit::headless::screen_text().find(text) != std::string::npos; }

}  // namespace menu_test
