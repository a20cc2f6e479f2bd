// The message of a terminal too small for the screen.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/kit_internal.h"

namespace {

using kit::detail::size_message;
using Lines = std::vector<std::string>;

// Words wrap to the width; the blank line and the way out follow only if all of it fits. When the
// size message alone is too tall its first lines go: 10x3 keeps the last three.
TEST(SizeMessage, WrapsToTheTerminal) {
    const struct Case {
        int cols, rows;
        Lines lines;
    } cases[] = {
        {79, 25, {"KIVEL needs a screen of 80x25; this one is 79x25.", "", "Esc or q ends KIVEL."}},
        {40, 10, {"KIVEL needs a screen of 80x25; this one", "is 40x10.", "", "Esc or q ends KIVEL."}},
        {20, 5, {"KIVEL needs a screen", "of 80x25; this one", "is 20x5.", "", "Esc or q ends KIVEL."}},
        {20, 4, {"KIVEL needs a screen", "of 80x25; this one", "is 20x4."}},  // no room for the way out
        {16, 8, {"KIVEL needs a", "screen of 80x25;", "this one is", "16x8.", "", "Esc or q ends", "KIVEL."}},
        {10, 3, {"80x25;", "this one", "is 10x3."}},  // the start gives way
        {4, 2, {"is", "4x2."}},
        {3, 1, {"x1."}},  // cut, the end kept
    };
    for (const Case& c : cases) EXPECT_EQ(size_message(c.cols, c.rows), c.lines) << c.cols << "x" << c.rows;
}

TEST(SizeMessage, TheSizeIsAlwaysVisible) {
    for (int rows = 1; rows <= 25; ++rows)
        for (int cols = 1; cols <= 80; ++cols) {
            // At 80x25 the screen fits, so this size is left out.
            if (rows == 25 && cols == 80) continue;
            const Lines lines = size_message(cols, rows);
            ASSERT_LE(lines.size(), static_cast<std::size_t>(rows));
            std::string joined;  // the size message: up to the blank line
            bool way_out = false;
            for (const auto& l : lines) {
                ASSERT_LE(l.size(), static_cast<std::size_t>(cols));
                if (l.empty()) way_out = true;
                // Joined without separators, because a narrow terminal may split the size itself
                // over two lines.
                if (!way_out) joined += l;
            }
            const std::string size = std::to_string(cols) + "x" + std::to_string(rows) + ".";
            // A size with more characters than the terminal has cells cannot be shown whole:
            // "3x1." needs four cells and 3x1 has three.
            if (size.size() <= static_cast<std::size_t>(cols * rows)) {
                // The min keeps the start from wrapping below zero, where substr would throw, when
                // joined is shorter than the size.
                EXPECT_EQ(joined.substr(joined.size() - std::min(joined.size(), size.size())), size)
                    << cols << "x" << rows;
            }
        }
}

}  // namespace
