// The pull-down menu bar: opening place, arrow keys and letters, help
// windows, and the results handed back to the main menu.

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "menu_helpers.h"

using namespace menu_test;
namespace hl = kit::headless;

namespace {

const MenuItem MAIN_MENU[] = {
    {"Categories ", "Choose new category", "Pick a new category\nof notes."},
    {"Categories ", "Add a category", "Adds a category."},
    {"Categories ", "Delete a category", ""},
    {"Read ", "Next Note", "Shows the next note."},
    {"Read ", "Previous Note", ""},
    {"Read ", "Select Note", ""},
    {"Read ", "Newest Note", ""},
    {"Write ", "Select Date", ""},
    {"Write ", "Range of Dates", ""},
    {"Write ", "Copy a Note", ""},
    {"Search ", "Note Search", ""},
    {"Search ", "Phone List Search", ""},
    {"Phone ", "Search Phone List", ""},
    {"Phone ", "Name Search", ""},
    {"Other ", "Delete a Note", ""},
    {"Other ", "Calendar Display", ""},
    {"Quit KIVEL", "Quit", "Ends the program."},
    {"Quit KIVEL", "Info", ""},
};

// The label of the item chosen, "" for Esc.
std::string run_main(MenuPlace* place, int letter = 0, kit::IdleCallback idle = nullptr) {
    return chosen_label(MAIN_MENU, run_menu_bar({.items = MAIN_MENU, .place = place, .letter = letter, .idle = idle}));
}
std::string run_at(int row, int direction) {
    return chosen_label(MAIN_MENU, run_menu_bar({.row = row, .direction = direction, .items = MAIN_MENU}));
}

class MenuBar : public ::testing::Test {
protected:
    void SetUp() override { fresh_screen(ui); }
    ui::State ui;
};

}  // namespace

TEST_F(MenuBar, OpensFirstTitleWithItsListDrawnUnderIt) {
    std::vector<std::string> rows, lit;
    hl::push_action([&] {
        for (int r = 0; r <= 4; ++r) rows.push_back(row_cells(r, 0, r == 0 ? 64 : 21));
        lit = highlighted();
    });
    hl::push_key(kit::KEY_ESC);
    MenuPlace place;
    EXPECT_EQ(run_main(&place), "");
    EXPECT_EQ(rows[0], "Categories   Read   Write   Search   Phone   Other   Quit KIVEL ");
    EXPECT_EQ(rows[1], "│Choose new category│");
    EXPECT_EQ(rows[3], "│Delete a category  │");
    EXPECT_EQ(rows[4], "└───────────────────┘");
    EXPECT_EQ(lit, (std::vector<std::string>{"Categories", "Choose new category"}));
    EXPECT_EQ(place, (MenuPlace{0, 0}));
    EXPECT_EQ(hl::open_window_count(), 0);
}

TEST_F(MenuBar, ThirdItemOfSecondTitle) {
    std::vector<std::string> lit;
    hl::push_key(kit::KEY_RIGHT);
    hl::push_key(kit::KEY_DOWN);
    hl::push_key(kit::KEY_DOWN);
    hl::push_action([&] { lit = highlighted(); });
    hl::push_key(kit::KEY_ENTER);
    MenuPlace place;
    EXPECT_EQ(run_main(&place), "Select Note");
    EXPECT_EQ(lit, (std::vector<std::string>{"Read", "Select Note"}));
    // The bar keeps the place of the choice, to reopen there.
    EXPECT_EQ(place, (MenuPlace{1, 2}));

    hl::push_action([&] { lit = highlighted(); });
    hl::push_key(kit::KEY_ESC);
    EXPECT_EQ(run_main(&place), "");
    EXPECT_EQ(lit, (std::vector<std::string>{"Read", "Select Note"}));
    // Left with Esc, it keeps the title.
    EXPECT_EQ(place, (MenuPlace{1, 0}));
}

