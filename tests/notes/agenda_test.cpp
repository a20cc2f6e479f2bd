// The notes of a date as plain text: headings with the category's text or
// its code, lines indented, line ends and bytes made plain.
#include <cstdio>

#include "notes_fixture.h"

namespace {

int written_notes = 0;

std::string agenda(core::Session& s, const dos::Date& date) {
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    EXPECT_NE(out, nullptr);
    written_notes = write_agenda(s, date, out);
    std::fclose(out);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

TEST_F(NotesTest, AgendaShowsEachNoteUnderItsHeading) {
    ASSERT_EQ(load_categories(s.category, s.core.base_dir, IfMissing::IN_MEMORY), 0);
    EXPECT_FALSE(exists("kivel.cat"));  // not made when it is missing
    write("AA031694.NT1", "one\r\ntwo\ttabbed\r\n");
    write("AB031694.NT5", "lf only\nesc \x1b[2J here\r\n");
    write("AA031794.NT1", "tomorrow\r\n");
    // AA is the general category, as the note window shows it, also
    // without the file; a code without a category is shown as itself.
    EXPECT_EQ(agenda(s, {1994, 3, 16}), "Category AA:General Notes, priority A\n  one\n  two\ttabbed\n"
                                        "Category AB, priority E\n  lf only\n  esc \u2190[2J here\n");
    EXPECT_EQ(written_notes, 2);

    // With the category list, its text.
    ASSERT_EQ(load_categories(s.category, s.core.base_dir), 0);
    EXPECT_EQ(agenda(s, {1994, 3, 17}), "Category AA:General Notes, priority A\n  tomorrow\n");
    EXPECT_EQ(agenda(s, {1994, 3, 18}), "");
    EXPECT_EQ(written_notes, 0);

    s.core.current_category = "AB";
    EXPECT_EQ(agenda(s, {1994, 3, 16}), "Category AB, priority E\n  lf only\n  esc \u2190[2J here\n");
}

}  // namespace
