// The Search and Phone menus as a user meets them: the note search, the
// phone list search dialling through a pseudo-terminal standing in for the
// modem, a missing phone list, the entry form, editing the list and the browse.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kivel_fixture.h"

namespace {

namespace fs = std::filesystem;
using e2e::Key;
using e2e::Terminal;

class SearchPhoneE2E : public e2e::KivelE2E {
protected:
    void TearDown() override {
        if (master >= 0) close(master);
        if (slave >= 0) close(slave);
    }
    // A modem on COM1; returns the environment setting for it.
    std::pair<std::string, std::string> open_modem() {
        char name[128] = {};
        termios raw{};
        cfmakeraw(&raw);
        EXPECT_EQ(openpty(&master, &slave, name, &raw, nullptr), 0);
        // Not inherited by the program: closing the master here must end the line.
        fcntl(master, F_SETFD, FD_CLOEXEC);
        fcntl(slave, F_SETFD, FD_CLOEXEC);
        return {"KIVEL_COM1", name};
    }
    // Bytes from the modem side until `want` of them came or a second passed.
    std::string modem_bytes(std::size_t want) {
        std::string got;
        while (got.size() < want) {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, 3000) <= 0) break;
            char buf[256];
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0) break;
            got.append(buf, static_cast<std::size_t>(n));
        }
        return got;
    }
    bool nothing_sent() {
        pollfd p{master, POLLIN, 0};
        return poll(&p, 1, 200) == 0;
    }
    int master = -1, slave = -1;
};

TEST_F(SearchPhoneE2E, NoteSearchShowsMatchingNotesOrTheNoMatchMessage) {
    note("AA031694.NT1", "Call Smith\r\nabout the roof\r\n");
    note("AA031794.NT2", "Budget meeting\r\n");
    note("AA031894.NT1", "the blacksmith\r\n");
    Terminal t(start(copy()));
    ASSERT_TRUE(main_menu(t));
    menu(t, 3, 0, "Note Search");
    answer(t, "Enter search string", "smith");
    const std::vector<std::string> lines = {
        "Note for Wednesday  03/16/1994  pri=A.", "Category General Notes", " Call Smith",     " about the roof",
        "Note for Friday  03/18/1994  pri=A.",    "Category General Notes", " the blacksmith",
    };
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) EXPECT_TRUE(shows_at(t, 6 + i, 36, lines[i]));
    EXPECT_TRUE(shows(t, " SEARCH Results "));
    for (int row = 6; row < 24; ++row)  // listed on the left, not found
        EXPECT_EQ(t.text_from(row, 35).find("Budget"), std::string::npos) << t.screen_text();

    ASSERT_TRUE(shows(t, "Phone List Search"));  // the bar is back
    t.send_key(Key::Enter);
    answer(t, "Enter search string", "Zebra .OR. yak");
    EXPECT_TRUE(shows_at(t, 8, 36, "* No Notes Match *"));
    EXPECT_TRUE(shows_at(t, 9, 38, "Zebra .OR. yak"));

    // The phone list search of this menu, without a phone list.
    ASSERT_TRUE(shows(t, "Phone List Search"));
    t.send_key(Key::Down);
    t.send_key(Key::Enter);
    answer(t, "Enter search string", "smith");
    ASSERT_TRUE(shows(t, "No phone list file has been created, use ADD."));
    t.send_key(Key::Enter);
    ASSERT_TRUE(gone(t, "No phone list file"));
    quit(t);
}

// Matches that fill thousands of lines: Esc at the prompt ends the display
// at once, where every other key brings 15 more lines.
TEST_F(SearchPhoneE2E, EscLeavesALongSearchDisplay) {
    std::string lines;
    for (int i = 1; i <= 3000; ++i) lines += "match " + std::to_string(i) + "\r\n";
    note("AA031794.NT1", lines);
    note("AA031894.NT1", lines);
    Terminal t(start(copy()));
    ASSERT_TRUE(main_menu(t)) << t.screen_text();
    menu(t, 3, 0, "Note Search");
    answer(t, "Enter search string", "match");
    ASSERT_TRUE(shows(t, "**** PRESS ANY KEY FOR MORE ****"));
    t.send_text(" ");
    ASSERT_TRUE(shows(t, " match 30"));
    t.send_key(Key::Esc);
    ASSERT_TRUE(gone(t, "**** PRESS ANY KEY FOR MORE ****")) << t.screen_text();
    EXPECT_TRUE(t.find_text(" SEARCH Results ")) << t.screen_text();
    // The menu has the keys again.
    t.send_key(Key::Right);
    ASSERT_TRUE(shows(t, "Search Phone List"));
    t.settle();
    EXPECT_FALSE(t.find_text("**** PRESS ANY KEY FOR MORE ****")) << t.screen_text();
    quit(t);
}

