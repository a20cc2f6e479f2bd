/*
 * Runs the search for notes and their ordering over small directories and compares the resulting
 * index with the names expected. Files go into the fixture's note directory first; check_notes
 * then fills s.notes.note_index, and sort_notes orders what the search left there. Those two draw
 * progress windows, while list_notes_of and sort_index report through callbacks and leave the
 * screen alone.
 */
#include <algorithm>
#include <cstdio>
#include <iostream>

#include "dates/dates.h"
#include "notes_fixture.h"

namespace {

struct IndexCase {
    const char* label;
    const char* category;
    std::vector<std::string> files;
    std::vector<std::string> expected;  // in sorted order
    int due_today;
};

class NoteIndexTest : public NotesTest, public ::testing::WithParamInterface<IndexCase> {};

TEST_P(NoteIndexTest, IndexesAndSorts) {
    const IndexCase& c = GetParam();
    for (const auto& f : c.files) write(f, "text\r\n");
    // Starting in another directory gives the get_dir check below its meaning: a search that moved
    // and did not go back would not end in OTHER.
    fs::create_directories(root / "OTHER");
    ASSERT_EQ(dos::change_dir("\\OTHER"), 0);
    s.core.current_category = c.category;

    check_notes(s);
    sort_notes(s);

    EXPECT_EQ(entries(), c.expected);
    // The two cases that expect the flag have a note of 16 March 1994 in their index; a note of
    // the 17th alone leaves it down.
    EXPECT_EQ(s.core.due_today, c.due_today != 0);
    EXPECT_EQ(dos::get_dir(), "OTHER");  // the previous directory comes back
    // Both progress windows come and go when the search found anything.
    const auto& titles = hl::title_log();
    const bool found_any = std::count(titles.begin(), titles.end(), " Checking Notes ") == 1;
    EXPECT_EQ(found_any, !c.files.empty()) << c.label;
    EXPECT_EQ(std::count(titles.begin(), titles.end(), " Sorting Notes "), 1) << c.label;
    EXPECT_EQ(hl::open_window_count(), 2);
}

// Order is by date, then by the priority digit, so NT1 comes before NT3 on one day. Year 00 counts
// as 2000, which puts AA010100 after AA123199. Under "**" the code HZ is taken but IA is not. The
// label becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, NoteIndexTest,
    ::testing::Values(
        IndexCase{"first_letter_above_H", "**", {"AB010595.NT3", "IA010595.NT3"}, {"AB010595.NT3"}, 0},
        IndexCase{
            "priority_orders_one_date", "AA", {"AA010595.NT3", "AA010595.NT1"}, {"AA010595.NT1", "AA010595.NT3"}, 0},
        IndexCase{"year_00_after_99", "**", {"AA010100.NT1", "AA123199.NT1"}, {"AA123199.NT1", "AA010100.NT1"}, 0},
        IndexCase{"category_CD_only",
                  "CD",
                  {"CD010195.NT2", "CE031694.NT1", "AA031694.NT1", "CD031694.NT1", "DC031694.NT1"},
                  {"CD031694.NT1", "CD010195.NT2"},
                  1},
        IndexCase{"date_order_across_categories",
                  "**",
                  {"BB031794.NT1", "AA031594.NT5", "HZ031694.NT2", "AA031694.NT1"},
                  {"AA031594.NT5", "AA031694.NT1", "HZ031694.NT2", "BB031794.NT1"},
                  1},
        // Lower-case names come back in capitals; other forms are passed over.
        IndexCase{"other_forms_skipped",
                  "**",
                  {"ab031794.nt2", "AB031694.TXT", "README.TXT", "AB-1-1-1.NT1", "AB12345.NT1", "A1031694.NT1",
                   "AB031694.NT", "AB031694.NTX", "AB 31694.NT1", "kivel.cat"},
                  {"AB031794.NT2"},
                  0},
        IndexCase{"empty_directory", "**", {}, {}, 0}),
    [](const auto& info) { return std::string(info.param.label); });

// A search that indexes nothing leaves the flag as it found it, so a value raised earlier
// survives.
TEST_F(NotesTest, EmptyDirectoryLeavesDueTodayRaised) {
    s.core.due_today = true;
    write("AB031694.TXT", "not a note\r\n");
    check_notes(s);
    EXPECT_TRUE(s.notes.note_index.empty());
    EXPECT_TRUE(s.core.due_today);
    EXPECT_EQ(hl::open_window_count(), 2);  // the two note windows only
}

