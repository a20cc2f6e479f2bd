// The kit's own writer of changed cells, for terminals where it replaces
// curses output: given the terminal's control strings, the bytes that take
// the screen from one frame to the next. It knows nothing of the terminal
// itself (the backend sets it up and writes what it makes), so a test can
// run it against a screen of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/kit_internal.h"

namespace kit::detail {

struct PaintStrings {
    std::string cup, setaf, setab, sgr0, op;           // cup, setaf, setab with numbers
    std::string cr, down, up, left;                    // one step each
    std::string tab;                                   // to the next of the stops every 8 columns
    std::string right_by, left_by, to_column, to_row;  // cuf, cub, hpa, vpa: with a number
};

// Control strings with numbers, made once for each number they are asked
// for. Only the strings made take room: the cursor moves are numbered by
// the screen's cells, and a string for each would touch pages of memory
// the first frame has no use for.
struct MadeStrings {
    std::vector<uint32_t> at;       // 1 + the place in text of number i's string; 0: not made
    std::vector<std::string> text;  // in the order made
};

// Adjacent changed cells of one row that one colour setting shows (a
// blank needs only its background).
struct Piece {
    std::size_t first, count;
    int attr;  // its colours; -1 for blanks alone, which take any foreground
    int bg;
};

struct Painter {
    bool on = false;
    PaintStrings caps;
    std::string scroll_region;     // csr: the whole screen, so a step down never scrolls
    int off_row = 0, off_col = 0;  // where the frame's first cell is on the terminal
    int cols = 0;                  // the terminal's width
    int row = -1, col = -1;        // where the cursor is (-1: not known)
    int attr = -1;                 // the colours in effect (-1: not known)
    MadeStrings cup_at, column_at, row_at, right_n, left_n, fg_at, bg_at;
    std::vector<std::size_t> changed, order;  // scratch of one update
    std::vector<Piece> pieces;
    std::string out, trial;
};

// The frame's place on a terminal of cols columns.
void place_frame(Painter& p, int off_row, int off_col, int cols);
// Appends to p.out the bytes that bring the terminal from last (nullptr:
// what it shows is not known) to f, by the fewest bytes of the orders it
// tries; p then knows where the cursor is and which colours are in effect.
void paint_frame(Painter& p, const Frame& f, const Frame* last);
// A number put into a control string (terminfo parameters).
std::string with_parms(const std::string& cap, int a, int b = 0);

}  // namespace kit::detail
