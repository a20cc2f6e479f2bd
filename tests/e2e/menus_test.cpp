// The main menu driven as a user drives it: the category commands from the
// keyboard, and the pull-downs with the mouse.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kivel_fixture.h"

namespace {

namespace fs = std::filesystem;
using e2e::Button;
using e2e::Key;
using e2e::Terminal;

class MenusE2E : public e2e::KivelE2E {};

TEST_F(MenusE2E, AddedCategoryCanBeChosenAndIntermingledShowsAllAgain) {
    note("AA031694.NT1", "Call the plumber\r\n");
    note("AB031894.NT2", "Dentist at nine\r\n");
    const std::string program = copy();
    {
        Terminal t(start(program));
        ASSERT_TRUE(main_menu(t));
        ASSERT_TRUE(shows(t, "  Call the plumber"));

        // Categories -> Add a category.
        t.send_key(Key::Down);
        t.send_key(Key::Enter);
        ASSERT_TRUE(shows(t, "Enter category description."));
        t.send_text("Dentist visits");
        ASSERT_TRUE(shows(t, "Dentist visits"));
        t.send_key(Key::Enter);
        ASSERT_TRUE(gone(t, "Enter category description."));

        // The bar comes back on "Add a category": up to "Choose new category".
        ASSERT_TRUE(shows(t, "Choose new category"));
        t.send_key(Key::Up);
        t.send_key(Key::Enter);
        ASSERT_TRUE(shows(t, " AB:Dentist visits"));
        EXPECT_TRUE(shows(t, " AA:General Notes"));
        ASSERT_TRUE(shows(t, " Intermingled"));
        t.send_key(Key::Down);
        t.send_key(Key::Enter);

        // Only the new category's notes now; none of them is due today.
        ASSERT_TRUE(shows_at(t, 24, 0, "AB:Dentist visits"));
        EXPECT_TRUE(shows_at(t, 6, 1, "AB 03/18/1994 B  Dentist at nine"));
        EXPECT_TRUE(shows(t, "** NO NOTES FOR 03/16/1994 **"));
        EXPECT_TRUE(gone(t, "Call the plumber"));

        // Choose new category -> Intermingled: everything again.
        ASSERT_TRUE(shows(t, "Choose new category"));
        t.send_key(Key::Enter);
        ASSERT_TRUE(shows(t, " Intermingled"));
        t.send_key(Key::Down);
        t.send_key(Key::Down);
        t.send_key(Key::Enter);
        ASSERT_TRUE(shows_at(t, 24, 0, "**:Intermingled Note Categories"));
        EXPECT_TRUE(shows_at(t, 7, 36, "  Call the plumber"));
        EXPECT_TRUE(shows_at(t, 6, 1, "AA 03/16/1994 A  Call the plumber"));
        EXPECT_TRUE(shows_at(t, 7, 1, "AB 03/18/1994 B  Dentist at nine"));
        quit(t);
    }
    const auto cat = drives.temp().read_file("c/notes/kivel.cat");
    ASSERT_TRUE(cat);
    EXPECT_EQ(cat->size(), 8400u);
    EXPECT_NE(cat->find("AB:Dentist visits"), std::string::npos);

    // The category outlives the run.
    Terminal t(start(program, {"/C=AB"}));
    ASSERT_TRUE(shows_at(t, 24, 0, "AB:Dentist visits", 5000));
    ASSERT_TRUE(shows(t, "Choose new category"));
    quit(t);
}

class MouseE2E : public MenusE2E {
protected:
    // Opens Quit KIVEL (pull-down rows 1 "Quit" and 2 "Info" from column 54).
    void open_quit_menu(Terminal& t) {
        ASSERT_TRUE(main_menu(t));
        EXPECT_EQ(t.dec_mode(1006), std::optional<bool>(true));  // SGR reports asked for
        for (int i = 0; i < 6; ++i) t.send_key(Key::Right);
        ASSERT_TRUE(shows_at(t, 2, 54, "Info"));
        ASSERT_TRUE(shows_at(t, 1, 54, "Quit"));
        t.settle(150, 1000);
        highlight = t.cell_bg(1, 54);
        normal = t.cell_bg(2, 54);
        ASSERT_NE(highlight, normal);
    }
    // The highlight on row 1 or 2, and the bar back waiting for input: a
    // pointer report read as the bar starts only records where the pointer
    // is, and nothing on the screen tells when that start is over.
    bool highlighted(Terminal& t, int row) {
        const bool ok =
            t.wait_until([&] { return t.cell_bg(row, 54) == highlight && t.cell_bg(3 - row, 54) == normal; }, 3000);
        t.settle(150, 1000);
        return ok;
    }
    int highlight = 0, normal = 0;
};

TEST_F(MouseE2E, PointerMovesTheHighlightAndAClickChooses) {
    Terminal t(start(copy({"--mouse", "1"})));
    open_quit_menu(t);
    if (HasFatalFailure()) return;

    // One text row down: one item down.
    t.mouse_move(1, 0);
    ASSERT_TRUE(highlighted(t, 2)) << t.screen_text();
    // Nothing reports the press until the release, so the press gets a
    // moment to itself, as under a user's finger.
    t.mouse_press(Button::Left, 1, 0);
    t.settle(150, 1000);
    t.mouse_release(Button::Left, 1, 0);
    ASSERT_TRUE(shows(t, "KIVEL Info"));
    ASSERT_TRUE(shows(t, "PRESS ANY KEY TO CONTINUE"));
    t.send_text("x");
    ASSERT_TRUE(gone(t, "KIVEL Info"));

    // Back on Info; one row up is Quit, and a click there ends the run.
    ASSERT_TRUE(highlighted(t, 2)) << t.screen_text();
    t.mouse_move(0, 0);
    ASSERT_TRUE(highlighted(t, 1)) << t.screen_text();
    t.mouse_press(Button::Left, 0, 0);
    t.settle(150, 1000);
    t.mouse_release(Button::Left, 0, 0);
    EXPECT_TRUE(t.wait_for_exit(5000).exited_with(0)) << t.screen_text();
    EXPECT_TRUE(t.terminal_restored());
}

// A quick click, or one that comes over a slow line, arrives as press and
// release together; it is still a click.
TEST_F(MouseE2E, ClickReadTogetherWithItsReleaseStillChooses) {
    Terminal t(start(copy({"--mouse", "1"})));
    open_quit_menu(t);
    if (HasFatalFailure()) return;
    t.mouse_move(1, 0);
    ASSERT_TRUE(highlighted(t, 2)) << t.screen_text();
    t.send_raw("\x1b[<0;1;2M\x1b[<0;1;2m");  // press and release at row 1, column 0
    EXPECT_TRUE(shows(t, "KIVEL Info"));
}

}  // namespace
