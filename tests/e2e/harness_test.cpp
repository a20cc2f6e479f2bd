// The harness checked against small programs whose output is known.
#include "harness.h"
#include "screen_wait.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

using e2e::Key;
using e2e::Terminal;

// Gives the script to /bin/sh as a single argument after -c, so quoting and backslashes in it are
// the shell's to interpret. The tests that need known output build their child this way; a working
// directory, environment or fake time is set on the result before a Terminal is made from it.
e2e::Options shell(std::string script) {
    e2e::Options o;
    o.argv = {"/bin/sh", "-c", std::move(script)};
    return o;
}

// The extra arguments follow the program path, so "--alt" arrives as its first argument. The tests
// rely on the program showing READY, the last input as hex in row 1 and the size in row 2, and on
// "q" ending it with code 3.
e2e::Options echo_program(std::vector<std::string> args = {}) {
    e2e::Options o;
    o.argv = {e2e::build_path("e2e_echo")};
    o.argv.insert(o.argv.end(), args.begin(), args.end());
    return o;
}

TEST(Harness, ColoursCharactersAndCursor) {
    // Each case prints one letter at row 0 + i, column 2.
    struct Case {
        // The parameters that go between ESC [ and m. The colours beside them are the ones finally
        // seen: "7;31;42" asks for red on green, and reverse video makes that green on red.
        const char* sgr;
        int fg, bg;
    } cases[] = {
        {"93;44", e2e::ansi::BrightYellow, e2e::ansi::Blue},           // 16-colour form
        {"38;5;11;48;5;4", e2e::ansi::BrightYellow, e2e::ansi::Blue},  // 256-colour form
        {"1;33;44", e2e::ansi::BrightYellow, e2e::ansi::Blue},         // 8 colours + bold
        {"7;31;42", e2e::ansi::Green, e2e::ansi::Red},                 // reverse video
        {"0", e2e::ansi::Default, e2e::ansi::Default},
        {"38;2;0;0;0;107", e2e::ansi::Black, e2e::ansi::BrightWhite},  // RGB equal to a palette colour
    };
    // The doubled backslash leaves \033 for the shell's printf, which turns it into ESC. The
    // single quote opened here is closed only after the loop, so no case may contain one.
    std::string script = "printf '\\033[H\\033[2J";
    // Terminal positions count from 1, the harness from 0: i = 1 sends ESC [2;3H and B lands at
    // row 1, column 2. The reset after each letter keeps bold or reverse video out of the next
    // case.
    for (size_t i = 0; i < std::size(cases); ++i)
        script += "\\033[" + std::to_string(i + 1) + ";3H\\033[" + cases[i].sgr + "m" + char('A' + i) + "\\033[0m";
    // The octal bytes are the UTF-8 of the two box characters, drawn from row 9, column 5. The
    // last move parks the cursor at row 11, column 19, and the sleep keeps the child alive during
    // the checks.
    script += "\\033[10;6H\\342\\225\\224\\342\\225\\220x\\033[12;20H'; sleep 5";
    Terminal t(shell(script));
    // No earlier output leaves the cursor here, so reaching this position means that everything
    // before it has been processed.
    ASSERT_TRUE(t.wait_until([&] { return t.cursor() == e2e::Pos{11, 19}; }, 3000)) << t.screen_text();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].sgr);
        int row = static_cast<int>(i);
        EXPECT_EQ(t.cell_char(row, 2), char32_t(U'A' + i));
        EXPECT_EQ(t.cell_fg(row, 2), cases[i].fg);
        EXPECT_EQ(t.cell_bg(row, 2), cases[i].bg);
    }
    EXPECT_EQ(t.cell_char(9, 5), U'╔');
    EXPECT_EQ(t.cell_text(9, 6), "═");
    EXPECT_TRUE(t.text_at(9, 5, "╔═x"));
    EXPECT_EQ(t.find_text("═x"), (e2e::Pos{9, 6}));  // columns are cells, not bytes
    // The row keeps its trailing blanks: 78 one-byte cells and two of three bytes make 84.
    EXPECT_EQ(t.row_text(9).size(), 80u + 4u);       // two 3-byte characters
    EXPECT_EQ(t.cell_fg_rgb(5, 2), (e2e::Rgb{0, 0, 0}));
    // PC colours have blue in bit 0 and red in bit 2, ANSI the other way round, so 1 and 4 change
    // places. 0x3, blue with green, becomes cyan, and 0xE keeps its bright bit.
    EXPECT_EQ(e2e::pc_to_ansi(0x1), e2e::ansi::Blue);
    EXPECT_EQ(e2e::pc_to_ansi(0xE), e2e::ansi::BrightYellow);
    EXPECT_EQ(e2e::pc_to_ansi(0x4), e2e::ansi::Red);
    EXPECT_EQ(e2e::pc_to_ansi(0x3), e2e::ansi::Cyan);
}

