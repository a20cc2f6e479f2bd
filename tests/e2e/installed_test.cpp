// The program as installed by cmake --install, started by a new account:
// kv makes its note directory and opens the main screen, kivel shows its
// notice, a copy for a directory that is missing stops, kv asks before it
// ends; and the command line checks that run before the screen is taken.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kivel_fixture.h"

namespace {

namespace fs = std::filesystem;
using e2e::Key;
using e2e::Terminal;

class InstalledE2E : public e2e::KivelE2E {
protected:
    e2e::TempDir temp;
    fs::path prefix = temp.path() / "prefix";
    fs::path home = temp.path() / "home";

    void SetUp() override {
        KivelE2E::SetUp();
        if (IsSkipped()) return;
#ifndef KIVEL_CMAKE_COMMAND
        GTEST_SKIP() << "built without the path of cmake";
#else
        fs::create_directories(home);
        ASSERT_EQ(e2e::run_quiet({KIVEL_CMAKE_COMMAND, "--install", e2e::build_path("."), "--prefix", prefix.string()}),
                  0);
#endif
    }

    // A fresh account: HOME empty, no drive settings (the harness drops the
    // KIVEL_ variables of the test's own environment).
    e2e::Options start(const std::string& program, std::vector<std::string> args = {}) const {
        e2e::Options o;
        o.argv = {program};
        o.argv.insert(o.argv.end(), args.begin(), args.end());
        o.env = {{"HOME", home.string()}, {"ESCDELAY", "25"}};
        o.cwd = home;
        o.fake_time = e2e::KIVEL_TODAY;
        return o;
    }
    std::string bin(const char* name) const { return (prefix / "bin" / name).string(); }

    // Esc on the bar, and Yes to the question the installed kv asks.
    static void leave(Terminal& t) {
        t.send_key(Key::Esc);
        answer(t, "Do you wish to Exit KIVEL?", "y");
        EXPECT_TRUE(t.wait_for_exit(5000).exited_with(0)) << t.screen_text();
        EXPECT_TRUE(t.terminal_restored());
    }

