// The note search over a note directory: the matching notes with their
// headings in the note window, or the no-match message.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/screen.h"
#include "notes/notes_fixture.h"
#include "search/search.h"
#include "ui/ui.h"

namespace {

using namespace search;

// Four notes serve the tests, and the expected headings show how file names map to them:
// AA031694.NT1 is listed as 03/16/1994 with pri=A, NT2 as pri=B and NT3 as pri=C. AA gives the
// category "General Notes", while AB has no category text.
class NoteSearchTest : public NotesTest {
protected:
    void SetUp() override {
        NotesTest::SetUp();
        write("AA031694.NT1", "Call Smith\r\nabout the roof\r\n");
        write("AA031794.NT2", "Tom called\r\nabout the budget\r\n");
        // Bare \n line ends here, \r\n in the other notes; both must come out as the same kind of
        // indented line.
        write("AB031894.NT1", "the blacksmith\nat ten\n");
        write("AA031994.NT3", "Tom again\r\n");
        // Comes after the writes, since the searches go by the note index and not by a fresh look
        // at the directory.
        index_all();
    }

    // The keys must be queued before the call, because search_notes itself reads the expression,
    // up to Enter, from the key queue.
    int search(const std::string& typed) {
        hl::push_text(typed);
        hl::push_key(kit::KEY_ENTER);
        return search_notes(s, s.notes.note_index, s.core.note_window);
    }
    // Every "Note for" heading in the window.
    std::vector<std::string> headings() {
        std::vector<std::string> out;
        // Reading from column 1 skips the blank first column, so a heading starts at position 0 of
        // the row text.
        for (int r = 0; r < 100; ++r)
            if (const std::string t = row(s.core.note_window, r, 1); t.rfind("Note for ", 0) == 0) out.push_back(t);
        return out;
    }
};

TEST_F(NoteSearchTest, MatchingNotesWithHeadingCategoryAndIndentedLines) {
    EXPECT_EQ(search("smith"), 0);
    // Rows 0 to 7 inclusive, hence eight strings. Only note lines carry the extra leading blank;
    // heading and category don't.
    EXPECT_EQ(rows(s.core.note_window, 0, 7, 1), (std::vector<std::string>{
                                                     "Note for Wednesday  03/16/1994  pri=A.",
                                                     "Category General Notes",
                                                     " Call Smith",
                                                     " about the roof",
                                                     "Note for Friday  03/18/1994  pri=A.",
                                                     "Category",
                                                     " the blacksmith",
                                                     " at ten",
                                                 }));
    const auto info = hl::window_info(s.core.note_window);
    EXPECT_TRUE(info.shown);
    EXPECT_EQ(info.title, " SEARCH Results ");
}

TEST_F(NoteSearchTest, TheUnitIsTheWholeNote) {
    // In the first case "Tom" and "budget" stand on different lines of the 03/17 note, so a match
    // line by line would miss it. The same note is ruled out by .not., which leaves 03/19.
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"tom .and. budget", {"Note for Thursday  03/17/1994  pri=B."}},
        {"tom .not. budget", {"Note for Saturday  03/19/1994  pri=C."}},
        {"budget .xor. roof", {"Note for Wednesday  03/16/1994  pri=A.", "Note for Thursday  03/17/1994  pri=B."}},
        {"TEN .or. roof", {"Note for Wednesday  03/16/1994  pri=A.", "Note for Friday  03/18/1994  pri=A."}},
    };
    for (const auto& [typed, expected] : cases) {
        // Headings left over from the case before would otherwise be counted again.
        kit::clear_window(s.core.note_window);
        search(typed);
        EXPECT_EQ(headings(), expected) << typed;
    }
}

TEST_F(NoteSearchTest, NoMatchShowsTheExpressionAsTyped) {
    EXPECT_EQ(search("Zebra .OR. yak"), 0);
    EXPECT_EQ(row(s.core.note_window, 2), " * No Notes Match *");
    EXPECT_EQ(row(s.core.note_window, 3), "   Zebra .OR. yak");
    const auto info = hl::window_info(s.core.note_window);
    EXPECT_TRUE(info.shown);
    EXPECT_EQ(info.view_rows, 6);
    EXPECT_EQ(info.view_cols, 44);
    EXPECT_EQ(info.title, " SEARCH Results ");
}

TEST_F(NoteSearchTest, EscapeLeavesTheWindowAlone) {
    kit::print_at(s.core.note_window, 0, 1, "today's note");
    hl::push_key(kit::KEY_ESC);
    // The result is 0 here as well as after a search, so only the untouched row shows that nothing
    // ran.
    EXPECT_EQ(search_notes(s, s.notes.note_index, s.core.note_window), 0);
    EXPECT_EQ(row(s.core.note_window, 0), " today's note");
}

TEST_F(NoteSearchTest, NoteThatCannotBeOpenedIsPassedOver) {
    // Removed after SetUp built the index, so the search still comes to this entry; its text would
    // have matched "smith".
    fs::remove(dir / "AA031694.NT1");  // listed, then gone
    search("smith");
    EXPECT_EQ(headings(), std::vector<std::string>{"Note for Friday  03/18/1994  pri=A."});
}

