// The screen and its input as a user meets them: clicks made where the
// mouse plays no part, and the terminal around the program.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kivel_fixture.h"

namespace e2e {
namespace {

class TerminalE2E : public KivelE2E {};

// A message box or a text prompt waits for a key only; a click made there
// must not be kept and answer the menu that opens afterwards.
TEST_F(TerminalE2E, ClickWhereOnlyKeysCountIsNotKeptForTheMenu) {
    struct Case {
        const char* name;
        Button button;
    };
    for (const Case& c : {Case{"left click", Button::Left}, Case{"right click", Button::Right}}) {
        SCOPED_TRACE(c.name);
        Terminal t(start(copy({"--mouse", "1"})));
        ASSERT_TRUE(main_menu(t));
        // Quit KIVEL, Info: a window that waits for any key.
        for (int i = 0; i < 6; ++i) t.send_key(Key::Right);
        t.send_key(Key::Down);
        t.send_key(Key::Enter);
        ASSERT_TRUE(shows(t, "PRESS ANY KEY TO CONTINUE"));
        t.mouse_press(c.button, 10, 10);
        t.settle(150, 1000);
        t.mouse_release(c.button, 10, 10);
        t.settle(150, 1000);
        ASSERT_TRUE(t.find_text("KIVEL Info")) << "a click is not a key";
        t.send_text("x");
        ASSERT_TRUE(gone(t, "KIVEL Info"));
        // The bar is back on Info and waits: neither chosen again nor left.
        ASSERT_TRUE(shows_at(t, 2, 54, "Info"));
        t.settle(400, 2000);
        EXPECT_FALSE(t.find_text("KIVEL Info")) << t.screen_text();
        EXPECT_EQ(t.wait_for_exit(200).kind, Exit::Kind::Running);
        quit(t);
    }
}

// What a cell shows: its text and background, and its foreground unless
// it is blank (a blank shows none, and the program need not send one).
std::vector<std::string> seen(const Terminal& t) {
    std::vector<std::string> cells;
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) {
            const std::string text = t.cell_text(r, c);
            cells.push_back(text + "/" + std::to_string(t.cell_bg(r, c)) + "/" +
                            (text == " " ? "" : std::to_string(t.cell_fg(r, c))));
        }
    return cells;
}

// Only changed cells are sent for a key, in as few bytes as they allow; what
// the screen then shows must be what the whole frame drawn afresh shows
// (a resize draws it whole).
TEST_F(TerminalE2E, KeysLeaveTheScreenAsAWholeRedrawDrawsIt) {
    note("AA031794.NT1", "Dentist at nine\r\nbring the card\r\n");
    note("AB031894.NT2", "Call the plumber about the sink\r\n");
    note("AC032094.NT3", "Budget review\r\n...\r\n");
    Terminal t(start(copy()));
    ASSERT_TRUE(main_menu(t)) << t.screen_text();
    const struct Step {
        Key key;
        const char* shows;
    } steps[] = {
        {Key::Down, "Add a category"},  // the highlight down the Categories pull-down
        {Key::Right, "Next Note"},      // across the titles, each pull-down in turn
        {Key::Right, "Range of Dates"},   {Key::Right, "Note Search"},
        {Key::Left, "Range of Dates"},    {Key::Left, "Previous Note"},
        {Key::Enter, "Dentist at nine"},  // Next Note
        {Key::Enter, "Call the plumber"}, {Key::Down, "Previous Note"},
        {Key::Down, "Select Note"},       {Key::Enter, "Choose a note to read"},  // down the list of notes
        {Key::Down, "AB 03/18/94"},       {Key::Down, "AC 03/20/94"},
        {Key::Enter, "Budget review"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.shows);
        t.settle(100, 2000);
        const std::vector<std::string> before = seen(t);
        t.mark_bytes();
        t.send_key(s.key);
        ASSERT_TRUE(shows(t, s.shows));
        t.settle(100, 2000);
        const std::uint64_t bytes = t.bytes_since_mark();
        const std::vector<std::string> after = seen(t);
        std::size_t changed = 0;  // the bytes of the changed cells' characters
        for (std::size_t i = 0; i < after.size(); ++i)
            if (after[i] != before[i])
                changed += t.cell_text(static_cast<int>(i / 80), static_cast<int>(i % 80)).size();
        // Each key: about the bytes of the cells it changes.
        EXPECT_LE(static_cast<double>(bytes), 1.5 * static_cast<double>(changed) + 16) << bytes << " B";

        t.resize(26, 80);
        t.settle(100, 2000);
        EXPECT_EQ(seen(t), after) << t.screen_text();
        t.resize(25, 80);
        t.settle(100, 2000);
    }
    quit(t);
}

// A terminal without colours: the highlighted item must look different from
// its neighbours by more than boldness, and line drawing still arrives.
TEST_F(TerminalE2E, MonochromeTerminalShowsTheHighlightInReverse) {
    Options o = start(copy());
    o.env.emplace_back("TERM", "vt100");
    Terminal t(o);
    ASSERT_TRUE(main_menu(t));
    t.settle(150, 1000);
    const Rgb highlight = t.cell_bg_rgb(1, 1), normal = t.cell_bg_rgb(2, 1);
    EXPECT_NE(highlight, normal) << "highlight and item share the background";
    EXPECT_EQ(t.cell_bg_rgb(3, 1), normal);
    EXPECT_EQ(t.cell_text(4, 0), "└");
    t.send_key(Key::Down);
    EXPECT_TRUE(t.wait_until([&] { return t.cell_bg_rgb(2, 1) == highlight && t.cell_bg_rgb(1, 1) == normal; }, 3000));
    quit(t);
}

// A terminal that cannot place the cursor is refused at once with a
// message, rather than left waiting behind a screen the user cannot read.
TEST_F(TerminalE2E, TerminalWithoutCursorAddressingIsRefused) {
    Options o = start(copy());
    o.env.emplace_back("TERM", "dumb");
    Terminal t(o);
    EXPECT_TRUE(t.wait_for_exit(5000).exited_with(1)) << t.screen_text();
    EXPECT_TRUE(t.find_text("TERM=dumb is not usable")) << t.screen_text();
}

// The name of a terminal that does not exist is echoed with its control
// characters spelt out, and a long one cut: none reaches the terminal.
TEST_F(TerminalE2E, AnUnknownTerminalNameIsEchoedEscapedAndCut) {
    Options o = start(copy());
    o.env.emplace_back("TERM", "\x1b]2;owned\x07x" + std::string(300, 'y'));
    Terminal t(o);
    EXPECT_TRUE(t.wait_for_exit(5000).exited_with(1)) << t.screen_text();
    const std::string out = t.output();
    EXPECT_NE(out.find("(TERM=\\x1b]2;owned\\x07x" + std::string(189, 'y') + "... is not usable)"), std::string::npos)
        << out;
    EXPECT_EQ(out.find('\x1b'), std::string::npos) << out;
}

// A size in the environment the terminal library cannot hold is no fault
// of the terminal: the program runs at the terminal's own size.
TEST_F(TerminalE2E, ASizeInTheEnvironmentThatCannotBeUsedIsLeftAside) {
    Options o = start(copy());
    o.env.emplace_back("COLUMNS", "100000");
    o.env.emplace_back("LINES", "100000");
    Terminal t(o);
    ASSERT_TRUE(main_menu(t)) << t.screen_text();
    EXPECT_FALSE(t.find_text("is not usable")) << t.screen_text();
    quit(t);
}

}  // namespace
}  // namespace e2e
