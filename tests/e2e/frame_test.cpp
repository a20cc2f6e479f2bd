// The program as a user starts it: the unconfigured copy, a copy patched by
// setopt, the main menu, the exit codes and the terminal left behind.
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kivel_fixture.h"

namespace {

namespace fs = std::filesystem;
using e2e::Key;
using e2e::Terminal;

// The value 78 given to setopt below packs both: 4 * 16 + 14, background times sixteen plus
// foreground.
constexpr int kit_red = 4, kit_yellow = 14;  // PC colours

class FrameE2E : public e2e::KivelE2E {
protected:
    // Hides the two-argument note of the base, which therefore has to be called with its class
    // name.
    void note(const char* name) { KivelE2E::note(name, "Call the plumber\r\n"); }

    // Two steps: the first allows five seconds for the start, the second checks the top left
    // corner. The second runs only if the first passed, so the result that comes back explains the
    // step that failed.
    static ::testing::AssertionResult main_screen(Terminal& t) {
        auto shown = shows(t, "Note Files", 5000);
        if (shown) shown = shows_at(t, 0, 0, "Categories ");
        return shown;
    }
};

TEST_F(FrameE2E, UnconfiguredCopyShowsTheNoticeAndEndsWithOne) {
    Terminal t(start(e2e::build_path("kivel")));
    ASSERT_TRUE(shows(t, "PRESS ANY KEY TO TERMINATE", 5000));
    // The title window: inside at row 13, column 44.
    EXPECT_TRUE(t.text_at(17, 45, "KIVEL")) << t.screen_text();
    EXPECT_TRUE(t.text_at(17, 59, "Version 5.15"));
    EXPECT_TRUE(t.text_at(19, 45, "Daily Reminder System"));
    EXPECT_TRUE(t.text_at(21, 45, "F1 = HELP"));
    EXPECT_TRUE(t.text_at(12, 43, "╔"));
    // Tests name colours in PC order and cell_fg answers in ANSI order: PC red 4 is looked for as
    // ANSI 1, while grey 7 is 7 in both.
    EXPECT_EQ(t.cell_fg(17, 45), e2e::pc_to_ansi(7));
    EXPECT_EQ(t.cell_bg(17, 45), e2e::pc_to_ansi(4));
    // The notice.
    EXPECT_NE(t.find_text("Configuration Notice"), std::nullopt);
    EXPECT_TRUE(t.text_at(6, 0, "KIVEL is distributed with several"));
    EXPECT_NE(t.find_text("    MD KIVEL (create the directory);"), std::nullopt);
    EXPECT_NE(t.find_text("      (install parameters into KV.EXE)"), std::nullopt);
    EXPECT_TRUE(t.text_at(22, 2, "PRESS ANY KEY TO TERMINATE"));
    EXPECT_EQ(t.find_text("Note Files"), std::nullopt);

    t.send_text("x");
    EXPECT_TRUE(t.wait_for_exit(5000).exited_with(1));
    EXPECT_TRUE(t.terminal_restored());
    // Then, on the terminal as it was, where the configured program is.
    const std::string line = "kivel: this copy is not configured; the configured program is kv, and kivel-setopt "
                             "configures a copy (man kivel-setopt)\r\n";
    // This has to stop the test: with a shorter output the subtractions below would wrap round and
    // substr would throw.
    ASSERT_GE(t.output().size(), line.size());
    EXPECT_EQ(t.output().substr(t.output().size() - line.size()), line);
    // Had the sequence not been written, rfind would give npos, the largest value, and the
    // comparison would fail as well.
    EXPECT_LT(t.output().rfind("\x1b[?1049l"), t.output().size() - line.size());  // after the screen was left
}

TEST_F(FrameE2E, UnconfiguredCopyRunsWithTheDirectoryOption) {
    note("AA031594.NT1");
    Terminal t(start(e2e::build_path("kivel"), {"/D=C:\\NOTES"}));
    ASSERT_TRUE(main_screen(t));
    EXPECT_TRUE(shows_at(t, 24, 0, "**:Intermingled Note Categories"));
    t.send_key(Key::Esc);
    EXPECT_TRUE(t.wait_for_exit(5000).exited_with(0)) << t.screen_text();
    EXPECT_TRUE(t.terminal_restored());
    EXPECT_FALSE(fs::exists(notes / "AA031594.NT1"));  // distributed auto-delete is on
}

// The counterpart of the test above: the same old note, but with auto-delete patched to 0 it must
// still be there after the exit.
TEST_F(FrameE2E, PatchedCopyBehavesAsPatched) {
    note("AA031594.NT1");
    Terminal t(start(copy({"--auto-delete", "0", "--exit-confirm", "1"})));
    ASSERT_TRUE(main_screen(t));
    t.send_key(Key::Esc);
    ASSERT_TRUE(shows(t, "Do you wish to Exit KIVEL?"));
    t.send_text("n");
    t.send_key(Key::Enter);
    // Waiting for the question to vanish matters: otherwise the check after the next Esc could be
    // met by the old question still on the screen.
    ASSERT_TRUE(gone(t, "Do you wish"));
    t.send_key(Key::Esc);
    ASSERT_TRUE(shows(t, "Do you wish to Exit KIVEL?"));
    t.send_text("y");
    t.send_key(Key::Enter);
    EXPECT_TRUE(t.wait_for_exit(5000).exited_with(0)) << t.screen_text();
    EXPECT_TRUE(t.terminal_restored());
    EXPECT_TRUE(fs::exists(notes / "AA031594.NT1"));
}

TEST_F(FrameE2E, SignalsRestoreTheTerminalAndDeleteNothing) {
    // Every signal whose default ends the process: sent from outside, and
    // the faults (which a sanitizer build may report before it ends).
    rlimit no_core{0, 0};
    // Reads the current limits first, so that only the soft limit drops to 0 and the hard one
    // stays. Children inherit it, and the signals that dump core leave no core files behind.
    getrlimit(RLIMIT_CORE, &no_core);
    no_core.rlim_cur = 0;
    setrlimit(RLIMIT_CORE, &no_core);
    // SIGKILL is absent because a program cannot catch it and so could not put the terminal back.
    const std::vector<int> signals = {SIGTERM,   SIGHUP,  SIGINT,  SIGQUIT, SIGUSR1, SIGUSR2, SIGPIPE,   SIGALRM,
                                      SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGXCPU, SIGXFSZ, SIGSTKFLT, SIGRTMIN,
                                      SIGRTMAX,  SIGSEGV, SIGABRT, SIGBUS,  SIGFPE,  SIGILL,  SIGTRAP,   SIGSYS};
    const std::string kv = copy({});
    for (const int sig : signals) {
        SCOPED_TRACE(strsignal(sig));
        // Written again in every turn, so that a note lost under one signal does not fail the
        // turns after it.
        note("AA031594.NT1");
        Terminal t(start(kv));
        ASSERT_TRUE(main_screen(t));
        EXPECT_FALSE(t.tty_cooked());  // raw while it runs
        t.kill_child(sig);
        const e2e::Exit e = t.wait_for_exit(5000);
        // Whether the program exits with a code or dies of the signal is left open; it must have
        // ended, and not with the 0 of a normal exit.
        EXPECT_NE(e.kind, e2e::Exit::Kind::Running);
        EXPECT_FALSE(e.exited_with(0));
        EXPECT_TRUE(t.terminal_restored());
        EXPECT_TRUE(t.tty_cooked()) << t.stty_all();
        EXPECT_TRUE(t.cursor_visible());
        EXPECT_TRUE(fs::exists(notes / "AA031594.NT1"));
    }
}

TEST_F(FrameE2E, MenuTitlesHelpAndInfo) {
    Terminal t(start(copy({})));
    ASSERT_TRUE(main_screen(t));
    ASSERT_TRUE(shows(t, "Choose new category"));
    // The bar starts on "Choose new category", so seven steps to the right go once round and end
    // where they began.
    const char* first_items[] = {"Next Note",     "Select Date", "Note Search",        "Search Phone List",
                                 "Delete a Note", "Info",        "Choose new category"};
    for (const char* item : first_items) {
        t.send_key(Key::Right);
        EXPECT_TRUE(shows(t, item));
    }
    // Help of "Choose new category".
    t.send_key(Key::F1);
    ASSERT_TRUE(shows(t, " Help "));
    EXPECT_TRUE(shows(t, "This selection allows you to pick a new"));
    t.send_text(" ");
    ASSERT_TRUE(gone(t, " Help "));

    // Quit KIVEL / Info, closed by a key.
    t.send_key(Key::Left);
    ASSERT_TRUE(shows(t, "Info"));
    t.send_key(Key::Down);
    t.send_key(Key::Enter);
    ASSERT_TRUE(shows(t, "KIVEL is published by:"));
    EXPECT_NE(t.find_text("KIVEL Info"), std::nullopt);
    EXPECT_NE(t.find_text("The KIVEL project"), std::nullopt);
    EXPECT_TRUE(shows_at(t, 17, 2, "PRESS ANY KEY TO CONTINUE"));
    t.send_text("q");
    ASSERT_TRUE(gone(t, "KIVEL is published by:"));
    // The bar reopens where it was left.
    ASSERT_TRUE(shows(t, "Info"));
    t.send_key(Key::Esc);
    EXPECT_TRUE(t.wait_for_exit(5000).exited_with(0)) << t.screen_text();
    EXPECT_TRUE(t.terminal_restored());
}

// A mistyped host option in a terminal: one line on standard error, code
// 2, and the screen is never taken.
TEST_F(FrameE2E, UnknownHostOptionIsRefusedWithoutTheScreen) {
    const std::string kv = copy({});
    // In the second set the bad word follows a valid option and has a value behind it, so the
    // message must name the second argument, not the first.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--hlep"}, std::vector<std::string>{"/C=AB", "--note-dri", "x"}}) {
        SCOPED_TRACE(args.front());
        Terminal t(start(kv, args));
        EXPECT_TRUE(t.wait_for_exit(5000).exited_with(2)) << t.screen_text();
        const std::string arg = args.front() == "--hlep" ? "--hlep" : "--note-dri";
        // Compares the whole output, so a single escape sequence would fail it. The program's
        // newline arrives as "\r\n" because the terminal line translates it.
        EXPECT_EQ(t.output(), "kv: unknown option " + arg + " (see --help)\r\n");
        EXPECT_FALSE(t.alt_screen_entered());
    }
}