// The pick list as a user reads it: a tab inside a name is one blank and
// a UTF-8 name takes a cell a letter, so every number stands in one column
// and the window's right border just after the widest entry.
TEST_F(SearchPhoneE2E, PhonePickListLinesUpTabsAndAccentedNames) {
    std::string accented;
    for (int i = 0; i < 32; ++i) accented += "\u00e9";
    drives.temp().write_file("c/notes/PHONE.KVL", "Joe Smith 555-1212 plumber\r\n"
                                                  "Mary\tJones\t555-3434\telectrician\r\n" +
                                                      accented + " 555-9876 somebody\r\n");
    Terminal t(start(copy()));
    ASSERT_TRUE(main_menu(t)) << t.screen_text();
    menu(t, 4, 0, "Search Phone List");
    answer(t, "Enter search string", "55");
    ASSERT_TRUE(shows(t, "Select a Phone Entry or Press ESC"));
    ASSERT_TRUE(shows(t, "555-9876"));
    for (const char* number : {"555-1212", "555-3434", "555-9876"}) {
        const auto at = t.find_text(number);
        ASSERT_TRUE(at) << number << "\n" << t.screen_text();
        EXPECT_EQ(at->col, 6 + 32) << number << "\n" << t.screen_text();
    }
    EXPECT_TRUE(t.find_text("Mary Jones......")) << t.screen_text();
    // The inside runs from column 5: the longest entry (40) and 4 cells.
    EXPECT_EQ(t.cell_text(8, 5 + 44), "║") << t.screen_text();
    t.send_key(Key::Esc);
    ASSERT_TRUE(gone(t, "Select a Phone Entry")) << t.screen_text();
    quit(t);
}

TEST_F(SearchPhoneE2E, PhoneSearchPicksAndDialsThroughTheModem) {
    fs::create_directories(notes);
    drives.temp().write_file("c/notes/phone.kvl", "Joe Smith 555-1212 plumber\r\nAnn Jones 612-4444 electrician\r\n");
    auto o = start(copy({"--dialling", "1", "--com-port", "1"}));
    o.env.push_back(open_modem());
    Terminal t(o);
    ASSERT_TRUE(main_menu(t));
    menu(t, 4, 0, "Search Phone List");
    answer(t, "Enter search string", "smith");
    ASSERT_TRUE(shows(t, "Joe Smith" + std::string(23, '.') + "555-1212"));
    EXPECT_TRUE(shows(t, "Select a Phone Entry or Press ESC"));
    EXPECT_FALSE(t.find_text("Ann Jones"));
    t.send_key(Key::F1);
    ASSERT_TRUE(shows(t, "  plumber"));
    t.send_key(Key::Esc);
    ASSERT_TRUE(gone(t, "  plumber"));
    t.send_key(Key::Enter);
    ASSERT_TRUE(shows(t, "DIALING 555-1212"));
    EXPECT_TRUE(shows(t, "**** PRESS ANY KEY TO DISCONNECT MODEM ****"));
    EXPECT_EQ(modem_bytes(17), "ATH1  DT555-1212\r");
    EXPECT_TRUE(nothing_sent());  // the hang-up waits for the key
    t.send_text(" ");
    EXPECT_EQ(modem_bytes(5), "ATH0\r");
    ASSERT_TRUE(gone(t, "DIALING"));

    // Name search without a match.
    ASSERT_TRUE(shows(t, "Name Search"));
    t.send_key(Key::Down);
    t.send_key(Key::Enter);
    answer(t, "Enter search string", "electrician");
    EXPECT_TRUE(shows_at(t, 6, 14, "* No Phone List Entries Match *"));
    EXPECT_TRUE(shows_at(t, 7, 16, "electrician"));
    EXPECT_TRUE(shows_at(t, 22, 21, "**** PRESS ANY KEY TO CONTINUE ****"));
    EXPECT_TRUE(shows(t, " SEARCH Results "));
    t.send_text(" ");
    ASSERT_TRUE(gone(t, "* No Phone List Entries Match *"));

    // Info search, Esc in the pick list: nothing is dialled.
    ASSERT_TRUE(shows(t, "Info Search"));
    t.send_key(Key::Down);
    t.send_key(Key::Enter);
    answer(t, "Enter search string", "plumber .or. electrician");
    ASSERT_TRUE(shows(t, "Ann Jones" + std::string(23, '.') + "612-4444"));
    t.send_key(Key::Esc);
    ASSERT_TRUE(gone(t, "Select a Phone Entry"));
    EXPECT_TRUE(nothing_sent());
    quit(t);
}

