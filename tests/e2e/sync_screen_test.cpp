// A sync of the notes with a vdir while the full-screen program works on
// the same note directory: the note the user types and the notes the sync
// brings are all kept, each once, and the screen lists the synced notes
// at its next refresh.
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "sync_fixture.h"

namespace {

namespace fs = std::filesystem;
using e2e::Captured;
using e2e::Key;
using e2e::Terminal;
using e2e::whole_file;

class SyncScreenE2E : public e2e::SyncFoldersE2E {
protected:
    e2e::Options screen() const {
        e2e::Options o = start(kv);
        o.env.emplace_back("XDG_STATE_HOME", state.string());
        return o;
    }

    // The items' summaries, how often the vdir holds each.
    std::map<std::string, int> summaries() const {
        std::map<std::string, int> out;
        for (const auto& e : fs::directory_iterator(vdir)) {
            if (e.path().extension() != ".ics") continue;
            const std::string bytes = whole_file(e.path());
            const std::size_t at = bytes.find("\r\nSUMMARY:");
            if (at != std::string::npos) ++out[bytes.substr(at + 10, bytes.find('\r', at + 10) - at - 10)];
        }
        return out;
    }

    // One note synced out; then, there, its item changed and a new one
    // added, as a calendar program would.
    void changed_there() {
        note("AA031794.NT3", "Dentist at nine\r\n...\r\n");
        const Captured first = sync();
        ASSERT_EQ(first.code, 0) << first.out << first.err;
        bool found = false;
        for (const auto& e : fs::directory_iterator(vdir)) {
            std::string bytes = whole_file(e.path());
            for (std::size_t at = 0; (at = bytes.find("Dentist at nine", at)) != std::string::npos;)
                bytes.replace(at, 15, "Dentist at ten!");
            const fs::path tmp = vdir / ".changed";
            std::ofstream(tmp, std::ios::binary) << bytes;
            fs::rename(tmp, e.path());
            found = true;
        }
        ASSERT_TRUE(found);
        std::ofstream(vdir / "car.ics", std::ios::binary)
            << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//other//EN\r\nBEGIN:VEVENT\r\nUID:car-1\r\n"
               "DTSTAMP:19940301T000000Z\r\nDTSTART;VALUE=DATE:19940321\r\nSUMMARY:Pick up the car\r\n"
               "END:VEVENT\r\nEND:VCALENDAR\r\n";
    }

    // Everything once: the typed note beside the changed one in its file,
    // the new one in its own; and the sync after it sends the typed note.
    void all_there_once() {
        const std::map<std::string, int> wanted = {
            {"AA031794.NT3: Dentist at ten!\r\n...\r\n", 1},
            {"AA031794.NT3: Typed in the screen\r\n...\r\n", 1},
            {"AA032194.NT3: Pick up the car\r\n...\r\n", 1},
        };
        EXPECT_EQ(note_counts(true), wanted);
        const Captured after = sync();
        EXPECT_EQ(after.code, 0) << after.out << after.err;
        EXPECT_EQ(note_counts(true), wanted);
        const std::map<std::string, int> items = {
            {"Dentist at ten!", 1}, {"Typed in the screen", 1}, {"Pick up the car", 1}};
        EXPECT_EQ(summaries(), items);
        const Captured again = sync();
        EXPECT_EQ(again.out, "nothing new\n") << again.err;
    }
};

// The sync runs while the user types a note into the file it changes: the
// note ends up beside the synced one, and the refresh after the note is
// written lists the synced notes, the changed one by its new first line.
TEST_F(SyncScreenE2E, ASyncWhileANoteIsTypedLosesNothingAndIsListedAtTheNextRefresh) {
    ASSERT_NO_FATAL_FAILURE(changed_there());
    Terminal t(screen());
    ASSERT_TRUE(main_menu(t));
    ASSERT_TRUE(shows(t, "AA 03/17/1994 C  Dentist at nine"));
    ASSERT_NO_FATAL_FAILURE(start_note(t, "3/17", "Typed in the screen", 2));

    const Captured r = sync();
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "1 note added, 1 note changed\n") << r.err;

    ASSERT_NO_FATAL_FAILURE(end_note(t));
    ASSERT_TRUE(shows(t, "AA 03/17/1994 C  Dentist at ten!"));
    EXPECT_TRUE(shows(t, "AA 03/21/1994 C  Pick up the car"));
    EXPECT_FALSE(t.find_text("Dentist at nine")) << t.screen_text();
    // Read -> Next Note shows the changed note's file as it is now.
    t.send_key(Key::Left);  // the bar opens on Write, the title last used
    menu(t, 0, 0, "Next Note");
    EXPECT_TRUE(shows(t, "Dentist at ten!"));
    EXPECT_TRUE(shows(t, "Typed in the screen"));
    quit(t);
    all_there_once();
}

// The screen and the sync wait for the directory at the same moment (a
// third program holds it) and write in whichever order they get it; the
// next refresh (here the Write after them) lists every synced note.
TEST_F(SyncScreenE2E, TheScreenAndASyncWaitingForTheDirectoryTogetherLoseNothing) {
    ASSERT_NO_FATAL_FAILURE(changed_there());
    Terminal t(screen());
    ASSERT_TRUE(main_menu(t));
    ASSERT_NO_FATAL_FAILURE(hold());
    ASSERT_NO_FATAL_FAILURE(start_note(t, "3/17", "Typed in the screen", 2));
    const pid_t pid = spawn({"--sync-ics", vdir.string()});
    ASSERT_GT(pid, 0);
    ASSERT_NO_FATAL_FAILURE(end_note(t));
    ASSERT_TRUE(shows(t, "Waiting 5 seconds for it to let go"));
    let_go();
    EXPECT_EQ(wait_for(pid), 0);
    ASSERT_TRUE(t.wait_until([&] { return note_counts(true).size() == 3; }, 10000));

    // Another note written: the refresh after it lists all.
    ASSERT_NO_FATAL_FAILURE(start_note(t, "3/25", "Afterwards", 0));
    end_note(t);
    ASSERT_TRUE(shows(t, "AA 03/17/1994 C  Dentist at ten!"));
    EXPECT_TRUE(shows(t, "AA 03/21/1994 C  Pick up the car"));
    EXPECT_TRUE(shows(t, "AA 03/25/1994 C  Afterwards"));
    quit(t);
    ASSERT_TRUE(fs::exists(notes / "AA032594.NT3"));
    fs::remove(notes / "AA032594.NT3");
    // The sync after it sends the note written last as a new one; gone
    // here before it runs, it is none.
    all_there_once();
}

}  // namespace
