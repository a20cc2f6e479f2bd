// The note search over a note directory: the matching notes with their
// headings in the note window, or the no-match message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/screen.h"
#include "notes/notes_fixture.h"
#include "search/search.h"
#include "ui/ui.h"

namespace {

using namespace search;

class NoteSearchTest : public NotesTest {
protected:
    void SetUp() override {
        NotesTest::SetUp();
        write("AA031694.NT1", "Call Smith\r\nabout the roof\r\n");
        write("AA031794.NT2", "Tom called\r\nabout the budget\r\n");
        write("AB031894.NT1", "the blacksmith\nat ten\n");
        write("AA031994.NT3", "Tom again\r\n");
        index_all();
    }

    int search(const std::string& typed) {
        hl::push_text(typed);
        hl::push_key(kit::KEY_ENTER);
        return search_notes(s, s.notes.note_index, s.core.note_window);
    }
    // Every "Note for" heading in the window.
    std::vector<std::string> headings() {
        std::vector<std::string> out;
        for (int r = 0; r < 100; ++r)
            if (const std::string t = row(s.core.note_window, r, 1); t.rfind("Note for ", 0) == 0) out.push_back(t);
        return out;
    }
};

TEST_F(NoteSearchTest, MatchingNotesWithHeadingCategoryAndIndentedLines) {
    EXPECT_EQ(search("smith"), 0);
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
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"tom .and. budget", {"Note for Thursday  03/17/1994  pri=B."}},
        {"tom .not. budget", {"Note for Saturday  03/19/1994  pri=C."}},
        {"budget .xor. roof", {"Note for Wednesday  03/16/1994  pri=A.", "Note for Thursday  03/17/1994  pri=B."}},
        {"TEN .or. roof", {"Note for Wednesday  03/16/1994  pri=A.", "Note for Friday  03/18/1994  pri=A."}},
    };
    for (const auto& [typed, expected] : cases) {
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
    EXPECT_EQ(search_notes(s, s.notes.note_index, s.core.note_window), 0);
    EXPECT_EQ(row(s.core.note_window, 0), " today's note");
}

TEST_F(NoteSearchTest, NoteThatCannotBeOpenedIsPassedOver) {
    fs::remove(dir / "AA031694.NT1");   // listed, then gone
    search("smith");
    EXPECT_EQ(headings(), std::vector<std::string>{"Note for Friday  03/18/1994  pri=A."});
}

TEST_F(NoteSearchTest, RunningOutOfMemoryShowsTheCountAndNothingElse) {
    s.search.search_memory_limit = 120;   // room for the first note (94 bytes), not the second
    kit::print_at(s.core.note_window, 0, 1, "before");
    std::string box;
    hl::push_text("smith");
    hl::push_key(kit::KEY_ENTER);
    hl::push_action([&] { box = test_screen::joined(test_screen::rows()); });
    hl::push_key(kit::KEY_ENTER);
    EXPECT_EQ(search_notes(s, s.notes.note_index, s.core.note_window), -1);
    EXPECT_NE(box.find("Insufficient memory for KIVEL.  94"), std::string::npos) << box;
    EXPECT_TRUE(headings().empty());
}

}  // namespace
