/*
 * Checks the rows that list_notes draws and the size it gives the list window. Tests write note
 * files, build the index with index_all, then draw the list and read its rows back, so the files
 * must exist before the index is built. The date column is also checked alone, straight from a
 * note's name.
 */
#include <cstdio>

#include "notes_fixture.h"

namespace {

TEST_F(NotesTest, ListWithoutNotes) {
    index_all();
    list_notes(s);
    EXPECT_EQ(row(s.core.note_list_window, 5), "  *** No reminder notes found ***");
    const auto info = hl::window_info(s.core.note_list_window);
    EXPECT_TRUE(info.shown);
    EXPECT_EQ(info.view_rows, 9);
    EXPECT_EQ(info.view_cols, 40);
}

// Of 20 notes the first 17 get a row, and the window is one row taller than that, 18; a single
// note likewise gives 2.
TEST_F(NotesTest, ListShowsTheFirst17Of20) {
    for (int d = 1; d <= 20; ++d) {
        char name[16];
        std::snprintf(name, sizeof name, "AB04%02d94.NT3", d);
        write(name, "note " + std::to_string(d) + "\r\n");
    }
    index_all();
    list_notes(s);
    EXPECT_EQ(row(s.core.note_list_window, 0), " AB 04/01/1994 C  note 1");
    EXPECT_EQ(row(s.core.note_list_window, 16), " AB 04/17/1994 C  note 17");
    EXPECT_EQ(row(s.core.note_list_window, 17), "");
    EXPECT_EQ(hl::window_info(s.core.note_list_window).view_rows, 18);
}

struct ListRowCase {
    const char* label;
    int categories_word;
    int day_before_month;
    std::string content;
    std::string expected;
};

class ListRow : public NotesTest, public ::testing::WithParamInterface<ListRowCase> {};

TEST_P(ListRow, OneNote) {
    const ListRowCase& c = GetParam();
    // With categories off, the two letters of the weekday take the place of the category code: 16
    // March 1994 shows as We.
    s.settings.categories = c.categories_word != 0;
    s.settings.day_before_month = c.day_before_month != 0;
    write("AB031694.NT3", c.content);
    index_all();
    list_notes(s);
    EXPECT_EQ(row(s.core.note_list_window, 0), c.expected);
    EXPECT_EQ(hl::window_info(s.core.note_list_window).view_rows, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ListRow,
    ::testing::Values(ListRowCase{"categories_on", 1, 0, "Dentist\r\nmore\r\n", " AB 03/16/1994 C  Dentist"},
                      ListRowCase{"weekday_without_categories", 0, 0, "Dentist\r\n", " We 03/16/1994 C  Dentist"},
                      ListRowCase{"day_before_month", 1, 1, "Dentist\r\n", " AB 16/03/1994 C  Dentist"},
                      ListRowCase{"first_line_cut_at_22", 1, 0, "123456789 123456789 123456789\r\n",
                                  " AB 03/16/1994 C  123456789 123456789 12"},
                      ListRowCase{"empty_file", 1, 0, "", " AB 03/16/1994 C"},
                      ListRowCase{"lf_only", 1, 0, "abc\ndef\n", " AB 03/16/1994 C  abc"}),
    [](const auto& info) { return std::string(info.param.label); });

// The text starts at column 18, after the code, date and priority, so its 22 places are columns 18
// to 39. A cut after 22 bytes would split the two-byte letter in the last place.
TEST_F(NotesTest, FirstLineCutCountsCharactersNotBytes) {
    // 21 ASCII letters and one two-byte letter fill the 22 places.
    write("AB031694.NT3", std::string(21, 'x') + "\xc3\xa9" + "zzz\r\n");
    index_all();
    list_notes(s);
    EXPECT_EQ(hl::window_char(s.core.note_list_window, 0, 38), U'x');
    EXPECT_EQ(hl::window_char(s.core.note_list_window, 0, 39), U'\u00e9');
}

// The two-digit year 99 stands for 1999 but 86 for 2086.
TEST(NoteListDate, Forms) {
    core::Settings settings;
    EXPECT_EQ(note_list_date(settings, note("AA123199.NT1")), "12/31/1999");
    EXPECT_EQ(note_list_date(settings, note("AA010286.NT1")), "01/02/2086");
    settings.day_before_month = true;
    EXPECT_EQ(note_list_date(settings, note("AA010286.NT1")), "02/01/2086");
}

}  // namespace
