// The menu commands that reach outside the program: the text editor, the
// print and the DOS shell, chosen on the real bar.
#include "common/env_guard.h"
#include "common/recording_program.h"
#include "frame_fixture.h"

namespace frame_test {
namespace {

class OutsideCommandsTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        start_main_screen();
        log = root / "ran.log";
        // The first test expects to be asked for an editor, so one named in the tester's own
        // environment must not reach it.
        env.set("VISUAL", std::nullopt);
        env.set("EDITOR", std::nullopt);
    }

    fs::path log;
    EnvGuard env;
};

TEST_F(OutsideCommandsTest, TextEditorAsksForTheEditorThenTheFile) {
    test_files::write_recorder(root / "bin" / "ed", log);
    env.set("PATH", (root / "bin").string());
    choose("Text Editor");
    // Input is queued before dispatch starts. Each look_ call accounts for one grabbed screen, so
    // the three calls give screens[0] to screens[2], and the three Enters here belong to the first
    // look.
    look_then_text("ed\r\r\r");
    look_then_key('k');
    look_then_text("x.txt\r");
    EXPECT_EQ(dispatch(s, commands), COMMAND_STAY);
    ASSERT_EQ(screens.size(), 3u);
    EXPECT_NE(joined(screens[0]).find("Enter the path to your editor."), std::string::npos);
    EXPECT_NE(joined(screens[2]).find("What file do you want to edit"), std::string::npos);
    // The bare name typed at the prompt reaches the editor as a full path under root/c.
    EXPECT_EQ(test_files::read_file(log), "ed [" + (root / "c" / "x.txt").string() + "]\n");
}

TEST_F(OutsideCommandsTest, PrintNotesAsksDateThenFileName) {
    // The file name carries month, day and two-digit year, so AA031694 is the note for the 3/16/94
    // typed below.
    write_file(notes / "AA031694.NT1", "Call the plumber\r\n");
    choose("Print Notes");
    look_then_text("3/16/94\r");
    look_then_text("notes.lst\r");
    EXPECT_EQ(dispatch(s, commands), COMMAND_STAY);
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_NE(joined(screens[0]).find("Note Date for printing"), std::string::npos);
    EXPECT_NE(joined(screens[1]).find("Enter output file name (default is printer)"), std::string::npos);
    EXPECT_NE(test_files::read_file(root / "c" / "notes.lst").find("    Call the plumber\r\n"), std::string::npos);
}

TEST_F(OutsideCommandsTest, SystemAccessRunsTheShellWithTheReminder) {
    const fs::path env_log = root / "env.log";
    test_files::write_recorder(root / "COMMAND.COM", log, "", 0, env_log);
    env.set("COMSPEC", (root / "COMMAND.COM").string());
    env.set("PROMPT", "$p$g");
    choose("System Access");
    EXPECT_EQ(dispatch(s, commands), COMMAND_STAY);
    EXPECT_EQ(test_files::read_file(log), "COMMAND.COM\n");
    // Searching with rfind at position 0 tests just the start of the log. The reminder goes in
    // front of the prompt that was set, so $p$g still follows the $_ line break.
    EXPECT_EQ(test_files::read_file(env_log).rfind("PROMPT=Type EXIT to return to KIVEL.$_$p$g\n", 0), 0u);
}

}  // namespace
}  // namespace frame_test
