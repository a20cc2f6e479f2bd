// The mouse: start-up with and without a driver, and the idle callback
// driving the menu bar and the pick list.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu_helpers.h"

using namespace menu_test;
namespace hl = kit::headless;

namespace {

// Neighbouring entries with the same first string share a title, so their order fixes the expected
// results: one step down from the start is entry 2, one title to the right is entry 4.
const MenuItem MENU[] = {
    {"Categories ", "Choose new category", ""},
    {"Categories ", "Add a category", ""},
    {"Categories ", "Delete a category", ""},
    {"Read ", "Next Note", ""},
    {"Read ", "Previous Note", ""},
    {"Quit KIVEL", "Quit", ""},
    {"Quit KIVEL", "Info", ""},
};

// As the main menu does: the mouse is looked for before the bar runs. The
// chosen item's label, "" for none.
std::string run_with_mouse(ui::State& ui) {
    // States 0 and 1 pass through untouched, so a test can settle the mouse before calling this.
    if (ui.mouse_state == -1) start_mouse(ui);
    MenuPlace place;
    return chosen_label(MENU, run_menu_bar({.items = MENU, .place = &place, .idle = mouse_idle(ui)}));
}

// One scripted mouse report. Positions are absolute, not distances, so two moves down are rows 1
// and 2; buttons is 1 for left, 2 for right and 3 for both.
struct Report {
    int buttons, row, col;
};

class Mouse : public ::testing::Test {
protected:
    void SetUp() override {
        fresh_screen(ui);
        // fresh_screen leaves 0, with which start_mouse would not look for a driver; -1 asks for
        // the search.
        ui.mouse_state = -1;
    }
    ui::State ui;
};

}  // namespace

TEST_F(Mouse, WithoutADriverTheKeyboardAloneWorks) {
    hl::set_mouse_present(false);
    start_mouse(ui);
    EXPECT_EQ(ui.mouse_state, 0);
    hl::push_key(kit::KEY_DOWN);
    hl::push_key(kit::KEY_ENTER);
    EXPECT_EQ(run_with_mouse(ui), "Add a category");

    // The pick list looks for the mouse itself.
    fresh_screen(ui);
    // Without this the 0 from fresh_screen would satisfy the last check with no search made.
    ui.mouse_state = -1;
    hl::push_key(kit::KEY_DOWN);
    hl::push_key(kit::KEY_ENTER);
    EXPECT_EQ(pick_from_list(ui, 4, 0, {"one", "two"}, "List", nullptr), 2);
    EXPECT_EQ(ui.mouse_state, 0);
}

TEST_F(Mouse, SwitchedOffIsNeverReset) {
    hl::set_mouse_present(true);
    ui.mouse_state = 0;
    ui.mouse_ax = 1234;  // any driver call would overwrite it
    start_mouse(ui);
    hl::push_mouse(0, 3, 12);
    hl::push_key(kit::KEY_ENTER);
    EXPECT_EQ(pick_from_list(ui, 4, 0, {"one", "two"}, "List", nullptr), 1);
    EXPECT_EQ(ui.mouse_state, 0);
    EXPECT_EQ(ui.mouse_ax, 1234);
}

TEST_F(Mouse, StartPutsThePointerOnTheLastCell) {
    hl::set_mouse_present(true);
    ui.mouse_last_row = 3;
    ui.mouse_last_col = 2;
    start_mouse(ui);
    EXPECT_EQ(ui.mouse_state, 1);
    // Driver call 3 reads the pointer back: buttons in bx, column in cx, row in dx, at 8 units to
    // a cell, so column 2 gives 16 and row 3 gives 24.
    mouse_call(ui, 3, 0, 0, 0);
    EXPECT_EQ(ui.mouse_bx, 0);
    EXPECT_EQ(ui.mouse_cx, 2 * 8);
    EXPECT_EQ(ui.mouse_dx, 3 * 8);
    // A second start changes nothing.
    ui.mouse_state = 1;
    ui.mouse_ax = 1234;
    start_mouse(ui);
    EXPECT_EQ(ui.mouse_ax, 1234);
}

