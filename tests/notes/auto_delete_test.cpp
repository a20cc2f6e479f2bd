/*
 * Runs delete_old_notes against real files in the fixture's note directory and compares what
 * survives with what should. The parameterised cases write their files first and then index them,
 * so index and disk agree. The last test fills the index by hand instead, so that it can list
 * entries that cannot be deleted or no longer exist. A file that is not a note and the count of
 * open windows are checked too, as both must come through unchanged.
 */
#include <algorithm>
#include "notes_fixture.h"

namespace {

struct DeleteCase {
    const char* label;
    int year, month, day;  // today
    // Becomes the settings switch, and also decides whether the deleting window's title is
    // expected once or not at all.
    int auto_delete;
    std::vector<std::string> files;
    // Must follow the order of files, since survivors are collected in that order and compared as
    // whole vectors.
    std::vector<std::string> kept;
};

class AutoDelete : public NotesTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(AutoDelete, DeletesNotesBeforeToday) {
    const DeleteCase& c = GetParam();
    set_date(c.year, c.month, c.day);
    s.settings.auto_delete = c.auto_delete != 0;
    for (const auto& f : c.files) write(f, "x\r\n");
    write("README.TXT", "not a note\r\n");
    index_all();
    const int windows = hl::open_window_count();

    EXPECT_EQ(delete_old_notes(s), 0);

    std::vector<std::string> left;
    for (const auto& f : c.files)
        if (exists(f)) left.push_back(f);
    EXPECT_EQ(left, c.kept);
    EXPECT_TRUE(exists("README.TXT"));
    EXPECT_EQ(hl::open_window_count(), windows);  // its window is closed again
    const auto& titles = hl::title_log();
    EXPECT_EQ(std::count(titles.begin(), titles.end(), " Auto-deleting Notes "), c.auto_delete ? 1 : 0);
}

// The date in a name is month, day, two-digit year. Across the century 123199 is therefore the
// older note, although it is greater than 010100 both as text and as a number.
INSTANTIATE_TEST_SUITE_P(
    Cases, AutoDelete,
    ::testing::Values(
        DeleteCase{"yesterday_only",
                   1994,
                   3,
                   16,
                   1,
                   {"AA031594.NT1", "AB031694.NT1", "AA031794.NT2"},
                   {"AB031694.NT1", "AA031794.NT2"}},
        DeleteCase{"all_past", 1994, 3, 16, 1, {"AA010194.NT1", "CD123193.NT5", "AA031594.NT3"}, {}},
        DeleteCase{"switched_off", 1994, 3, 16, 0, {"AA031594.NT1", "AA010194.NT1"}, {"AA031594.NT1", "AA010194.NT1"}},
        DeleteCase{"across_the_century", 2000, 1, 1, 1, {"AA123199.NT1", "AA010100.NT1"}, {"AA010100.NT1"}},
        // One DOS name, several host files: all of an old date go, today's stay.
        DeleteCase{"names_differing_in_case",
                   1994,
                   3,
                   16,
                   1,
                   {"AA031594.NT1", "aa031594.nt1", "Aa031594.nT1", "AA031694.NT1", "aa031694.nt1"},
                   {"AA031694.NT1", "aa031694.nt1"}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(NotesTest, AFileThatCannotBeDeletedIsPassedOver) {
    // A directory with a note's name cannot be removed as a file.
    fs::create_directories(dir / "AA031094.NT1");
    write("AA031194.NT1", "x\r\n");
    write("AA031794.NT1", "x\r\n");
    // Both entries that cannot be deleted stand before AA031194.NT1, so its removal shows that a
    // failure does not stop the pass.
    s.notes.note_index = {note("AA031094.NT1"), note("AA031294.NT1") /* already gone */, note("AA031194.NT1"),
                          note("AA031794.NT1")};
    EXPECT_EQ(delete_old_notes(s), 0);
    EXPECT_TRUE(fs::is_directory(dir / "AA031094.NT1"));
    EXPECT_FALSE(exists("AA031194.NT1"));
    EXPECT_TRUE(exists("AA031794.NT1"));
    // The place of AA031794.NT1 in the index as filled above, past the three older entries whether
    // or not their files could be removed.
    EXPECT_EQ(s.notes.current_note, 3);
}

}  // namespace