TEST(Harness, KeysAndMouseArriveAsXtermSendsThem) {
    Terminal t(echo_program());
    ASSERT_TRUE(shows(t, "READY"));
    struct Case {
        // Run in the loop, not when the table is built, so each input is sent only after the wait
        // for the one before it.
        std::function<void()> send;
        const char* hex;
    } cases[] = {
        {[&] { t.send_key(Key::F1); }, "1b 4f 50"},
        {[&] { t.send_key(Key::Up); }, "1b 5b 41"},
        {[&] { t.send_key(Key::Down); }, "1b 5b 42"},
        {[&] { t.send_key(Key::Right); }, "1b 5b 43"},
        {[&] { t.send_key(Key::Left); }, "1b 5b 44"},
        {[&] { t.send_key(Key::Home); }, "1b 5b 48"},
        {[&] { t.send_key(Key::End); }, "1b 5b 46"},
        {[&] { t.send_key(Key::PgUp); }, "1b 5b 35 7e"},
        {[&] { t.send_key(Key::PgDn); }, "1b 5b 36 7e"},
        {[&] { t.send_key(Key::Enter); }, "0d"},
        {[&] { t.send_key(Key::Esc); }, "1b"},
        {[&] { t.send_key(Key::Backspace); }, "7f"},
        {[&] { t.send_key(Key::Tab); }, "09"},
        {[&] { t.send_text("Az"); }, "41 7a"},
        {[&] { t.send_raw("\x1b[11~"); }, "1b 5b 31 31 7e"},
        // ESC [ < 0 ; 5 ; 3 M: left press at row 2, column 4
        {[&] { t.mouse_press(e2e::Button::Left, 2, 4); }, "1b 5b 3c 30 3b 35 3b 33 4d"},
        {[&] { t.mouse_release(e2e::Button::Right, 0, 0); }, "1b 5b 3c 32 3b 31 3b 31 6d"},
        // 35 = motion (32) + no button (3); 32 = motion with the left held
        {[&] { t.mouse_move(24, 79); }, "1b 5b 3c 33 35 3b 38 30 3b 32 35 4d"},
        {[&] { t.mouse_move(1, 1, e2e::Button::Left); }, "1b 5b 3c 33 32 3b 32 3b 32 4d"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.hex);
        c.send();
        std::string want = std::string("IN ") + c.hex;
        // rfind from position 0 tests only the start of the row. No case's bytes begin the row
        // left by the case before, so old output can't pass for new; a lone Esc placed right after
        // another escape sequence would break that.
        EXPECT_TRUE(t.wait_until([&] { return t.row_text(1).rfind(want + " ", 0) == 0; }, 2000)) << t.row_text(1);
    }
}

TEST(Harness, ResizeReachesTheProgram) {
    Terminal t(echo_program());
    ASSERT_TRUE(shows_at(t, 2, 0, "SIZE 25 80"));
    t.resize(24, 80);
    // The harness's own size changes at once, but the program hears of it later, so its line has
    // to be waited for.
    EXPECT_EQ(t.rows(), 24);
    EXPECT_TRUE(shows_at(t, 2, 0, "SIZE 24 80", 2000));
    t.resize(25, 80);
    EXPECT_TRUE(shows_at(t, 2, 0, "SIZE 25 80", 2000));
}

TEST(Harness, ExitCodesSignalsAndTimeouts) {
    {
        Terminal t(echo_program());
        ASSERT_TRUE(shows(t, "READY"));
        // A wait that runs out reports Running and leaves the child usable, as the next key shows.
        EXPECT_EQ(t.wait_for_exit(100).kind, e2e::Exit::Kind::Running);  // still waiting for a key
        t.send_text("q");
        auto e = t.wait_for_exit(3000);
        EXPECT_TRUE(e.exited_with(3));
        // 71 is the hex of "q", the key that ended the program, so this text was written just
        // before the exit.
        EXPECT_TRUE(t.text_at(1, 0, "IN 71")) << t.screen_text();  // last output was drained
    }
    {
        Terminal t(echo_program());
        ASSERT_TRUE(shows(t, "READY"));
        t.kill_child(SIGTERM);
        auto e = t.wait_for_exit(3000);
        // Death by a signal is reported as a kind of its own, with the signal number, and not as
        // an exit code.
        EXPECT_EQ(e.kind, e2e::Exit::Kind::Signaled);
        EXPECT_EQ(e.signal, SIGTERM);
    }
    {
        e2e::Options o;
        o.argv = {"/nonexistent/program"};
        Terminal t(o);
        // A program that can't be started doesn't fail the constructor. It shows up as a child
        // that exited with 127, the code shells use for a command not found.
        EXPECT_TRUE(t.wait_for_exit(3000).exited_with(127));
    }
    {
        Terminal t(shell("printf 'ONE\\n'; sleep 10"));
        // The failed wait must not disturb the terminal: the text that did arrive is still found
        // afterwards.
        EXPECT_FALSE(t.wait_for_text("TWO", 300));
        EXPECT_TRUE(shows(t, "ONE"));
    }
}

