// A note file far larger than any note (100 MB, most of it a hole) beside
// a small one: every reader takes the note only as far as the bound of
// what a note may hold, says so where it shows the note, and the small
// note is never hidden by it.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kivel_fixture.h"

namespace {

namespace fs = std::filesystem;
using e2e::Key;
using e2e::shows;
using e2e::Terminal;

constexpr const char* REST = "** The rest is not shown **";

class HugeNoteE2E : public e2e::KivelProgramE2E {
protected:
    // The small note and the huge one (priority B) of a day of March 1994.
    void notes_of(int day) const {
        const std::string date = "AA03" + std::to_string(day) + "94";
        note(date + ".NT1", "hello small\r\n");
        note(date + ".NT2", "big start\r\n");
        fs::resize_file(notes / (date + ".NT2"), std::uintmax_t{100} << 20);
    }
    // Pages through a shown note (the blanks of the hole) until text shows;
    // a key goes only to a page that asks for one, never to what follows.
    static bool page_until(Terminal& t, std::string_view text) {
        for (int pages = 0; pages < 1000 && !t.find_text(text); ++pages) {
            if (t.find_text("PRESS ANY KEY")) t.send_text(" ");
            t.settle(10);
        }
        return t.wait_for_text(text, 3000);
    }
};

TEST_F(HugeNoteE2E, TheListingsTakeItOnlyAsFarAsTheBound) {
    notes_of(16);
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--today"}, {"--list", "16"}}) {
        SCOPED_TRACE(args.front());
        const e2e::Captured r = e2e::run_captured(start(program, args));
        EXPECT_EQ(r.code, 0) << r.err;
        const std::string start =
            "Category AA:General Notes, priority A\n  hello small\nCategory AA:General Notes, priority B\n  big start\n";
        EXPECT_EQ(r.out.substr(0, start.size()), start);
        EXPECT_LT(r.out.size(), 200u * 1024);
        EXPECT_TRUE(r.out.ends_with("\n  " + std::string(REST) + "\n"))
            << r.out.substr(r.out.size() - std::min<std::size_t>(r.out.size(), 100));
    }
}

TEST_F(HugeNoteE2E, SearchCopyAndPrintTakeItOnlyAsFarAsTheBound) {
    notes_of(17);  // not today: the start shows no note
    Terminal t(start(program));
    ASSERT_TRUE(main_menu(t)) << t.screen_text();

    // Both notes match; the small one's result is shown, no memory runs out.
    for (int i = 0; i < 3; ++i) t.send_key(Key::Right);
    ASSERT_TRUE(shows(t, "Note Search"));
    t.send_key(Key::Enter);
    answer(t, "Enter search string", "hello .or. start");
    ASSERT_TRUE(t.wait_for_text(" SEARCH Results ", 5000)) << t.screen_text();
    EXPECT_TRUE(shows(t, " hello small"));
    EXPECT_TRUE(shows(t, "Note for Thursday  03/17/1994  pri=B."));
    EXPECT_TRUE(shows(t, " big start"));
    EXPECT_FALSE(t.find_text("Insufficient memory")) << t.screen_text();
    ASSERT_TRUE(page_until(t, "Phone List Search")) << t.screen_text();
    EXPECT_TRUE(t.find_text(REST)) << t.screen_text();
    t.send_key(Key::Left);

    // A copy of it is refused, and nothing is made.
    t.send_key(Key::Down);
    t.send_key(Key::Down);
    ASSERT_TRUE(shows(t, "Copy a Note"));
    t.send_key(Key::Enter);
    ASSERT_TRUE(shows(t, "Choose a note to copy"));
    t.send_key(Key::Down);
    t.send_key(Key::Enter);
    ASSERT_TRUE(page_until(t, "Copy to Date")) << t.screen_text();
    answer(t, "Copy to Date", "3/20");
    ASSERT_TRUE(t.wait_for_text("Note too long to copy - AA031794.NT2", 5000)) << t.screen_text();
    t.send_key(Key::Enter);
    ASSERT_TRUE(gone(t, "Note too long to copy")) << t.screen_text();
    EXPECT_FALSE(fs::exists(notes / "AA032094.NT2"));
    ASSERT_TRUE(shows(t, "Range of Dates"));

    // A print to a file ends the note with the line that says it is cut.
    for (int i = 0; i < 3; ++i) t.send_key(Key::Right);
    for (int i = 0; i < 3; ++i) t.send_key(Key::Down);
    ASSERT_TRUE(shows(t, "Print Notes"));
    t.send_key(Key::Enter);
    answer(t, "Note Date for printing", "3/17/94");
    answer(t, "Enter output file name (default is printer)", "C:\\HUGE.LST");
    ASSERT_TRUE(
        t.wait_until([&] { return fs::exists(drives.drive('C') / "HUGE.LST") && t.find_text("System Access"); }, 5000))
        << t.screen_text();
    t.settle(300);
    const std::string printed = drives.temp().read_file("c/HUGE.LST").value_or("");
    EXPECT_LT(printed.size(), 200u * 1024);
    EXPECT_NE(printed.find("    hello small\r\n"), std::string::npos);
    EXPECT_NE(printed.find("    big start\r\n"), std::string::npos);
    EXPECT_NE(printed.find("    " + std::string(REST) + "\r\n"), std::string::npos);
    quit(t);
}

}  // namespace
