// Writing the changed cells of a frame in few bytes. A key usually changes
// a few short runs of cells: a highlight moving, a pull-down replaced, a
// date in a title. The cells are sent in whichever of three orders costs
// the fewest bytes: row by row; colour by colour, so each colour is set
// once; or piece by piece (a piece: adjacent cells of one colour) in the
// order whose moves and colour settings between the pieces cost least,
// starting from wherever the cursor is. Moves are made by the cheapest of
// the terminal's ways, tab stops and unchanged cells written again among
// them.

// The kit's own headers come first: curses defines KEY_* macros of its own.
#include "kit/painter.h"

#define NCURSES_WIDECHAR 1
#if __has_include(<ncursesw/curses.h>)
#include <ncursesw/curses.h>
#else
#include <curses.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <limits>
#include <string_view>

namespace kit::detail {

namespace {

// More changed cells than this (a whole screen, say) go row by row only:
// there the order gains little and the trials would cost time.
constexpr std::size_t MAX_CELLS_TO_ORDER = 400;
constexpr int TAB_WIDTH = 8;

// The string for number i, made when first asked for; good until the next
// string is made in m.
const std::string& made(MadeStrings& m, std::size_t i, const std::string& cap, int a, int b = 0) {
    if (i >= m.at.size()) m.at.resize(i + 1, 0);
    if (m.at[i] == 0) {
        m.text.push_back(with_parms(cap, a, b));
        m.at[i] = static_cast<uint32_t>(m.text.size());
    }
    return m.text[m.at[i] - 1];
}

// The ANSI colour of a PC colour (blue is 4 there, red 1).
int ansi_colour(int pc) {
    static constexpr int order[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return order[pc & 7] + (pc & 8);
}

// The bytes that set attr after the colours in effect: the two ANSI colour
// settings run together into one when both are "ESC [ ... m".
std::string colour_bytes(Painter& p, int attr) {
    const int fg = attr & 0x0F, bg = (attr >> 4) & 0x0F;
    std::string a, b;
    if (p.attr < 0 || fg != (p.attr & 0x0F))
        a = made(p.fg_at, static_cast<std::size_t>(fg), p.caps.setaf, ansi_colour(fg));
    if (p.attr < 0 || bg != ((p.attr >> 4) & 0x0F))
        b = made(p.bg_at, static_cast<std::size_t>(bg), p.caps.setab, ansi_colour(bg));
    const auto sgr = [](const std::string& x) { return x.size() > 3 && x.starts_with("\x1b[") && x.back() == 'm'; };
    if (sgr(a) && sgr(b)) {
        a.pop_back();
        a += ';';
        b.erase(0, 2);
    }
    return a + b;
}

// The colours a cell needs: a blank shows only its background, so the
// foreground in effect will do for it.
int wanted_attr(const Painter& p, const Cell& cell) {
    if (cell.ch == U' ' && p.attr >= 0) return (p.attr & 0x0F) | (cell.attr & 0xF0);
    return cell.attr;
}

char32_t shown_char(char32_t ch) { return ch < 32 || wcwidth(static_cast<wchar_t>(ch)) != 1 ? U'?' : ch; }

// The shorter of two ways; an empty way is no way.
void keep_shorter(std::string& best, const std::string& way) {
    if (!way.empty() && (best.empty() || way.size() < best.size())) best = way;
}

std::string repeated(const std::string& step, int n) {
    if (step.empty() || n > 4) return "";
    std::string out;
    for (int i = 0; i < n; ++i) out += step;
    return out;
}

// Cells c0 up to c1 of frame row r written again, when the colours in
// effect show them as they are; "" when they do not, or when that takes
// more than `within` bytes.
std::string written_again(const Painter& p, const Frame& f, int r, int c0, int c1, std::size_t within) {
    std::string again;
    if (c0 < 0) return again;
    for (int k = c0; k < c1; ++k) {
        const Cell& cell = f[static_cast<std::size_t>(r * SCREEN_COLS + k)];
        if (wanted_attr(p, cell) != p.attr || again.size() > within) return "";
        append_utf8(again, shown_char(cell.ch));
    }
    return again;
}

// Along the row from the cursor's column to terminal column x (frame row
// r, column c): by the cheapest of the terminal's ways.
std::string along_row(Painter& p, const Frame& f, int r, int c, int x, std::size_t within) {
    const PaintStrings& s = p.caps;
    std::string along;
    if (!s.to_column.empty()) along = made(p.column_at, static_cast<std::size_t>(x), s.to_column, x);
    if (x == 0) keep_shorter(along, s.cr);
    if (x > p.col && !s.right_by.empty())
        keep_shorter(along, made(p.right_n, static_cast<std::size_t>(x - p.col), s.right_by, x - p.col));
    if (x < p.col) {
        keep_shorter(along, repeated(s.left, p.col - x));
        if (!s.left_by.empty())
            keep_shorter(along, made(p.left_n, static_cast<std::size_t>(p.col - x), s.left_by, p.col - x));
    }
    if (x > 0 && !s.cr.empty() && !s.right_by.empty())
        keep_shorter(along, s.cr + made(p.right_n, static_cast<std::size_t>(x), s.right_by, x));
    if (x > p.col) keep_shorter(along, written_again(p, f, r, p.col - p.off_col, c, std::min(along.size(), within)));
    // By tab stops to the last one before x, then on by a number or by
    // cells written again; from where the cursor is or from the row's start.
    if (!s.tab.empty()) {
        const int stop = x / TAB_WIDTH * TAB_WIDTH;
        const auto by_tabs = [&](const std::string& start, int from) {
            const int tabs = x / TAB_WIDTH - from / TAB_WIDTH;
            if (tabs < 1 || tabs > 4) return;
            std::string way = start + repeated(s.tab, tabs);
            if (stop == x) {
                keep_shorter(along, way);
                return;
            }
            if (!s.right_by.empty())
                keep_shorter(along, way + made(p.right_n, static_cast<std::size_t>(x - stop), s.right_by, x - stop));
            const std::string again = written_again(p, f, r, c - (x - stop), c, 4);
            if (!again.empty()) keep_shorter(along, way + again);
        };
        if (x > p.col) by_tabs("", p.col);
        if (!s.cr.empty()) by_tabs(s.cr, 0);
    }
    return along;
}

// The fewest bytes that get the cursor to row r, column c of the frame:
// there at once, or by steps down or up and then along the row.
std::string move_bytes(Painter& p, const Frame& f, int r, int c) {
    const PaintStrings& s = p.caps;
    const int y = p.off_row + r, x = p.off_col + c;
    if (p.row == y && p.col == x) return "";
    const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(p.cols) + static_cast<std::size_t>(x);
    std::string best = made(p.cup_at, at, s.cup, y, x);
    if (p.row < 0 || p.col < 0) return best;
    std::string vertical;
    if (y != p.row) {
        vertical = repeated(y > p.row ? s.down : s.up, std::abs(y - p.row));
        if (!s.to_row.empty()) keep_shorter(vertical, made(p.row_at, static_cast<std::size_t>(y), s.to_row, y));
        if (vertical.empty() || vertical.size() >= best.size()) return best;
    }
    if (x == p.col) return vertical.size() < best.size() ? vertical : best;
    const std::string along = along_row(p, f, r, c, x, best.size() - vertical.size());
    if (!along.empty() && vertical.size() + along.size() < best.size()) best = vertical + along;
    return best;
}

// Writes one cell, moving there and setting its colours as needed.
void paint_cell(Painter& p, const Frame& f, std::size_t i, std::string& out) {
    const int r = static_cast<int>(i / SCREEN_COLS), c = static_cast<int>(i % SCREEN_COLS);
    out += move_bytes(p, f, r, c);
    p.row = p.off_row + r;
    p.col = p.off_col + c;
    const int attr = wanted_attr(p, f[i]);
    if (attr != p.attr) {
        out += colour_bytes(p, attr);
        p.attr = attr;
    }
    append_utf8(out, shown_char(f[i].ch));
    // After the last column the cursor waits to wrap: where it is then depends on the terminal.
    if (++p.col >= p.cols) p.row = p.col = -1;
}

void paint_in_order(Painter& p, const Frame& f, const std::vector<std::size_t>& order, std::string& out) {
    for (const std::size_t i : order) paint_cell(p, f, i, out);
}

// The changed cells colour by colour, each colour's cells row by row,
// starting with the colours in effect; a blank goes with the first colour
// of its background.
void order_by_colour(const Painter& p, const Frame& f, const std::vector<std::size_t>& changed,
                     std::vector<std::size_t>& order) {
    std::vector<int> colours;  // in the order they are painted
    if (p.attr >= 0) colours.push_back(p.attr);
    for (const std::size_t i : changed)
        if (f[i].ch != U' ' && std::find(colours.begin(), colours.end(), f[i].attr) == colours.end())
            colours.push_back(f[i].attr);
    const auto colour_of = [&](const Cell& cell) {
        if (cell.ch != U' ')
            return static_cast<int>(std::find(colours.begin(), colours.end(), cell.attr) - colours.begin());
        for (std::size_t k = 0; k < colours.size(); ++k)
            if (((colours[k] ^ cell.attr) & 0xF0) == 0) return static_cast<int>(k);
        return static_cast<int>(colours.size());  // a background no other cell has: last
    };
    std::vector<int> group(changed.size());
    int groups = 0;
    for (std::size_t k = 0; k < changed.size(); ++k) {
        group[k] = colour_of(f[changed[k]]);
        groups = std::max(groups, group[k] + 1);
    }
    order.clear();
    for (int g = 0; g < groups; ++g)
        for (std::size_t k = 0; k < changed.size(); ++k)
            if (group[k] == g) order.push_back(changed[k]);
}

void cut_into_pieces(const Frame& f, const std::vector<std::size_t>& changed, std::vector<Piece>& pieces) {
    pieces.clear();
    for (const std::size_t i : changed) {
        const Cell& cell = f[i];
        const bool blank = cell.ch == U' ';
        const int bg = cell.attr & 0xF0;
        if (!pieces.empty()) {
            Piece& last = pieces.back();
            const bool next = last.first + last.count == i && i % SCREEN_COLS != 0;
            if (next && bg == last.bg && (blank || last.attr < 0 || last.attr == cell.attr)) {
                if (!blank) last.attr = cell.attr;
                ++last.count;
                continue;
            }
        }
        pieces.push_back({i, 1, blank ? -1 : cell.attr, bg});
    }
}

// The bytes of moving and setting colours from where the cursor is to
// each piece (first), and from the end of each piece to each other one
// (between, k * n + j from k to j).
struct PieceCosts {
    std::size_t n;
    std::vector<std::size_t> first, between;
    std::size_t of(const std::vector<std::size_t>& seq) const {
        std::size_t sum = first[seq[0]];
        for (std::size_t k = 1; k < seq.size(); ++k) sum += between[seq[k - 1] * n + seq[k]];
        return sum;
    }
};

PieceCosts piece_costs(Painter& p, const Frame& f, const std::vector<Piece>& pieces) {
    const std::size_t n = pieces.size();
    const int row = p.row, col = p.col, attr = p.attr;
    const auto cost_from = [&](int r0, int c0, int a0, const Piece& to) {
        p.row = r0;
        p.col = c0;
        p.attr = a0;
        const int want = wanted_attr(p, f[to.first]);
        return move_bytes(p, f, static_cast<int>(to.first / SCREEN_COLS), static_cast<int>(to.first % SCREEN_COLS))
                   .size() +
               (want != p.attr ? colour_bytes(p, want).size() : 0);
    };
    PieceCosts costs{n, std::vector<std::size_t>(n), std::vector<std::size_t>(n * n)};
    for (std::size_t k = 0; k < n; ++k) {
        // Where the cursor is after piece k, and the colours then.
        const Piece& pc = pieces[k];
        const int last_col = static_cast<int>((pc.first + pc.count - 1) % SCREEN_COLS) + p.off_col;
        const bool wraps = last_col + 1 >= p.cols;
        const int end_row = wraps ? -1 : p.off_row + static_cast<int>(pc.first / SCREEN_COLS);
        const int end_col = wraps ? -1 : last_col + 1;
        const int end_attr = pc.attr >= 0 ? pc.attr : ((attr >= 0 ? attr & 0x0F : 0x07) | pc.bg);
        costs.first[k] = cost_from(row, col, attr, pc);
        for (std::size_t j = 0; j < n; ++j)
            if (j != k) costs.between[k * n + j] = cost_from(end_row, end_col, end_attr, pieces[j]);
    }
    p.row = row;
    p.col = col;
    p.attr = attr;
    return costs;
}

// The cheapest order of a few pieces, weighing every order: the cheapest
// way to each set of pieces painted, ending with each one of them.
std::vector<std::size_t> cheapest_order(const PieceCosts& costs) {
    const std::size_t n = costs.n;
    constexpr std::size_t NONE = std::numeric_limits<std::size_t>::max();
    const std::size_t sets = std::size_t{1} << n;
    std::vector<std::size_t> cost(sets * n, NONE);
    std::vector<unsigned char> came(sets * n, 0);
    for (std::size_t j = 0; j < n; ++j) cost[(std::size_t{1} << j) * n + j] = costs.first[j];
    for (std::size_t set = 1; set < sets; ++set)
        for (std::size_t j = 0; j < n; ++j) {
            const std::size_t here = cost[set * n + j];
            if (here == NONE) continue;
            for (std::size_t k = 0; k < n; ++k) {
                const std::size_t next = (set | (std::size_t{1} << k)) * n + k;
                if ((set & (std::size_t{1} << k)) == 0 && here + costs.between[j * n + k] < cost[next]) {
                    cost[next] = here + costs.between[j * n + k];
                    came[next] = static_cast<unsigned char>(j);
                }
            }
        }
    std::size_t set = sets - 1, last = 0;
    for (std::size_t j = 1; j < n; ++j)
        if (cost[set * n + j] < cost[set * n + last]) last = j;
    std::vector<std::size_t> seq(n);
    for (std::size_t k = n; k-- > 0;) {
        seq[k] = last;
        const std::size_t before = came[set * n + last];
        set &= ~(std::size_t{1} << last);
        last = before;
    }
    return seq;
}

// Always the nearest piece next.
std::vector<std::size_t> nearest_first(const PieceCosts& costs) {
    const std::size_t n = costs.n;
    std::vector<std::size_t> seq;
    std::vector<bool> taken(n, false);
    for (std::size_t step = 0; step < n; ++step) {
        std::size_t best = n, best_cost = 0;
        for (std::size_t j = 0; j < n; ++j) {
            if (taken[j]) continue;
            const std::size_t c = step == 0 ? costs.first[j] : costs.between[seq.back() * n + j];
            if (best == n || c < best_cost) {
                best = j;
                best_cost = c;
            }
        }
        taken[best] = true;
        seq.push_back(best);
    }
    return seq;
}

// An order made better by moving a stretch of one to four pieces
// elsewhere, as long as that gains: for each stretch, the order without it
// is weighed once and each place it could go by the steps it changes.
std::size_t improve(const PieceCosts& costs, std::vector<std::size_t>& seq) {
    const std::size_t n = seq.size();
    const auto step = [&](std::size_t from, std::size_t to) {  // from n: from where the cursor is
        return from == n ? costs.first[to] : costs.between[from * n + to];
    };
    std::size_t total = costs.of(seq);
    std::vector<std::size_t> rest;
    for (bool gained = true; gained;) {
        gained = false;
        for (std::size_t len = 1; len <= 4 && len < n; ++len)
            for (std::size_t from = 0; from + len <= n; ++from) {
                const auto at = [&](std::size_t k) { return seq.begin() + static_cast<std::ptrdiff_t>(k); };
                rest.assign(seq.begin(), at(from));
                rest.insert(rest.end(), at(from + len), seq.end());
                const std::size_t head = seq[from], tail = seq[from + len - 1];
                std::size_t within = 0, rest_cost = 0;
                for (std::size_t k = from + 1; k < from + len; ++k) within += step(seq[k - 1], seq[k]);
                for (std::size_t k = 0; k < rest.size(); ++k) rest_cost += step(k == 0 ? n : rest[k - 1], rest[k]);
                for (std::size_t gap = 0; gap <= rest.size(); ++gap) {
                    if (gap == from) continue;  // where it stands
                    const std::size_t before = gap == 0 ? n : rest[gap - 1];
                    std::size_t c = rest_cost + within + step(before, head);
                    if (gap < rest.size()) c = c + step(tail, rest[gap]) - step(before, rest[gap]);
                    if (c >= total) continue;
                    const std::vector<std::size_t> stretch(at(from), at(from + len));
                    seq = rest;
                    seq.insert(seq.begin() + static_cast<std::ptrdiff_t>(gap), stretch.begin(), stretch.end());
                    total = c;
                    gained = true;
                    break;
                }
            }
    }
    return total;
}

// A cheap order of more pieces: the best of three beginnings (the nearest
// next, row by row, colour by colour), each made better.
std::vector<std::size_t> good_order(const PieceCosts& costs, const std::vector<Piece>& pieces) {
    const std::size_t n = costs.n;
    std::vector<std::size_t> rows(n), colours;
    for (std::size_t k = 0; k < n; ++k) rows[k] = k;
    for (std::size_t k = 0; k < n; ++k) {
        if (std::find(colours.begin(), colours.end(), k) != colours.end()) continue;
        for (std::size_t j = k; j < n; ++j)
            if (pieces[j].attr == pieces[k].attr && pieces[j].bg == pieces[k].bg) colours.push_back(j);
    }
    std::vector<std::size_t> best;
    std::size_t best_cost = 0;
    for (std::vector<std::size_t> seq : {nearest_first(costs), rows, colours}) {
        const std::size_t c = improve(costs, seq);
        if (best.empty() || c < best_cost) {
            best = std::move(seq);
            best_cost = c;
        }
    }
    return best;
}

constexpr std::size_t EVERY_ORDER_UP_TO = 8;  // pieces
constexpr std::size_t MAX_PIECES_TO_ORDER = 24;

void order_by_pieces(Painter& p, const Frame& f, const std::vector<Piece>& pieces, std::vector<std::size_t>& order) {
    const PieceCosts costs = piece_costs(p, f, pieces);
    const std::vector<std::size_t> seq =
        pieces.size() <= EVERY_ORDER_UP_TO ? cheapest_order(costs) : good_order(costs, pieces);
    order.clear();
    for (const std::size_t k : seq)
        for (std::size_t i = pieces[k].first; i < pieces[k].first + pieces[k].count; ++i) order.push_back(i);
}

}  // namespace

std::string with_parms(const std::string& cap, int a, int b) {
    const char* s = tiparm(cap.c_str(), a, b);
    return s != nullptr ? s : "";
}

void place_frame(Painter& p, int off_row, int off_col, int cols) {
    if (cols != p.cols) p.cup_at = MadeStrings{};
    p.off_row = off_row;
    p.off_col = off_col;
    p.cols = cols;
}

void paint_frame(Painter& p, const Frame& f, const Frame* last) {
    p.changed.clear();
    // A blank whose foreground alone changed looks the same: it is left.
    const auto looks_changed = [](const Cell& a, const Cell& b) {
        return a != b && !(a.ch == U' ' && b.ch == U' ' && ((a.attr ^ b.attr) & 0xF0) == 0);
    };
    for (std::size_t i = 0; i < f.size(); ++i)
        if (last == nullptr || looks_changed(f[i], (*last)[i])) p.changed.push_back(i);
    const int row = p.row, col = p.col, attr = p.attr;
    std::string& best = p.out;
    const std::size_t start = best.size();
    paint_in_order(p, f, p.changed, best);
    if (p.changed.size() > MAX_CELLS_TO_ORDER) return;
    int end_row = p.row, end_col = p.col, end_attr = p.attr;
    const auto try_order = [&](auto&& paint) {
        p.row = row;
        p.col = col;
        p.attr = attr;
        p.trial.clear();
        paint(p.trial);
        if (p.trial.size() < best.size() - start) {
            best.replace(start, std::string::npos, p.trial);
            end_row = p.row;
            end_col = p.col;
            end_attr = p.attr;
        }
    };
    try_order([&](std::string& out) {
        order_by_colour(p, f, p.changed, p.order);
        paint_in_order(p, f, p.order, out);
    });
    cut_into_pieces(f, p.changed, p.pieces);
    if (!p.pieces.empty() && p.pieces.size() <= MAX_PIECES_TO_ORDER)
        try_order([&](std::string& out) {
            order_by_pieces(p, f, p.pieces, p.order);
            paint_in_order(p, f, p.order, out);
        });
    p.row = end_row;
    p.col = end_col;
    p.attr = end_attr;
}

}  // namespace kit::detail