TEST(Harness, TerminalModesAreTracked) {
    {
        Terminal t(echo_program({"--alt"}));
        ASSERT_TRUE(shows(t, "READY"));
        EXPECT_TRUE(t.alt_screen_entered());
        // 1003 is xterm's reporting of all mouse motion, and 1049 below is the alternate screen.
        EXPECT_EQ(t.dec_mode(1003), true);
        EXPECT_FALSE(t.terminal_restored());
        t.send_text("q");
        ASSERT_TRUE(t.wait_for_exit(3000).exited_with(3));
        EXPECT_TRUE(t.terminal_restored());
        EXPECT_EQ(t.dec_mode(1049), false);
    }
    {
        // The same exit code as above but modes left on, which shows that the restored state is
        // judged from the terminal and not from how the program ended.
        Terminal t(echo_program({"--alt", "--dirty"}));
        ASSERT_TRUE(shows(t, "READY"));
        t.send_text("q");
        ASSERT_TRUE(t.wait_for_exit(3000).exited_with(3));
        EXPECT_FALSE(t.terminal_restored());
    }
}

TEST(Harness, ByteCountsAndSettle) {
    // Sequences split between reads still count as modes; bytes are exact.
    Terminal t(shell("printf 'abc\\033[?10'; sleep 0.3; printf '49h'; sleep 0.3; printf 'defgh'; sleep 5"));
    ASSERT_TRUE(shows(t, "abc"));
    // The quiet time must be longer than the script's pauses of 0.3 seconds, or settling could end
    // in one of them, before "defgh" is written.
    t.settle(700, 3000);
    // Switching to the alternate screen leaves the cursor where "abc" had put it, hence column 3.
    EXPECT_TRUE(t.text_at(0, 3, "defgh")) << t.screen_text();
    EXPECT_TRUE(t.alt_screen_entered());
    // In order: "abc", the five bytes from ESC to "10", "49h" and "defgh", 16 in all. Bytes of
    // control sequences count like text.
    EXPECT_EQ(t.bytes_total(), 3u + 5u + 3u + 5u);
    t.mark_bytes();
    EXPECT_EQ(t.bytes_since_mark(), 0u);
}

TEST(Harness, LargeInputWhileTheProgramWritesDoesNotStall) {
    // The echo program writes three bytes for every byte read.
    Terminal t(echo_program());
    ASSERT_TRUE(shows(t, "READY"));
    // A harness that wrote all this before reading would deadlock once the buffers were full in
    // both directions, each side blocked on its write. The "q" comes last so that the program
    // reads everything first.
    t.send_text(std::string(200000, 'a') + "q");
    EXPECT_TRUE(t.wait_for_exit(10000).exited_with(3));
    // 200001 bytes read make at least 600003 written, so the bound fails if the tail of the output
    // is lost.
    EXPECT_GT(t.bytes_total(), 600000u);
}

TEST(Harness, EnvironmentWorkingDirectoryAndDrives) {
    // Drive letters are taken in either case, while the folders behind them are lower case, "c"
    // and "d".
    e2e::DriveMap drives("cD");
    e2e::Options o =
        shell("printf 'PWD=%s\\nC=%s\\nD=%s\\nT=%s L=%s X=%s\\n' \"$PWD\" \"$KIVEL_DRIVE_C\" \"$KIVEL_DRIVE_D\" "
              "\"$TERM\" \"$LANG\" \"$EXTRA\"; ls; sleep 5");
    o.cwd = drives.drive('C');
    o.env = drives.env();
    // Added after the assignment above, which would otherwise replace it.
    o.env.emplace_back("EXTRA", "yes");
    drives.temp().write_file("c/NOTE.TXT", "hello\r\n");
    EXPECT_EQ(drives.temp().read_file("c/NOTE.TXT"), std::optional<std::string>("hello\r\n"));
    Terminal t(o);
    // ls runs after the printf, so once its output shows, the lines checked below are there too.
    ASSERT_TRUE(shows(t, "NOTE.TXT"));
    EXPECT_TRUE(t.text_at(0, 0, "PWD=" + drives.drive('C').string())) << t.screen_text();
    EXPECT_TRUE(t.text_at(1, 0, "C=" + drives.drive('C').string()));
    EXPECT_TRUE(t.text_at(2, 0, "D=" + drives.drive('D').string()));
    EXPECT_TRUE(t.text_at(3, 0, "T=xterm-256color L=C.UTF-8 X=yes")) << t.screen_text();
    auto root = drives.temp().path();
    EXPECT_TRUE(std::filesystem::is_directory(root / "d"));
    // The temporary tree goes with its owner.
    {
        e2e::TempDir gone;
        root = gone.path();
    }
    EXPECT_FALSE(std::filesystem::exists(root));
}