TEST_F(MenuBar, KeysAndStartingPlaces) {
    struct Case {
        const char* name;
        MenuPlace place;
        int letter;
        std::vector<int> keys;
        const char* chosen;
        MenuPlace place_after;
    };
    const int L = kit::KEY_LEFT, R = kit::KEY_RIGHT, U = kit::KEY_UP, D = kit::KEY_DOWN, E = kit::KEY_ENTER;
    const Case cases[] = {
        {"left from the first title wraps", {0, 0}, 0, {L, E}, "Quit", {6, 0}},
        {"right from the last title wraps", {0, 0}, 0, {L, R, E}, "Choose new category", {0, 0}},
        {"up from the first item wraps", {0, 0}, 0, {U, E}, "Delete a category", {0, 2}},
        {"down from the last item wraps", {0, 0}, 0, {D, D, D, E}, "Choose new category", {0, 0}},
        {"a title's later lists start at item 0", {1, 2}, 0, {R, L, E}, "Next Note", {1, 0}},
        {"a letter moves to the next item with it", {1, 0}, 0, {'n', E}, "Newest Note", {1, 3}},
        {"and round to the first", {1, 0}, 0, {'n', 'N', E}, "Next Note", {1, 0}},
        {"a letter moves, it does not choose", {0, 0}, 0, {'d', E}, "Delete a category", {0, 2}},
        {"a letter only a title has opens it", {0, 0}, 0, {'q', E}, "Quit", {6, 0}},
        {"a title letter from a later list", {1, 0}, 0, {'c', E}, "Choose new category", {0, 0}},
        {"a letter nothing has is ignored", {0, 0}, 0, {'x', D, E}, "Add a category", {0, 1}},
        {"a function key is ignored", {0, 0}, 0, {kit::KEY_F2, E}, "Choose new category", {0, 0}},
        {"place names a title", {3, 0}, 0, {E}, "Note Search", {3, 0}},
        {"place names title and item", {2, 1}, 0, {E}, "Range of Dates", {2, 1}},
        {"a place past the titles starts at the first", {9, 0}, 0, {E}, "Choose new category", {0, 0}},
        {"a place before the titles starts at the first", {-1, 1}, 0, {E}, "Choose new category", {0, 0}},
        {"a place past the items starts at the first item", {4, 9}, 0, {E}, "Search Phone List", {4, 0}},
        {"the letter argument picks the title", {3, 0}, 'w', {E}, "Select Date", {2, 0}},
        {"Esc keeps the current title", {0, 0}, 0, {R, R, D, kit::KEY_ESC}, "", {2, 0}},
    };
    for (const Case& c : cases) {
        fresh_screen(ui);
        for (int k : c.keys) hl::push_key(k);
        MenuPlace place = c.place;
        EXPECT_EQ(run_main(&place, c.letter), c.chosen) << c.name;
        EXPECT_EQ(place, c.place_after) << c.name;
        EXPECT_EQ(hl::keys_left(), 0u) << c.name;
        EXPECT_EQ(hl::open_window_count(), 0) << c.name;
    }
    // Without a place the bar starts at the first title.
    fresh_screen(ui);
    hl::push_key(E);
    EXPECT_EQ(run_main(nullptr), "Choose new category");
}

TEST_F(MenuBar, HelpWindowOverThePullDown) {
    std::vector<std::string> rows;
    hl::WindowInfo help{};
    hl::push_key(kit::KEY_F1);
    hl::push_action([&] {
        for (int r = 14; r <= 17; ++r) rows.push_back(row_cells(r, 0, 27));
        help = hl::window_info(3);
    });
    hl::push_key('z');  // any key closes the help
    std::vector<std::string> lit;
    std::string row14;
    hl::push_action([&] {
        lit = highlighted();
        row14 = hl::row_text(14);
    });
    hl::push_key(kit::KEY_DOWN);
    hl::push_key(kit::KEY_ENTER);
    MenuPlace place;
    EXPECT_EQ(run_main(&place), "Add a category");

    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(help.title, " Help ");
    EXPECT_EQ(help.row, 15);
    EXPECT_EQ(help.col, 2);
    EXPECT_EQ(help.rows, 2);
    EXPECT_EQ(help.cols, 24);  // longest line + 4
    EXPECT_EQ(rows[0], " ╔═════════ Help ═════════╗");
    EXPECT_EQ(rows[1], " ║  Pick a new category   ║");
    EXPECT_EQ(rows[2], " ║  of notes.             ║");
    EXPECT_EQ(rows[3], " ╚════════════════════════╝");
    EXPECT_EQ(lit, (std::vector<std::string>{"Categories", "Choose new category"}));
    EXPECT_EQ(row14.find("Help"), std::string::npos);
}