TEST_F(SearchPhoneE2E, AddToAMissingListThenBrowse) {
    Terminal t(start(copy()));  // dialling not installed
    ASSERT_TRUE(main_menu(t));
    menu(t, 4, 3, "Browse Phone List");
    ASSERT_TRUE(shows(t, "No phone list file has been created, use ADD."));
    t.send_key(Key::Enter);
    ASSERT_TRUE(gone(t, "No phone list file"));

    ASSERT_TRUE(shows(t, "Add to Phone List"));
    t.send_key(Key::Down);
    t.send_key(Key::Enter);
    ASSERT_TRUE(shows(t, " Add Phone List Entry "));
    answer(t, "NAME:", "Joe Smith");
    answer(t, "NUMBER:", "555-1212");
    answer(t, "INFO:", "plumber");
    ASSERT_TRUE(shows_at(t, 8, 26, "____"));  // the second INFO
    t.send_text("evenings only");
    t.send_key(Key::Enter);
    const std::optional<std::string> joe("Joe Smith 555-1212 plumber |  evenings only\r\n");
    EXPECT_TRUE(t.wait_until([&] { return drives.temp().read_file("c/notes/PHONE.KVL") == joe; }, 3000));
    ASSERT_TRUE(gone(t, " Add Phone List Entry "));

    ASSERT_TRUE(shows(t, "Browse Phone List"));
    t.send_key(Key::Up);
    t.send_key(Key::Enter);
    ASSERT_TRUE(shows(t, "Phone List Browse"));
    EXPECT_TRUE(shows_at(t, 12, 15, "Joe Smith"));
    EXPECT_TRUE(shows_at(t, 12, 48, "555-1212"));
    EXPECT_TRUE(shows_at(t, 14, 15, "plumber"));
    EXPECT_TRUE(shows_at(t, 15, 13, "  evenings only"));
    EXPECT_TRUE(shows_at(t, 17, 21, "****  ESC to Quit, D to Dial   ****"));
    t.send_text("d");
    ASSERT_TRUE(shows(t, "KIVEL is not installed for dialing, Run SETOPT."));
    t.send_key(Key::Enter);
    ASSERT_TRUE(gone(t, "Phone List Browse"));

    // A file named with "@" is appended as it stands; a missing one is refused.
    drives.temp().write_file("c/club.txt", "Al 555-0001 chair\nBo 555-0002 treasurer\n");
    ASSERT_TRUE(shows(t, "Add to Phone List"));
    t.send_key(Key::Down);
    t.send_key(Key::Enter);
    answer(t, "NAME:", "@missing.txt");
    ASSERT_TRUE(shows(t, "Alternate input file not found."));
    t.send_key(Key::Enter);
    ASSERT_TRUE(gone(t, " Add Phone List Entry "));
    t.send_key(Key::Enter);
    ASSERT_TRUE(shows(t, " Add Phone List Entry "));
    answer(t, "NAME:", "@c:\\club.txt");
    const std::optional<std::string> both("Joe Smith 555-1212 plumber |  evenings only\r\n"
                                          "Al 555-0001 chair\r\nBo 555-0002 treasurer\r\n");
    EXPECT_TRUE(t.wait_until([&] { return drives.temp().read_file("c/notes/PHONE.KVL") == both; }, 3000))
        << *drives.temp().read_file("c/notes/PHONE.KVL");
    EXPECT_TRUE(gone(t, " Add Phone List Entry "));
    quit(t);
}

TEST_F(SearchPhoneE2E, PortThatDoesNotExistIsNamedAtOnce) {
    drives.temp().write_file("c/notes/PHONE.KVL", "Joe Smith 555-1212 plumber\r\n");
    auto o = start(copy({"--dialling", "1", "--com-port", "2"}));
    o.env.emplace_back("KIVEL_COM2", (drives.temp().path() / "no-such-port").string());
    Terminal t(o);
    ASSERT_TRUE(main_menu(t));
    menu(t, 4, 3, "Browse Phone List");
    ASSERT_TRUE(shows_at(t, 12, 15, "Joe Smith"));
    t.settle();
    const double start_ms = e2e::now_ms();
    t.send_text("D");
    ASSERT_TRUE(shows(t, "Can not send to serial port COM2.  1"));
    EXPECT_LT(e2e::now_ms() - start_ms, 1000);
    EXPECT_FALSE(t.find_text("DIALING"));
    t.send_key(Key::Enter);
    ASSERT_TRUE(gone(t, "Can not send"));
    EXPECT_FALSE(t.find_text("DIALING"));
    quit(t);
}

