// An import into a note directory with a category list: the category is
// found by its description, old bytes stay, a note there is not added twice.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "category/category.h"
#include "common/note_dir.h"
#include "common/printed.h"
#include "core/core.h"
#include "dates/dates.h"
#include "exchange/exchange.h"
#include "notes/note_store.h"
#include "phone/phone.h"

namespace {

namespace fs = std::filesystem;

class ImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(test_files::use_note_directory("exchange_test_", root, dir, s.core));
        dos::set_test_date(1994, 3, 16);
        dates::check_system_date(s.core);
        ASSERT_EQ(category::load_categories(s.category, s.core.base_dir), 0);
        for (const char* text : {"AB:Work", "AC:Family, friends"}) {
            const int slot = category::category_slot(std::string_view(text, 2));
            s.category.offsets[static_cast<std::size_t>(slot)] = static_cast<uint16_t>(slot * core::CATEGORY_TEXT + 1);
            std::memcpy(&s.category.pool[static_cast<std::size_t>(slot * core::CATEGORY_TEXT + 1)], text,
                        std::strlen(text));
        }
        ASSERT_EQ(category::save_categories(s.category, s.core.base_dir), 0);
    }
    void TearDown() override {
        dos::clear_test_date();
        test_files::remove_temp_dir(root);
    }
    void name_category(const std::string& text) {
        const int slot = category::category_slot(text.substr(0, 2));
        ASSERT_GE(slot, 0);
        s.category.offsets[static_cast<std::size_t>(slot)] = static_cast<uint16_t>(slot * core::CATEGORY_TEXT + 1);
        std::memset(&s.category.pool[static_cast<std::size_t>(slot * core::CATEGORY_TEXT)], 0, core::CATEGORY_TEXT);
        std::memcpy(&s.category.pool[static_cast<std::size_t>(slot * core::CATEGORY_TEXT + 1)], text.data(),
                    text.size());
        ASSERT_EQ(category::save_categories(s.category, s.core.base_dir), 0);
    }
    int import(const std::string& events, std::string& err) {
        const fs::path file = root / "in.ics";
        test_files::write_file(file, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + events + "END:VCALENDAR\r\n");
        const auto p = test_files::printed_by([&](std::FILE* out, std::FILE* errs) {
            return exchange::import_ics(s, {"kv", out, errs}, file.string());
        });
        said = p.out;
        err = p.err;
        return p.code;
    }
    std::string note(const std::string& name) { return test_files::read_file(dir / name); }
    std::set<std::string> names() const {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
        return out;
    }
    std::string export_all() {
        const auto p = test_files::printed_by([&](std::FILE* out, std::FILE* errs) {
            return exchange::export_ics(s, {"kv", out, errs}, std::nullopt, 0, "19940316T100000Z", "1");
        });
        EXPECT_EQ(p.code, 0);
        return p.out;
    }
    // The calendar's events without the calendar around them.
    static std::string events_of(const std::string& ics) {
        const std::size_t from = ics.find("BEGIN:VEVENT"), to = ics.rfind("END:VCALENDAR");
        return from == std::string::npos ? "" : ics.substr(from, to - from);
    }
    static std::vector<std::string> uids(const std::string& ics) {
        std::vector<std::string> out;
        for (std::size_t at = ics.find("\nUID:"); at != std::string::npos; at = ics.find("\nUID:", at + 1))
            out.push_back(ics.substr(at + 5, ics.find('\r', at) - at - 5));
        return out;
    }
    fs::path root, dir;
    std::string said;  // the last import's summary line
    core::Session s;   // fresh for every test
};

std::string event(const std::string& date, const std::string& more) {
    return "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:" + date + "\r\n" + more + "END:VEVENT\r\n";
}

