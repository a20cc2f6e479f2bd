// The program against a hostile user: FIFOs, directories and device links
// beside the note files, a category code that is a path, options of any
// length, terminals far too small.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kivel_fixture.h"

namespace {

namespace fs = std::filesystem;
using e2e::Key;
using e2e::Terminal;

class HardeningE2E : public e2e::KivelE2E {};

TEST_F(HardeningE2E, TwinsOfTodaysNotesNeitherHangNorHideThem) {
    // Each note of today has a twin whose name differs only in case (or
    // not at all): a FIFO, a directory, a link to /dev/zero.
    note("aa031694.nt1", "note one\r\n");
    fs::create_directory(notes / "AA031694.NT1");
    note("aa031694.nt2", "note two\r\n");
    fs::create_symlink("/dev/zero", notes / "AA031694.NT2");
    note("aa031694.nt3", "note three\r\n");
    ASSERT_EQ(mkfifo((notes / "Aa031694.NT3").c_str(), 0600), 0);
    note("aa031694.nt5", "note five\r\n");
    ASSERT_EQ(mkfifo((notes / "AA031694.NT5").c_str(), 0600), 0);
    // A FIFO and a device link without a regular twin are no notes at all.
    ASSERT_EQ(mkfifo((notes / "AB031694.NT1").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", notes / "AB031694.NT2");

    Terminal t(start(copy()));
    ASSERT_TRUE(main_menu(t));
    for (const char* text : {"  note one", "  note two", "  note three", "  note five"}) EXPECT_TRUE(shows(t, text));
    EXPECT_FALSE(t.find_text("AB:")) << t.screen_text();
    quit(t);
}

TEST_F(HardeningE2E, ACategoryCodeThatIsAPathIsRefused) {
    // A note file in the drive root that "\A" would reach.
    drives.temp().write_file("c/AA031694.NT1", "from the drive root\r\n");
    const std::string kv = copy();
    {
        Terminal t(start(kv, {"/C=\\A"}));
        ASSERT_TRUE(shows(t, "/C option without category code  4", 5000));
        t.send_text(" ");
        ASSERT_TRUE(main_menu(t));
        EXPECT_FALSE(t.find_text("from the drive root")) << t.screen_text();
        EXPECT_FALSE(t.find_text("UNKNOWN CATEGORY")) << t.screen_text();
        quit(t);
    }
    {
        // With "/N" the root file must not make the day look due.
        Terminal t(start(kv, {"/C=\\A", "/N"}));
        ASSERT_TRUE(shows(t, "/C option without category code  4", 5000));
        t.send_text(" ");
        EXPECT_TRUE(t.wait_for_exit(5000).exited_with(0)) << t.screen_text();
        EXPECT_TRUE(t.terminal_restored());
    }
}

TEST_F(HardeningE2E, AnOptionsLengthIsShownWhole) {
    Terminal t(start(copy(), {"/D=C:\\" + std::string(100000, 'x')}));
    ASSERT_TRUE(shows(t, "Option too long /D=C:\\" + std::string(26, 'X') + "  100005", 5000));
    t.send_text(" ");
    ASSERT_TRUE(main_menu(t));
    quit(t);
}

TEST_F(HardeningE2E, TheTooSmallMessageShowsTheSizeAtAnySize) {
    const struct Case {
        int rows, cols;
        std::vector<std::string> lines;
    } cases[] = {
        {5, 20, {"KIVEL needs a screen", "of 80x25; this one", "is 20x5.", "Esc or q ends KIVEL."}},
        {10, 40, {"KIVEL needs a screen of 80x25; this one", "is 40x10.", "Esc or q ends KIVEL."}},
    };
    const std::string kv = copy();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cols);
        e2e::Options o = start(kv);
        o.rows = c.rows;
        o.cols = c.cols;
        Terminal t(o);
        for (const auto& line : c.lines) EXPECT_TRUE(shows(t, line, 5000));
        t.resize(25, 80);
        ASSERT_TRUE(main_menu(t));
        quit(t);
    }
}

}  // namespace
