// The sync of a note directory and of its phone list with a vdir: what
// changed on one side since the last sync reaches the other, conflicts keep
// both versions, a side read as empty is refused, a sync cut short before
// it saved its memory is finished by the next without doubling anything.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "category/category.h"
#include "common/env_guard.h"
#include "common/note_dir.h"
#include "common/printed.h"
#include "core/core.h"
#include "dates/dates.h"
#include "exchange/exchange.h"
#include "exchange/sync.h"
#include "exchange/sync_common.h"

namespace {

namespace fs = std::filesystem;
using test_files::read_file;
using test_files::write_file;

// ---------------------------------------------------------------- the memory file

exchange::SyncMemory sample_memory() {
    exchange::SyncMemory m;
    m.kind = "ics";
    m.groups = {{"AA031694.NT1", 20, 1234567890123, {1, 0xffffffffffffffffULL, 1}}, {"AB031794.NT2", 7, 0, {}}};
    m.items = {
        {"odd\tuid%\nwith breaks", "odd name.ics", 335, 99, 42, {{"AA031694.NT1", 1, 0}, {"AA031694.NT1", 1, 1}}},
        {"plain@kivel", "plain@kivel.ics", 1, 0, 7, {}, true}};
    return m;
}

TEST(SyncMemory, RoundTripKeepsEveryField) {
    const exchange::SyncMemory m = sample_memory();
    std::string why;
    const auto back = exchange::read_sync_memory(exchange::sync_memory_text(m), why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(*back, m);
}

TEST(SyncMemory, DamagedTextIsRefused) {
    const std::string good = exchange::sync_memory_text(sample_memory());
    const std::string first_item = good.substr(good.find("\nI\t") + 1);
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"cut short", good.substr(0, good.size() - 4)},
        {"no end line", good.substr(0, good.size() - 4) + "\n"},
        {"another version", "KIVEL sync 2 ics\nend\n"},
        {"another kind", "KIVEL sync 1 txt\nend\n"},
        {"a note before its file", "KIVEL sync 1 ics\nu\t0000000000000001\nend\n"},
        {"a link before its item", "KIVEL sync 1 ics\nn\t1\t0\tAA031694.NT1\nend\n"},
        {"a bad hash", "KIVEL sync 1 ics\nG\t1\t1\tA\nu\tzz\nend\n"},
        {"a negative twin", "KIVEL sync 1 ics\nI\t1\t1\t1\tu\tf\nn\t1\t-1\tA\nend\n"},
        {"a field too few", "KIVEL sync 1 ics\nG\t1\tA\nend\n"},
        {"a broken escape", "KIVEL sync 1 ics\nG\t1\t1\tA%4\nend\n"},
        {"an empty name", "KIVEL sync 1 ics\nI\t1\t1\t1\t\tf\nend\n"},
        {"text after the end", good + "G\t1\t1\tA\n"},
        {"an unknown line", "KIVEL sync 1 ics\nX\nend\n"},
        {"an unknown item flag", "KIVEL sync 1 ics\nI\t1\t1\t1\tu\tf\tx\nend\n"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(exchange::read_sync_memory(c.text, why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
    std::string why;
    EXPECT_TRUE(exchange::read_sync_memory("KIVEL sync 1 vcf\nend\n", why)) << why;
}

TEST(SyncDiff, UnitsPairUpInPlace) {
    using V = std::vector<uint64_t>;
    const struct {
        const char* what;
        V before, now;
        std::vector<int> became;
        std::vector<bool> same, added;
    } cases[] = {
        {"all kept", {1, 2}, {1, 2}, {0, 1}, {true, true}, {false, false}},
        {"one changed in its place", {1, 2, 3}, {1, 9, 3}, {0, 1, 2}, {true, false, true}, {false, false, false}},
        {"one gone", {1, 2, 3}, {1, 3}, {0, -1, 1}, {true, false, true}, {false, false}},
        {"one added at the end", {1}, {1, 5}, {0}, {true}, {false, true}},
        {"gone here, new elsewhere", {1, 2, 3}, {1, 3, 7}, {0, -1, 1}, {true, false, true}, {false, false, true}},
        {"twins", {4, 4}, {4}, {0, -1}, {true, false}, {false}},
        {"everything new", {}, {1, 2}, {}, {}, {true, true}},
        {"the file gone", {1, 2}, {}, {-1, -1}, {false, false}, {}},
    };
    for (const auto& c : cases) {
        const exchange::UnitDiff d = exchange::diff_units(c.before, c.now);
        EXPECT_EQ(d.became, c.became) << c.what;
        EXPECT_EQ(d.same, c.same) << c.what;
        EXPECT_EQ(d.added, c.added) << c.what;
    }
}

// A UID from anywhere as a file name of the vdir: inside it, one name of
// a sensible length without separators or control characters, and none
// taken twice.
TEST(SyncNames, AUidBecomesASafeFileName) {
    const std::string long_uid(400, 'x');
    const struct {
        std::string uid, name;
    } cases[] = {
        {"plain-1@kivel", "plain-1@kivel.ics"},
        {"../../etc/passwd", ".._.._etc_passwd.ics"},
        {"..", "...ics"},
        {"a\\b c\x01\n\x7f", "a_b_c___.ics"},
        {"caf\xc3\xa9", "caf__.ics"},
    };
    std::set<std::string> taken;
    for (const auto& c : cases) EXPECT_EQ(exchange::sync_detail::item_file_name(c.uid, ".ics", taken), c.name) << c.uid;
    // Very long UIDs alike in their first part still get names of their own.
    const std::string a = exchange::sync_detail::item_file_name(long_uid + "a", ".ics", taken);
    const std::string b = exchange::sync_detail::item_file_name(long_uid + "b", ".ics", taken);
    EXPECT_NE(a, b);
    for (const std::string& name : {a, b}) {
        EXPECT_LE(name.size(), 255u);
        EXPECT_TRUE(name.ends_with(".ics"));
    }
    // A name taken, by an item there or one passed over, is not given again.
    EXPECT_EQ(exchange::sync_detail::item_file_name("plain-1@kivel", ".ics", taken), "plain-1@kivel-2.ics");
    EXPECT_EQ(taken.size(), std::size(cases) + 3);
}

// ---------------------------------------------------------------- the sync

std::string event(const std::string& uid, const std::string& date, const std::string& summary,
                  const std::string& more = "") {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\nBEGIN:VEVENT\r\nUID:" + uid +
           "\r\nDTSTAMP:20270101T000000Z\r\nDTSTART;VALUE=DATE:" + date + "\r\nSUMMARY:" + summary + "\r\n" + more +
           "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

class SyncTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(test_files::use_note_directory("sync_test_", root, dir, s.core));
        vdir = root / "vdir";
        state = root / "state";
        fs::create_directories(vdir);
        env.set("XDG_STATE_HOME", state.string());
        dos::set_test_date(1994, 3, 16);
        dates::check_system_date(s.core);
        ASSERT_EQ(category::load_categories(s.category, s.core.base_dir), 0);
    }
    void TearDown() override {
        dos::clear_test_date();
        test_files::remove_temp_dir(root);
    }

    int sync(bool cards = false) {
        const auto p = test_files::printed_by([&](std::FILE* out, std::FILE* errs) {
            const exchange::ExchangeRun run{"kv", out, errs};
            return cards ? exchange::sync_vcf(s.core, run, vdir.string())
                         : exchange::sync_ics(s, run, vdir.string(), "19940316T100000Z", "1");
        });
        said = p.out;
        err = p.err;
        return p.code;
    }

    static std::map<std::string, std::string> files(const fs::path& folder) {
        std::map<std::string, std::string> out;
        for (const auto& e : fs::directory_iterator(folder))
            if (e.is_regular_file()) out[e.path().filename().string()] = read_file(e.path());
        return out;
    }
    static std::map<std::string, fs::file_time_type> times(const fs::path& folder) {
        std::map<std::string, fs::file_time_type> out;
        for (const auto& e : fs::directory_iterator(folder)) out[e.path().filename().string()] = e.last_write_time();
        return out;
    }
    // Every file of the folder dated back, as files a sync met long ago are.
    static void age(const fs::path& folder) {
        for (const auto& e : fs::directory_iterator(folder))
            fs::last_write_time(e.path(), fs::last_write_time(e.path()) - std::chrono::hours(1));
    }
    // The vdir's item whose text holds this.
    std::string item_with(const std::string& text) const {
        for (const auto& [name, bytes] : files(vdir))
            if (bytes.find(text) != std::string::npos) return name;
        return "";
    }
    fs::path memory_file() const {
        for (const auto& e : fs::recursive_directory_iterator(state))
            if (e.is_regular_file()) return e.path();
        return {};
    }
    std::string note(const std::string& name) const { return read_file(dir / name); }

    EnvGuard env;
    fs::path root, dir, vdir, state;
    core::Session s;
    std::string said, err;
};

TEST_F(SyncTest, BothWaysThenNothingNewTouchesNothing) {
    write_file(dir / "AA031694.NT1", "Call Bob\r\n...\r\nSecond\r\nnote\r\n...\r\n");
    write_file(vdir / "theirs.ics", event("their-1", "19940320", "Party"));
    write_file(vdir / "color", "#ff0000");
    write_file(vdir / "half.ics.tmp", "junk");
    ASSERT_EQ(sync(), 0) << err;
    EXPECT_EQ(said, "1 note added, 2 items written\n");
    EXPECT_EQ(note("AA032094.NT3"), "Party\r\n...\r\n");
    EXPECT_EQ(files(vdir).size(), 5u);
    const std::string bob = item_with("SUMMARY:Call Bob");
    ASSERT_FALSE(bob.empty());
    EXPECT_TRUE(bob.ends_with("@kivel.ics"));
    EXPECT_NE(item_with("SUMMARY:Second"), bob);

    // Once more, and again with every file long settled: nothing changes.
    age(dir);
    age(vdir);
    const auto notes_before = files(dir), items_before = files(vdir);
    const auto note_times = times(dir), item_times = times(vdir);
    ASSERT_EQ(sync(), 0) << err;
    EXPECT_EQ(said, "nothing new\n");
    const std::string memory = read_file(memory_file());
    ASSERT_EQ(sync(), 0) << err;
    EXPECT_EQ(said, "nothing new\n");
    EXPECT_EQ(read_file(memory_file()), memory);
    EXPECT_EQ(files(dir), notes_before);
    EXPECT_EQ(files(vdir), items_before);
    EXPECT_EQ(times(dir), note_times);
    EXPECT_EQ(times(vdir), item_times);
    // The memory lies outside the note directory.
    EXPECT_EQ(memory_file().parent_path(), state / "kivel" / "sync");
}

// A folder (or another file that is no item) under the name an item would
// take is passed over, never written over.
TEST_F(SyncTest, ANameThatIsNoItemFileIsLeftAlone) {
    write_file(dir / "AA031694.NT1", "Call Bob\r\n...\r\n");
    ASSERT_EQ(sync(), 0) << err;
    const std::string name = item_with("SUMMARY:Call Bob");
    ASSERT_FALSE(name.empty());
    // The same start again, with a folder where the item went.
    fs::remove(memory_file());
    fs::remove(vdir / name);
    fs::create_directory(vdir / name);
    write_file(vdir / name / "inside", "kept");
    ASSERT_EQ(sync(), 0) << err;
    EXPECT_EQ(said, "1 item written\n");
    EXPECT_NE(item_with("SUMMARY:Call Bob"), "");
    EXPECT_EQ(read_file(vdir / name / "inside"), "kept");
    ASSERT_EQ(sync(), 0) << err;
    EXPECT_EQ(said, "nothing new\n");
}

TEST_F(SyncTest, ChangesAndDeletionsGoBothWays) {
    write_file(dir / "AA031694.NT1", "Keep\r\n...\r\nMine\r\n...\r\nLast\r\n...\r\n");
    write_file(dir / "AB031794.NT2", "Alone\r\n...\r\n");
    write_file(vdir / "a.ics", event("their-a", "19940320", "Party"));
    write_file(vdir / "b.ics", event("their-b", "19940321", "Lunch"));
    ASSERT_EQ(sync(), 0) << err;
    const std::string mine = item_with("SUMMARY:Mine"), last = item_with("SUMMARY:Last");
    const std::string alone = item_with("SUMMARY:Alone");

    // Here: a note changed in its file, one deleted, a file's only note gone.
    write_file(dir / "AA031694.NT1", "Keep\r\n...\r\nMine, changed\r\n...\r\n");
    fs::remove(dir / "AB031794.NT2");
    // There: one item changed, one deleted.
    write_file(vdir / "a.ics", event("their-a", "19940320", "Party at 8"));
    fs::remove(vdir / "b.ics");
    ASSERT_EQ(sync(), 0) << err;
    EXPECT_EQ(said, "1 note changed, 1 note removed, 1 item written, 2 items deleted\n");
    // The item keeps its file and its UID.
    EXPECT_NE(read_file(vdir / mine).find("SUMMARY:Mine\\, changed"), std::string::npos);
    EXPECT_NE(read_file(vdir / mine).find("UID:" + mine.substr(0, mine.size() - 4)), std::string::npos);
    EXPECT_FALSE(fs::exists(vdir / last));
    EXPECT_FALSE(fs::exists(vdir / alone));
    EXPECT_EQ(note("AA032094.NT3"), "Party at 8\r\n...\r\n");
    EXPECT_FALSE(fs::exists(dir / "AA032194.NT3"));  // its only note gone: no empty file
    EXPECT_EQ(note("AA031694.NT1"), "Keep\r\n...\r\nMine, changed\r\n...\r\n");
    ASSERT_EQ(sync(), 0) << err;
    EXPECT_EQ(said, "nothing new\n");
}

TEST_F(SyncTest, AnItemChangedThereReplacesOnlyItsBlock) {
    // Bytes the program did not write itself stay as they are around it;
    // a text after the last note stays the file's end.
    write_file(dir / "AA031694.NT3", "Head\n...\nodd tail");
    write_file(vdir / "a.ics", event("their-a", "19940316", "Theirs"));
    ASSERT_EQ(sync(), 0) << err;
    EXPECT_EQ(note("AA031694.NT3"), "Head\n...\nTheirs\r\n...\r\nodd tail");
    write_file(vdir / "a.ics", event("their-a", "19940316", "Theirs changed"));
    ASSERT_EQ(sync(), 0) << err;
    EXPECT_EQ(note("AA031694.NT3"), "Head\n...\nTheirs changed\r\n...\r\nodd tail");
}

// An item is filed under the category its CATEGORIES name, ignoring case
// and blanks around it: the first of them the list has; else General Notes.
TEST_F(SyncTest, AnItemIsFiledByItsCategoryName) {
    const std::string work = category::add_named_category(s.category, s.core.base_dir, "Work");
    ASSERT_FALSE(work.empty());
    write_file(vdir / "a.ics", event("a", "19940320", "Meeting", "CATEGORIES:Hobby, wORK \r\n"));
    write_file(vdir / "b.ics", event("b", "19940321", "Walk", "CATEGORIES:Hobby\r\n"));
    write_file(vdir / "c.ics", event("c", "19940322", "Memo", "CATEGORIES:general notes\r\n"));
    ASSERT_EQ(sync(), 0) << err;
    EXPECT_EQ(note(work + "032094.NT3"), "Meeting\r\n...\r\n");
    EXPECT_EQ(note("AA032194.NT3"), "Walk\r\n...\r\n");
    EXPECT_EQ(note("AA032294.NT3"), "Memo\r\n...\r\n");
}

TEST_F(SyncTest, ItemsAlikeComeInAsNotesOfTheirOwn) {
    // Two items of one date and text, with a third, go to one file together,
    // before the text after its last note; each stays its item's note.
    write_file(dir / "AA031694.NT3", "Head\n...\nodd tail");
    write_file(vdir / "a.ics", event("their-a", "19940316", "Same"));
    write_file(vdir / "b.ics", event("their-b", "19940316", "Same"));
    write_file(vdir / "c.ics", event("their-c", "19940316", "Other"));
    ASSERT_EQ(sync(), 0) << err;
    EXPECT_EQ(said, "3 notes added, 2 items written\n");  // and the two here
    EXPECT_EQ(note("AA031694.NT3"), "Head\n...\nSame\r\n...\r\nSame\r\n...\r\nOther\r\n...\r\nodd tail");
    ASSERT_EQ(sync(), 0) << err;
    EXPECT_EQ(said, "nothing new\n");
    // One of the two goes there: one of the two goes here.
    fs::remove(vdir / "b.ics");
    ASSERT_EQ(sync(), 0) << err;
    EXPECT_EQ(said, "1 note removed\n");
    EXPECT_EQ(note("AA031694.NT3"), "Head\n...\nSame\r\n...\r\nOther\r\n...\r\nodd tail");
    ASSERT_EQ(sync(), 0) << err;
    EXPECT_EQ(said, "nothing new\n");
}

// An item from outside whose text has a line "..." (the line that ends a
// note here) is one note still: the sync after it finds nothing new, and
// the item stays as it is.
TEST_F(SyncTest, AnItemWithANoteEndInItsTextStaysOneNote) {
    write_file(vdir / "a.ics", event("their-a", "19940320", "Agenda", "DESCRIPTION:Agenda\\n...\\nand more\r\n"));
    ASSERT_EQ(sync(), 0) << err;
    EXPECT_EQ(said, "1 note added\n");
    const std::string item = read_file(vdir / "a.ics");
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(sync(), 0) << err;
        EXPECT_EQ(said, "nothing new\n") << round;
    }
    EXPECT_EQ(read_file(vdir / "a.ics"), item);
    EXPECT_EQ(files(vdir).size(), 1u);
    EXPECT_EQ(note("AA032094.NT3"), "Agenda\r\n... \r\nand more\r\n...\r\n");
}

// The notes of days gone by leave when the program ends (the automatic
// deletion): the items of those days stay there, a note deleted that is
// still to come takes its item with it.
TEST_F(SyncTest, APastNoteGoneLeavesItsItemThere) {
    write_file(vdir / "past.ics", event("their-past", "19940301", "Last week"));
    write_file(vdir / "soon.ics", event("their-soon", "19940320", "Next week"));
    write_file(dir / "AA030294.NT1", "Mine, gone by\r\n...\r\n");
    write_file(dir / "AA032594.NT2", "Still to come\r\n...\r\n");
    ASSERT_EQ(sync(), 0) << err;
    ASSERT_TRUE(fs::exists(dir / "AA030194.NT3"));
    const std::string mine = item_with("SUMMARY:Mine\\, gone by");
    ASSERT_FALSE(mine.empty());
    fs::remove(dir / "AA030194.NT3");
    fs::remove(dir / "AA030294.NT1");
    fs::remove(dir / "AA032094.NT3");
    ASSERT_EQ(sync(), 0) << err;
    EXPECT_EQ(said, "1 item deleted\n");
    EXPECT_TRUE(fs::exists(vdir / "past.ics"));
    EXPECT_TRUE(fs::exists(vdir / mine));
    EXPECT_FALSE(fs::exists(vdir / "soon.ics"));
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(sync(), 0) << err;
        EXPECT_EQ(said, "nothing new\n") << round;
    }
    EXPECT_FALSE(fs::exists(dir / "AA030194.NT3"));
    // Changed there, its note comes back only once it moves to a day to come.
    write_file(vdir / "past.ics", event("their-past", "19940302", "Last week, moved"));
    ASSERT_EQ(sync(), 0) << err;
    EXPECT_EQ(said, "nothing new\n");
    EXPECT_FALSE(fs::exists(dir / "AA030294.NT3"));
    write_file(vdir / "past.ics", event("their-past", "19940330", "Moved ahead"));
    ASSERT_EQ(sync(), 0) << err;
    EXPECT_EQ(said, "1 note added\n");
    EXPECT_EQ(note("AA033094.NT3"), "Moved ahead\r\n...\r\n");
    ASSERT_EQ(sync(), 0) << err;
    EXPECT_EQ(said, "nothing new\n");
}

// A note directory emptied of notes whose days are all gone by is no
// directory emptied by mistake: the sync goes on and leaves their items.
TEST_F(SyncTest, ANoteDirectoryEmptiedOfPastNotesIsNoError) {
    write_file(vdir / "past.ics", event("their-past", "19940301", "Last week"));
    write_file(dir / "AA030294.NT1", "Mine, gone by\r\n...\r\n");
    ASSERT_EQ(sync(), 0) << err;
    fs::remove(dir / "AA030194.NT3");
    fs::remove(dir / "AA030294.NT1");
    ASSERT_EQ(sync(), 0) << err;
    EXPECT_EQ(said, "nothing new\n");
    EXPECT_EQ(files(vdir).size(), 2u);
}

TEST_F(SyncTest, BothChangedKeepsBothVersions) {
    write_file(dir / "AA031694.NT1", "Plan\r\n...\r\n");
    ASSERT_EQ(sync(), 0) << err;
    const std::string item = item_with("SUMMARY:Plan");
    write_file(dir / "AA031694.NT1", "Plan A\r\n...\r\n");
    std::string text = read_file(vdir / item);
    text.replace(text.find("SUMMARY:Plan"), 12, "SUMMARY:Plan B");
    text.replace(text.find("DESCRIPTION:Plan"), 16, "DESCRIPTION:Plan B");
    write_file(vdir / item, text);
    EXPECT_EQ(sync(), 1);
    EXPECT_NE(err.find("\"Plan A\": conflict"), std::string::npos) << err;
    EXPECT_EQ(note("AA031694.NT1"), "Plan A\r\n...\r\nPlan B\r\n...\r\n");
    EXPECT_NE(read_file(vdir / item).find("SUMMARY:Plan B"), std::string::npos);
    EXPECT_FALSE(item_with("SUMMARY:Plan A").empty());
    EXPECT_EQ(files(vdir).size(), 2u);
    ASSERT_EQ(sync(), 0) << err;
    EXPECT_EQ(said, "nothing new\n");

    // Deleted there, changed here: the note stays and becomes an item again.
    fs::remove(vdir / item_with("SUMMARY:Plan A"));
    write_file(dir / "AA031694.NT1", "Plan A2\r\n...\r\nPlan B\r\n...\r\n");
    EXPECT_EQ(sync(), 1);
    EXPECT_FALSE(item_with("SUMMARY:Plan A2").empty());
    EXPECT_EQ(note("AA031694.NT1"), "Plan A2\r\n...\r\nPlan B\r\n...\r\n");
}

TEST_F(SyncTest, AnEmptiedOrMissingSideIsRefused) {
    write_file(dir / "AA031694.NT1", "One\r\n...\r\n");
    write_file(vdir / "a.ics", event("their-a", "19940320", "Two"));
    ASSERT_EQ(sync(), 0) << err;
    const auto notes_before = files(dir), items_before = files(vdir);

    // The vdir emptied: no note goes.
    fs::rename(vdir, root / "kept");
    fs::create_directories(vdir);
    EXPECT_EQ(sync(), 2);
    EXPECT_NE(err.find("holds no items where it held 2"), std::string::npos) << err;
    EXPECT_EQ(files(dir), notes_before);
    fs::remove_all(vdir);
    EXPECT_EQ(sync(), 2);  // gone
    EXPECT_EQ(files(dir), notes_before);
    fs::rename(root / "kept", vdir);

    // The notes gone: no item goes.
    for (const auto& [name, bytes] : notes_before) fs::remove(dir / name);
    EXPECT_EQ(sync(), 2);
    EXPECT_NE(err.find("holds no notes where it held some"), std::string::npos) << err;
    EXPECT_EQ(files(vdir), items_before);
    fs::remove_all(dir);
    EXPECT_EQ(sync(), 2);
    EXPECT_EQ(files(vdir), items_before);
}

TEST_F(SyncTest, ADamagedMemoryIsRefused) {
    write_file(dir / "AA031694.NT1", "One\r\n...\r\n");
    ASSERT_EQ(sync(), 0) << err;
    const fs::path memory = memory_file();
    const std::string text = read_file(memory);
    write_file(memory, text.substr(0, text.size() / 2));
    fs::remove(dir / "AA031694.NT1");
    const auto items_before = files(vdir);
    EXPECT_EQ(sync(), 2);
    EXPECT_NE(err.find("damaged"), std::string::npos) << err;
    EXPECT_EQ(files(vdir), items_before);
}

// A sync whose memory is lost after its writes, as when it is killed just
// before saving it: the next one finds every note and item there and adds
// none twice.
TEST_F(SyncTest, ASyncCutShortIsFinishedWithoutDoubling) {
    write_file(dir / "AA031694.NT1", "Keep\r\n...\r\nMine\r\n...\r\n");
    write_file(dir / "AB031794.NT2", "Gone soon\r\n...\r\n");
    write_file(vdir / "a.ics", event("their-a", "19940320", "Party"));
    write_file(vdir / "b.ics", event("their-b", "19940321", "Lunch"));
    ASSERT_EQ(sync(), 0) << err;
    const std::string before = read_file(memory_file());

    // Changes on both sides, one of them a conflict, and new things on both.
    write_file(dir / "AA031694.NT1", "Keep\r\n...\r\nMine here\r\n...\r\nNew here\r\n...\r\n");
    fs::remove(dir / "AB031794.NT2");
    std::string mine = read_file(vdir / item_with("SUMMARY:Mine"));
    mine.replace(mine.find("SUMMARY:Mine"), 12, "SUMMARY:Mine there");
    mine.replace(mine.find("DESCRIPTION:Mine"), 16, "DESCRIPTION:Mine there");
    write_file(vdir / item_with("SUMMARY:Mine"), mine);
    write_file(vdir / "a.ics", event("their-a", "19940320", "Party moved"));
    fs::remove(vdir / "b.ics");
    write_file(vdir / "c.ics", event("their-c", "19940322", "New there"));
    EXPECT_EQ(sync(), 1) << err;
    const auto notes_after = files(dir), items_after = files(vdir);

    for (int round = 0; round < 2; ++round) {
        write_file(memory_file(), before);
        EXPECT_EQ(sync(), 0) << err;  // the conflict's two versions are there: settled
        EXPECT_EQ(files(dir), notes_after) << round;
        std::set<std::string> names;
        for (const auto& [name, bytes] : files(vdir)) names.insert(name);
        std::set<std::string> expected;
        for (const auto& [name, bytes] : items_after) expected.insert(name);
        EXPECT_EQ(names, expected) << round;
    }
    ASSERT_EQ(sync(), 0) << err;
    EXPECT_EQ(said, "nothing new\n");
}

TEST_F(SyncTest, RepeatingItemKeepsItsNotesAsItsDates) {
    write_file(vdir / "r.ics", event("rep", "19940317", "Gym", "RRULE:FREQ=WEEKLY;COUNT=4\r\n"));
    ASSERT_EQ(sync(), 0) << err;
    for (const char* name : {"AA031794.NT3", "AA032494.NT3", "AA033194.NT3", "AA040794.NT3"})
        EXPECT_EQ(note(name), "Gym\r\n...\r\n") << name;

    // One date deleted, one changed here: the item leaves out the one and
    // replaces the other.
    fs::remove(dir / "AA032494.NT3");
    write_file(dir / "AA033194.NT3", "Gym, the long way\r\n...\r\n");
    ASSERT_EQ(sync(), 0) << err;
    const std::string item = read_file(vdir / "r.ics");
    EXPECT_NE(item.find("EXDATE;VALUE=DATE:19940324\r\n"), std::string::npos) << item;
    EXPECT_NE(item.find("RECURRENCE-ID;VALUE=DATE:19940331\r\n"), std::string::npos) << item;
    EXPECT_NE(item.find("SUMMARY:Gym\\, the long way"), std::string::npos) << item;
    ASSERT_EQ(sync(), 0) << err;
    EXPECT_EQ(said, "nothing new\n");
    EXPECT_FALSE(fs::exists(dir / "AA032494.NT3"));

    // The item changed there: the notes KIVEL left alone follow it, the one
    // it changed keeps its own text.
    std::string changed = item;
    changed.replace(changed.find("SUMMARY:Gym\r\n"), 13, "SUMMARY:Swim\r\n");
    write_file(vdir / "r.ics", changed);
    write_file(dir / "AA040794.NT3", "Gym, mine\r\n...\r\n");
    EXPECT_EQ(sync(), 1) << err;
    EXPECT_EQ(note("AA031794.NT3"), "Swim\r\n...\r\n");
    EXPECT_EQ(note("AA033194.NT3"), "Gym, the long way\r\n...\r\n");
    EXPECT_EQ(note("AA040794.NT3"), "Gym, mine\r\n...\r\n");
    EXPECT_NE(err.find("conflict"), std::string::npos) << err;
    // KIVEL's version of that date went to the item too.
    const std::string swim = read_file(vdir / "r.ics");
    EXPECT_NE(swim.find("RECURRENCE-ID;VALUE=DATE:19940407\r\n"), std::string::npos) << swim;
    ASSERT_EQ(sync(), 0) << err;
    EXPECT_EQ(said, "nothing new\n");

    // A date changed again here: its instance is replaced, not doubled.
    write_file(dir / "AA033194.NT3", "Gym, the short way\r\n...\r\n");
    ASSERT_EQ(sync(), 0) << err;
    const std::string again = read_file(vdir / "r.ics");
    EXPECT_EQ(again.find("RECURRENCE-ID;VALUE=DATE:19940331"), again.rfind("RECURRENCE-ID;VALUE=DATE:19940331"));
    EXPECT_NE(again.find("SUMMARY:Gym\\, the short way"), std::string::npos) << again;
    EXPECT_EQ(again.find("the long way"), std::string::npos) << again;
    ASSERT_EQ(sync(), 0) << err;
    EXPECT_EQ(said, "nothing new\n");
}

TEST_F(SyncTest, RepeatingItemFollowsTheDaysAsTheyCome) {
    write_file(vdir / "r.ics", event("rep", "19940316", "Weekly", "RRULE:FREQ=WEEKLY\r\n"));
    EXPECT_EQ(sync(), 1) << err;  // its days beyond the year are left out, and said
    EXPECT_TRUE(fs::exists(dir / "AA031595.NT3"));
    EXPECT_FALSE(fs::exists(dir / "AA032295.NT3"));
    const std::string item = read_file(vdir / "r.ics");

    // A week on: the note of a day past goes (as the automatic deletion
    // does it) and leaves the item alone; the new day within the year comes.
    dos::set_test_date(1994, 3, 23);
    dates::check_system_date(s.core);
    fs::remove(dir / "AA031694.NT3");
    ASSERT_EQ(sync(), 0) << err;
    EXPECT_EQ(said, "1 note added\n");
    EXPECT_EQ(note("AA032295.NT3"), "Weekly\r\n...\r\n");
    EXPECT_EQ(read_file(vdir / "r.ics"), item);
    ASSERT_EQ(sync(), 0) << err;
    EXPECT_EQ(said, "nothing new\n");

    // Every note of it deleted here: the item goes.
    for (const auto& [name, bytes] : files(dir))
        if (name.ends_with(".NT3")) fs::remove(dir / name);
    write_file(dir / "AB010195.NT1", "Something else\r\n...\r\n");
    ASSERT_EQ(sync(), 0) << err;
    EXPECT_FALSE(fs::exists(vdir / "r.ics"));
}

TEST_F(SyncTest, PhoneListLinesAndCards) {
    const std::string list = "Bob Smith 555-1234 plumber\r\n\r\nAnn 555-9999\r\nZed 555-0000\n";
    write_file(dir / "PHONE.KVL", list);
    write_file(vdir / "c.vcf",
               "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:card-c\r\nFN:Carl Jones\r\nTEL:555-1111\r\nEND:VCARD\r\n");
    ASSERT_EQ(sync(true), 0) << err;
    EXPECT_EQ(said, "1 line added, 3 cards written\n");
    EXPECT_EQ(note("PHONE.KVL"), list + "Carl Jones 555-1111\r\n");
    ASSERT_EQ(sync(true), 0) << err;
    EXPECT_EQ(said, "nothing new\n");

    // A line changed and one deleted here, a card changed and one deleted there.
    write_file(dir / "PHONE.KVL", "Bob Smith 555-1234 plumber\r\n\r\nAnn 555-8888\r\nCarl Jones 555-1111\r\n");
    write_file(vdir / "c.vcf",
               "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:card-c\r\nFN:Carl Jones\r\nTEL:555-2222\r\nEND:VCARD\r\n");
    std::string bob;
    for (const auto& [name, bytes] : files(vdir))
        if (bytes.find("Bob Smith") != std::string::npos) bob = name;
    ASSERT_FALSE(bob.empty());
    fs::remove(vdir / bob);
    ASSERT_EQ(sync(true), 0) << err;
    EXPECT_EQ(note("PHONE.KVL"), "\r\nAnn 555-8888\r\nCarl Jones 555-2222\r\n");
    std::string cards;
    for (const auto& [name, bytes] : files(vdir)) cards += bytes;
    EXPECT_NE(cards.find("555-8888"), std::string::npos);
    EXPECT_EQ(cards.find("Zed"), std::string::npos);
    EXPECT_EQ(files(vdir).size(), 2u);
    ASSERT_EQ(sync(true), 0) << err;
    EXPECT_EQ(said, "nothing new\n");
}

// A card from outside is one line of the list, whatever its texts hold
// (line breaks, a ^Z, control characters): the next sync finds nothing new.
TEST_F(SyncTest, ACardIsOneLineWhateverItHolds) {
    write_file(vdir / "odd.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:card-odd\r\nFN:Ann\\nLee\r\nTEL:555-1111\r\n"
                                 "NOTE:first\\nsecond\x1a\x01 \\r\\nthird\r\nEND:VCARD\r\n");
    write_file(vdir / "cr.vcf",
               "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:card-cr\r\nFN:Bob\rRoss\r\nTEL:555-2222\r\nEND:VCARD\r\n");
    sync(true);
    const std::string list = note("PHONE.KVL");
    EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 2) << list;
    EXPECT_EQ(list.find('\x1a'), std::string::npos) << list;
    for (int round = 0; round < 2; ++round) {
        sync(true);
        EXPECT_EQ(said, "nothing new\n") << round << err;
    }
    EXPECT_EQ(note("PHONE.KVL"), list);
    EXPECT_EQ(files(vdir).size(), 2u);
}

TEST_F(SyncTest, APhoneListSyncCutShortIsFinishedWithoutDoubling) {
    write_file(dir / "PHONE.KVL", "Bob Smith 555-1234 plumber\r\nAnn 555-9999\r\n");
    ASSERT_EQ(sync(true), 0) << err;
    const std::string before = read_file(memory_file());
    write_file(dir / "PHONE.KVL", "Bob Smith 555-1234 plumber\r\nAnn 555-8888\r\nDora 555-4444\r\n");
    write_file(vdir / "e.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:card-e\r\nFN:Eve\r\nTEL:555-5555\r\nEND:VCARD\r\n");
    ASSERT_EQ(sync(true), 0) << err;
    const auto list = note("PHONE.KVL");
    const auto cards = files(vdir);
    write_file(memory_file(), before);
    ASSERT_EQ(sync(true), 0) << err;
    EXPECT_EQ(note("PHONE.KVL"), list);
    EXPECT_EQ(files(vdir).size(), cards.size());
    ASSERT_EQ(sync(true), 0) << err;
    EXPECT_EQ(said, "nothing new\n");
}

}  // namespace