// A child never sees the home of the user running the tests: it gets one of
// its own, or the test's, with the shell history inside it, no XDG folder
// of the user's, and a temporary folder that goes when the child's run is
// over.
TEST(Harness, EveryChildHasAHomeHistoryAndTemporaryFolderOfItsOwn) {
    namespace fs = std::filesystem;
    const char* user_home = std::getenv("HOME");
    e2e::TempDir mine;
    // The last argument 0 keeps a value that is already set. Without any value in the parent, the
    // check that none reaches the child would prove nothing.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
        setenv(name, "/users-own-folder", 0);
    // Standard output carries the three paths, one to a line, and standard error only the joined
    // XDG values, so it stays empty when none got through. The touched file means that the
    // temporary folder isn't empty when it has to be removed.
    const std::string script = "printf '%s\\n%s\\n%s\\n' \"$HOME\" \"$HISTFILE\" \"$TMPDIR\"; touch \"$TMPDIR/left\"; "
                               "printf '%s' \"$XDG_CONFIG_HOME$XDG_DATA_HOME$XDG_STATE_HOME$XDG_CACHE_HOME\" >&2";
    for (bool own_home : {false, true}) {
        SCOPED_TRACE(own_home ? "the test's HOME" : "no HOME given");
        e2e::Options o;
        o.argv = {"/bin/sh", "-c", script};
        if (own_home) o.env = {{"HOME", mine.path().string()}};
        const auto c = e2e::run_captured(o);
        ASSERT_EQ(c.code, 0) << c.err;
        std::istringstream lines(c.out);
        std::string home, history, tmp;
        std::getline(lines, home);
        std::getline(lines, history);
        std::getline(lines, tmp);
        if (own_home) {
            EXPECT_EQ(home, mine.path().string());
        }
        if (user_home) {
            EXPECT_NE(fs::path(home), fs::path(user_home));
        }
        EXPECT_TRUE(home.starts_with(fs::temp_directory_path().string())) << home;
        EXPECT_EQ(history, (fs::path(home) / ".bash_history").string());
        EXPECT_FALSE(tmp.empty());
        EXPECT_FALSE(fs::exists(tmp)) << "the child's temporary folder outlived it: " << tmp;
        EXPECT_EQ(c.err, "") << "the user's XDG folders reached the child";
    }
}

TEST(Harness, FakeTimeStartsAtTheDateAndRuns) {
    ASSERT_FALSE(e2e::faketime_library().empty()) << "libfaketime not installed";
    e2e::Options o = shell("date '+A %Y-%m-%d %H:%M:%S'; sleep 2; date '+B %Y-%m-%d %H:%M:%S'; sleep 5");
    o.fake_time = "1994-03-16 10:00:00";
    double start = e2e::now_ms();
    Terminal t(o);
    // The last digit of the seconds is left out, so a start up to nine seconds late still matches.
    ASSERT_TRUE(shows(t, "A 1994-03-16 10:00:0"));
    ASSERT_TRUE(shows(t, "B 1994-03-16 10:00:0", 5000));
    // The clock runs at its normal rate and sleeps take real time; the upper
    // bounds leave room for a loaded machine.
    double elapsed = e2e::now_ms() - start;
    EXPECT_GE(elapsed, 1900.0);
    EXPECT_LT(elapsed, 9000.0);
    auto b = t.find_text("B 1994");
    ASSERT_TRUE(b);
    // "B 1994-03-16 10:00:" is 19 characters long, so the two after it are the seconds: "02" gives
    // 2.
    int secs = std::stoi(t.row_text(b->row).substr(b->col + 19, 2));
    EXPECT_GE(secs, 2);
    EXPECT_LE(secs, 8);
}

}  // namespace