TEST_F(NoteSearchTest, ResultsOfSeveralPagesComeInOrderAsTheTextDisplayPagesThem) {
    // Two matching notes around one that does not match, with a line that
    // wraps: the pages must be those of the results gathered into one text.
    std::string long_note;
    for (int i = 1; i <= 20; ++i) long_note += "line " + std::to_string(i) + " of the plan\r\n";
    long_note += "the plan has one line much longer than the window is wide, so it wraps\r\n";
    write("AA031694.NT1", long_note);
    write("AA031794.NT2", "nothing here\r\n");
    write("AB031894.NT1", "the plan again\nat ten\n");
    index_all();

    // The note window at each key the display waits for and at the end,
    // and the keys left over; `typed` comes before those keys.
    const auto pages_of = [&](std::string_view typed, const std::function<int()>& show) {
        std::vector<std::vector<std::string>> pages;
        const auto window_rows = [&] {
            std::vector<std::string> page;
            for (int r = 0; r < 18; ++r) page.push_back(row(s.core.note_window, r, 1));
            return page;
        };
        hl::clear_keys();
        if (!typed.empty()) {
            hl::push_text(typed);
            hl::push_key(kit::KEY_ENTER);
        }
        for (int k = 0; k < 3; ++k) {
            // Each action runs just ahead of its key, so it records the window as it stands while
            // the display waits.
            hl::push_action([&] { pages.push_back(window_rows()); });
            hl::push_key(' ');
        }
        EXPECT_EQ(show(), 0);
        pages.push_back(window_rows());
        // The count of unused keys goes in as a last page, so comparing two runs also compares how
        // many keys each took.
        pages.push_back({std::to_string(hl::keys_left())});
        // Keys left from one run would be read by the next and change its pages.
        hl::clear_keys();
        return pages;
    };
    const auto searched = pages_of("PLAN", [&] { return search_notes(s, s.notes.note_index, s.core.note_window); });

    std::string gathered;
    // Each line ends in \n and then a NUL. The NUL is added as a char, since one written inside a
    // literal would be lost in the conversion to std::string.
    for (const char* piece : {"Note for Wednesday  03/16/1994  pri=A.\n", "Category General Notes\n"})
        gathered += std::string(piece) + '\0';
    for (int i = 1; i <= 20; ++i) gathered += " line " + std::to_string(i) + " of the plan\n" + '\0';
    gathered += std::string(" the plan has one line much longer than the window is wide, so it wraps\n") + '\0';
    for (const char* piece : {"Note for Friday  03/18/1994  pri=A.\n", "Category\n", " the plan again\n", " at ten\n"})
        gathered += std::string(piece) + '\0';
    // Without this, rows of the first run could make the comparison pass.
    kit::clear_window(s.core.note_window);
    const auto shown = pages_of("", [&] {
        notes::show_text(s, s.core.note_window, gathered, gathered.size(), 44, nullptr);
        return 0;
    });

    // The three entries are the window at the first wait, the window at the end and the key count.
    ASSERT_EQ(searched.size(), 3u);  // one key for more, then the end
    EXPECT_EQ(searched[0][0], "Note for Wednesday  03/16/1994  pri=A.");
    EXPECT_EQ(searched[0][2], " line 1 of the plan");
    EXPECT_EQ(searched[0][16], " line 15 of the plan");
    EXPECT_EQ(searched[0][17], "**** PRESS ANY KEY FOR MORE ****");
    // The wrapped remainder starts without the blank that indents a note's line.
    EXPECT_EQ(searched[1][12], "the window is wide, so it wraps");
    EXPECT_EQ(searched, shown);
    EXPECT_EQ(hl::window_info(s.core.note_window).title, " SEARCH Results ");
}

TEST_F(NoteSearchTest, RunningOutOfMemoryShowsTheCountAndNothingElse) {
    // The 94 bytes count \n and NUL for each line: 40 for the heading, 24 for the category, 13 and
    // 17 for the text. The second note's heading needs 37 more, and 131 is over 120.
    s.search.search_memory_limit = 120;  // room for the first note (94 bytes), not the second
    kit::print_at(s.core.note_window, 0, 1, "before");
    std::string box;
    hl::push_text("smith");
    hl::push_key(kit::KEY_ENTER);
    // The message has to be read while it is on the screen, so the capture is queued ahead of the
    // Enter that answers it.
    hl::push_action([&] { box = test_screen::joined(test_screen::rows()); });
    hl::push_key(kit::KEY_ENTER);
    EXPECT_EQ(search_notes(s, s.notes.note_index, s.core.note_window), -1);
    EXPECT_NE(box.find("Insufficient memory for KIVEL.  94"), std::string::npos) << box;
    // The first note fitted within the limit, yet its heading must not appear either.
    EXPECT_TRUE(headings().empty());
}

}  // namespace