TEST_F(ImportTest, CategoryByDescriptionOldBytesKeptNothingTwice) {
    test_files::write_file(dir / "AB031794.NT2", "old text without an end");
    const std::string events =
        event("19940317", "SUMMARY:Report\r\nCATEGORIES:Home,work\r\nPRIORITY:4\r\n") +
        event("19940318", "SUMMARY:Party\r\nCATEGORIES:family\\, Friends\r\n") +
        event("19940319", "SUMMARY:Unknown\r\nCATEGORIES:Elsewhere\r\nX-KIVEL-NOTE:AB031994.NT1\r\n") +
        event("19940320", "SUMMARY:Euro \xe2\x82\xac\r\nCATEGORIES:General notes\r\nPRIORITY:1\r\n");
    std::string err;
    EXPECT_EQ(import(events, err), 1);
    EXPECT_EQ(err, "kv: " + (root / "in.ics").string() +
                       ": the category \"Elsewhere\" is added to the category list as AD\n"
                       "kv: " +
                       (root / "in.ics").string() +
                       ":20: \"Euro \xe2\x82\xac\": kept in UTF-8: CP437 cannot hold all of its text\n"
                       "kv: " +
                       (root / "in.ics").string() + ": 1 event not taken as it was (see above)\n");
    EXPECT_EQ(note("AB031794.NT2"), "old text without an end\r\nReport\r\n...\r\n");
    EXPECT_EQ(note("AC031894.NT3"), "Party\r\n...\r\n");
    // AB is taken here: a code of KIVEL's own only goes where its slot is
    // free; the category it names is new, and gets a slot of its own.
    EXPECT_EQ(note("AD031994.NT1"), "Unknown\r\n...\r\n");  // its own priority
    core::CategoryList after;
    ASSERT_EQ(category::load_categories(after, s.core.base_dir), 0);
    EXPECT_EQ(category::category_text(after, "AD"), "AD:Elsewhere");
    EXPECT_EQ(note("AA032094.NT1"), "Euro \xe2\x82\xac\r\n...\r\n");

    const auto before = std::vector<std::string>{note("AB031794.NT2"), note("AC031894.NT3")};
    EXPECT_EQ(import(events, err), 1);
    EXPECT_EQ(note("AB031794.NT2"), before[0]);
    EXPECT_EQ(note("AC031894.NT3"), before[1]);
}

// An import stopped part-way has imported some: code 1, not the 2 of
// nothing imported.
TEST_F(ImportTest, StoppedPartWayAfterSomeNotesExitsOne) {
    fs::create_directories(dir / "AA031894.NT3");  // no note file can go there
    const std::string events = event("19940317", "SUMMARY:First\r\n") + event("19940318", "SUMMARY:Second\r\n");
    std::string err;
    EXPECT_EQ(import(events, err), 1) << err;
    EXPECT_NE(err.find("1 note was added before it"), std::string::npos) << err;
    EXPECT_EQ(note("AA031794.NT3"), "First\r\n...\r\n");

    fs::remove(dir / "AA031794.NT3");
    EXPECT_EQ(import(event("19940318", "SUMMARY:Second\r\n"), err), 2) << err;
}

// Notes an import adds past what a note may hold are found again at the
// file's end: the same import again adds nothing.
TEST_F(ImportTest, NotesAddedPastTheBoundAreThereTheNextTime) {
    const std::string line = std::string(78, 'x') + "\r\n";
    std::string old;
    while (old.size() < notes::NOTE_READ_MAX) old += line;
    old.resize(notes::NOTE_READ_MAX - 30 - 7);  // room for 30 bytes more
    old += "\r\n...\r\n";
    test_files::write_file(dir / "AA031694.NT3", old);
    const std::string long_one = std::string(60, 'y');
    const std::string events =
        event("19940316", "SUMMARY:Fits\r\n") + event("19940316", "SUMMARY:" + long_one + "\r\n");
    std::string err;
    EXPECT_EQ(import(events, err), 0) << err;
    EXPECT_EQ(said, (root / "in.ics").string() + ": 2 notes added, 0 already there\n");
    const std::string after = old + "Fits\r\n...\r\n" + long_one + "\r\n...\r\n";
    EXPECT_TRUE(note("AA031694.NT3") == after);
    EXPECT_EQ(import(events, err), 0) << err;
    EXPECT_EQ(said, (root / "in.ics").string() + ": 0 notes added, 2 already there\n");
    EXPECT_TRUE(note("AA031694.NT3") == after);  // not printed: 64 KiB
}

// Two processes run the command at once; each ends with 0.
template <typename Command>
void two_at_once(Command command) {
    std::vector<pid_t> children;
    for (int n = 0; n < 2; ++n) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) _exit(command(std::fopen("/dev/null", "w")));
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
}

