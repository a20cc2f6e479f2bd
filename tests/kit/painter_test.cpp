// The cell painter against a terminal screen of its own (libvterm): after
// every update the screen must show the frame, whatever order and moves
// the painter chose.
#include <clocale>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <vterm.h>

#include "kit/painter.h"

namespace {

using kit::SCREEN_COLS;
using kit::SCREEN_ROWS;
using kit::detail::Cell;
using kit::detail::Frame;
using kit::detail::Painter;

// The strings of an xterm with 16 colours, as its terminal description gives them.
kit::detail::PaintStrings xterm_strings(bool tabs) {
    // Terminfo parameter strings; %i turns the 0-based position into the terminal's 1-based one.
    // The colour strings choose by range: 4 gives 34, 12 gives 94 (12 - 8 after the 9), and 16 or
    // more takes the 38;5 form. Without tabs the tab string stays unset, and the test then expects
    // no tab in the output.
    kit::detail::PaintStrings s;
    s.cup = "\x1b[%i%p1%d;%p2%dH";
    s.setaf = "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
    s.setab = "\x1b[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m";
    s.sgr0 = "\x1b(B\x1b[m";
    s.op = "\x1b[39;49m";
    s.cr = "\r";
    s.down = "\n";
    s.up = "\x1b[A";
    s.left = "\b";
    if (tabs) s.tab = "\t";
    s.right_by = "\x1b[%p1%dC";
    s.left_by = "\x1b[%p1%dD";
    s.to_column = "\x1b[%i%p1%dG";
    s.to_row = "\x1b[%i%p1%dd";
    return s;
}

// In PC colours bit 0 is blue and bit 2 is red, in the terminal's numbering the other way round.
// The table swaps them and the bright bit is kept: 1 becomes 4, 9 becomes 12.
int ansi_colour(int pc) {
    static constexpr int order[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return order[pc & 7] + (pc & 8);
}

// A terminal in memory that keeps its state from one write to the next. It owns vt, and screen
// lives inside vt, so freeing vt ends both. vt must stay declared before screen, since members are
// built in declaration order and screen is obtained from vt.
struct Screen {
    VTerm* vt;
    VTermScreen* screen;
    int rows, cols;
    Screen(int r, int c) : vt(vterm_new(r, c)), screen(vterm_obtain_screen(vt)), rows(r), cols(c) {
        vterm_set_utf8(vt, 1);
        vterm_screen_reset(screen, 1);
    }
    ~Screen() { vterm_free(vt); }
    void write(const std::string& bytes) { vterm_input_write(vt, bytes.data(), bytes.size()); }

    // "" when the screen shows the frame at (off_row, off_col), else the first cell that differs.
    std::string differs(const Frame& f, int off_row, int off_col) const {
        for (int r = 0; r < SCREEN_ROWS; ++r)
            for (int c = 0; c < SCREEN_COLS; ++c) {
                VTermScreenCell cell;
                vterm_screen_get_cell(screen, {off_row + r, off_col + c}, &cell);
                const Cell& want = f[static_cast<std::size_t>(r * SCREEN_COLS + c)];
                // A cell with nothing written in it has no character in libvterm; it counts as a
                // blank.
                const uint32_t shown = cell.chars[0] == 0 ? U' ' : cell.chars[0];
                // The high four bits of an attribute are the background, the low four the
                // foreground: 0x17 wants index 4 behind index 7.
                const bool bg_ok =
                    VTERM_COLOR_IS_INDEXED(&cell.bg) && cell.bg.indexed.idx == ansi_colour(want.attr >> 4);
                // A blank shows no foreground, so the painter is free to leave any colour there.
                const bool fg_ok = want.ch == U' ' || (VTERM_COLOR_IS_INDEXED(&cell.fg) &&
                                                       cell.fg.indexed.idx == ansi_colour(want.attr & 0x0F));
                if (shown != want.ch || !bg_ok || !fg_ok)
                    return "cell " + std::to_string(r) + "," + std::to_string(c) + " shows U+" + std::to_string(shown);
            }
        return "";
    }
};

// What a key does to a frame: a box of text in one colour, a highlight
// moved, a few single cells changed.
void change(Frame& f, std::mt19937& rng) {
    static const char32_t chars[] = {U' ', U' ', U'a', U'B', U'7', U'\u2500', U'\u2551', U'\u00e9', U'.'};
    const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const auto cell = [&](int r, int c) -> Cell& { return f[static_cast<std::size_t>(r * SCREEN_COLS + c)]; };
    switch (pick(3)) {
        case 0: {  // a box
            const int r0 = pick(SCREEN_ROWS), c0 = pick(SCREEN_COLS);
            const int h = 1 + pick(8), w = 1 + pick(30);
            const auto attr = static_cast<uint8_t>(rng());
            // The box is cut at the bottom and right edges. About one cell in four draws its own
            // attribute, which breaks up the runs of equal colour.
            for (int r = r0; r < std::min(SCREEN_ROWS, r0 + h); ++r)
                for (int c = c0; c < std::min(SCREEN_COLS, c0 + w); ++c)
                    cell(r, c) = {chars[pick(9)], pick(4) == 0 ? static_cast<uint8_t>(rng()) : attr};
            break;
        }
        case 1: {  // a highlight: one row's colours
            // c0 is at most SCREEN_COLS - 21, so the 20 cells stay inside the row. Characters are
            // left alone: only colours differ from the last frame.
            const int r = pick(SCREEN_ROWS), c0 = pick(SCREEN_COLS - 20);
            const auto attr = static_cast<uint8_t>(rng());
            for (int c = c0; c < c0 + 20; ++c) cell(r, c).attr = attr;
            break;
        }
        default:  // scattered cells
            for (int k = 1 + pick(8); k > 0; --k)
                cell(pick(SCREEN_ROWS), pick(SCREEN_COLS)) = {chars[pick(9)], static_cast<uint8_t>(rng())};
    }
}

struct Case {
    const char* name;
    int rows, cols, off_row, off_col;
    bool tabs;
};

class PainterOnScreen : public ::testing::TestWithParam<Case> {};

// One terminal takes all 400 updates, so a cell wrongly skipped as unchanged keeps its old content
// and fails the comparison.
TEST_P(PainterOnScreen, ScreenShowsEveryFrame) {
    std::setlocale(LC_ALL, "C.UTF-8");
    const Case& k = GetParam();
    Screen screen(k.rows, k.cols);
    Painter p;
    p.caps = xterm_strings(k.tabs);
    kit::detail::place_frame(p, k.off_row, k.off_col, k.cols);
    // The fixed seed makes a failing step come back with the same frames on the next run.
    std::mt19937 rng(1994);
    Frame last{}, f{};
    for (Cell& c : f) c = {U' ', 0x17};
    for (int step = 0; step < 400; ++step) {
        p.out.clear();
        kit::detail::paint_frame(p, f, step == 0 ? nullptr : &last);
        if (!k.tabs) {
            ASSERT_EQ(p.out.find('\t'), std::string::npos);
        }
        screen.write(p.out);
        ASSERT_EQ(screen.differs(f, k.off_row, k.off_col), "") << "after step " << step;
        // Must come before change: last has to be the frame the terminal shows now, while f
        // becomes the next one to paint.
        last = f;
        change(f, rng);
        // Now and then what the terminal shows is not known (another program wrote).
        if (step % 97 == 50) p.row = p.col = p.attr = -1;
    }
}

INSTANTIATE_TEST_SUITE_P(Terminals, PainterOnScreen,
                         ::testing::Values(Case{"exact", 25, 80, 0, 0, true},
                                           Case{"wider_and_taller", 30, 101, 2, 10, true},
                                           Case{"no_tabs", 25, 80, 0, 0, false},
                                           Case{"off_by_three", 27, 86, 1, 3, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