// The copy in the drive root would turn up if a code led out of the note directory, the one in the
// note directory if "A?" worked as a wildcard.
TEST_F(NotesTest, ACodeThatIsNoCategorySearchesNothing) {
    test_files::write_file(root / "AA031694.NT1", "in the drive root\r\n");
    write("AA031694.NT1", "in the note directory\r\n");
    for (const char* code : {"\\A", "A", "..", "A\\", "A?"}) {
        SCOPED_TRACE(code);
        s.core.current_category = code;
        check_notes(s);
        EXPECT_TRUE(s.notes.note_index.empty());
    }
}

TEST_F(NotesTest, KeepsAtMost99Notes) {
    // 120 notes: 30 March days times four months, all of 1995.
    int written = 0;
    for (int m = 1; m <= 4; ++m)
        for (int d = 1; d <= 30; ++d) {
            char name[16];
            std::snprintf(name, sizeof name, "AA%02d%02d95.NT1", m, d);
            write(name, "x\r\n");
            ++written;
        }
    ASSERT_EQ(written, 120);
    index_all();
    // Months 1 to 3 give 90 names, 29 and 30 February among them, so the 99th is day 9 of month 4.
    EXPECT_EQ(s.notes.note_index.size(), 99u);
    // The search returns names in order, so the first 99 are kept: the last is 10 April.
    EXPECT_EQ(entries().front(), "AA010195.NT1");
    EXPECT_EQ(entries().back(), "AA040995.NT1");
}

// The index itself draws nothing: the progress comes through its callbacks.
TEST_F(NotesTest, FindingAndSortingReportTheirProgress) {
    write("AB031794.NT1", "x\r\n");
    write("AA031694.NT2", "x\r\n");
    write("AA0316XX.NT1", "not a dated note\r\n");
    const int windows = hl::open_window_count();
    int found = 0, parsed = 0;
    // The callback also runs for a file whose name does not parse, then with a null pointer:
    // AA0316XX.NT1 makes three found but two parsed.
    std::optional<NoteIndex> index =
        list_notes_of(note_store(s.core), "**", NoteCount::INDEX_MAX, [&](const NoteName* n) {
            ++found;
            if (n != nullptr) ++parsed;
        });
    ASSERT_TRUE(index);
    EXPECT_EQ(found, 3);
    EXPECT_EQ(parsed, 2);
    std::vector<std::string> placed;
    sort_index(*index, [&](const NoteName& n) { placed.push_back(note_file_name(n)); });
    // How often and in what order sorting reports is left open; it must report something, and just
    // notes of this index.
    EXPECT_FALSE(placed.empty());
    for (const std::string& name : placed) EXPECT_TRUE(name == "AB031794.NT1" || name == "AA031694.NT2") << name;
    ASSERT_EQ(index->size(), 2u);
    EXPECT_EQ(note_file_name((*index)[0]), "AA031694.NT2");
    EXPECT_EQ(hl::open_window_count(), windows);
    const auto& titles = hl::title_log();
    EXPECT_EQ(std::count(titles.begin(), titles.end(), " Checking Notes "), 0);
    EXPECT_EQ(std::count(titles.begin(), titles.end(), " Sorting Notes "), 0);

    EXPECT_FALSE(list_notes_of(NoteStore{"C:\\NOPE\\"}, "**"));
}

// Category letters and priority play no part, the second name may lack its extension, and an empty
// name matches no date.
TEST_F(NotesTest, SameDateRule) {
    EXPECT_TRUE(same_date("AB031694.NT3", "AA031694"));
    EXPECT_TRUE(same_date("AB031694.NT3", "AA031694.NT7"));
    EXPECT_FALSE(same_date("AB031794.NT1", "AA031694"));
    EXPECT_FALSE(same_date("AB031594.NT1", "AA031694"));
    EXPECT_FALSE(same_date("", "AA031694"));
}

TEST_F(NotesTest, MissingNoteDirectoryEndsTheProgram) {
    s.core.base_dir = "C:\\NOPE\\";
    s.core.base_dir_path = "\\NOPE";
    // The statement runs in a child process, so the exit does not end the tests. The pattern is
    // matched against the child's standard error, which is why the screen is copied there.
    EXPECT_EXIT(
        {
            // The error box waits for a key: show the screen, then close it.
            hl::push_action([] { std::cerr << hl::screen_text() << std::flush; });
            hl::push_key(kit::KEY_ENTER);
            check_notes(s);
        },
        ::testing::ExitedWithCode(1), "Base directory \\(\\\\NOPE\\) not found\\.");
}

}  // namespace
