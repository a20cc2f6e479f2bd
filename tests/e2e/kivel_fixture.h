// Common ground of the program's end-to-end tests: a temporary drive C:
// with an empty note directory C:\NOTES\, configured copies of the program
// made by setopt, and runs under a fixed date.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "harness.h"
#include "screen_wait.h"

namespace e2e {

inline constexpr const char* KIVEL_TODAY = "1994-03-16 10:00:00";  // a Wednesday

class KivelE2E : public ::testing::Test {
protected:
    DriveMap drives{"C"};
    std::filesystem::path notes = drives.drive('C') / "notes";

    void SetUp() override {
        if (!std::filesystem::exists(build_path("kivel")) || !std::filesystem::exists(build_path("setopt")))
            GTEST_SKIP() << "kivel or setopt not built";
        std::filesystem::create_directories(notes);
    }

    // A copy of the program configured for C:\NOTES\ with further setopt options.
    std::string copy(std::vector<std::string> options = {}) const {
        const std::string kv = (drives.temp().path() / "kv").string();
        std::vector<std::string> args = {build_path("setopt"), build_path("kivel"), kv, "--note-dir", "C:\\NOTES\\"};
        args.insert(args.end(), options.begin(), options.end());
        EXPECT_EQ(run_quiet(args), 0);
        // The iCalendar module beside the copy, as an install keeps it.
        std::error_code ec;
        std::filesystem::create_symlink(build_path("kivel-ical.so"), drives.temp().path() / "kivel-ical.so", ec);
        return kv;
    }

    Options start(const std::string& program, std::vector<std::string> args = {}) const {
        Options o;
        o.argv = {program};
        o.argv.insert(o.argv.end(), args.begin(), args.end());
        o.env = drives.env();
        o.env.emplace_back("ESCDELAY", "25");
        o.cwd = drives.drive('C');
        o.fake_time = KIVEL_TODAY;
        return o;
    }

    // The whole main screen is drawn, a pull-down open that shows item.
    static ::testing::AssertionResult main_screen(Terminal& t, std::string_view item) {
        auto shown = shows_at(t, 0, 0, "Categories ", 5000);
        if (shown) shown = shows(t, item);
        if (shown) shown = shows(t, "Note Files");
        if (shown) shown = shows_at(t, 24, 0, "**:");
        return shown;
    }
    // The whole main screen is drawn and the Categories pull-down is open.
    static ::testing::AssertionResult main_menu(Terminal& t) { return main_screen(t, "Choose new category"); }

    // From the bar opened on "Categories ": `rights` titles on, `downs`
    // items down to item, Enter.
    static void menu(Terminal& t, int rights, int downs, std::string_view item) {
        for (int i = 0; i < rights; ++i) t.send_key(Key::Right);
        for (int i = 0; i < downs; ++i) t.send_key(Key::Down);
        ASSERT_TRUE(shows(t, item));
        t.send_key(Key::Enter);
    }

    // Answers a prompt once it is on the screen.
    static void answer(Terminal& t, std::string_view prompt, std::string_view text) {
        ASSERT_TRUE(shows(t, prompt));
        t.send_text(text);
        t.send_key(Key::Enter);
    }

    // Write (`rights` titles on from where the bar opens) -> Select Date,
    // one line typed, the note not yet ended.
    static void start_note(Terminal& t, std::string_view date, std::string_view line, int rights = 2) {
        menu(t, rights, 0, "Select Date");
        answer(t, "New Note Date", date);
        ASSERT_TRUE(shows(t, "Enter note until empty line"));
        t.send_text(line);
        t.send_key(Key::Enter);
        ASSERT_TRUE(shows(t, line));
    }
    // The empty line and the default priority end it.
    static void end_note(Terminal& t) {
        t.send_key(Key::Enter);
        answer(t, "Enter priority (A,B,C,D, or E)", "");
    }

    // Esc on the bar ends the program with code 0 and the terminal restored.
    static void quit(Terminal& t) {
        t.send_key(Key::Esc);
        EXPECT_TRUE(t.wait_for_exit(5000).exited_with(0)) << t.screen_text();
        EXPECT_TRUE(t.terminal_restored());
    }

    // This test process as another program holding the note directory's
    // lock, until it lets go or the test ends.
    int held = -1;
    void hold() {
        held = ::open(notes.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    }
    void let_go() {
        if (held >= 0) ::close(held);
        held = -1;
    }
    void TearDown() override { let_go(); }

    void note(const std::string& name, std::string_view bytes) const {
        drives.temp().write_file(std::filesystem::path("c") / "notes" / name, bytes);
    }
    std::optional<std::string> read_note(const std::string& name) const {
        return drives.temp().read_file(std::filesystem::path("c") / "notes" / name);
    }
};

// With the plain configured copy made for each test.
class KivelProgramE2E : public KivelE2E {
protected:
    std::string program;

    void SetUp() override {
        KivelE2E::SetUp();
        if (IsSkipped()) return;
        program = copy();
    }
};

}  // namespace e2e