// Two note imports side by side, the same notes into the same files: each
// note once.
TEST_F(ImportTest, NoteImportsSideBySideAddEachNoteOnce) {
    std::string events;
    constexpr int COUNT = 3000;
    for (int i = 0; i < COUNT; ++i) {
        char date[16];
        std::snprintf(date, sizeof date, "199404%02d", i % 28 + 1);
        events += event(
            date, "SUMMARY:Event " + std::to_string(i) + "\r\nCATEGORIES:" + (i % 2 ? "Work" : "Garden") + "\r\n");
    }
    const fs::path file = root / "in.ics";
    test_files::write_file(file, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + events + "END:VCALENDAR\r\n");
    two_at_once([&](std::FILE* null) { return exchange::import_ics(s, {"kv", null, null}, file.string()); });
    int written = 0;
    for (const std::string& name : names())
        if (name.ends_with(".NT3")) written += static_cast<int>(notes::note_blocks(note(name)).size());
    EXPECT_EQ(written, COUNT);
}

// Two card imports side by side: each card once in the phone list.
TEST_F(ImportTest, CardImportsSideBySideAddEachCardOnce) {
    const fs::path file = root / "in.vcf";
    std::string cards;
    constexpr int COUNT = 2000;
    for (int i = 0; i < COUNT; ++i) {
        // Digits in a name would be read back as its number.
        const std::string name{'A', static_cast<char>('a' + i % 26), static_cast<char>('a' + i / 26 % 26),
                               static_cast<char>('a' + i / 676)};
        cards += "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + name + "\r\nTEL:555-" + std::to_string(1000 + i) +
                 "\r\nEND:VCARD\r\n";
    }
    test_files::write_file(file, cards);
    two_at_once([&](std::FILE* null) { return exchange::import_vcf(s.core, {"kv", null, null}, file.string()); });
    const std::string list = note("PHONE.KVL");
    EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), COUNT);
}

TEST_F(ImportTest, EachNoteOfAFileIsAnEventAndComesBackIntoItsFile) {
    // Two notes, the second written twice, and an old file's unended last note.
    const std::string two = "Dentist\r\n...\r\nCall Bob\r\n...\r\nCall Bob\r\n...\r\n";
    const std::string old = "old\r\n...\r\nlf only\nno end";
    test_files::write_file(dir / "AB031794.NT2", two);
    test_files::write_file(dir / "AA031894.NT3", old);
    const std::string ics = export_all();
    const std::vector<std::string> first = uids(ics);
    ASSERT_EQ(first.size(), 5u) << ics;
    EXPECT_EQ(std::set<std::string>(first.begin(), first.end()).size(), 5u);  // twins too
    EXPECT_EQ(ics.find("DESCRIPTION:Dentist\\n..."), std::string::npos) << ics;

    // Into an empty note directory, twice: the same bytes.
    fs::remove(dir / "AB031794.NT2");
    fs::remove(dir / "AA031894.NT3");
    std::string err;
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(import(events_of(ics), err), 0) << err;
        EXPECT_EQ(note("AB031794.NT2"), two);
        EXPECT_EQ(note("AA031894.NT3"), old);
    }
    // A note added keeps the UIDs of the others.
    test_files::write_file(dir / "AB031794.NT2", two + "new\r\n...\r\n");
    const std::vector<std::string> later = uids(export_all());
    ASSERT_EQ(later.size(), 6u);
    for (const std::string& uid : first) EXPECT_NE(std::find(later.begin(), later.end(), uid), later.end()) << uid;
}

// Notes whose text a calendar reader takes differently from its bytes:
// into an empty directory they come back byte for byte, and into their own
// file they are there already.
TEST_F(ImportTest, AwkwardNotesComeBackByteForByte) {
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a blank at the end of the text", "Dentist \r\n...\r\n"},
        {"a tab before the text", "\tindented\r\n...\r\n"},
        {"a blank last line", "Call Bob\r\n  \r\n...\r\n"},
        {"a NUL inside", std::string("half\0way\r\n...\r\n", 15)},
        {"a ^Z inside, text after it", "shown\r\n...\r\n\x1ahidden\r\n...\r\n"},
        {"a ^Z inside a note", "shown\r\nhalf\x1a way\r\n...\r\nafter\r\n...\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test_files::write_file(dir / "AA031894.NT2", c.bytes);
        const std::string ics = export_all();
        std::string err;
        EXPECT_EQ(import(events_of(ics), err), 0) << err << ics;
        EXPECT_EQ(note("AA031894.NT2"), c.bytes);
        fs::remove(dir / "AA031894.NT2");
        EXPECT_EQ(import(events_of(ics), err), 0) << err << ics;
        EXPECT_EQ(note("AA031894.NT2"), c.bytes);
    }
}

