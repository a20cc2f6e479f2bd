// The headless screen as text, for tests that look at what a routine shows.
#pragma once

#include <string>
#include <vector>

#include "kit/kit.h"

namespace test_screen {

// n cells of a screen row from col on, one character per cell; a
// character outside ASCII (a border, a CP437 sign) as `other`.
inline std::string cells(int row, int col, int n, char other = '?') {
    std::string out;
    for (int c = col; c < col + n; ++c) {
        const char32_t ch = kit::headless::cell_char(row, c);
        out += ch < 0x80 ? static_cast<char>(ch) : other;
    }
    return out;
}

inline std::string trim_right(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Every row of the screen, as cells() gives them.
using Screen = std::vector<std::string>;
inline Screen rows(char other = '?') {
    Screen all;
    for (int r = 0; r < kit::SCREEN_ROWS; ++r) all.push_back(cells(r, 0, kit::SCREEN_COLS, other));
    return all;
}

inline std::string joined(const Screen& s) {
    std::string all;
    for (const auto& r : s) all += r + "\n";
    return all;
}

// The text of a row from col to its end, without trailing blanks.
inline std::string text_at(const Screen& s, int row, int col) {
    return trim_right(s.at(static_cast<std::size_t>(row)).substr(static_cast<std::size_t>(col)));
}

}  // namespace test_screen
