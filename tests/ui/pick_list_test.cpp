// The scrolling pick list and its help lookup.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "menu_helpers.h"

using namespace menu_test;
namespace hl = kit::headless;

namespace {

// Entry n (from 1) starts with the letter 'A' + (n - 1) % 26: A..Z, then A..D.
std::vector<std::string> lettered(int count) {
    std::vector<std::string> entries;
    for (int n = 1; n <= count; ++n) {
        char text[32];
        // The two-digit number keeps entries 1 to 99 at ten characters, the width the paging test
        // reads from a row.
        std::snprintf(text, sizeof text, "%c entry %02d", 'A' + (n - 1) % 26, n);
        entries.emplace_back(text);
    }
    return entries;
}

// Letters and kit key codes can be mixed in one list, as both go into the queue as plain ints.
void push_keys(const std::vector<int>& keys) {
    for (int k : keys) hl::push_key(k);
}

class PickList : public ::testing::Test {
protected:
    // fresh_screen also switches the mouse off, so the list is driven by the scripted keys alone.
    void SetUp() override { fresh_screen(ui); }
    ui::State ui;
};

const int U = kit::KEY_UP, D = kit::KEY_DOWN, L = kit::KEY_LEFT, R = kit::KEY_RIGHT, E = kit::KEY_ENTER,
          PU = kit::KEY_PGUP, PD = kit::KEY_PGDN, HOME = kit::KEY_HOME, END = kit::KEY_END;

}  // namespace

TEST_F(PickList, ShortListLayout) {
    // The empty string ends the list and is no entry itself, so the page below has three rows.
    const std::vector<std::string> entries = {"  apple", "banana", "cherry pie", ""};
    hl::WindowInfo info{};
    std::vector<std::string> rows;
    std::vector<std::string> lit;
    uint8_t second_attr = 0;
    // The screen has to be read from inside the queue, while the list waits for its next key: by
    // the time pick_from_list returns, its window is closed.
    hl::push_action([&] {
        info = hl::window_info(1);
        // The border lies on the row above the window, so reading starts at 4 for a window at row
        // 5. The eight window rows follow: a blank, the title, the rule, the PgUp mark, three
        // entries and the PgDn mark.
        for (int r = 4; r <= 12; ++r) rows.push_back(row_cells(r, 10, 14));
        lit = highlighted();
        second_attr = hl::cell_attr(10, 11);
    });
    hl::push_key(kit::KEY_ESC);
    EXPECT_EQ(pick_from_list(ui, 5, 10, entries, "Fruit", nullptr), -1);

    EXPECT_EQ(info.rows, 8);   // page of 3 + 5
    EXPECT_EQ(info.cols, 14);  // "cherry pie" + 4
    EXPECT_EQ(info.row, 5);
    EXPECT_EQ(info.col, 10);
    EXPECT_EQ(rows[0], "══════════════");  // top border, no title
    EXPECT_EQ(rows[1], "              ");
    EXPECT_EQ(rows[2], " Fruit        ");
    EXPECT_EQ(rows[3], "______________");
    EXPECT_EQ(rows[4], "              ");  // no PgUp mark
    EXPECT_EQ(rows[5], "   apple      ");
    EXPECT_EQ(rows[7], " cherry pie   ");
    EXPECT_EQ(rows[8], "              ");  // no PgDn mark
    // The one-cell margin is not highlighted: the row holds three blanks before the word, the
    // highlighted run just the two that belong to the entry.
    EXPECT_EQ(lit, (std::vector<std::string>{"  apple"}));
    EXPECT_EQ(rows[6], " banana       ");
    EXPECT_EQ(second_attr, NORMAL);
    EXPECT_EQ(hl::open_window_count(), 0);
}

TEST_F(PickList, MovingWithinAShortList) {
    const std::vector<std::string> entries = {"apple", "banana", "cherry"};
    struct Case {
        std::vector<int> keys;
        int result;
    };
    // Results count entries from 1. Left and right act as up and down, wrapping at the ends too.
    const Case cases[] = {
        {{E}, 1},          {{D, E}, 2},         {{R, R, E}, 3},
        {{D, D, D, E}, 1},                                     // down from the last wraps to the first
        {{U, E}, 3},       {{L, E}, 3},         {{PD, E}, 1},  // nothing below the page
        {{END, E}, 3},     {{END, HOME, E}, 1}, {{kit::KEY_ESC}, -1},
    };
    for (const Case& c : cases) {
        fresh_screen(ui);
        push_keys(c.keys);
        EXPECT_EQ(pick_from_list(ui, 4, 20, entries, "Fruit", nullptr), c.result) << c.keys.size();
        EXPECT_EQ(hl::keys_left(), 0u);
        EXPECT_EQ(hl::open_window_count(), 0);
    }
}

