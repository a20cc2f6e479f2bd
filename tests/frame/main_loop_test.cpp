// The main loop, the "/N" start and the exit sequence.
#include "frame_fixture.h"

namespace frame_test {
namespace {

// Each test begins with the main screen already started, so it can go straight to run_main_loop,
// redisplay or finish_run. The note names hold a category, month, day and two-digit year, and are
// judged against a today of March 16, 1994.
class MainLoopTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        start_main_screen();
    }
    void note(const char* name) { write_file(notes / name, "a line\n"); }
};

TEST_F(MainLoopTest, EscLeavesAndTheExitDeletesOldNotesOfAllCategories) {
    note("AB031594.NT1");  // yesterday, another category
    note("AA031694.NT1");  // today
    note("AA031794.NT1");
    s.core.current_category = "AA";
    // The current drive is set explicitly before the exit, because the last check compares the
    // drive finish_run leaves with the startup drive.
    dos::select_drive(DRIVE_C);
    look_then_key(kit::KEY_ESC);
    run_main_loop(s, commands);
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_NE(joined(screens[0]).find("Note Files"), std::string::npos);
    EXPECT_NE(joined(screens[0]).find("AA:General Notes"), std::string::npos);

    finish_run(s);
    EXPECT_EQ(s.core.current_category, "**");
    EXPECT_FALSE(fs::exists(notes / "AB031594.NT1"));
    EXPECT_TRUE(fs::exists(notes / "AA031694.NT1"));
    EXPECT_TRUE(fs::exists(notes / "AA031794.NT1"));
    EXPECT_EQ(dos::get_drive(), s.core.startup_drive);
}

TEST_F(MainLoopTest, AutoDeleteOffKeepsOldNotes) {
    note("AA031594.NT1");
    s.settings.auto_delete = 0;
    finish_run(s);
    EXPECT_TRUE(fs::exists(notes / "AA031594.NT1"));
}

TEST_F(MainLoopTest, NewCategoryStartsANewPass) {
    // Choose "AA:General Notes" from the category list, then leave.
    kit::headless::push_key(kit::KEY_ENTER);  // Categories / Choose new category
    kit::headless::push_key(kit::KEY_ENTER);  // the first entry
    // The two Enter keys above record no screen. Only this key, read by the menu bar of the second
    // pass, does, hence the single entry in screens.
    look_then_key(kit::KEY_ESC);
    run_main_loop(s, commands);
    EXPECT_EQ(s.core.current_category, "AA");
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(screens[0][24].substr(0, 16), "AA:General Notes") << joined(screens[0]);
}

TEST_F(MainLoopTest, OnlyIfDueWithATodayNoteGoesOn) {
    note("AA031694.NT1");
    s.core.only_if_due = 1;
    redisplay(s);
    EXPECT_EQ(s.core.only_if_due, 0);
    EXPECT_EQ(s.core.due_today, 1);
}

using MainLoopDeathTest = MainLoopTest;

TEST_F(MainLoopDeathTest, OnlyIfDueWithoutATodayNoteEndsWithZero) {
    note("AA031594.NT1");
    note("AA031794.NT1");
    s.core.only_if_due = 1;
    // The exit happens in a child process: its changes to s are lost here, but the deletion shows
    // on the disk that both processes share.
    EXPECT_EXIT(redisplay(s), testing::ExitedWithCode(0), "");
    EXPECT_FALSE(fs::exists(notes / "AA031594.NT1"));  // the automatic deletion ran
    EXPECT_TRUE(fs::exists(notes / "AA031794.NT1"));
}

TEST_F(MainLoopDeathTest, WholeRunStartsAndEndsWithZero) {
    // run_kivel does its own start, so the state from SetUp is taken down and only the base
    // fixture is set up again, without a main screen.
    TearDown();
    FrameTest::SetUp();
    // With the confirmation on, Esc alone does not end the run; the y and Enter after the pause
    // answer the question.
    writable_param_block().exit_confirm = 1;
    dump_then_key(kit::KEY_ESC);
    kit::headless::push_pause();
    kit::headless::push_text("y\r");
    const char* argv[] = {"kv", "/d=c:\\notes\\", "/c=ab"};
    EXPECT_EXIT(run_kivel(3, argv), testing::ExitedWithCode(0),
                "Categories   Read(.|\n)*Note Files(.|\n)*AB:  -- UNKNOWN CATEGORY --");
}

}  // namespace
}  // namespace frame_test
