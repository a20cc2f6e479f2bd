// The program among the terminal's own ways: Ctrl-Z and a stop sent from
// outside hand the terminal back to a job-control shell, "fg" brings the
// screen back whole; the too-small message can be left.
#include <signal.h>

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

class JobControlE2E : public e2e::KivelProgramE2E {
protected:
    // An interactive bash, with job control, that starts the program (or
    // a shell without job control that starts it).
    Terminal& shell_running_the_program(const std::string& command) {
        e2e::Options o = start(program);
        o.argv = {"/bin/bash", "--norc", "--noprofile", "-i"};
        o.env.emplace_back("PS1", "shell> ");
        term_ = std::make_unique<Terminal>(o);
        Terminal& t = *term_;
        EXPECT_TRUE(shows(t, "shell> ", 5000));
        t.send_text(command + "\r");
        return t;
    }
    // The program's process: the last in the line of the shell's children.
    pid_t program_pid() const {
        pid_t pid = term_->pid(), child = -1;
        for (;;) {
            std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
            if (!(in >> child)) return pid == term_->pid() ? -1 : pid;
            pid = child;
        }
    }
    // The whole main screen is there: the bar, both note windows, the category line.
    static bool whole_screen(Terminal& t) {
        return main_menu(t) && t.wait_for_text("Wednesday  03/16/1994", 3000) &&
               t.wait_for_text_at(7, 36, "  Call the plumber", 3000);
    }

    std::unique_ptr<Terminal> term_;
};

TEST_F(JobControlE2E, CtrlZAndAStopFromOutsideSuspendAndFgRedrawsTheScreen) {
    if (!fs::exists("/bin/bash")) GTEST_SKIP() << "no bash";
    note("AA031694.NT1", "Call the plumber\r\n");
    const auto count = [](const Terminal& t, std::string_view text) {
        int n = 0;
        for (int row = 0; row < t.rows(); ++row) n += t.row_text(row).find(text) != std::string::npos;
        return n;
    };
    // The program started by the shell, and through a shell without job
    // control that stays in between (it has more to do after it).
    for (const std::string& command : {"'" + program + "'", "sh -c '\"$0\"; true' '" + program + "'"}) {
        SCOPED_TRACE(command);
        Terminal& t = shell_running_the_program(command);
        ASSERT_TRUE(whole_screen(t)) << t.screen_text();
        int stops = 0;
        for (const char* how : {"Ctrl-Z", "SIGTSTP"}) {
            SCOPED_TRACE(how);
            if (std::string(how) == "Ctrl-Z") {
                t.send_raw("\x1a");
            } else {
                const pid_t pid = program_pid();
                ASSERT_GT(pid, 0);
                ASSERT_EQ(kill(pid, SIGTSTP), 0);
            }
            // The shell has the terminal again, as it was before the program.
            ++stops;
            ASSERT_TRUE(t.wait_until([&] { return count(t, "Stopped") == stops; }, 5000)) << t.screen_text();
            ASSERT_TRUE(t.wait_until([&] { return !t.find_text("Note Files"); }, 3000)) << t.screen_text();
            EXPECT_TRUE(t.terminal_restored());
            EXPECT_TRUE(t.cursor_visible());
            const std::string echo = "back-" + std::to_string(stops) + "-$((40 + 2))";
            t.send_text("echo " + echo + "\r");
            ASSERT_TRUE(shows(t, "back-" + std::to_string(stops) + "-42"));

            t.send_text("fg\r");
            ASSERT_TRUE(whole_screen(t)) << t.screen_text();
            // Keys reach the program again.
            t.send_key(Key::Right);
            ASSERT_TRUE(shows(t, "Next Note"));
            t.send_key(Key::Left);
            ASSERT_TRUE(shows(t, "Choose new category"));
        }
        t.send_key(Key::Esc);
        ASSERT_TRUE(t.wait_until([&] { return !t.find_text("Note Files"); }, 5000)) << t.screen_text();
        EXPECT_TRUE(t.terminal_restored());
        t.send_text("echo the-end\r");
        ASSERT_TRUE(shows(t, "the-end"));
        t.send_text("exit\r");
        EXPECT_NE(t.wait_for_exit(5000).kind, e2e::Exit::Kind::Running);
    }
}

TEST_F(JobControlE2E, TheTooSmallMessageIsLeftWithEscOrQ) {
    note("AA031594.NT1", "Yesterday's note\r\n");
    for (const std::string& key : {std::string("q"), e2e::key_bytes(Key::Esc)}) {
        SCOPED_TRACE(key);
        e2e::Options o = start(program);
        o.rows = 20;
        o.cols = 60;
        Terminal t(o);
        ASSERT_TRUE(shows(t, "KIVEL needs a screen of 80x25; this one is 60x20.", 5000));
        ASSERT_TRUE(shows(t, "Esc or q ends KIVEL."));
        t.send_raw(key);
        EXPECT_TRUE(t.wait_for_exit(5000).exited_with(1)) << t.screen_text();
        EXPECT_TRUE(t.terminal_restored());
        EXPECT_TRUE(t.tty_cooked()) << t.stty_all();
        EXPECT_TRUE(fs::exists(notes / "AA031594.NT1"));  // no automatic deletion
    }
}

}  // namespace