TEST_F(PickList, PagingThirtyEntries) {
    const std::vector<std::string> entries = lettered(30);
    struct Seen {
        std::string top_mark, bottom_mark, first, last;
    };
    std::vector<Seen> seen;
    auto look = [&] {
        // For a list at row 4 the PgUp mark is on row 7, the 13 entries on rows 8 to 20 and the
        // PgDn mark on row 21; text starts one column inside the window.
        seen.push_back({row_cells(7, 1, 8), row_cells(21, 1, 8), row_cells(8, 1, 10), row_cells(20, 1, 10)});
    };
    hl::push_action(look);
    hl::push_key(PD);
    hl::push_action(look);
    hl::push_key(PD);
    hl::push_action(look);
    hl::push_key(E);
    // The second PgDn would start at entry 27 and leave a short page, so the page starts at 30 -
    // 13 + 1 = 18 instead. The highlight is still on its first row, hence 18.
    EXPECT_EQ(pick_from_list(ui, 4, 0, entries, "Thirty", nullptr), 18);
    EXPECT_EQ(hl::window_info(1).open, false);

    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].top_mark, "        ");
    EXPECT_EQ(seen[0].bottom_mark, "↓ PgDn ↓");
    EXPECT_EQ(seen[0].first, "A entry 01");
    EXPECT_EQ(seen[0].last, "M entry 13");  // a page of 13
    EXPECT_EQ(seen[1].top_mark, "↑ PgUp ↑");
    EXPECT_EQ(seen[1].first, "N entry 14");
    EXPECT_EQ(seen[1].last, "Z entry 26");
    EXPECT_EQ(seen[2].top_mark, "↑ PgUp ↑");
    EXPECT_EQ(seen[2].bottom_mark, "        ");
    EXPECT_EQ(seen[2].first, "R entry 18");  // the last page is full
    EXPECT_EQ(seen[2].last, "D entry 30");
}

// With 14 entries and a page of 13, PgDn moves the list by just one, which puts entry 2 in the row
// entry 1 had.
TEST_F(PickList, PagingOverwritesEveryCellOfARow) {
    // Entry 2 takes more bytes than cells: paging must still blank what
    // entry 1 left in the same row.
    std::vector<std::string> entries = lettered(14);
    entries[0] = "A long entry 1234567890";
    entries[1] = "B \xce\xb1\xce\xb2\xce\xb3\xce\xb4\xce\xb5\xce\xb6";
    std::string row;
    hl::push_key(PD);
    hl::push_action([&] { row = row_cells(8, 1, 26); });
    hl::push_key(kit::KEY_ESC);
    EXPECT_EQ(pick_from_list(ui, 4, 0, entries, "Rows", nullptr), -1);
    // Entry 2 is 14 bytes but 8 cells wide, so 18 of the 26 cells read must be blank. Padding
    // counted in bytes would leave six cells of entry 1 standing.
    EXPECT_EQ(row, "B \xce\xb1\xce\xb2\xce\xb3\xce\xb4\xce\xb5\xce\xb6" + std::string(18, ' '));
}

TEST_F(PickList, KeysOverThirtyEntries) {
    const std::vector<std::string> entries = lettered(30);
    struct Case {
        const char* name;
        std::vector<int> keys;
        int result;
    };
    // The first page holds entries 1 to 13 (A to M), the second 14 to 26, the last 18 to 30. PgUp
    // from the last page goes to 18 - 13 = 5. Two steps down and PgDn give 14 + 2 = 16. After End
    // the highlight is on 30, so the search for 'c' goes round to entry 18 and on to 29, not back
    // to entry 3 on another page.
    const Case cases[] = {
        {"next page", {PD, E}, 14},
        {"last page stays full", {PD, PD, PD, E}, 18},
        {"back up", {PD, PU, E}, 1},
        {"page up from the last page", {PD, PD, PU, E}, 5},
        {"paging keeps the highlight row", {D, D, PD, E}, 16},
        {"end", {END, E}, 30},
        {"home", {END, HOME, E}, 1},
        {"up wraps within the page", {U, E}, 13},
        {"down wraps within the page", {D, D, D, D, D, D, D, D, D, D, D, D, D, E}, 1},
        {"a letter chooses at once", {'c'}, 3},
        {"in either case", {'M'}, 13},
        {"a letter only another page has is ignored", {'x', E}, 1},
        {"a letter of the page shown", {PD, 'x'}, 24},
        {"searching from the highlighted row", {PD, PD, 'a'}, 27},
        {"then from the page's first row", {END, 'c'}, 29},
        {"a key no entry starts with", {'9', kit::KEY_F2, E}, 1},
        {"esc", {PD, kit::KEY_ESC}, -1},
    };
    for (const Case& c : cases) {
        fresh_screen(ui);
        push_keys(c.keys);
        EXPECT_EQ(pick_from_list(ui, 4, 0, entries, "Thirty", nullptr), c.result) << c.name;
        // A choice made too early would leave keys in the queue, so this also proves that the
        // ignored keys were really read.
        EXPECT_EQ(hl::keys_left(), 0u) << c.name;
        EXPECT_EQ(hl::open_window_count(), 0) << c.name;
    }
}

