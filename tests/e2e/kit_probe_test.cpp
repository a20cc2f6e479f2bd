// The kit's terminal backend driven through the probe program in a real pty.
// The probe's window: 10x40, inside at screen row 3, column 5, double border,
// attribute 0x1E, "READY" at window row 0 col 1, "KEY <code>" on window row 1,
// the 'x' cell at window row 5 col 1.
#include "harness.h"
#include "screen_wait.h"

#include <csignal>
#include <cstdio>
#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

namespace {

using e2e::Key;
using e2e::Terminal;

constexpr int kTop = 3, kLeft = 5;  // inside of the window on the screen
constexpr int kRows = 10, kCols = 40;
constexpr int kKeyRow = kTop + 1;
// In screen coordinates this is row 8, column 6, the one cell that the probe's 'x' key is expected
// to change.
constexpr e2e::Pos kToggle{kTop + 5, kLeft + 1};

// A missing probe binary throws, so the test fails instead of being skipped. The columns stay at
// the harness default; a test that wants a short screen passes its own row count.
e2e::Options probe(std::vector<std::string> args = {}, int rows = 25) {
    std::string path = e2e::build_path("kit_probe");
    if (!std::filesystem::exists(path)) throw std::runtime_error("kit_probe is not built: " + path);
    e2e::Options o;
    o.argv = {path};
    o.argv.insert(o.argv.end(), args.begin(), args.end());
    o.rows = rows;
    return o;
}

// Looks at the screen as it is now and does not wait, so callers poll it through wait_until before
// they rely on the window.
bool ready(const Terminal& t) { return t.text_at(kTop, kLeft + 1, "READY"); }

// "KEY <code>" followed by its padding, so KEY 13 is not taken for KEY 138.
bool shows_key(const Terminal& t, int code) {
    return t.row_text(kKeyRow).find("KEY " + std::to_string(code) + " ") != std::string::npos;
}

TEST(KitProbe, WindowBorderTitleAndColours) {
    Terminal t(probe());
    ASSERT_TRUE(t.wait_until([&] { return ready(t); }, 5000)) << t.screen_text();
    t.settle();
    // The border lies one cell outside the window's inside: top 3 - 1 = 2, bottom 3 + 10 = 13,
    // left 5 - 1 = 4, right 5 + 40 = 45.
    const int top = kTop - 1, bottom = kTop + kRows, left = kLeft - 1, right = kLeft + kCols;
    struct Cell {
        int row, col;
        char32_t ch;
    } cells[] = {
        {top, left, U'╔'},         {top, kLeft, U'═'},           {top, right, U'╗'},         {kTop, left, U'║'},
        {bottom - 1, right, U'║'}, {bottom, left, U'╚'},         {bottom, kLeft + 20, U'═'}, {bottom, right, U'╝'},
        {kTop, kLeft + 1, U'R'},   {kTop + 7, kLeft + 30, U' '},  // text and a blank inside
    };
    for (const auto& c : cells) {
        SCOPED_TRACE("row " + std::to_string(c.row) + " col " + std::to_string(c.col));
        EXPECT_EQ(t.cell_char(c.row, c.col), c.ch) << t.screen_text();
        // Attribute 0x1E: PC yellow (14) on blue (1).
        EXPECT_EQ(t.cell_fg(c.row, c.col), e2e::pc_to_ansi(0xE));
        EXPECT_EQ(t.cell_bg(c.row, c.col), e2e::pc_to_ansi(0x1));
    }
    // The loop compares with what pc_to_ansi returns. Naming the two colours here checks the same
    // corner without that function, so a mistake in its mapping cannot hide.
    EXPECT_EQ(t.cell_fg(top, left), e2e::ansi::BrightYellow);
    EXPECT_EQ(t.cell_bg(top, left), e2e::ansi::Blue);
    // Nothing of the window beyond its border.
    EXPECT_NE(t.cell_bg(top - 1, left), e2e::ansi::Blue);
    EXPECT_NE(t.cell_bg(bottom, right + 1), e2e::ansi::Blue);

    auto title = t.find_text(" Probe ");
    ASSERT_TRUE(title) << t.screen_text();
    EXPECT_EQ(title->row, top);
    // Doubling avoids half columns. The title is 7 cells wide and the inside's doubled centre is 2
    // * 5 + 40 = 50. A title at column 21 gives 49 and at column 22 gives 51, both within the
    // tolerance of 2; columns 20 and 23 give 47 and 53 and fail.
    int centre_twice = 2 * title->col + 7;  // 2 x the title's centre
    EXPECT_NEAR(centre_twice, 2 * kLeft + kCols, 2) << t.row_text(top);
    // Column + 1 steps over the title's leading blank to its first letter.
    EXPECT_EQ(t.cell_fg(top, title->col + 1), e2e::ansi::BrightYellow);
    EXPECT_EQ(t.cell_bg(top, title->col + 1), e2e::ansi::Blue);
    EXPECT_EQ(t.cell_char(top, title->col + 1), U'P');
}

TEST(KitProbe, XtermKeySequencesArriveAsKitCodes) {
    Terminal t(probe());
    ASSERT_TRUE(t.wait_until([&] { return ready(t); }, 5000)) << t.screen_text();
    // Neighbouring cases differ in code, so each shows as a change.
    struct Case {
        const char* name;
        // The raw bytes written to the pty. F1 is tried in two encodings with Up between them, so
        // the second 128 has to replace a 141 and cannot be left over from the first.
        std::string bytes;
        int code;
    } cases[] = {
        {"F1 ESC O P", e2e::key_bytes(Key::F1), 128},
        {"Up", e2e::key_bytes(Key::Up), 141},
        {"F1 ESC [ 1 1 ~", "\x1b[11~", 128},
        {"Down", e2e::key_bytes(Key::Down), 142},
        {"Right", e2e::key_bytes(Key::Right), 155},
        {"Left", e2e::key_bytes(Key::Left), 139},
        {"Home", e2e::key_bytes(Key::Home), 138},
        {"End", e2e::key_bytes(Key::End), 140},
        {"PgUp", e2e::key_bytes(Key::PgUp), 154},
        {"PgDn", e2e::key_bytes(Key::PgDn), 156},
        {"Backspace 127", e2e::key_bytes(Key::Backspace), 8},
        {"Enter", e2e::key_bytes(Key::Enter), 13},
        {"Tab", e2e::key_bytes(Key::Tab), 9},
        {"a", "a", 97},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        t.send_raw(c.bytes);
        EXPECT_TRUE(t.wait_until([&] { return shows_key(t, c.code); }, 2000)) << t.row_text(kKeyRow);
    }

    // A lone Esc is a key after the short Esc delay, not a stuck prefix.
    double worst = 0;
    for (int round = 0; round < 3; ++round) {
        // Puts 97 back on the key row, otherwise the 27 of the round before would satisfy the wait
        // for Esc at once.
        t.send_text("a");
        ASSERT_TRUE(t.wait_until([&] { return shows_key(t, 97); }, 2000));
        // The clock starts before the key is sent, so the figure covers the Esc delay, the probe's
        // redraw and the polling of the wait.
        double start = e2e::now_ms();
        t.send_key(Key::Esc);
        ASSERT_TRUE(t.wait_until([&] { return shows_key(t, 27); }, 2000)) << t.row_text(kKeyRow);
        worst = std::max(worst, e2e::now_ms() - start);
    }
    std::printf("Esc latency (worst of 3): %.1f ms\n", worst);
    RecordProperty("esc_latency_ms", static_cast<int>(worst));
    EXPECT_LT(worst, 100.0);
}

TEST(KitProbe, TooSmallTerminalWaitsUntilItGrows) {
    // One row short of the 25 that the probe needs.
    Terminal t(probe({}, 24));
    auto message = [&] { return t.find_text("80x25"); };
    ASSERT_TRUE(t.wait_until([&] { return message().has_value(); }, 5000)) << t.screen_text();
    auto at = *message();
    // The message gives columns before rows, while resize takes rows first.
    EXPECT_NE(t.row_text(at.row).find("80x24"), std::string::npos) << t.row_text(at.row);
    EXPECT_NEAR(at.row, 12, 2);  // centred
    EXPECT_FALSE(ready(t));

    t.resize(25, 80);
    ASSERT_TRUE(t.wait_until([&] { return ready(t); }, 3000)) << t.screen_text();
    // READY alone would not prove that the border was drawn again too.
    EXPECT_EQ(t.cell_char(kTop - 1, kLeft - 1), U'╔');
    EXPECT_FALSE(message().has_value()) << t.screen_text();

    // Shrinking again brings the message back, growing the window again.
    t.resize(24, 80);
    ASSERT_TRUE(t.wait_until([&] { return message().has_value(); }, 3000)) << t.screen_text();
    t.resize(25, 80);
    // Both conditions sit in one wait, so a half-drawn screen that meets just one of them is not
    // accepted.
    ASSERT_TRUE(t.wait_until([&] { return ready(t) && !message(); }, 3000)) << t.screen_text();
    // The program still takes keys.
    t.send_key(Key::Up);
    EXPECT_TRUE(t.wait_until([&] { return shows_key(t, 141); }, 2000)) << t.screen_text();
}

TEST(KitProbe, IdleWaitSleepsUntilAKey) {
    Terminal t(probe({"--idle-test"}));
    ASSERT_TRUE(shows(t, "IDLE WAIT", 8000));
    t.settle();
    // The probe gets no input during this time. These two seconds are the base for the CPU limit
    // below: 40000 us of 2000000 us is 2%.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    t.send_text("z");
    ASSERT_TRUE(shows(t, "IDLE SLEEPS"));
    t.settle();
    auto cpu = t.find_text("IDLE CPU ");
    auto calls = t.find_text("IDLE CALLS ");
    auto sleeps = t.find_text("IDLE SLEEPS ");
    ASSERT_TRUE(cpu && calls && sleeps) << t.screen_text();
    // A figure that sscanf cannot read stays at -1, and the lower bounds below then fail.
    long us = -1, n = -1, s = -1;
    std::sscanf(t.text_from(cpu->row, cpu->col).c_str(), "IDLE CPU %ld US", &us);
    std::sscanf(t.text_from(calls->row, calls->col).c_str(), "IDLE CALLS %ld", &n);
    std::sscanf(t.text_from(sleeps->row, sleeps->col).c_str(), "IDLE SLEEPS %ld", &s);
    std::printf("idle: %ld us CPU in 2 s, %ld idle calls, %ld sleeps\n", us, n, s);
    RecordProperty("idle_cpu_us", static_cast<int>(us));
    // Must stop the test here, because an unread -1 would pass the upper limit that follows.
    ASSERT_GE(us, 0) << t.row_text(cpu->row);
    EXPECT_LT(us, 40000);  // under 2% of one CPU
    // Nothing came but the key: the wait did not come back until it did
    // (the callback before the wait, once after the key, and the end).
    EXPECT_GE(n, 1);
    EXPECT_LE(n, 3);
    EXPECT_GE(s, 0);
    EXPECT_LE(s, 3);
}

// Every cell's text and colours.
std::vector<std::string> snapshot(const Terminal& t) {
    // Cells are stored row by row, so the cell at row r, column c has index r * cols + c.
    // OneChangedCellSendsFewBytes relies on this order.
    std::vector<std::string> cells;
    for (int r = 0; r < t.rows(); ++r)
        for (int c = 0; c < t.cols(); ++c)
            cells.push_back(t.cell_text(r, c) + "/" + std::to_string(t.cell_fg(r, c)) + "/" +
                            std::to_string(t.cell_bg(r, c)));
    return cells;
}

TEST(KitProbe, OneChangedCellSendsFewBytes) {
    Terminal t(probe());
    ASSERT_TRUE(t.wait_until([&] { return ready(t); }, 5000)) << t.screen_text();
    // Output still arriving from the start would otherwise be counted after the mark.
    t.settle(200);
    // The second round toggles the cell back, so both directions are measured whichever letter is
    // there first.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        auto before = snapshot(t);
        char32_t old = t.cell_char(kToggle.row, kToggle.col);
        // Set after the snapshot and before the key, so the count holds what the key causes.
        t.mark_bytes();
        t.send_text("x");
        ASSERT_TRUE(t.wait_until([&] { return t.cell_char(kToggle.row, kToggle.col) != old; }, 2000))
            << t.screen_text();
        // The cell may change before the last bytes of the update have come, such as a cursor
        // move; they belong to the count and to the second snapshot.
        t.settle(200);
        std::printf("one cell: %llu bytes\n", static_cast<unsigned long long>(t.bytes_since_mark()));
        RecordProperty("one_cell_bytes", static_cast<int>(t.bytes_since_mark()));
        EXPECT_LT(t.bytes_since_mark(), 64u);
        char32_t now = t.cell_char(kToggle.row, kToggle.col);
        EXPECT_TRUE((old == U'A' && now == U'B') || (old == U'B' && now == U'A'))
            << "toggled from " << int(old) << " to " << int(now);
        // Only that cell changed.
        auto after = snapshot(t);
        int others = 0;
        // On an 80-column screen the toggled cell has index 8 * 80 + 6 = 646 and is left out of
        // the comparison.
        for (size_t i = 0; i < after.size(); ++i)
            if (after[i] != before[i] && i != size_t(kToggle.row * t.cols() + kToggle.col)) ++others;
        EXPECT_EQ(others, 0) << t.screen_text();
    }
}

