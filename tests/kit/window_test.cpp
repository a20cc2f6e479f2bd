/*
 * Checks windows through what ends up on the composed screen, and through result codes. The table
 * cases each build windows on a fresh headless screen and then compare spans of text, so stacking,
 * clipping, wrapping and borders are judged by their visible result. The later tests look at
 * attributes, handles, cursor and errors directly. Handles, stacking order and palette live in the
 * kit between calls, which is why each test begins with start_headless.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/kit.h"
#include "kit/kit_internal.h"

using namespace kit;
namespace hl = kit::headless;

namespace {

// UTF-8 text of n composed cells from (row, col).
std::string screen_at(int row, int col, int n) {
    // Columns are turned into byte offsets, as one cell may take several bytes. Both offsets are
    // counted from the start of the row, and their difference is the length: three cells of "╚══"
    // are nine bytes.
    const std::string all = hl::row_text(row);  // one character per cell
    const std::size_t from = text_prefix_bytes(all, static_cast<std::size_t>(col));
    return all.substr(from, text_prefix_bytes(all, static_cast<std::size_t>(col + n)) - from);
}

int code_points(const std::string& s) {
    int n = 0;
    // UTF-8 continuation bytes have the top bits 10 and are not counted, so the nine bytes of
    // "╚══" make 3.
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// Opens, places and shows a window in one go and returns its handle. A window is hidden when
// opened, so the show is needed; the latest one shown this way lies on top.
int shown(int rows, int cols, int row, int col, int attr = 1) {
    int h = open_window(rows, cols, attr);
    place_window(h, row, col);
    show_window(h, 1);
    return h;
}

struct Expect {
    int row, col;
    std::string text;
};

// One row of the table. build is run by the test body, after the screen has been started, not when
// the table is made.
struct ScreenCase {
    const char* name;
    std::function<void()> build;
    std::vector<Expect> expect;
};

class Screen : public ::testing::TestWithParam<ScreenCase> {};

// Only the listed spans are compared; each is as wide as its expected text, so trailing blanks in
// that text are checked too.
TEST_P(Screen, Composes) {
    start_headless();
    GetParam().build();
    for (const Expect& e : GetParam().expect)
        EXPECT_EQ(screen_at(e.row, e.col, code_points(e.text)), e.text) << "row " << e.row << " col " << e.col;
}

const std::vector<ScreenCase> screen_cases = {
    {"overlap_later_on_top",
     [] {
         // a covers columns 2 to 11 of screen row 3 and b, opened later, columns 5 to 14: three As
         // stay visible before ten Bs.
         int a = shown(3, 10, 2, 2);
         print_at(a, 1, 0, "AAAAAAAAAA");
         int b = shown(3, 10, 3, 5);
         print_at(b, 0, 0, "BBBBBBBBBB");
     },
     {{3, 2, "AAABBBBBBBBBB"}}},
    {"make_current_raises",
     [] {
         int a = shown(3, 10, 2, 2);
         print_at(a, 1, 0, "AAAAAAAAAA");
         int b = shown(3, 10, 3, 5);
         print_at(b, 0, 0, "BBBBBBBBBB");
         make_current(a);
     },
     {{3, 2, "AAAAAAAAAABBB"}}},
    {"show_raises_and_hidden_is_not_drawn",
     [] {
         int a = shown(1, 4, 0, 0);
         print_at(a, 0, 0, "aaaa");
         int b = shown(1, 4, 0, 2);
         print_at(b, 0, 0, "bbbb");
         int c = open_window(1, 4, 1);  // never shown
         place_window(c, 0, 0);
         print_at(c, 0, 0, "cccc");
         // a is already shown; showing it again still raises it above b, which keeps only columns
         // 4 and 5. c is the newest but stays hidden, so it covers nothing.
         show_window(a, 1);
     },
     {{0, 0, "aaaabb  "}}},
    {"hide_uncovers",
     [] {
         int a = shown(1, 4, 0, 0);
         print_at(a, 0, 0, "aaaa");
         int b = shown(1, 4, 0, 0);
         print_at(b, 0, 0, "bbbb");
         show_window(b, 0);
     },
     {{0, 0, "aaaa"}}},
    {"tall_buffer_shows_only_viewport",
     [] {
         int h = shown(100, 44, 6, 35);
         // 18 rows from screen row 6 end at row 23. The border lies outside the viewport, at rows
         // 5 and 24 and from column 34.
         set_viewport(h, 18, 44);
         set_border(h, 1, BORDER_DOUBLE);
         print_at(h, 17, 0, "last visible");
         print_at(h, 18, 0, "hidden");
         print_at(h, 99, 0, "bottom");
     },
     {{23, 35, "last visible"}, {24, 34, "╚══"}, {5, 34, "╔"}}},
    {"print_cut_at_row_end",
     [] {
         int h = shown(2, 5, 0, 0);
         print_at(h, 0, 2, "abcdefgh");
         print_text(h, "zz");  // cursor at the end: nothing more fits
     },
     {{0, 0, "  abc "}, {1, 0, "     "}}},
    {"scroll_moves_visible_rows",
     [] {
         int h = shown(5, 4, 0, 0);
         set_viewport(h, 3, 4);
         for (int r = 0; r < 5; ++r) printf_at(h, r, 0, "r%d", r);
         // Only the three rows of the viewport move: r0 is lost, a blank row comes in at row 2,
         // and r3 and r4 stay where they were.
         scroll_up(h, 1);
         set_viewport(h, 5, 4);  // look at the rows below the old view too
     },
     {{0, 0, "r1"}, {1, 0, "r2"}, {2, 0, "  "}, {3, 0, "r3"}, {4, 0, "r4"}}},
    {"print_wrapped_word_wrap",
     [] {
         int h = shown(3, 10, 0, 0);
         set_word_wrap(h, 1);
         // "hello there" needs 11 cells and the row has 10, so the whole word moves down.
         print_wrapped(h, "hello there world");
     },
     {{0, 0, "hello     "}, {1, 0, "there     "}, {2, 0, "world"}}},
    {"print_wrapped_word_wrap_blanks_at_the_break_vanish",
     [] {
         int h = shown(3, 10, 0, 0);
         set_word_wrap(h, 1);
         // "Hello worl" fills the row exactly; the two blanks after it fall on the break and do
         // not indent the next row.
         print_wrapped(h, "Hello worl  there is");
     },
     {{0, 0, "Hello worl"}, {1, 0, "there is  "}, {2, 0, "          "}}},
    {"print_wrapped_without_wrap_breaks_words",
     [] {
         int h = shown(3, 10, 0, 0);
         print_wrapped(h, "hello there world");
     },
     {{0, 0, "hello ther"}, {1, 0, "e world"}}},
    {"print_wrapped_long_word_broken_even_with_wrap",
     [] {
         int h = shown(3, 4, 0, 0);
         set_word_wrap(h, 1);
         // The seven letters fit no row of 4, so the word is not moved down but starts in the cell
         // left after "ab " and is cut at each row end.
         print_wrapped(h, "ab abcdefg");
     },
     {{0, 0, "ab a"}, {1, 0, "bcde"}, {2, 0, "fg  "}}},
    {"print_wrapped_controls_and_scroll",
     [] {
         int h = shown(2, 12, 0, 0);
         // The return goes back to column 0, where 2 overwrites the t; the tab then moves to
         // column 8 for the x. The next newline is on the last row and scrolls, losing "one". The
         // backspace steps back over the c, and d replaces it.
         print_wrapped(h, "one\ntwo\r2\tx\nabc\bd");
     },
     {{0, 0, "2wo     x   "}, {1, 0, "abd         "}}},
    {"border_title_centred_and_clipped_at_column_0",
     [] {
         int h = shown(2, 10, 5, 20);
         set_border(h, 1, BORDER_SINGLE);
         // Ten cells less two for the title leave four line cells on each side.
         set_title(h, 1, "Ab");
         int g = shown(1, 3, 1, 0);
         // The left border would fall in column -1, so it is dropped and the rest keeps its place,
         // with the right side in column 3.
         set_border(g, 1, BORDER_DOUBLE);
     },
     {{4, 19, "┌────Ab────┐"},
      {5, 19, "│"},
      {5, 30, "│"},
      {7, 19, "└──────────┘"},
      {0, 0, "═══╗"},
      {1, 0, "   ║"},
      {2, 0, "═══╝"}}},
    {"tab_in_print_and_cp437_byte",
     [] {
         int h = shown(1, 20, 0, 0);
         print_at(h, 0, 0, "a\tb\x82\xc3\xa9\x01\xc0\xaf\xe2\x82");
     },
     // CP437 for a lone byte, an overlong form and a cut-off sequence.
     {{0, 0, "a       béé☺└»Γé "}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, Screen, ::testing::ValuesIn(screen_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Attributes, MappedWhenWrittenAndPaintKeepsCharacters) {
    start_headless();
    int h = shown(2, 10, 0, 0, 1);
    ASSERT_EQ(set_palette(13, 0x1E), 0);
    print_at(h, 0, 0, "abcdef");
    EXPECT_EQ(hl::cell_attr(0, 0), palette_value(1));
    // A count of -1 paints to the end of the row, here cells 2 to 9.
    ASSERT_EQ(paint_cells(h, 0, 2, -1, 13), 0);
    EXPECT_EQ(hl::row_text(0).substr(0, 6), "abcdef");
    EXPECT_EQ(hl::cell_attr(0, 1), palette_value(1));
    EXPECT_EQ(hl::cell_attr(0, 2), 0x1E);
    EXPECT_EQ(hl::cell_attr(0, 9), 0x1E);
    ASSERT_EQ(set_palette(14, 0x4F), 0);
    // The text only gives the number of cells to recolour: "xy" makes two, and the characters on
    // screen stay.
    ASSERT_EQ(repaint_text(h, 0, 0, 14, "xy"), 0);
    EXPECT_EQ(hl::row_text(0).substr(0, 6), "abcdef");
    EXPECT_EQ(hl::cell_attr(0, 1), 0x4F);
    EXPECT_EQ(hl::cell_attr(0, 2), 0x1E);
    // A later palette change leaves written cells alone.
    set_palette(13, 0x07);
    EXPECT_EQ(hl::cell_attr(0, 3), 0x1E);
    // print_at_attr and the window's own attribute.
    set_window_attr(h, 13);
    print_at(h, 1, 0, "q");
    EXPECT_EQ(hl::cell_attr(1, 0), 0x07);
    // The background goes in the high four bits: 1 * 16 + 14 is 0x1E.
    EXPECT_EQ(make_attr(YELLOW, BLUE), 0x1E);
}

TEST(Attributes, BackgroundAndDefaults) {
    start_headless();
    EXPECT_EQ(hl::cell_attr(12, 40), palette_value(63));
    EXPECT_EQ(palette_value(63), 0x71);
    EXPECT_EQ(palette_value(33), 0x70);
    // set_palette fails until a window has been opened. One that is closed again is enough, and it
    // leaves the bare background to look at.
    int h = open_window(1, 1, 1);
    close_window(h);
    set_palette(63, 0x1F);
    EXPECT_EQ(hl::cell_attr(24, 79), 0x1F);  // the background is mapped when composed
    set_palette(40, 0x2A);
    set_background(40);
    EXPECT_EQ(hl::cell_attr(0, 0), 0x2A);
    EXPECT_EQ(hl::cell_char(0, 0), U' ');
}

TEST(Windows, HandlesCursorAndClear) {
    start_headless();
    int a = open_window(3, 8, 1);
    int b = open_window(3, 8, 1);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    close_window(a);
    EXPECT_EQ(open_window(1, 1, 1), 1);  // smallest free handle
    hl::WindowInfo info = hl::window_info(b);
    EXPECT_TRUE(info.open);
    EXPECT_FALSE(info.shown);
    // z counts from the bottom, so b, older than the window that took handle 1, is 0.
    EXPECT_EQ(info.z, 0);
    EXPECT_EQ(hl::window_info(1).z, 1);  // newest on top

    print_at(b, 1, 2, "xyz");
    int r = -1, c = -1;
    // Three characters from column 2 leave the cursor at 5, where the next put_char writes.
    get_cursor(b, r, c);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(c, 5);
    put_char(b, ATTR_WINDOW, U'!');
    EXPECT_EQ(hl::window_row_text(b, 1), "  xyz!  ");
    put_char_at(b, 2, 7, U'é');
    EXPECT_EQ(hl::window_char(b, 2, 7), U'é');
    printf_window(b, "%d", 4);  // cursor after put_char_at: the row's end, cut
    EXPECT_EQ(hl::window_row_text(b, 2), "       é");
    clear_window(b);
    EXPECT_EQ(hl::window_row_text(b, 1), "        ");
    get_cursor(b, r, c);
    EXPECT_EQ(r + c, 0);
}

TEST(Windows, ErrorResults) {
    start_headless();
    EXPECT_EQ(set_palette(5, 0x11), ERR_NO_WINDOW);
    EXPECT_EQ(open_window(0, 5, 1), ERR_RANGE);
    EXPECT_EQ(open_window(5, 0, 1), ERR_RANGE);
    EXPECT_EQ(open_window(256, 5, 1), ERR_RANGE);
    EXPECT_EQ(open_window(5, 256, 1), ERR_RANGE);
    EXPECT_EQ(set_palette(5, 0x11), ERR_NO_WINDOW);  // failed opens do not count
    // 255 is the largest size either way, so the last valid row and column are 254 and printing at
    // 255 fails below.
    int h = open_window(255, 255, 1);
    ASSERT_EQ(h, 1);
    EXPECT_EQ(set_palette(0, 1), ERR_RANGE);
    EXPECT_EQ(set_palette(65, 1), ERR_RANGE);
    EXPECT_EQ(set_palette(64, 1), 0);
    EXPECT_EQ(place_window(h, 25, 0), ERR_RANGE);
    EXPECT_EQ(place_window(h, 0, 80), ERR_RANGE);
    EXPECT_EQ(place_window(h, -1, 0), ERR_RANGE);
    // Only the top left corner has to be on the screen; the window may reach beyond it.
    EXPECT_EQ(place_window(h, 24, 79), 0);
    EXPECT_EQ(print_at(h, 255, 0, "x"), ERR_RANGE);
    EXPECT_EQ(print_at(h, 0, 255, "x"), ERR_RANGE);
    EXPECT_EQ(print_at_attr(h, 0, 0, 65, "x"), ERR_RANGE);
    EXPECT_EQ(set_viewport(h, 256, 1), ERR_RANGE);

    // Each call is wrapped to take just the handle. Its other arguments are in range, so a bad
    // handle is the only reason left to fail.
    const std::vector<std::function<int(int)>> ops = {
        [](int k) { return close_window(k); },
        [](int k) { return show_window(k, 1); },
        [](int k) { return make_current(k); },
        [](int k) { return place_window(k, 1, 1); },
        [](int k) { return set_viewport(k, 1, 1); },
        [](int k) { return set_border(k, 1, BORDER_SINGLE); },
        [](int k) { return set_title(k, 1, "t"); },
        [](int k) { return set_window_attr(k, 1); },
        [](int k) { return set_word_wrap(k, 1); },
        [](int k) { return set_cursor(k, 0, 0); },
        [](int k) { return clear_window(k); },
        [](int k) { return scroll_up(k, 1); },
        [](int k) { return print_at(k, 0, 0, "x"); },
        [](int k) { return print_text(k, "x"); },
        [](int k) { return put_char(k, -1, U'x'); },
        [](int k) { return put_char_at(k, 0, 0, U'x'); },
        [](int k) { return print_wrapped(k, "x"); },
        [](int k) { return paint_cells(k, 0, 0, 1, 1); },
        [](int k) { return repaint_text(k, 0, 0, 1, "x"); },
    };
    // Only handle 1 is open here: 0, -1 and MAX_WINDOWS + 1 lie outside the range, and 2 is a
    // valid number with no window.
    for (int bad : {0, 2, -1, MAX_WINDOWS + 1})
        for (std::size_t i = 0; i < ops.size(); ++i)
            EXPECT_EQ(ops[i](bad), ERR_BAD_HANDLE) << "op " << i << " handle " << bad;
    close_window(h);
    EXPECT_EQ(close_window(h), ERR_BAD_HANDLE);

    // Every window was closed before this, so handles run from 1 without a gap until the limit.
    for (int i = 0; i < MAX_WINDOWS; ++i) ASSERT_EQ(open_window(1, 1, 1), i + 1);
    EXPECT_EQ(open_window(1, 1, 1), ERR_TOO_MANY);
    EXPECT_EQ(hl::open_window_count(), MAX_WINDOWS);
    // Starting again closes all windows, so a test does not have to tidy up for the next one.
    start_headless();
    EXPECT_EQ(hl::open_window_count(), 0);
    EXPECT_EQ(set_palette(5, 0x11), ERR_NO_WINDOW);  // a new start forgets the window
}

}  // namespace
