// The DOS shell: the interpreter it runs and the environment it hands over.
#include <sstream>
#include <string>
#include <vector>

#include "common/env_guard.h"
#include "common/recording_program.h"
#include "helpers.h"

namespace uitest {
namespace {

namespace fs = std::filesystem;

const std::string REMINDER = "Type EXIT to return to KIVEL.$_";

class DosShellTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(test_files::make_temp_dir("dos_shell_test_", dir));
        log = dir / "ran.log";
        env_log = dir / "env.log";
        test_files::write_recorder(dir / "COMMAND.COM", log, "", 0, env_log);
        test_files::write_recorder(dir / "posix-sh", log, "", 0, env_log);
        env.set("COMSPEC", (dir / "COMMAND.COM").string());
        env.set("SHELL", std::nullopt);
        env.set("PROMPT", std::nullopt);
        env.set("PS1", std::nullopt);
    }
    void TearDown() override {
        test_files::remove_temp_dir(dir);
        UiTest::TearDown();
    }

    // The child's environment, one string a line, as it got it.
    std::vector<std::string> child_env() {
        std::vector<std::string> out;
        std::istringstream in(test_files::read_file(env_log));
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
    static bool has(const std::vector<std::string>& v, const std::string& s) {
        return std::find(v.begin(), v.end(), s) != v.end();
    }

    fs::path dir, log, env_log;
    EnvGuard env;
};

TEST_F(DosShellTest, PromptComesFirstAndStringsWithoutPromptFollow) {
    env.set("PROMPT", "$p$g");
    env.set("MY_prompt_SETTING", "dropped");
    env.set("PROMPT_COMMAND", "kept");
    env.set("KIVEL_SHELL_TEST", "a=b c");
    EXPECT_EQ(run_dos_shell(REMINDER), 0);
    EXPECT_EQ(test_files::read_file(log), "COMMAND.COM\n");  // no arguments after its name
    const auto got = child_env();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0], "PROMPT=Type EXIT to return to KIVEL.$_$p$g");
    EXPECT_TRUE(has(got, "PROMPT=$p$g"));
    EXPECT_TRUE(has(got, "PROMPT_COMMAND=kept"));
    EXPECT_TRUE(has(got, "KIVEL_SHELL_TEST=a=b c"));
    EXPECT_FALSE(has(got, "MY_prompt_SETTING=dropped"));
    EXPECT_EQ(std::count_if(got.begin(), got.end(), [](const std::string& s) { return s.starts_with("PS1="); }), 0);
    // Every other string follows in the order of the environment.
    std::vector<std::string> copies;
    for (const auto& e : dos::environment())
        if (e.find("prompt") == std::string::npos) copies.push_back(e);
    EXPECT_EQ(std::vector<std::string>(got.begin() + 1, got.end()), copies);
}

TEST_F(DosShellTest, WithoutPromptTheEntryEndsInDriveAndSign) {
    EXPECT_EQ(run_dos_shell(REMINDER), 0);
    const auto got = child_env();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0], "PROMPT=Type EXIT to return to KIVEL.$_$n>");
}

// The reminder is printed once before the shell starts; the shell's own
// prompt stays as the user has it, so it is not shown twice.
TEST_F(DosShellTest, PosixShellKeepsItsOwnPrompt) {
    env.set("COMSPEC", (dir / "posix-sh").string());
    env.set("PS1", "old> ");
    EXPECT_EQ(run_dos_shell(REMINDER), 0);
    const auto got = child_env();
    EXPECT_TRUE(has(got, "PS1=old> "));
    EXPECT_EQ(std::count_if(got.begin(), got.end(), [](const std::string& s) { return s.starts_with("PS1="); }), 1);
}

TEST_F(DosShellTest, WithoutComspecTheShellRuns) {
    env.set("SHELL", (dir / "posix-sh").string());
    for (const std::optional<std::string>& comspec : {std::optional<std::string>(), std::optional<std::string>("")}) {
        fs::remove(log);
        env.set("COMSPEC", comspec);
        EXPECT_EQ(run_dos_shell(REMINDER), 0);
        EXPECT_EQ(test_files::read_file(log), "posix-sh\n");
    }
}

TEST_F(DosShellTest, AtMost399StringsAreCopied) {
    for (int i = 0; i < 420; ++i) env.set("KIVEL_SHELL_MANY_" + std::to_string(i), "x");
    EXPECT_EQ(run_dos_shell(REMINDER), 0);
    EXPECT_EQ(child_env().size(), 1u + 399u);
}

TEST_F(DosShellTest, InterpreterThatCannotStartLeavesTheScreenAsItWas) {
    const int w = kit::open_window(3, 20, 1);
    kit::print_at(w, 1, 1, "still here");
    kit::show_window(w, 1);
    const std::string before = hl::screen_text();
    env.set("COMSPEC", (dir / "missing").string());
    EXPECT_EQ(run_dos_shell(REMINDER), 0);
    EXPECT_EQ(hl::screen_text(), before);
    EXPECT_EQ(hl::open_window_count(), 1);
}

}  // namespace
}  // namespace uitest