TEST_F(PickList, LetterLooksAtTheFirstNonBlankWithinEightCharacters) {
    const std::vector<std::string> entries = {"        zed", "   yak", "x"};
    // A match here would return 1 and leave the 'y' unread.
    hl::push_key('z');  // the first 8 are blank: no match
    hl::push_key('y');
    EXPECT_EQ(pick_from_list(ui, 4, 0, entries, "T", nullptr), 2);
}

TEST_F(PickList, RowsBelowFourteenAndEmptyLists) {
    // This Enter is there to be left over: a list that did wait would take it and return an entry
    // number.
    hl::push_key(E);
    EXPECT_EQ(pick_from_list(ui, 15, 0, lettered(3), "Low", nullptr), -1);
    EXPECT_EQ(pick_from_list(ui, 20, 0, lettered(3), "Low", nullptr), -1);
    EXPECT_EQ(hl::keys_left(), 1u);  // nothing waited for a key
    EXPECT_EQ(hl::screen_text().find("Low"), std::string::npos);

    // Nothing to choose: no entry number can be given back.
    EXPECT_EQ(pick_from_list(ui, 4, 0, {}, "Empty", nullptr), -1);
    // The empty first entry ends the list at once, so the text behind it does not count.
    EXPECT_EQ(pick_from_list(ui, 4, 0, {"", "after the end"}, "Empty", nullptr), -1);
    EXPECT_EQ(hl::keys_left(), 1u);

    // Row 14 still shows, with a page of three.
    hl::clear_keys();
    std::string mark;
    int rows = 0;
    hl::push_action([&] {
        // At row 14 the PgDn mark is again on screen row 21, as for a list at row 4; the page
        // shrinks to three entries to make that so.
        mark = row_cells(14 + 7, 1, 8);
        rows = hl::window_info(1).rows;
    });
    // Three steps down on a page of three wrap to its first row, although seven more entries
    // follow; the result is therefore 1.
    for (int k : {D, D, D, E}) hl::push_key(k);
    EXPECT_EQ(pick_from_list(ui, 14, 0, lettered(10), "Low", nullptr), 1);
    EXPECT_EQ(mark, "↓ PgDn ↓");
    EXPECT_EQ(rows, 8);
}

TEST_F(PickList, EntriesShowAtMostSixtyCharacters) {
    const std::string long_entry = std::string(60, 'a') + "TAIL";
    std::string shown;
    // Reading six cells past the limit would catch the four letters of "TAIL" if the entry were
    // not cut.
    hl::push_action([&] { shown = row_cells(8, 1, 66); });
    hl::push_key(E);
    EXPECT_EQ(pick_from_list(ui, 4, 0, {long_entry}, "Long", nullptr), 1);
    EXPECT_EQ(shown, std::string(60, 'a') + std::string(6, ' '));

    // Sixty characters, not bytes: "é" takes two bytes and one cell.
    std::string accented;
    // These 61 letters are 122 bytes. A cut at 60 bytes would show just 30 of them, and no cut at
    // all would put a letter where the last check wants a blank.
    for (int i = 0; i < 61; ++i) accented += "é";
    hl::push_action([&] { shown = row_cells(8, 1, 62); });
    hl::push_key(E);
    EXPECT_EQ(pick_from_list(ui, 4, 0, {accented}, "Long", nullptr), 1);
    std::string sixty;
    for (int i = 0; i < 60; ++i) sixty += "é";
    EXPECT_EQ(shown.substr(0, sixty.size()), sixty);
    EXPECT_EQ(shown.substr(sixty.size(), 1), " ");
}