TEST_F(ImportTest, TheSameTextOnTheSameDayIsThereWhateverItsCategory) {
    test_files::write_file(dir / "AB031794.NT2", "Dentist\r\nbring \x82t\x82 card\r\n...\r\n");
    // As a calendar gives it back without KIVEL's properties.
    const std::string same = "SUMMARY:Dentist\r\nDESCRIPTION:Dentist\\nbring \xc3\xa9t\xc3\xa9 card\r\n";
    std::string err;
    struct Case {
        const char* label;
        std::string events;
        std::string added;
    };
    const Case cases[] = {
        {"no category or priority", event("19940317", same), ""},
        {"another category and priority", event("19940317", same + "CATEGORIES:Family\\, friends\r\nPRIORITY:1\r\n"),
         ""},
        {"another day", event("19940318", same), "AA031894.NT3"},
        {"another text", event("19940317", "SUMMARY:Dentist\r\n"), "AA031794.NT3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto before = names();
        EXPECT_EQ(import(c.events, err), 0) << err;
        auto after = names();
        if (!c.added.empty()) {
            EXPECT_EQ(after.erase(c.added), 1u);
            fs::remove(dir / c.added);
        }
        EXPECT_EQ(after, before);
    }
}

// A line "..." of a text from outside would close the note there: the
// event stays one note, and the same calendar again adds nothing.
TEST_F(ImportTest, ALineOfDotsInAnEventLeavesItOneNote) {
    std::string err;
    const std::string agenda = event("19940317", "SUMMARY:Agenda\r\nDESCRIPTION:Agenda\\n...\\nmore\r\n");
    EXPECT_EQ(import(agenda, err), 0) << err;
    EXPECT_EQ(note("AA031794.NT3"), "Agenda\r\n... \r\nmore\r\n...\r\n");
    EXPECT_EQ(import(agenda, err), 0) << err;
    EXPECT_EQ(note("AA031794.NT3"), "Agenda\r\n... \r\nmore\r\n...\r\n");
}

// A note of KIVEL's own export written on a date whose notes were not read
// yet: the notes already there still count.
TEST_F(ImportTest, AnOwnNoteWrittenFirstLeavesTheDatesOtherNotesToBeRead) {
    test_files::write_file(dir / "AB061094.NT2", "Dentist\r\n...\r\n");
    const std::string events = event("19940609", "SUMMARY:Walk\r\n") +
                               event("19940610", "SUMMARY:Lunch\r\nX-KIVEL-NOTE:AA061094.NT1\r\n") +
                               event("19940610", "SUMMARY:Dentist\r\n");
    std::string err;
    EXPECT_EQ(import(events, err), 0) << err;
    EXPECT_EQ(said, (root / "in.ics").string() + ": 2 notes added, 1 already there\n");
    EXPECT_FALSE(fs::exists(dir / "AA061094.NT3"));
    EXPECT_EQ(note("AA061094.NT1"), "Lunch\r\n...\r\n");

    // A file this import made is read as the date's too.
    fs::remove(dir / "AA061094.NT1");
    EXPECT_EQ(import(events + event("19940610", "SUMMARY:Lunch\r\n"), err), 0) << err;
    EXPECT_EQ(said, (root / "in.ics").string() + ": 1 note added, 3 already there\n");
    EXPECT_EQ(note("AA061094.NT1"), "Lunch\r\n...\r\n");
    EXPECT_FALSE(fs::exists(dir / "AA061094.NT3"));
}

// A category joins the list only with a note written under it.
TEST_F(ImportTest, ACategoryIsAddedOnlyWithANoteInIt) {
    test_files::write_file(dir / "AB031794.NT2", "Dentist\r\n...\r\n");
    std::string err;
    EXPECT_EQ(import(event("19940317", "SUMMARY:Dentist\r\nCATEGORIES:Garden\r\n"), err), 0) << err;
    EXPECT_EQ(said, (root / "in.ics").string() + ": 0 notes added, 1 already there\n");
    EXPECT_EQ(err, "");
    core::CategoryList after;
    ASSERT_EQ(category::load_categories(after, s.core.base_dir), 0);
    EXPECT_EQ(category::category_text(after, "AD"), "");

    // Its second day is new: the category comes with that note.
    const std::string twice = "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:19940317\r\nRRULE:FREQ=DAILY;COUNT=2\r\n"
                              "SUMMARY:Dentist\r\nCATEGORIES:Garden\r\nEND:VEVENT\r\n";
    EXPECT_EQ(import(twice, err), 0) << err;
    EXPECT_EQ(said, (root / "in.ics").string() + ": 1 note added, 1 already there\n");
    EXPECT_EQ(err,
              "kv: " + (root / "in.ics").string() + ": the category \"Garden\" is added to the category list as AD\n");
    EXPECT_EQ(note("AD031894.NT3"), "Dentist\r\n...\r\n");
}

TEST_F(ImportTest, CategoriesIgnoreCaseAndNewOnesJoinTheList) {
    ASSERT_NO_FATAL_FAILURE(name_category("AD:Caf\x82 \xe2\xe4"));  // CP437: "Café Γσ"
    std::string err;
    const std::string events =
        event("19940317", "SUMMARY:a\r\nCATEGORIES:CAF\xc3\x89 \xce\xb3\xce\xa3\r\n") +  // "CAFÉ γΣ"
        event("19940318", "SUMMARY:b\r\nCATEGORIES:Family, Friends\r\n") +               // a peer's unescaped comma
        event("19940319", "SUMMARY:c\r\nCATEGORIES:Garden\r\n") +
        event("19940320", "SUMMARY:d\r\nCATEGORIES:GARDEN\r\n");
    EXPECT_EQ(import(events, err), 0) << err;
    EXPECT_TRUE(fs::exists(dir / "AD031794.NT3"));
    EXPECT_TRUE(fs::exists(dir / "AC031894.NT3"));
    EXPECT_TRUE(fs::exists(dir / "AE031994.NT3"));
    EXPECT_TRUE(fs::exists(dir / "AE032094.NT3"));
    EXPECT_EQ(err,
              "kv: " + (root / "in.ics").string() + ": the category \"Garden\" is added to the category list as AE\n");

    // A full list: the general category, and one line that says so.
    for (int slot = 4; slot < core::CATEGORY_SLOTS; ++slot)
        ASSERT_NO_FATAL_FAILURE(name_category(category::category_code(slot) + ":n" + std::to_string(slot)));
    EXPECT_EQ(import(event("19940321", "SUMMARY:e\r\nCATEGORIES:Attic\r\n") +
                         event("19940322", "SUMMARY:f\r\nCATEGORIES:attic\r\n"),
                     err),
              1);
    EXPECT_TRUE(fs::exists(dir / "AA032194.NT3"));
    EXPECT_TRUE(fs::exists(dir / "AA032294.NT3"));
    EXPECT_TRUE(err.starts_with("kv: " + (root / "in.ics").string() +
                                ": the category \"Attic\" cannot be added to the category list; its events go to AA\n"))
        << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
}

// A long name CP437 cannot hold is kept cut to the description's bytes;
// the next import finds it so and adds nothing.
TEST_F(ImportTest, ALongNameOutsideCp437IsFoundAgain) {
    std::string name;
    for (int i = 0; i < 21; ++i) name += "\xe6\x97\xa5";  // 21 times U+65E5, 63 bytes
    std::string err;
    EXPECT_EQ(import(event("19940317", "SUMMARY:a\r\nCATEGORIES:" + name + "\r\n"), err), 0) << err;
    EXPECT_EQ(err, "kv: " + (root / "in.ics").string() + ": the category \"" + name +
                       "\" is added to the category list as AD\n");
    ASSERT_EQ(category::load_categories(s.category, s.core.base_dir), 0);  // a later run
    EXPECT_EQ(category::category_text(s.category, "AD"), "AD:" + name.substr(0, 36));
    EXPECT_EQ(import(event("19940318", "SUMMARY:b\r\nCATEGORIES:" + name + "\r\n"), err), 0) << err;
    EXPECT_EQ(err, "");
    EXPECT_TRUE(fs::exists(dir / "AD031894.NT3"));
}

TEST_F(ImportTest, AMovedOrCancelledInstanceReplacesItsRepeat) {
    // The overrides come after the event they change, as calendars write them.
    const std::string events =
        "BEGIN:VEVENT\r\nUID:standup\r\nDTSTART:19940316T090000\r\nRRULE:FREQ=DAILY;COUNT=4\r\n"
        "SUMMARY:Standup\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:standup\r\nRECURRENCE-ID:19940317T090000\r\nDTSTART:19940317T140000\r\n"
        "SUMMARY:Standup moved\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:standup\r\nRECURRENCE-ID:19940318T090000\r\nDTSTART:19940318T090000\r\n"
        "STATUS:CANCELLED\r\nSUMMARY:Standup\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:other\r\nRECURRENCE-ID:19940319T090000\r\nDTSTART:19940319T100000\r\n"
        "SUMMARY:Another event's\r\nEND:VEVENT\r\n";
    std::string err;
    EXPECT_EQ(import(events, err), 0) << err;
    EXPECT_EQ(note("AA031694.NT3"), "09:00 Standup\r\n...\r\n");
    EXPECT_EQ(note("AA031794.NT3"), "14:00 Standup moved\r\n...\r\n");
    EXPECT_FALSE(fs::exists(dir / "AA031894.NT3"));
    EXPECT_EQ(note("AA031994.NT3"), "09:00 Standup\r\n...\r\n10:00 Another event's\r\n...\r\n");
}

TEST_F(ImportTest, NotesBeforeTodayAreSaidToGoWhenAutoDeletionIsOn) {
    const std::string events = event("19940314", "SUMMARY:a\r\n") + event("19940315", "SUMMARY:b\r\n") +
                               event("19940316", "SUMMARY:today\r\n");
    s.settings.auto_delete = false;
    std::string err;
    EXPECT_EQ(import(events, err), 0);
    EXPECT_EQ(err, "");
    for (const char* name : {"AA031494.NT3", "AA031594.NT3"}) fs::remove(dir / name);
    s.settings.auto_delete = true;
    EXPECT_EQ(import(events, err), 0);
    EXPECT_EQ(err, "kv: " + (root / "in.ics").string() +
                       ": 2 notes added are dated before today (03/16/1994); KIVEL deletes them when it ends, as its "
                       "automatic deletion is on\n");
    EXPECT_EQ(import(events, err), 0);  // nothing added, nothing said
    EXPECT_EQ(err, "");
}

TEST_F(ImportTest, CardsKeepWholeNamesExtensionsAndBarsAndSayWhatIsLeftOut) {
    const fs::path file = root / "in.vcf";
    test_files::write_file(file, "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Mickey Mouse\r\nNOTE:ears | tail\r\nEND:VCARD\r\n"
                                 "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:x1\r\nFN:Ann Lee\r\nTEL:+1-418-656-9254;ext=102\r\n"
                                 "TEL:555-0000\r\nEMAIL:ann@example.org\r\nADR:;;1 Main St;;;;\r\nNICKNAME:Annie\r\n"
                                 "END:VCARD\r\n");
    const auto p = test_files::printed_by([&](std::FILE* out, std::FILE* errs) {
        return exchange::import_vcf(s.core, {"kv", out, errs}, file.string());
    });
    EXPECT_EQ(p.code, 1);
    const std::string& err = p.err;
    const std::string at = "kv: " + file.string();
    EXPECT_EQ(err, at + ":6: \"Ann Lee\": its number \"+1-418-656-9254\" is kept as 1-418-656-9254\n" + at +
                       ":6: \"Ann Lee\": its extension is kept in the information as \"ext 102\"\n" + at +
                       ":6: \"Ann Lee\": its second TEL, EMAIL, ADR and NICKNAME are left out\n" + at +
                       ": 1 card not taken as it was (see above)\n");
    // The list reads the name whole and the bar as text.
    const std::string list = note("PHONE.KVL");
    EXPECT_EQ(list, "Mickey\xff"
                    "Mouse ears \xb3 tail\r\nAnn Lee 1-418-656-9254 ext 102\r\n");
    const phone::PhoneEntry mickey = phone::split_entry(list.substr(0, list.find('\r')));
    EXPECT_EQ(mickey.name, "Mickey\xff"
                           "Mouse");
    EXPECT_EQ(mickey.info, " ears \xb3 tail");
}

// A note file past what a note may hold is exported as far as that: its
// last note cut there ends in the line the display shows, without bytes
// it cannot give back (exit 1); one just within the bound is whole. The
// export imported again adds nothing.
TEST_F(ImportTest, ANoteFilePastTheBoundIsExportedAsFarAsItAndFoundAgain) {
    const std::string line = std::string(78, 'x') + "\r\n";
    std::string long_note;
    while (long_note.size() + line.size() < notes::NOTE_READ_MAX - 20) long_note += line;
    const struct {
        const char* what;
        std::string first;  // then "Long\r\n" and lines up to the size
        std::size_t size;
    } cases[] = {
        {"just within", "Head\r\n...\r\n", notes::NOTE_READ_MAX},
        {"a long last note cut", "Head\r\n...\r\n", notes::NOTE_READ_MAX + 1},
        {"a short last note cut", long_note + "...\r\n", notes::NOTE_READ_MAX + 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = c.first + "Long\r\n";
        while (bytes.size() < c.size) bytes += line;
        bytes.resize(c.size);
        test_files::write_file(dir / "AA031894.NT2", bytes);
        const bool cut = c.size > notes::NOTE_READ_MAX;
        const auto p = test_files::printed_by([&](std::FILE* out, std::FILE* errs) {
            return exchange::export_ics(s, {"kv", out, errs}, std::nullopt, 0, "19940316T100000Z", "1");
        });
        EXPECT_EQ(p.code, cut ? 1 : 0);
        const std::string &ics = p.out, &err = p.err;
        EXPECT_EQ(err.empty(), !cut) << err;
        EXPECT_EQ(ics.find("** The rest is not shown **") != std::string::npos, cut);
        // Whole, the last note's bytes (no "..." ends it) go along; cut, none.
        EXPECT_EQ(ics.find("X-KIVEL-FILE") != std::string::npos, !cut);
        EXPECT_LT(ics.size(), 3 * notes::NOTE_READ_MAX);  // its text, and its bytes in base64
        EXPECT_EQ(uids(ics).size(), 2u);

        std::string import_err;
        import(events_of(ics), import_err);
        EXPECT_EQ(said, (root / "in.ics").string() + ": 0 notes added, 2 already there\n") << import_err;
        EXPECT_EQ(note("AA031894.NT2"), bytes);
    }
}

// The phone list is read as it reads itself: lines it holds already, its
// last one without a line break too, and a card twice in the file, are
// there; the new lines start on a line of their own, in the file's order,
// whether they come before, between or after the lines there.
TEST_F(ImportTest, CardsTheListHoldsAreThereAndTheRestAppended) {
    const struct {
        std::string list;
        std::vector<const char*> cards;
        std::string said, after;
    } cases[] = {
        {"Bob 555-1212\r\nAnn 555-0000",
         {"FN:Bob\r\nTEL:555-1212", "FN:Cy\r\nTEL:555-3333", "FN:Ann\r\nTEL:555-0000", "FN:Cy\r\nTEL:555-3333"},
         ": 1 line added to the phone list, 3 already there\n",
         "Bob 555-1212\r\nAnn 555-0000\r\nCy 555-3333\r\n"},
        {"Ann 555-0000\r\n",
         {"FN:Cy\r\nTEL:555-3333", "FN:Ann\r\nTEL:555-0000", "FN:Dee\r\nTEL:555-4444"},
         ": 2 lines added to the phone list, 1 already there\n",
         "Ann 555-0000\r\nCy 555-3333\r\nDee 555-4444\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        test_files::write_file(dir / "PHONE.KVL", c.list);
        const fs::path file = root / "in.vcf";
        std::string cards;
        for (const char* card : c.cards)
            cards += std::string("BEGIN:VCARD\r\nVERSION:3.0\r\n") + card + "\r\nEND:VCARD\r\n";
        test_files::write_file(file, cards);
        const auto p = test_files::printed_by([&](std::FILE* out, std::FILE* errs) {
            return exchange::import_vcf(s.core, {"kv", out, errs}, file.string());
        });
        EXPECT_EQ(p.code, 0);
        EXPECT_EQ(p.out, file.string() + c.said);
        EXPECT_EQ(note("PHONE.KVL"), c.after);
    }
}

}  // namespace