TEST_F(MenuBar, ItemWithoutHelpSaysSoWithItsIndex) {
    std::string screen;
    hl::push_key(kit::KEY_UP);  // "Delete a category", item 2, has no help
    hl::push_key(kit::KEY_F1);
    hl::push_action([&] { screen = hl::screen_text(); });
    hl::push_key(' ');
    hl::push_key(kit::KEY_ENTER);
    EXPECT_EQ(run_main(nullptr), "Delete a category");
    EXPECT_NE(screen.find("No HELP is available for this item.  2"), std::string::npos) << screen;
}

TEST_F(MenuBar, ListsAboveTheBar) {
    std::vector<std::string> rows;
    hl::push_action([&] {
        for (int r = 19; r <= 23; ++r) rows.push_back(row_cells(r, 0, 21));
    });
    hl::push_key(kit::KEY_ENTER);
    EXPECT_EQ(run_at(23, 0), "Choose new category");
    EXPECT_EQ(rows[0], "┌───────────────────┐");
    EXPECT_EQ(rows[1], "│Choose new category│");
    EXPECT_EQ(rows[3], "│Delete a category  │");
    EXPECT_EQ(rows[4].substr(0, 10), "Categories");

    // Three items over a bar at row 2 would start above row 1.
    fresh_screen(ui);
    EXPECT_EQ(run_menu_bar({.row = 2, .direction = 0, .items = MAIN_MENU}), kit::ERR_RANGE);
    EXPECT_EQ(hl::open_window_count(), 0);
}

TEST_F(MenuBar, ListBelowKeepsItsBottomLineAboveTheLastRows) {
    // A bar at row 20: only two of the three items fit above row 24.
    std::vector<std::string> rows;
    hl::push_action([&] {
        for (int r = 21; r <= 24; ++r) rows.push_back(row_cells(r, 0, 21));
    });
    hl::push_key(kit::KEY_UP);
    hl::push_key(kit::KEY_ENTER);
    EXPECT_EQ(run_at(20, 1), "Add a category");
    EXPECT_EQ(rows[0], "│Choose new category│");
    EXPECT_EQ(rows[1], "│Add a category     │");
    EXPECT_EQ(rows[2], "└───────────────────┘");
    EXPECT_EQ(rows[3], std::string(21, ' '));
}

TEST_F(MenuBar, TitlesWiderThanTheScreen) {
    // 25 + 2 + 25 + 2 + 22 + 2 + 2 = 80 still fits; one more character does not.
    const MenuItem fits[] = {{"Aaaaaaaaaaaaaaaaaaaaaaaaa", "Item", ""},
                             {"Bbbbbbbbbbbbbbbbbbbbbbbbb", "Item", ""},
                             {"Cccccccccccccccccccccc", "Item", ""}};
    hl::push_key(kit::KEY_ENTER);
    EXPECT_EQ(run_menu_bar({.items = fits}), 1);

    const MenuItem too_wide[] = {{"Aaaaaaaaaaaaaaaaaaaaaaaaa", "Item", ""},
                                 {"Bbbbbbbbbbbbbbbbbbbbbbbbb", "Item", ""},
                                 {"Ccccccccccccccccccccccc", "Item", ""}};
    EXPECT_EQ(run_menu_bar({.items = too_wide}), ERR_MENU_TOO_WIDE);
    EXPECT_EQ(hl::open_window_count(), 0);
}

TEST_F(MenuBar, LongHelpMovesUpToStayOnTheScreen) {
    // Twelve lines from row 15 would run past the bottom row.
    std::string text;
    for (int i = 1; i <= 12; ++i) text += "line " + std::to_string(i) + "\n";
    hl::WindowInfo help{};
    std::string last, bottom;
    hl::push_action([&] {
        help = hl::window_info(1);  // the only window
        last = hl::row_text(23);
        bottom = hl::row_text(24);
    });
    hl::push_key(' ');
    EXPECT_EQ(show_help(HELP_BOX, text), 0);
    EXPECT_EQ(help.rows, 12);
    EXPECT_EQ(help.row, 12);
    EXPECT_NE(last.find("line 12"), std::string::npos) << last;
    EXPECT_NE(bottom.find("╚"), std::string::npos) << bottom;
}