TEST_F(PickList, HelpLookup) {
    // A number tag is padded to width four, the lines after it up to the next tag are its text,
    // and the empty string ends the table.
    const HelpLines tagged = {"[*   3 *]", "Three's help", "more on three", "[*   4 *]", "[* D *]", "Everyone's help",
                              "",          "[*   5 *]",    "after the end"};
    const HelpLines numbered_only = {"[*   1 *]", "One's help"};
    struct Case {
        const char* name;
        const HelpLines* help;
        int highlighted_row, first_shown;
        std::vector<std::string> shown;
        std::vector<std::string> not_shown;
    };
    const std::string none = " No HELP is available for this item.";
    // The tag looked for is first_shown + highlighted_row + 1, both counted from 0: 0 + 2 + 1 and
    // 2 + 0 + 1 both give 3. A tag that is found but has no text, as 4 here, does not fall back on
    // the D tag; a number found nowhere before the end does, as 5 shows.
    const Case cases[] = {
        {"a numbered tag", &tagged, 2, 0, {"Three's help", "more on three"}, {"Everyone", "[*"}},
        {"counted from the first shown", &tagged, 0, 2, {"Three's help"}, {"Everyone"}},
        {"the D tag for any other", &tagged, 0, 0, {"Everyone's help"}, {"Three", none}},
        {"a tag with no text of its own", &tagged, 3, 0, {none}, {"Everyone"}},
        {"lines after the end are not looked at", &tagged, 4, 0, {"Everyone's help"}, {"after"}},
        {"no tag names it", &numbered_only, 1, 0, {none}, {"One's"}},
        {"no help table", nullptr, 0, 0, {none}, {}},
    };
    for (const Case& c : cases) {
        fresh_screen(ui);
        std::string screen;
        std::string title;
        hl::push_action([&] {
            screen = hl::screen_text();
            title = hl::window_info(1).title;
        });
        // The help window waits for a key before it closes; without one in the queue the call
        // could not return.
        hl::push_key('k');
        EXPECT_EQ(show_list_help(4, 10, c.highlighted_row, c.first_shown, c.help), 0) << c.name;
        EXPECT_EQ(title, "  HELP ") << c.name;
        for (const std::string& s : c.shown) EXPECT_NE(screen.find(s), std::string::npos) << c.name << ": " << s;
        for (const std::string& s : c.not_shown) EXPECT_EQ(screen.find(s), std::string::npos) << c.name << ": " << s;
        EXPECT_EQ(hl::keys_left(), 0u) << c.name;
        EXPECT_EQ(hl::open_window_count(), 0) << c.name;
    }
}

TEST_F(PickList, HelpWindowPlaces) {
    const HelpLines help = {"[* D *]", "first line", "the second line"};
    struct Case {
        int row, col, highlighted_row;
        const HelpLines* help;
        int win_row, win_col, rows, cols;
    };
    // In a list at row 4 the highlighted entry 2 is on screen row 4 + 4 + 2 = 10, and its help
    // opens two rows lower at 12. For entry 11 that would be row 21, too low for four rows. The
    // column is the list's plus 12, so 60 would give 72, too far right for 22 columns.
    const Case cases[] = {
        {4, 10, 2, &help, 12, 22, 4, 22},    // below the highlighted entry
        {4, 10, 11, &help, 1, 22, 4, 22},    // it would pass row 22: to the top
        {4, 60, 0, &help, 10, 0, 4, 22},     // it would pass column 76: to the left
        {4, 10, 2, nullptr, 11, 22, 3, 40},  // the no-help window
    };
    for (const Case& c : cases) {
        fresh_screen(ui);
        hl::WindowInfo info{};
        std::vector<std::string> lines;
        hl::push_action([&] {
            info = hl::window_info(1);
            // Skips the border, which takes the window's first row and column.
            for (int r = 1; r <= 2; ++r) lines.push_back(row_cells(info.row + r, info.col + 1, 15));
        });
        hl::push_key(' ');
        show_list_help(c.row, c.col, c.highlighted_row, 0, c.help);
        EXPECT_EQ(info.row, c.win_row) << c.row << "/" << c.highlighted_row;
        EXPECT_EQ(info.col, c.win_col);
        EXPECT_EQ(info.rows, c.rows);
        EXPECT_EQ(info.cols, c.cols);
        if (c.help != nullptr) {
            EXPECT_EQ(lines, (std::vector<std::string>{"first line     ", "the second line"}));
        }
    }
}

TEST_F(PickList, HelpFromTheListLeavesItAsItWas) {
    const HelpLines help = {"[*   2 *]", "About banana"};
    const std::vector<std::string> entries = {"apple", "banana", "cherry"};
    std::string screen;
    std::vector<std::string> lit;
    hl::push_key(D);
    hl::push_key(kit::KEY_F1);
    hl::push_action([&] { screen = hl::screen_text(); });
    hl::push_key(' ');
    // Taken after the blank has closed the help and before Enter, so it shows what the list looks
    // like once it is uncovered. The whole screen is searched, so a second highlighted row would
    // show up too.
    hl::push_action([&] { lit = highlighted(); });
    hl::push_key(E);
    EXPECT_EQ(pick_from_list(ui, 4, 20, entries, "Fruit", &help), 2);
    EXPECT_NE(screen.find("About banana"), std::string::npos);
    EXPECT_EQ(lit, (std::vector<std::string>{"banana"}));
}
