// The notes and the phone list kept in step with a CalDAV/CardDAV server
// through vdirsyncer, as a user sets it up: KIVEL's vdirs and another
// machine's meet in the same server collections. The user writes and
// deletes notes and adds phone lines in the screen; the other machine's
// items are written as khal and khard write them; khal and khard read
// KIVEL's vdirs.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <signal.h>
#include <unistd.h>

#include "dav.h"
#include "kivel_fixture.h"

namespace {

namespace fs = std::filesystem;
using e2e::Captured;
using e2e::Key;
using e2e::Terminal;

std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// An item's lines unfolded, its line ends as LF: a server may fold and
// reorder what it was given.
std::string unfolded(std::string text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') continue;
        if (text[i] == '\n' && i + 1 < text.size() && (text[i + 1] == ' ' || text[i + 1] == '\t')) {
            ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

// The items of a vdir, by file name, unfolded.
std::map<std::string, std::string> items(const fs::path& vdir) {
    std::map<std::string, std::string> out;
    if (!fs::is_directory(vdir)) return out;
    for (const auto& e : fs::directory_iterator(vdir))
        if (e.is_regular_file() && e.path().filename().string()[0] != '.')
            out[e.path().filename().string()] = unfolded(read(e.path()));
    return out;
}

// How many items of a vdir have a line that is exactly `line`.
int items_with(const fs::path& vdir, const std::string& line) {
    int n = 0;
    for (const auto& [name, text] : items(vdir))
        if (("\n" + text).find("\n" + line + "\n") != std::string::npos) ++n;
    return n;
}

// Every file under the folders with its bytes and its time of change.
using Snapshot = std::map<std::string, std::pair<std::string, fs::file_time_type>>;
Snapshot snapshot(const std::vector<fs::path>& folders) {
    Snapshot out;
    for (const fs::path& folder : folders)
        for (const auto& e : fs::recursive_directory_iterator(folder))
            if (e.is_regular_file()) out[e.path().string()] = {read(e.path()), e.last_write_time()};
    return out;
}

// The files made, changed (bytes or time) or gone between two snapshots.
std::vector<std::string> changed(const Snapshot& before, const Snapshot& after) {
    std::vector<std::string> out;
    for (const auto& [path, file] : after)
        if (const auto was = before.find(path); was == before.end() || was->second != file) out.push_back(path);
    for (const auto& [path, file] : before)
        if (!after.count(path)) out.push_back(path);
    return out;
}

// Replaces a file as an editor or khal does: a new file renamed over it.
void replace_file(const fs::path& path, const std::string& bytes) {
    const fs::path tmp = path.parent_path() / ("." + path.filename().string() + ".new");
    std::ofstream(tmp, std::ios::binary) << bytes;
    fs::rename(tmp, path);
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

class SyncE2E : public e2e::KivelE2E {
protected:
    std::string kv;
    std::unique_ptr<e2e::DavSync> dav;
    fs::path home;

    void SetUp() override {
        KivelE2E::SetUp();
        if (IsSkipped()) return;
        if (const std::string missing = e2e::dav_tools_missing(); !missing.empty()) GTEST_SKIP() << missing;
        kv = copy();
        home = drives.temp().path() / "home";
        fs::create_directories(home / ".config");
        dav = std::make_unique<e2e::DavSync>();
        const Captured found = dav->discover();
        ASSERT_EQ(found.code, 0) << found.out << found.err;
        ASSERT_TRUE(fs::is_directory(dav->kivel_calendar()) && fs::is_directory(dav->other_contacts())) << found.out;
    }

    // The program in the test's one home: the sync's memory stays from
    // one run to the next there, and nowhere else.
    e2e::Options in_home(e2e::Options o) const {
        const auto own = own_home();
        o.env.insert(o.env.end(), own.begin(), own.end());
        return o;
    }
    // HOME and the XDG folders that would otherwise be the user's.
    std::vector<std::pair<std::string, std::string>> own_home() const {
        return {{"HOME", home.string()},
                {"XDG_CONFIG_HOME", (home / ".config").string()},
                {"XDG_DATA_HOME", (home / ".local" / "share").string()},
                {"XDG_STATE_HOME", (home / ".local" / "state").string()},
                {"XDG_CACHE_HOME", (home / ".cache").string()}};
    }
    Captured run(std::vector<std::string> args) const { return e2e::run_captured(in_home(start(kv, std::move(args)))); }
    Captured sync_ics() const { return run({"--sync-ics", dav->kivel_calendar().string()}); }
    Captured sync_vcf() const { return run({"--sync-vcf", dav->kivel_contacts().string()}); }
    // What KIVEL's vdirs hold reaches the other machine's, or the other way.
    static ::testing::AssertionResult carried(const Captured& r) {
        if (r.code == 0) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "vdirsyncer sync ended with " << r.code << ":\n" << r.out << r.err;
    }
    ::testing::AssertionResult carry_out() const { return carried(dav->carry_out()); }
    ::testing::AssertionResult carry_in() const { return carried(dav->carry_in()); }
    std::string listed(const std::string& date) const { return run({"--list", date}).out; }

    // Another program (khal, khard) with the test's home, its
    // configuration written there first.
    Captured peer(std::vector<std::string> argv, const std::string& config_path, const std::string& config) const {
        fs::create_directories((home / config_path).parent_path());
        std::ofstream(home / config_path) << config;
        e2e::Options o;
        o.argv = std::move(argv);
        o.cwd = home;
        o.env = own_home();
        o.env.insert(o.env.end(), {{"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}});
        return e2e::run_captured(o);
    }
    Captured khal(const fs::path& vdir, std::vector<std::string> args) const {
        args.insert(args.begin(), "khal");
        return peer(std::move(args), ".config/khal/config",
                    "[calendars]\n[[notes]]\npath = " + vdir.string() +
                        "\n[locale]\ntimeformat = %H:%M\ndateformat = %m/%d/%y\nlongdateformat = %m/%d/%y\n"
                        "datetimeformat = %m/%d/%y %H:%M\nlongdatetimeformat = %m/%d/%y %H:%M\n");
    }
    Captured khard(const fs::path& vdir, std::vector<std::string> args) const {
        args.insert(args.begin(), "khard");
        return peer(std::move(args), ".config/khard/khard.conf",
                    "[addressbooks]\n[[book]]\npath = " + vdir.string() + "\n");
    }

    // In the screen: Write -> Select Date, one line, the default priority.
    void write_in_screen(Terminal& t, const std::string& date, const std::string& line) {
        ASSERT_NO_FATAL_FAILURE(start_note(t, date, line));
        end_note(t);
        ASSERT_TRUE(shows(t, "Select Date"));  // back on the bar, the note written
    }
};

// The set-up as a user's: the server holds both collections, each side its
// two vdirs; and the server stops when the set-up goes.
TEST_F(SyncE2E, TheServerHoldsBothCollectionsAndStopsWithTheSetUp) {
    const pid_t server = dav->server_pid();
    ASSERT_GT(server, 0);
    for (const fs::path& vdir :
         {dav->kivel_calendar(), dav->kivel_contacts(), dav->other_calendar(), dav->other_contacts()})
        EXPECT_TRUE(fs::is_directory(vdir)) << vdir;
    const fs::path stored = dav->folder() / "server" / "collections" / "collection-root" / "kivel";
    EXPECT_TRUE(fs::is_directory(stored / "calendar"));
    EXPECT_TRUE(fs::is_directory(stored / "contacts"));
    EXPECT_TRUE(carry_out());
    EXPECT_EQ(kill(server, 0), 0);
    dav.reset();
    EXPECT_FALSE(fs::exists("/proc/" + std::to_string(server)));
}

// Out to the other machine and back: a note written in the screen reaches
// it; an item changed there, one made there with khal and one deleted there
// change the note files to match, every other note byte for byte.
TEST_F(SyncE2E, NotesGoOutAndTheOtherMachinesChangesComeBack) {
    note("AA031894.NT2", "Lunch with Ann\r\nat the corner\r\n...\r\n");
    note("AA031994.NT3", "Call the plumber\r\n...\r\n");
    {
        Terminal t(in_home(start(kv)));
        ASSERT_TRUE(main_menu(t));
        write_in_screen(t, "3/17", "Dentist at nine");
        if (HasFatalFailure()) return;
        quit(t);
    }
    ASSERT_EQ(read_note("AA031794.NT3"), "Dentist at nine\r\n...\r\n");
    Captured r = sync_ics();
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    ASSERT_TRUE(carry_out());
    EXPECT_EQ(items(dav->other_calendar()).size(), 3u);
    EXPECT_EQ(items_with(dav->other_calendar(), "SUMMARY:Dentist at nine"), 1);
    EXPECT_EQ(items_with(dav->other_calendar(), "SUMMARY:Call the plumber"), 1);

    // khal reads KIVEL's vdir as it is.
    const Captured shown =
        khal(dav->kivel_calendar(), {"list", "--day-format", "", "--format", "{start-date} {title}", "03/17/94", "3d"});
    EXPECT_EQ(shown.code, 0) << shown.err;
    EXPECT_EQ(shown.out, "03/17/94 Dentist at nine\n03/18/94 Lunch with Ann\n03/19/94 Call the plumber\n");

    // On the other machine: the dentist moves to ten, the plumber goes, and
    // khal adds a note for the 21st.
    for (const auto& [name, text] : items(dav->other_calendar())) {
        const fs::path file = dav->other_calendar() / name;
        if (text.find("SUMMARY:Dentist at nine\n") != std::string::npos)
            replace_file(file, replaced(read(file), "Dentist at nine", "Dentist at ten"));
        if (text.find("SUMMARY:Call the plumber\n") != std::string::npos) fs::remove(file);
    }
    const Captured made = khal(dav->other_calendar(), {"new", "-a", "notes", "03/21/94", "Pick up the car"});
    ASSERT_EQ(made.code, 0) << made.out << made.err;
    ASSERT_TRUE(carry_in());
    r = sync_ics();
    EXPECT_EQ(r.code, 0) << r.out << r.err;

    EXPECT_EQ(read_note("AA031894.NT2"), "Lunch with Ann\r\nat the corner\r\n...\r\n");
    EXPECT_FALSE(fs::exists(notes / "AA031994.NT3"));
    EXPECT_EQ(listed("3/17/94"), "Category AA:General Notes, priority C\n  Dentist at ten\n  ...\n");
    EXPECT_EQ(listed("3/19/94"), "");
    const std::string car = listed("3/21/94");
    EXPECT_NE(car.find("\n  Pick up the car\n"), std::string::npos) << car;
    // And all of it is what the other machine holds too.
    ASSERT_TRUE(carry_out());
    EXPECT_EQ(items(dav->other_calendar()).size(), 3u);
    EXPECT_EQ(items_with(dav->other_calendar(), "SUMMARY:Dentist at ten"), 1);
    EXPECT_EQ(items_with(dav->other_calendar(), "SUMMARY:Dentist at nine"), 0);

    // What the sync remembers is kept in the user's state folder, none of it
    // in the note directory.
    for (const auto& e : fs::directory_iterator(notes)) {
        const std::string name = e.path().filename().string();
        EXPECT_TRUE(name == "kivel.cat" || (name.size() == 12 && name.substr(8, 3) == ".NT")) << name;
    }
    EXPECT_FALSE(fs::is_empty(home / ".local" / "state" / "kivel" / "sync"));
}

// A note deleted in the screen leaves the other machine; a note changed on
// both sides is kept in both versions, here and there; and a sync with
// nothing new after that changes no byte anywhere.
TEST_F(SyncE2E, DeletesConflictsAndASyncWithNothingNew) {
    note("AA031794.NT1", "Goes away\r\n...\r\n");
    note("AA031894.NT2", "Meeting at two\r\n...\r\n");
    note("AA032094.NT3", "Stays as it is\r\n...\r\n");
    Captured r = sync_ics();
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    ASSERT_TRUE(carry_out());
    ASSERT_EQ(items(dav->other_calendar()).size(), 3u);

    {
        Terminal t(in_home(start(kv)));
        ASSERT_TRUE(main_menu(t));
        menu(t, 5, 0, "Delete a Note");
        ASSERT_TRUE(shows(t, "Choose a note to delete"));
        ASSERT_TRUE(shows(t, "AA 03/17/94 Thursday A"));  // the first one
        t.send_key(Key::Enter);
        answer(t, "Delete this note?", "y");
        ASSERT_TRUE(gone(t, "Goes away"));
        quit(t);
    }
    ASSERT_FALSE(fs::exists(notes / "AA031794.NT1"));
    // The meeting changes here and on the other machine before either syncs.
    note("AA031894.NT2", "Meeting at three\r\n...\r\n");
    for (const auto& [name, text] : items(dav->other_calendar()))
        if (text.find("SUMMARY:Meeting at two\n") != std::string::npos) {
            const fs::path file = dav->other_calendar() / name;
            replace_file(file, replaced(read(file), "Meeting at two", "Meeting at four"));
        }
    ASSERT_TRUE(carry_in());
    r = sync_ics();
    EXPECT_EQ(r.code, 1) << r.out << r.err;  // the conflict is reported
    EXPECT_NE((r.out + r.err).find("conflict"), std::string::npos) << r.out << r.err;
    const std::string both = listed("3/18/94");
    EXPECT_NE(both.find("\n  Meeting at three\n"), std::string::npos) << both;
    EXPECT_NE(both.find("\n  Meeting at four\n"), std::string::npos) << both;
    EXPECT_EQ(read_note("AA032094.NT3"), "Stays as it is\r\n...\r\n");

    ASSERT_TRUE(carry_out());
    EXPECT_EQ(items_with(dav->other_calendar(), "SUMMARY:Goes away"), 0);
    EXPECT_EQ(items_with(dav->other_calendar(), "SUMMARY:Meeting at three"), 1);
    EXPECT_EQ(items_with(dav->other_calendar(), "SUMMARY:Meeting at four"), 1);
    EXPECT_EQ(items_with(dav->other_calendar(), "SUMMARY:Stays as it is"), 1);
    EXPECT_EQ(items(dav->other_calendar()).size(), 3u);

    // Everything agrees now: another round of syncs touches nothing.
    ASSERT_TRUE(carry_in());
    r = sync_ics();
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    const std::vector<fs::path> sides = {notes, dav->kivel_calendar(), dav->other_calendar()};
    const Snapshot before = snapshot(sides);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        r = sync_ics();
        EXPECT_EQ(r.code, 0) << r.out << r.err;
        ASSERT_TRUE(carry_out());
        ASSERT_TRUE(carry_in());
    }
    EXPECT_EQ(changed(before, snapshot(sides)), std::vector<std::string>{});
    EXPECT_EQ(listed("3/18/94"), both);
}

// The phone list and an address book: a line of PHONE.KVL reaches the other
// machine and khard reads it; a card made there joins the list; a line
// added in the screen reaches the other machine; a card changed or deleted
// there changes or removes its line. The other lines stay as they were.
TEST_F(SyncE2E, PhoneLinesAndCardsGoBothWays) {
    note("PHONE.KVL", "Joe Smith 555-1212 plumber\r\n");
    Captured r = sync_vcf();
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    ASSERT_TRUE(carry_out());
    EXPECT_EQ(items(dav->other_contacts()).size(), 1u);
    EXPECT_EQ(items_with(dav->other_contacts(), "FN:Joe Smith"), 1);
    const Captured book = khard(dav->kivel_contacts(), {"list", "--parsable"});
    EXPECT_EQ(book.code, 0) << book.err;
    EXPECT_NE(book.out.find("\tJoe Smith\t"), std::string::npos) << book.out;

    // A card as khard writes it, on the other machine.
    std::ofstream(dav->other_contacts() / "5f1e0c2a-ann-lee.vcf", std::ios::binary)
        << "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//khard//EN\r\nUID:5f1e0c2a-ann-lee\r\nFN:Ann Lee\r\n"
           "N:Lee;Ann;;;\r\nTEL;TYPE=cell:555-1313\r\nEND:VCARD\r\n";
    ASSERT_TRUE(carry_in());
    r = sync_vcf();
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    const std::string list = read_note("PHONE.KVL").value_or("");
    EXPECT_TRUE(list.starts_with("Joe Smith 555-1212 plumber\r\nAnn Lee 555-1313")) << list;
    EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 2) << list;

    {
        Terminal t(in_home(start(kv)));
        ASSERT_TRUE(main_menu(t));
        menu(t, 4, 4, "Add to Phone List");
        ASSERT_TRUE(shows(t, " Add Phone List Entry "));
        answer(t, "NAME:", "Bob Brown");
        answer(t, "NUMBER:", "555-1414");
        answer(t, "INFO:", "electrician");
        ASSERT_TRUE(shows_at(t, 8, 26, "____"));  // the second INFO, left empty
        t.send_key(Key::Enter);
        EXPECT_TRUE(t.wait_until(
            [&] { return read_note("PHONE.KVL").value_or("").ends_with("Bob Brown 555-1414 electrician\r\n"); }, 3000))
            << read_note("PHONE.KVL").value_or("");
        ASSERT_TRUE(gone(t, " Add Phone List Entry "));
        quit(t);
    }
    EXPECT_TRUE(read_note("PHONE.KVL").value_or("").starts_with(list));
    r = sync_vcf();
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    ASSERT_TRUE(carry_out());
    EXPECT_EQ(items(dav->other_contacts()).size(), 3u);
    EXPECT_EQ(items_with(dav->other_contacts(), "FN:Bob Brown"), 1);
    bool number = false;
    for (const auto& [name, text] : items(dav->other_contacts()))
        if (text.find("FN:Bob Brown\n") != std::string::npos) number = text.find("555-1414") != std::string::npos;
    EXPECT_TRUE(number);

    // On the other machine Joe's card goes and Ann's number changes: the
    // list follows, Bob's line as it was.
    for (const auto& [name, text] : items(dav->other_contacts())) {
        const fs::path file = dav->other_contacts() / name;
        if (text.find("FN:Joe Smith\n") != std::string::npos) fs::remove(file);
        if (text.find("FN:Ann Lee\n") != std::string::npos)
            replace_file(file, replaced(read(file), "555-1313", "555-1919"));
    }
    ASSERT_TRUE(carry_in());
    r = sync_vcf();
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    const std::string now = read_note("PHONE.KVL").value_or("");
    EXPECT_TRUE(now.starts_with("Ann Lee 555-1919")) << now;
    EXPECT_TRUE(now.ends_with("\r\nBob Brown 555-1414 electrician\r\n")) << now;
    EXPECT_EQ(std::count(now.begin(), now.end(), '\n'), 2) << now;

    // Nothing new: neither the list nor a card is written again.
    ASSERT_TRUE(carry_in());
    const std::vector<fs::path> sides = {notes, dav->kivel_contacts(), dav->other_contacts()};
    const Snapshot before = snapshot(sides);
    r = sync_vcf();
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    ASSERT_TRUE(carry_out());
    EXPECT_EQ(changed(before, snapshot(sides)), std::vector<std::string>{});
}

}  // namespace
