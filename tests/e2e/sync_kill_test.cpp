// A sync of a thousand notes with a vdir killed (SIGKILL) at random points,
// again and again, first for everything new, then for changes and
// deletions on both sides: after each kill both sides are whole, and the
// sync run to its end afterwards leaves every note and every item there once.
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <thread>

#include "sync_fixture.h"

namespace {

namespace fs = std::filesystem;
using e2e::whole_file;

class SyncKillE2E : public e2e::SyncFoldersE2E {
protected:
    // The items' UIDs, how often the vdir holds each.
    std::map<std::string, int> item_uids() const {
        std::map<std::string, int> out;
        for (const auto& e : fs::directory_iterator(vdir)) {
            if (e.path().extension() != ".ics") continue;
            const std::string bytes = whole_file(e.path());
            const std::size_t at = bytes.find("\r\nUID:");
            EXPECT_NE(at, std::string::npos) << e.path() << " is not whole";
            if (at != std::string::npos) ++out[bytes.substr(at + 6, bytes.find('\r', at + 6) - at - 6)];
            EXPECT_NE(bytes.find("END:VCALENDAR"), std::string::npos) << e.path() << " is not whole";
        }
        return out;
    }
};

TEST_F(SyncKillE2E, KilledAtRandomThenFinishedHoldsEverythingOnce) {
    // 1,000 notes here, two to a file, and 100 items there.
    std::map<std::string, int> mine;
    for (int i = 0; i < 500; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "A%c%02d%02d94.NT%d", 'A' + i % 8, 1 + i % 12, 1 + i % 28, 1 + i / 100);
        std::string bytes;
        for (int k = 0; k < 2; ++k) {
            const std::string block = "Note " + std::to_string(i) + "/" + std::to_string(k) + "\r\n...\r\n";
            bytes += block;
            ++mine[block];
        }
        note(name, bytes);
    }
    ASSERT_EQ(mine.size(), 1000u);
    for (int i = 0; i < 100; ++i) {
        char date[16];
        std::snprintf(date, sizeof date, "1995%02d%02d", 1 + i % 12, 1 + i % 28);
        std::ofstream(vdir / ("their-" + std::to_string(i) + ".ics"), std::ios::binary)
            << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:their-" << i << "\r\nDTSTART;VALUE=DATE:" << date
            << "\r\nSUMMARY:Theirs " << i << "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    }

    // How long a whole sync of the same takes, on a copy.
    const fs::path spare = drives.temp().path() / "spare";
    fs::create_directories(spare);
    fs::copy(notes, spare / "notes", fs::copy_options::recursive);
    fs::copy(vdir, spare / "vdir", fs::copy_options::recursive);
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t timed = spawn({"--sync-ics", (spare / "vdir").string(), "--note-dir", (spare / "notes").string()});
    ASSERT_GT(timed, 0);
    ASSERT_EQ(wait_for(timed), 0);
    const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);

    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> when(0, whole.count());
    // Killed again and again: both sides whole after each kill, no note
    // twice, every item complete and once.
    const auto kill_rounds = [&](int rounds) {
        for (int round = 0; round < rounds; ++round) {
            const pid_t pid = spawn({"--sync-ics", vdir.string()});
            ASSERT_GT(pid, 0);
            std::this_thread::sleep_for(std::chrono::microseconds(when(random)));
            kill(pid, SIGKILL);
            wait_for(pid);
            for (const auto& [bytes, n] : note_counts())
                ASSERT_EQ(n, 1) << "seed " << seed << " round " << round << ": " << bytes;
            for (const auto& [uid, n] : item_uids())
                ASSERT_EQ(n, 1) << "seed " << seed << " round " << round << ": " << uid;
        }
    };
    // Run to its end: every note wanted there once, and nothing more to do.
    const auto finished = [&](const std::map<std::string, int>& wanted) {
        const e2e::Captured done = sync();
        EXPECT_EQ(done.code, 0) << done.out << done.err << "seed " << seed;
        EXPECT_EQ(note_counts(), wanted) << "seed " << seed;
        EXPECT_EQ(item_uids().size(), wanted.size()) << "seed " << seed;
        const e2e::Captured again = sync();
        EXPECT_EQ(again.code, 0) << again.err;
        EXPECT_EQ(again.out, "nothing new\n") << again.err;
    };

    ASSERT_NO_FATAL_FAILURE(kill_rounds(12));
    std::map<std::string, int> wanted = mine;
    for (int i = 0; i < 100; ++i) wanted["Theirs " + std::to_string(i) + "\r\n...\r\n"] = 1;
    finished(wanted);

    // Changes on both sides: the first note of 100 files here, 50 items
    // changed and 25 deleted there; then killed again.
    for (int i = 0; i < 100; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "A%c%02d%02d94.NT%d", 'A' + i % 8, 1 + i % 12, 1 + i % 28, 1 + i / 100);
        const std::string old = "Note " + std::to_string(i) + "/0\r\n...\r\n";
        const std::string now = "Note " + std::to_string(i) + "/0 changed\r\n...\r\n";
        note(name, now + "Note " + std::to_string(i) + "/1\r\n...\r\n");
        wanted.erase(old);
        wanted[now] = 1;
    }
    for (int i = 0; i < 75; ++i) {
        wanted.erase("Theirs " + std::to_string(i) + "\r\n...\r\n");
        for (const auto& e : fs::directory_iterator(vdir)) {
            const std::string bytes = whole_file(e.path());
            if (bytes.find("UID:their-" + std::to_string(i) + "\r\n") == std::string::npos) continue;
            if (i >= 50) {
                fs::remove(e.path());
                break;
            }
            std::string changed = bytes;
            const std::string summary = "SUMMARY:Theirs " + std::to_string(i) + "\r\n";
            changed.replace(changed.find(summary), summary.size(),
                            "SUMMARY:Theirs " + std::to_string(i) + " changed\r\n");
            std::ofstream(e.path(), std::ios::binary) << changed;
            wanted["Theirs " + std::to_string(i) + " changed\r\n...\r\n"] = 1;
            break;
        }
    }
    ASSERT_NO_FATAL_FAILURE(kill_rounds(8));
    finished(wanted);
}

}  // namespace
