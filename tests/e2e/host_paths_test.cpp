// Where a Linux user types a host path ("/..." or "~/..."): the print file,
// the editor and the file it edits, "@file" lines of the note entry and the
// phone form; and --note-dir for the screen and the listings. Each names
// the host file as typed, long names, blanks and capitals kept.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kivel_fixture.h"

namespace {

namespace fs = std::filesystem;
using e2e::Key;
using e2e::Terminal;

// Gives each test a home folder outside drive C:, so that a file landing in the wrong one of the
// two can be told apart. The tests type a path at a prompt or pass it as an argument, then look on
// the host for the exact name and content. Several plant a second file or folder, with a similar
// name or other text, that a wrong lookup would hit.
class HostPathsE2E : public e2e::KivelProgramE2E {
protected:
    fs::path home = drives.temp().path() / "home";  // not drive C:

    void SetUp() override {
        KivelProgramE2E::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be checked for
        // here before going on.
        if (IsSkipped()) return;
        fs::create_directories(home);
    }
    e2e::Options start_here(std::vector<std::string> args = {}) const {
        auto o = start(program, std::move(args));
        // "~" in the typed paths stands for this folder, and at_home() reads the results back from
        // it.
        o.env.emplace_back("HOME", home.string());
        return o;
    }
    std::optional<std::string> at_home(const std::string& name) const {
        return drives.temp().read_file(fs::path("home") / name);
    }
};

TEST_F(HostPathsE2E, PrintNotesToHostFilesAsTyped) {
    note("AA031694.NT1", "Call the plumber\r\n");
    // Differs from the first target in case only. A lookup that ignored case would overwrite it,
    // which the check after the loop would catch.
    drives.temp().write_file("home/p2 notes.txt", "someone else's");
    const std::string absolute = (drives.temp().path() / "P2.txt").string();
    // An accented letter, CP437 in the field, is the host's UTF-8 in a host path.
    std::vector<std::pair<std::string, fs::path>> targets = {{"~/P2 Notes.txt", home / "P2 Notes.txt"},
                                                             {"~/Caf\u00e9.txt", home / "Caf\u00e9.txt"}};
    // The length depends on the machine's temporary folder, so this case is dropped where the path
    // would not fit the field.
    if (absolute.size() <= 32) targets.emplace_back(absolute, absolute);  // what the prompt takes
    Terminal t(start_here());
    ASSERT_TRUE(main_menu(t)) << t.screen_text();
    // The menu stays open between prints, and its bar stays on Print Notes. So only the first
    // round moves down three entries, and later ones move nowhere.
    for (int i = 0; i < 5; ++i) t.send_key(Key::Right);
    for (std::size_t i = 0; i < targets.size(); ++i) {
        SCOPED_TRACE(targets[i].first);
        menu(t, 0, i == 0 ? 3 : 0, "Print Notes");
        answer(t, "Note Date for printing", "3/16/94");
        answer(t, "Enter output file name (default is printer)", targets[i].first);
        EXPECT_TRUE(t.wait_until([&] { return fs::exists(targets[i].second); }, 3000)) << t.screen_text();
        // The file exists as soon as it is opened. Settling gives the program time to finish
        // writing, or to show an error, before either is checked.
        t.settle();
        EXPECT_FALSE(t.find_text("Can not open print file.")) << t.screen_text();
        std::ifstream in(targets[i].second, std::ios::binary);
        const std::string printed{std::istreambuf_iterator<char>(in), {}};
        EXPECT_NE(printed.find("    Call the plumber\r\n"), std::string::npos) << printed;
    }
    EXPECT_EQ(at_home("p2 notes.txt"), "someone else's");
    quit(t);
}

TEST_F(HostPathsE2E, TheEditorAndItsFileByHostPathAsTyped) {
    // Two editors whose paths differ in case only: the one typed runs.
    for (const auto& [dir, word] : {std::pair{"bin/Add Line", "typed"}, std::pair{"BIN/ADD LINE", "capitals"}}) {
        // Each script appends its own word to the file it is given, so the edited file tells which
        // of the two ran.
        drives.temp().write_file(fs::path("home") / dir, std::string("#!/bin/sh\necho ") + word + " >> \"$1\"\n");
        // The scripts can't be run without the execute permission.
        fs::permissions(home / dir, fs::perms::owner_all);
    }
    Terminal t(start_here());
    ASSERT_TRUE(main_menu(t)) << t.screen_text();
    for (int i = 0; i < 5; ++i) t.send_key(Key::Right);
    menu(t, 0, 2, "Text Editor");
    answer(t, "Enter the path to your editor.", "~/bin/Add Line");
    // With no parameters before or after it, the file name is the editor's first argument, the $1
    // of the script.
    answer(t, "Enter editor parameters that preceed file name.", "");
    answer(t, "Enter editor parameters that follow file name.", "");
    ASSERT_TRUE(t.wait_for_text("Use SETOPT.EXE to set parameter permanently, press any key", 3000)) << t.screen_text();
    t.send_text("x");
    answer(t, "What file do you want to edit", "~/My Notes.TXT");
    // The exact comparison also fails if the other editor ran or if this one ran twice.
    EXPECT_TRUE(t.wait_until([&] { return at_home("My Notes.TXT") == "typed\n"; }, 3000)) << t.screen_text();
    EXPECT_FALSE(fs::exists(drives.drive('C') / "My Notes.TXT"));
    ASSERT_TRUE(shows(t, "Text Editor"));
    quit(t);
}

TEST_F(HostPathsE2E, AtFileLinesOfTheNoteEntryAndThePhoneFormByHostPath) {
    drives.temp().write_file("home/Lines File.txt", "first line\nsecond line\n");
    drives.temp().write_file("home/More Phones.txt", "Al 555-0001 chair\n");
    Terminal t(start_here());
    ASSERT_TRUE(main_menu(t)) << t.screen_text();
    menu(t, 2, 0, "Select Date");
    answer(t, "New Note Date", "3/17");
    ASSERT_TRUE(shows(t, "Enter note until empty line"));
    // The first return ends the "@" line, the second enters the empty line that ends the note.
    t.send_text("@~/Lines File.txt\r\r");
    answer(t, "Enter priority (A,B,C,D, or E)", "");
    // The empty priority answer gives C, hence .NT3. The host file's bare line feeds are stored as
    // CR LF, and the closing "..." line is added.
    EXPECT_TRUE(t.wait_until([&] { return read_note("AA031794.NT3") == "first line\r\nsecond line\r\n...\r\n"; }, 3000))
        << t.screen_text();

    ASSERT_TRUE(shows(t, "Select Date"));
    menu(t, 2, 4, "Add to Phone List");
    answer(t, "NAME:", "@~/More Phones.txt");
    // Here too the line feed becomes CR LF. The whole content is waited for, since the file may
    // exist before it is complete.
    EXPECT_TRUE(
        t.wait_until([&] { return drives.temp().read_file("c/notes/PHONE.KVL") == "Al 555-0001 chair\r\n"; }, 3000))
        << t.screen_text();
    quit(t);
}

TEST_F(HostPathsE2E, NoteDirForTheScreenAndTheListings) {
    // Both directories hold a note of the same name, so only the text shows which one was read.
    drives.temp().write_file("home/Work Notes/AA031694.NT1", "From the work notes\r\n");
    note("AA031694.NT1", "From C:\\NOTES\r\n");
    // The option is given with its value as a separate argument, after "=", and as /D=, with and
    // without a closing slash. Both output streams are compared whole, so an extra message fails
    // the case.
    const struct {
        std::vector<std::string> args;
        int code;
        std::string out, err;
    } listings[] = {
        {{"--today", "--note-dir", "~/Work Notes"},
         0,
         "Category AA:General Notes, priority A\n  From the work notes\n",
         ""},
        {{"--note-dir=~/Work Notes/", "--today"},
         0,
         "Category AA:General Notes, priority A\n  From the work notes\n",
         ""},
        {{"--today", "--note-dir", "C:\\NOTES\\"}, 0, "Category AA:General Notes, priority A\n  From C:\\NOTES\n", ""},
        // A directory that is missing is named as the host has it too.
        {{"--today", "/D=C:\\GONE\\"},
         2,
         "",
         "kv: ERROR: Base directory (\\GONE) not found. (host path " + (drives.drive('C') / "GONE").string() + ")\n"},
    };
    for (const auto& c : listings) {
        SCOPED_TRACE(c.args.front());
        const e2e::Captured r = e2e::run_captured(start_here(c.args));
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
    EXPECT_FALSE(fs::exists(home / "Work Notes" / "kivel.cat"));  // the listings change nothing

    Terminal t(start_here({"--note-dir", "~/Work Notes"}));
    ASSERT_TRUE(main_menu(t)) << t.screen_text();
    // The list cuts the line to its column, after 16 characters here, while the pane beside it has
    // the full text.
    EXPECT_TRUE(shows_at(t, 6, 1, "AA 03/16/1994 A  From the work no"));
    EXPECT_TRUE(shows_at(t, 7, 36, "  From the work notes"));
    quit(t);
    // The full screen creates this file in the chosen directory, unlike the listings checked
    // above.
    EXPECT_TRUE(fs::exists(home / "Work Notes" / "kivel.cat"));
}

// A host directory of any length, and a relative one: in the folder the
// program is started in, on drive C: or outside it.
TEST_F(HostPathsE2E, LongAndRelativeNoteDirsForTheListings) {
    std::string long_dir = (drives.temp().path() / "long-").string();
    // Pads the path to 90 characters or more: a start of 40 gets 50, one of 85 gets 10 and ends at
    // 95. The cap at 80 keeps the unsigned subtraction from wrapping when the temporary path is
    // itself longer than 90.
    long_dir += std::string(90 - std::min<std::size_t>(long_dir.size(), 80), 'n');
    ASSERT_GE(long_dir.size(), 90u);
    // Paths given to write_file start at the temporary root, so only the last part of the long
    // path is passed.
    drives.temp().write_file(fs::path(long_dir).filename() / "AA031694.NT1", "From the long one\r\n");
    drives.temp().write_file("other/notes2/AA031694.NT1", "From the other folder\r\n");
    drives.temp().write_file("c/sub/notes2/AA031694.NT1", "From C:\\SUB\r\n");
    // Not expected in any case below; it would show up if the option were ignored in favour of the
    // usual directory.
    note("AA031694.NT1", "From C:\\NOTES\r\n");
    // "notes2" is typed twice with different start folders and must find different notes.
    // "..\notes2", started in C:\SUB\NOTES2, goes up to SUB and back down, so it finds the same
    // note as the case before it.
    const struct {
        std::string dir;
        fs::path cwd;
        std::string line;
    } cases[] = {
        {long_dir, drives.drive('C'), "  From the long one\n"},
        {"notes2", drives.temp().path() / "other", "  From the other folder\n"},
        {"notes2", drives.drive('C') / "sub", "  From C:\\SUB\n"},
        {"..\\notes2", drives.drive('C') / "sub" / "notes2", "  From C:\\SUB\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dir + " in " + c.cwd.string());
        e2e::Options o = start_here({"--note-dir", c.dir, "--today"});
        o.cwd = c.cwd;
        const e2e::Captured r = e2e::run_captured(o);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, "Category AA:General Notes, priority A\n" + c.line);
        EXPECT_EQ(r.err, "");
    }
}

TEST_F(HostPathsE2E, ARelativePrintFileLandsInTheStartFolder) {
    note("AA031694.NT1", "Call the plumber\r\n");
    const fs::path folder = drives.temp().path() / "elsewhere";  // not on drive C:
    // Made beforehand with other capitals than are typed below: "SUB\Rel2.txt" must land in this
    // existing folder, with the file name kept as typed.
    fs::create_directories(folder / "Sub");
    e2e::Options o = start_here();
    o.cwd = folder;
    Terminal t(o);
    ASSERT_TRUE(main_menu(t)) << t.screen_text();
    for (int i = 0; i < 5; ++i) t.send_key(Key::Right);
    // Three entries down to Print Notes the first time, then none, as the bar stays there.
    int downs = 3;
    for (const auto& [typed, lands] :
         {std::pair{"rel.txt", folder / "rel.txt"}, std::pair{"SUB\\Rel2.txt", folder / "Sub" / "Rel2.txt"}}) {
        SCOPED_TRACE(typed);
        menu(t, 0, downs, "Print Notes");
        downs = 0;
        answer(t, "Note Date for printing", "3/16/94");
        answer(t, "Enter output file name (default is printer)", typed);
        EXPECT_TRUE(t.wait_until([&] { return fs::exists(lands); }, 3000)) << t.screen_text();
        t.settle();
        std::ifstream in(lands, std::ios::binary);
        const std::string printed{std::istreambuf_iterator<char>(in), {}};
        EXPECT_NE(printed.find("    Call the plumber\r\n"), std::string::npos) << printed;
    }
    // Neither the root of drive C: nor the home folder may stand in for the start folder.
    EXPECT_FALSE(fs::exists(drives.drive('C') / "rel.txt"));
    EXPECT_FALSE(fs::exists(home / "rel.txt"));
    quit(t);
}

}  // namespace