// The Info window and the Configuration Notice: black on grey inside
// (attribute 33), their title and double border in attribute 1, here
// installed as yellow on red.
TEST_F(FrameE2E, InfoAndNoticeFramesAreInAttributeOne) {
    // The two windows differ only in their bottom row, 18 for Info and 24 for the notice. The
    // ASSERT inside leaves just this lambda; the test itself goes on.
    const auto expect_frame = [](Terminal& t, int bottom) {
        // Two cells of the top edge, one of the bottom edge and one of the right side.
        for (const e2e::Pos p : {e2e::Pos{5, 2}, e2e::Pos{5, 39}, e2e::Pos{bottom, 10}, e2e::Pos{12, 40}}) {
            EXPECT_EQ(t.cell_fg(p.row, p.col), e2e::pc_to_ansi(kit_yellow)) << p.row << "," << p.col;
            EXPECT_EQ(t.cell_bg(p.row, p.col), e2e::pc_to_ansi(kit_red)) << p.row << "," << p.col;
        }
        const auto title = t.find_text(t.find_text("KIVEL Info") ? "KIVEL Info" : "Configuration Notice");
        ASSERT_TRUE(title);
        EXPECT_EQ(title->row, 5);
        EXPECT_EQ(t.cell_bg(5, title->col), e2e::pc_to_ansi(kit_red));
        EXPECT_EQ(t.cell_fg(8, 20), e2e::pc_to_ansi(0));  // the inside: black on light grey
        EXPECT_EQ(t.cell_bg(8, 20), e2e::pc_to_ansi(7));
    };
    const std::string kv = copy({"--colour", "1=1:78"});
    {
        Terminal t(start(kv));
        ASSERT_TRUE(main_screen(t)) << t.screen_text();
        // Six steps reach the title that holds Info, the sixth entry in the list of
        // MenuTitlesHelpAndInfo.
        for (int i = 0; i < 6; ++i) t.send_key(Key::Right);
        t.send_key(Key::Down);
        t.send_key(Key::Enter);
        ASSERT_TRUE(shows_at(t, 17, 2, "PRESS ANY KEY TO CONTINUE"));
        // The prompt can be on the screen before the rest of the window is drawn, so the colours
        // are read only once the output has gone quiet.
        t.settle();
        expect_frame(t, 18);
        t.send_text("q");
        ASSERT_TRUE(t.wait_until([&] { return !t.find_text("KIVEL Info"); }, 3000));
        t.send_key(Key::Esc);
        EXPECT_TRUE(t.wait_for_exit(5000).exited_with(0)) << t.screen_text();
    }
    // Made by running setopt directly without naming a directory, so this copy has the new colour
    // and still shows the notice.
    const std::string unconfigured = (drives.temp().path() / "kc").string();
    ASSERT_EQ(e2e::run_quiet({e2e::build_path("setopt"), e2e::build_path("kivel"), unconfigured, "--colour", "1=1:78"}),
              0);
    Terminal t(start(unconfigured));
    ASSERT_TRUE(shows(t, "PRESS ANY KEY TO TERMINATE", 5000));
    t.settle();
    expect_frame(t, 24);
    t.send_text("x");
    EXPECT_TRUE(t.wait_for_exit(5000).exited_with(1));
}

}  // namespace