    // The program's output held no escape sequence: the terminal was never taken.
    static void expect_untouched(const Terminal& t) {
        EXPECT_EQ(t.output().find('\x1b'), std::string::npos) << t.output();
        EXPECT_FALSE(t.alt_screen_entered());
    }
};

TEST_F(InstalledE2E, KvOnANewAccountMakesItsDirectoryAndShowsTheMainScreen) {
    Terminal t(start(bin("kv")));
    ASSERT_TRUE(main_menu(t));
    EXPECT_TRUE(shows_at(t, 24, 0, "**:Intermingled Note Categories"));
    EXPECT_TRUE(shows(t, "** NO NOTES FOR 03/16/1994 **"));
    EXPECT_TRUE(fs::is_directory(home / "kivel"));
    // Notes and the phone list are personal: the directory is the user's alone.
    EXPECT_EQ(fs::status(home / "kivel").permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::file_size(home / "kivel" / "kivel.cat"), 8400u);
    leave(t);
}

// The picture in the README's tour is the first screen a new account sees.
TEST_F(InstalledE2E, TheReadmePictureIsTheFirstScreen) {
#ifndef KIVEL_README
    GTEST_SKIP() << "built without the path of the README";
#else
    std::ifstream in(KIVEL_README);
    ASSERT_TRUE(in) << KIVEL_README;
    const auto trimmed = [](std::string line) {
        line.erase(line.find_last_not_of(' ') + 1);
        return line;
    };
    std::vector<std::string> picture;
    for (std::string line; std::getline(in, line) && picture.size() < 25;)
        if (!picture.empty() || line.starts_with("    Categories   Read   Write"))
            picture.push_back(trimmed(line.size() >= 4 ? line.substr(4) : ""));
    ASSERT_EQ(picture.size(), 25u) << "no picture of 25 lines in the README";
    Terminal t(start(bin("kv")));
    ASSERT_TRUE(main_menu(t));
    ASSERT_TRUE(shows(t, "F1 = HELP"));
    t.settle();
    for (int row = 0; row < 25; ++row)
        EXPECT_EQ(trimmed(t.row_text(row)), picture[static_cast<size_t>(row)]) << "row " << row;
    leave(t);
#endif
}

// One Esc on the bar is "back" to a Linux user: the installed kv asks
// first, No keeps it running with its notes, Yes ends it.
TEST_F(InstalledE2E, KvAsksBeforeItEndsAtOneEsc) {
    fs::create_directories(home / "kivel");
    const fs::path old_note = home / "kivel" / "AA031594.NT1";
    std::ofstream(old_note) << "Yesterday's note\r\n...\r\n";
    Terminal t(start(bin("kv")));
    ASSERT_TRUE(main_menu(t));
    t.send_key(Key::Esc);
    ASSERT_TRUE(shows(t, "Do you wish to Exit KIVEL?")) << t.screen_text();
    EXPECT_EQ(t.wait_for_exit(300).kind, e2e::Exit::Kind::Running);
    t.send_text("n");
    t.send_key(Key::Enter);
    ASSERT_TRUE(gone(t, "Do you wish"));
    EXPECT_TRUE(main_menu(t));
    EXPECT_TRUE(fs::exists(old_note));
    leave(t);
    EXPECT_FALSE(fs::exists(old_note));  // the installed kv still deletes old notes at its end
}

TEST_F(InstalledE2E, KivelShowsTheConfigurationNotice) {
    Terminal t(start(bin("kivel")));
    ASSERT_TRUE(shows(t, "Configuration Notice", 5000));
    EXPECT_TRUE(shows(t, "PRESS ANY KEY TO TERMINATE"));
    t.send_text("x");
    EXPECT_TRUE(t.wait_for_exit(5000).exited_with(1)) << t.screen_text();
    EXPECT_TRUE(t.terminal_restored());
    EXPECT_FALSE(fs::exists(home / "kivel"));
}

TEST_F(InstalledE2E, ACopyForAMissingDirectoryKeepsItsError) {
    const std::string copy = (temp.path() / "kvn").string();
    ASSERT_EQ(e2e::run_quiet({bin("kivel-setopt"), bin("kivel"), copy, "--note-dir", "C:\\NOTES\\"}), 0);
    Terminal t(start(copy));
    ASSERT_TRUE(shows(t, "Disk full or base directory error.  4", 5000));
    t.send_key(Key::Enter);
    EXPECT_TRUE(t.wait_for_exit(5000).exited_with(1)) << t.screen_text();
    EXPECT_TRUE(t.terminal_restored());
    // Once the screen is back, the host path and the system's reason stay.
    EXPECT_TRUE(t.find_text("kvn: " + (home / "NOTES").string() + ": No such file or directory")) << t.screen_text();
    EXPECT_FALSE(fs::exists(home / "notes"));
    EXPECT_FALSE(fs::exists(home / "kivel"));
}

TEST_F(InstalledE2E, HelpAndVersionInATerminalLeaveItAsItWas) {
    {
        Terminal t(start(bin("kv"), {"--help"}));
        EXPECT_TRUE(t.wait_for_exit(5000).exited_with(0)) << t.screen_text();
        // Longer than the screen: the first line has scrolled away.
        EXPECT_TRUE(t.output().starts_with("Usage: kv [/D=C:\\DIR\\] [/C=AB]")) << t.output();
        EXPECT_NE(t.find_text("with kivel-setopt. The manual: man kivel."), std::nullopt) << t.screen_text();
        expect_untouched(t);
    }
    {
        Terminal t(start(bin("kivel"), {"/N", "--version"}));
        EXPECT_TRUE(t.wait_for_exit(5000).exited_with(0)) << t.screen_text();
        EXPECT_TRUE(t.text_at(0, 0, "kivel (KIVEL) ")) << t.screen_text();
        EXPECT_TRUE(t.text_at(1, 0, "Not configured")) << t.screen_text();
        expect_untouched(t);
    }
    EXPECT_FALSE(fs::exists(home / "kivel"));
}

// Standard input or output redirected: the message on standard error, code 1,
// and the terminal's settings (stty -g before and after) unchanged.
TEST_F(InstalledE2E, WithoutATerminalItSaysSoAndEndsWithOne) {
    const struct {
        const char* redirect;
        const char* message;
    } cases[] = {
        {"</dev/null", "KIVEL needs a terminal: its standard input is not one."},
        {">/dev/null", "KIVEL needs a terminal: its standard output is not one."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.redirect);
        e2e::Options o = start("/bin/sh");
        o.argv = {"/bin/sh", "-c",
                  std::string("before=$(stty -g); \"$0\" ") + c.redirect +
                      "; echo \"rc=$?\"; [ \"$(stty -g)\" = \"$before\" ] && echo same",
                  bin("kv")};
        Terminal t(o);
        EXPECT_TRUE(t.wait_for_exit(5000).exited_with(0)) << t.screen_text();
        EXPECT_TRUE(t.text_at(0, 0, c.message)) << t.screen_text();
        EXPECT_TRUE(t.text_at(1, 0, "rc=1")) << t.screen_text();
        EXPECT_TRUE(t.text_at(2, 0, "same")) << t.screen_text();
        expect_untouched(t);
        EXPECT_FALSE(fs::exists(home / "kivel"));
    }
}

}  // namespace
