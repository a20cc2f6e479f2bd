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
        ASSERT_TRUE(main_menu(t)) << t.screen_text();
        ASSERT_TRUE(t.wait_for_text("  Call the plumber", 3000)) << t.screen_text();

        // Categories -> Add a category.
        t.send_key(Key::Down);
        t.send_key(Key::Enter);
        ASSERT_TRUE(t.wait_for_text("Enter category description.", 3000)) << t.screen_text();
        t.send_text("Dentist visits");
        ASSERT_TRUE(t.wait_for_text("Dentist visits", 3000)) << t.screen_text();
        t.send_key(Key::Enter);
        ASSERT_TRUE(gone(t, "Enter category description.")) << t.screen_text();

        // The bar comes back on "Add a category": up to "Choose new category".
        ASSERT_TRUE(t.wait_for_text("Choose new category", 3000)) << t.screen_text();
        t.send_key(Key::Up);
        t.send_key(Key::Enter);
        ASSERT_TRUE(t.wait_for_text(" AB:Dentist visits", 3000)) << t.screen_text();
        EXPECT_TRUE(t.wait_for_text(" AA:General Notes", 3000));
        ASSERT_TRUE(t.wait_for_text(" Intermingled", 3000)) << t.screen_text();
        t.send_key(Key::Down);
        t.send_key(Key::Enter);

        // Only the new category's notes now; none of them is due today.
        ASSERT_TRUE(t.wait_for_text_at(24, 0, "AB:Dentist visits", 3000)) << t.screen_text();
        EXPECT_TRUE(t.wait_for_text_at(6, 1, "AB 03/18/1994 B  Dentist at nine", 3000)) << t.screen_text();
        EXPECT_TRUE(t.wait_for_text("** NO NOTES FOR 03/16/1994 **", 3000)) << t.screen_text();
        EXPECT_TRUE(gone(t, "Call the plumber")) << t.screen_text();

        // Choose new category -> Intermingled: everything again.
        ASSERT_TRUE(t.wait_for_text("Choose new category", 3000)) << t.screen_text();
        t.send_key(Key::Enter);
        ASSERT_TRUE(t.wait_for_text(" Intermingled", 3000)) << t.screen_text();
        t.send_key(Key::Down);
        t.send_key(Key::Down);
        t.send_key(Key::Enter);
        ASSERT_TRUE(t.wait_for_text_at(24, 0, "**:Intermingled Note Categories", 3000)) << t.screen_text();
        EXPECT_TRUE(t.wait_for_text_at(7, 36, "  Call the plumber", 3000)) << t.screen_text();
        EXPECT_TRUE(t.wait_for_text_at(6, 1, "AA 03/16/1994 A  Call the plumber", 3000)) << t.screen_text();
        EXPECT_TRUE(t.wait_for_text_at(7, 1, "AB 03/18/1994 B  Dentist at nine", 3000)) << t.screen_text();
        quit(t);
    }
    const auto cat = drives.temp().read_file("c/notes/kivel.cat");
    ASSERT_TRUE(cat);
    EXPECT_EQ(cat->size(), 8400u);
    EXPECT_NE(cat->find("AB:Dentist visits"), std::string::npos);

    // The category outlives the run.
    Terminal t(start(program, {"/C=AB"}));
    ASSERT_TRUE(t.wait_for_text_at(24, 0, "AB:Dentist visits", 5000)) << t.screen_text();
    ASSERT_TRUE(t.wait_for_text("Choose new category", 3000)) << t.screen_text();
    quit(t);
}

class MouseE2E : public MenusE2E {
protected:
    // Opens Quit KIVEL (pull-down rows 1 "Quit" and 2 "Info" from column 54).
    void open_quit_menu(Terminal& t) {
        ASSERT_TRUE(main_menu(t)) << t.screen_text();
        EXPECT_EQ(t.dec_mode(1006), std::optional<bool>(true));   // SGR reports asked for
        for (int i = 0; i < 6; ++i) t.send_key(Key::Right);
        ASSERT_TRUE(t.wait_for_text_at(2, 54, "Info", 3000)) << t.screen_text();
        ASSERT_TRUE(t.wait_for_text_at(1, 54, "Quit", 3000)) << t.screen_text();
        t.settle(150, 1000);
        highlight = t.cell_bg(1, 54);
        normal = t.cell_bg(2, 54);
        ASSERT_NE(highlight, normal);
    }
    // The highlight on row 1 or 2, and the bar back waiting for input: a
    // pointer report read as the bar starts only records where the pointer
    // is, and nothing on the screen tells when that start is over.
    bool highlighted(Terminal& t, int row) {
        const bool ok = t.wait_until(
            [&] { return t.cell_bg(row, 54) == highlight && t.cell_bg(3 - row, 54) == normal; }, 3000);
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
    ASSERT_TRUE(t.wait_for_text("KIVEL Info", 3000)) << t.screen_text();
    ASSERT_TRUE(t.wait_for_text("PRESS ANY KEY TO CONTINUE", 3000)) << t.screen_text();
    t.send_text("x");
    ASSERT_TRUE(gone(t, "KIVEL Info")) << t.screen_text();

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
    t.send_raw("\x1b[<0;1;2M\x1b[<0;1;2m");   // press and release at row 1, column 0
    EXPECT_TRUE(t.wait_for_text("KIVEL Info", 3000)) << t.screen_text();
}

}  // namespace