TEST_F(Mouse, BeforeTheWaitThePointerIsOnlyRecorded) {
    hl::set_mouse_present(true);
    start_mouse(ui);
    mouse_call(ui, 4, 0, 9 * 8, 2 * 8);  // moved while no key was awaited
    // With 0 the new position becomes the base for later steps and no key comes out: column 9 is
    // recorded as 9 / 4 = 2, row 2 as it is. The call with 1 then finds no difference.
    EXPECT_EQ(mouse_key(ui, 0), -1);
    EXPECT_EQ(ui.mouse_last_row, 2);
    EXPECT_EQ(ui.mouse_last_col, 2);  // one step per four columns
    EXPECT_EQ(mouse_key(ui, 1), -1);  // no motion since
    ui.mouse_state = 0;
    EXPECT_EQ(mouse_key(ui, 0), -1);
}

TEST_F(Mouse, DrivesTheMenuBar) {
    struct Case {
        const char* name;
        std::vector<Report> reports;
        bool enter_key;
        const char* result;
    };
    // Cases without Enter must end through the button alone. In the last one column 4 is a step
    // right to "Read ", row 1 a step down to its second item, and press and release choose it.
    const Case cases[] = {
        {"left button", {{1, 0, 0}, {1, 0, 0}, {0, 0, 0}}, false, "Choose new category"},
        {"a click: press and release", {{1, 0, 0}, {0, 0, 0}}, false, "Choose new category"},
        {"right button", {{2, 0, 0}, {2, 0, 0}, {0, 0, 0}}, false, ""},
        {"both buttons are neither", {{3, 0, 0}, {3, 0, 0}, {0, 0, 0}}, true, "Choose new category"},
        {"one row down", {{0, 1, 0}}, true, "Add a category"},
        {"two rows down in two moves", {{0, 1, 0}, {0, 2, 0}}, true, "Delete a category"},
        {"down and back up", {{0, 1, 0}, {0, 0, 0}}, true, "Choose new category"},
        {"four columns right", {{0, 0, 4}}, true, "Next Note"},
        {"three columns are not a step", {{0, 0, 3}}, true, "Choose new category"},
        {"right and back left", {{0, 0, 4}, {0, 0, 0}}, true, "Choose new category"},
        {"left from the first title", {{0, 0, 4}, {0, 0, 0}, {0, 0, 0}}, true, "Choose new category"},
        {"right, down, click", {{0, 0, 4}, {0, 1, 4}, {1, 1, 4}, {1, 1, 4}, {0, 1, 4}}, false, "Previous Note"},
    };
    for (const Case& c : cases) {
        fresh_screen(ui);
        ui.mouse_state = -1;
        hl::set_mouse_present(true);
        for (const Report& r : c.reports) hl::push_mouse(r.buttons, r.row, r.col);
        if (c.enter_key) hl::push_key(kit::KEY_ENTER);
        // Kept if the bar runs out of input and throws, so the case fails under its name and the
        // loop goes on.
        std::string result = "not run";
        EXPECT_NO_THROW(result = run_with_mouse(ui)) << c.name;
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(ui.mouse_state, 1) << c.name;
        EXPECT_EQ(hl::keys_left(), 0u) << c.name;
    }
}

TEST_F(Mouse, AHeldButtonGivesNothingUntilReleased) {
    hl::set_mouse_present(true);
    hl::push_mouse(1, 0, 0);
    hl::push_mouse(1, 0, 0);
    // Without a release the bar waits until the script is used up and the kit throws; a choice
    // made on the press would return instead.
    EXPECT_THROW(run_with_mouse(ui), hl::OutOfKeys);
}

TEST_F(Mouse, DrivesThePickList) {
    hl::set_mouse_present(true);
    std::vector<std::string> lit;
    hl::push_mouse(0, 1, 0);
    // Runs between the move and the click, so it sees the highlight that the move alone produced.
    hl::push_action([&] { lit = highlighted(); });
    hl::push_mouse(1, 1, 0);
    hl::push_mouse(1, 1, 0);
    hl::push_mouse(0, 1, 0);
    EXPECT_EQ(pick_from_list(ui, 4, 0, {"one", "two", "three"}, "List", nullptr), 2);
    EXPECT_EQ(lit, (std::vector<std::string>{"two"}));
}