TEST_F(SearchPhoneE2E, APortThatFailedIsOpenedAgainAtTheNextDial) {
    // COM1 is a link to a pseudo-terminal; the modem goes away during a
    // call, and a new one takes its place.
    drives.temp().write_file("c/notes/PHONE.KVL", "Joe Smith 555-1212 plumber\r\n");
    const fs::path port = drives.temp().path() / "modem";
    fs::create_symlink(open_modem().second, port);
    auto o = start(copy({"--dialling", "1", "--com-port", "1"}));
    o.env.emplace_back("KIVEL_COM1", port.string());
    Terminal t(o);
    ASSERT_TRUE(main_menu(t)) << t.screen_text();
    menu(t, 4, 3, "Browse Phone List");
    ASSERT_TRUE(shows_at(t, 12, 15, "Joe Smith"));
    t.send_text("D");
    ASSERT_TRUE(shows(t, "**** PRESS ANY KEY TO DISCONNECT MODEM ****"));
    EXPECT_EQ(modem_bytes(17), "ATH1  DT555-1212\r");
    close(master);
    close(slave);
    master = slave = -1;
    t.send_text(" ");
    ASSERT_TRUE(shows(t, "Can not send to serial port COM1.  3"));
    t.send_key(Key::Enter);
    ASSERT_TRUE(gone(t, "Can not send")) << t.screen_text();

    fs::remove(port);
    fs::create_symlink(open_modem().second, port);
    ASSERT_TRUE(shows(t, "Browse Phone List"));
    t.send_key(Key::Enter);
    ASSERT_TRUE(shows_at(t, 12, 15, "Joe Smith"));
    t.send_text("D");
    ASSERT_TRUE(shows(t, "**** PRESS ANY KEY TO DISCONNECT MODEM ****"));
    EXPECT_EQ(modem_bytes(17), "ATH1  DT555-1212\r");
    t.send_text(" ");
    EXPECT_EQ(modem_bytes(5), "ATH0\r");
    ASSERT_TRUE(gone(t, "DIALING")) << t.screen_text();
    EXPECT_FALSE(t.find_text("Can not send")) << t.screen_text();
    quit(t);
}

TEST_F(SearchPhoneE2E, EditPhoneListAsksForTheEditorAndRunsItOnTheList) {
    drives.temp().write_file("c/notes/phone.kvl", "Joe Smith 555-1212 plumber\r\n");
    const fs::path bin = drives.temp().path() / "bin";
    drives.temp().write_file("bin/addline", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n"
                                            "printf 'Ann Jones 612-4444 electrician\\r\\n' >> \"$2\"\n");
    fs::permissions(bin / "addline", fs::perms::owner_all);
    auto o = start(copy());
    const char* path = std::getenv("PATH");
    o.env.emplace_back("PATH", bin.string() + ":" + (path ? path : "/usr/bin:/bin"));
    Terminal t(o);
    ASSERT_TRUE(main_menu(t));
    menu(t, 4, 5, "Edit Phone List");
    answer(t, "Enter the path to your editor.", "addline");
    answer(t, "Enter editor parameters that preceed file name.", "-n");
    answer(t, "Enter editor parameters that follow file name.", "");
    ASSERT_TRUE(shows(t, "Use SETOPT.EXE to set parameter permanently, press any key"));
    t.send_text("x");
    // The editor had the list's host path, as it is named on the disk.
    EXPECT_TRUE(t.wait_until([&] { return drives.temp().read_file("bin/addline.args").has_value(); }, 3000));
    const auto args = drives.temp().read_file("bin/addline.args");
    ASSERT_TRUE(args);
    EXPECT_EQ(*args, "-n\n" + (notes / "phone.kvl").string() + "\n");
    ASSERT_TRUE(shows_at(t, 24, 0, "**:", 5000));
    ASSERT_TRUE(shows(t, "Edit Phone List"));

    // The search reads the list as the editor left it.
    for (int i = 0; i < 5; ++i) t.send_key(Key::Up);
    t.send_key(Key::Enter);
    answer(t, "Enter search string", "electrician");
    ASSERT_TRUE(shows(t, "Ann Jones" + std::string(23, '.') + "612-4444"));
    t.send_key(Key::Esc);
    ASSERT_TRUE(gone(t, "Select a Phone Entry"));
    quit(t);
}

}  // namespace