TEST(KitProbe, EndsWithTheTerminalRestored) {
    struct Case {
        const char* name;
        // Chooses between kill_child and the 'q' key; signal is not read when this is false.
        bool by_signal;
        int signal;
    } cases[] = {{"q", false, 0}, {"SIGTERM", true, SIGTERM}, {"SIGHUP", true, SIGHUP}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Terminal t(probe());
        ASSERT_TRUE(t.wait_until([&] { return ready(t); }, 5000)) << t.screen_text();
        // Without this, a probe that never took the screen would pass the restore checks below.
        EXPECT_TRUE(t.alt_screen_entered());
        if (c.by_signal)
            t.kill_child(c.signal);
        else
            t.send_text("q");
        auto e = t.wait_for_exit(3000);
        if (c.by_signal) {
            // The probe has to die of the signal itself after restoring the terminal; catching it
            // and exiting with a code would fail here.
            EXPECT_EQ(e.kind, e2e::Exit::Kind::Signaled);
            EXPECT_EQ(e.signal, c.signal);
        } else {
            EXPECT_TRUE(e.exited_with(0)) << int(e.kind) << " " << e.code << " " << e.signal;
        }
        // Mode 1049 is xterm's alternate screen; a 1 in the failure text means the terminal was
        // still on it.
        EXPECT_TRUE(t.terminal_restored()) << "alt " << t.dec_mode(1049).value_or(false);
        EXPECT_TRUE(t.cursor_visible());
    }
}

}  // namespace
