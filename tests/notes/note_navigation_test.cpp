// Next, Previous and Select Note over the index, the note pick list, and
// deleting the chosen note.
#include <map>

#include "common/screen.h"
#include "notes_fixture.h"
#include "ui/ui.h"

namespace {

constexpr const char* MARK = "untouched";  // a title no note gives the window

// Gives the tests three dated notes to move through, and ways to tell whether the note window was
// redrawn, what the directory holds and what was on the screen at a key.
class NavigationTest : public NotesTest {
protected:
    // Notes on 1, 5 and 9 March 1994.
    void three_notes() {
        // Written and indexed in date order, these become entries 0, 1 and 2; position 3 is the
        // end of the index.
        write("AA030194.NT1", "first of March\r\n");
        write("AA030594.NT1", "fifth of March\r\n");
        write("AA030994.NT1", "ninth of March\r\n");
        index_all();
    }
    std::string window_title() { return hl::window_info(s.core.note_window).title; }
    // Showing a note sets the window's title, so a title that is still MARK afterwards means that
    // nothing was drawn.
    void mark_window() { kit::set_title(s.core.note_window, 13, MARK); }

    // Every file of the note directory with its bytes.
    std::map<std::string, std::string> directory() {
        // Comparing names and bytes of the whole directory also catches a deletion that touches a
        // file other than the one chosen.
        std::map<std::string, std::string> files;
        for (const auto& f : fs::directory_iterator(dir))
            files[f.path().filename().string()] = test_files::read_file(f.path());
        return files;
    }
    // The screen while the program waits for the next key.
    void look_then(const std::string& keys, std::string& screen) {
        // The action keeps a reference to the caller's string, which must therefore live until the
        // program has used up these keys.
        hl::push_action([&screen] { screen = hl::screen_text(); });
        hl::push_text(keys);
    }
};

TEST_F(NavigationTest, NextAndPreviousFromToday) {
    set_date(1994, 3, 5);
    three_notes();
    show_today_notes(s, s.core.note_window);
    ASSERT_EQ(s.notes.current_note, 1);

    struct Step {
        const char* op;
        int result;  // of next_note; -1 for previous_note
        int current;
        const char* title;  // MARK: the display is left as it was
        const char* text;
    };
    // At the last note, next still returns 1 but neither moves nor draws. Previous at the first
    // note goes to -1, before the index, and leaves the display alone; next from there comes back
    // to note 0.
    const Step steps[] = {
        {"next", 1, 2, "Wednesday  03/09/1994  pri=A", " ninth of March"},
        {"next", 1, 2, MARK, nullptr},
        {"previous", -1, 1, "Saturday  03/05/1994  pri=A", " fifth of March"},
        {"previous", -1, 0, "Tuesday  03/01/1994  pri=A", " first of March"},
        {"previous", -1, -1, MARK, nullptr},
        {"next", 1, 0, "Tuesday  03/01/1994  pri=A", " first of March"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.op) + " to " + std::to_string(step.current));
        mark_window();
        if (std::string(step.op) == "next")
            EXPECT_EQ(next_note(s), step.result);
        else
            previous_note(s);
        EXPECT_EQ(s.notes.current_note, step.current);
        EXPECT_EQ(window_title(), step.title);
        if (step.text) {
            EXPECT_EQ(row(s.core.note_window, 0), step.text);
        }
    }
    EXPECT_EQ(hl::keys_left(), 0u);
}

// With no note for today or later, the position is the index size, 3. Next then returns 0, unlike
// the 1 it gives when standing on the last note, and previous steps back to note 2.
TEST_F(NavigationTest, TodayAfterEveryNote) {
    set_date(1994, 3, 20);
    three_notes();
    show_today_notes(s, s.core.note_window);
    ASSERT_EQ(s.notes.current_note, 3);  // the ending entry
    mark_window();
    EXPECT_EQ(next_note(s), 0);
    EXPECT_EQ(s.notes.current_note, 3);
    EXPECT_EQ(window_title(), MARK);
    previous_note(s);
    EXPECT_EQ(s.notes.current_note, 2);
    EXPECT_EQ(window_title(), "Wednesday  03/09/1994  pri=A");
}

// Position 50 in an index of three is handled like position 3, so previous lands on note 2 and not
// on 49.
TEST_F(NavigationTest, PositionPastAShrunkenIndexCountsAsTheEnd) {
    three_notes();
    s.notes.current_note = 50;  // kept from a larger index
    mark_window();
    EXPECT_EQ(next_note(s), 0);
    EXPECT_EQ(window_title(), MARK);
    previous_note(s);
    EXPECT_EQ(s.notes.current_note, 2);
    EXPECT_EQ(row(s.core.note_window, 0), " ninth of March");
}

// Position 0 is already the end of an empty index, so next returns 0. From -1 it returns 1
// although there is no note to go to. No key is in the script, so choose_note has to return
// without waiting for one.
TEST_F(NavigationTest, EmptyIndexChangesNothing) {
    index_all();
    s.notes.current_note = 0;
    mark_window();
    EXPECT_EQ(next_note(s), 0);
    previous_note(s);
    EXPECT_EQ(s.notes.current_note, -1);
    EXPECT_EQ(next_note(s), 1);
    EXPECT_EQ(s.notes.current_note, -1);
    EXPECT_EQ(window_title(), MARK);
    EXPECT_EQ(choose_note(s, "Choose a note to read"), ui::PICK_NONE);
}

TEST_F(NavigationTest, SelectNoteWithEscAndWithAChoice) {
    three_notes();
    s.notes.current_note = 2;
    mark_window();
    hl::push_key(kit::KEY_ESC);
    read_chosen_note(s);
    EXPECT_EQ(s.notes.current_note, 2);
    EXPECT_EQ(window_title(), MARK);

    std::string screen;
    // The list opens on its first entry and not on the current note 2, so one Down reaches entry
    // 1, the fifth of March.
    hl::push_key(kit::KEY_DOWN);
    look_then("\r", screen);
    read_chosen_note(s);
    EXPECT_NE(screen.find("Choose a note to read"), std::string::npos) << screen;
    EXPECT_EQ(s.notes.current_note, 1);
    EXPECT_EQ(window_title(), "Saturday  03/05/1994  pri=A");
    EXPECT_EQ(row(s.core.note_window, 0), " fifth of March");
    EXPECT_EQ(hl::keys_left(), 0u);
}

// The weekday shows which century is meant: 2 January 2003 was a Thursday, the same day in 1903 a
// Friday.
TEST(NotePickEntry, Forms) {
    struct Case {
        const char* name;
        const char* entry;
    };
    // Month first whatever the settings' day order: the entry takes none.
    for (const Case c :
         {Case{"AB031694.NT3", "AB 03/16/94 Wednesday C"}, Case{"AA010203.NT1", "AA 01/02/03 Thursday A"},
          Case{"HZ123199.NT5", "HZ 12/31/99 Friday E"}}) {
        EXPECT_EQ(note_pick_entry(note(c.name)), c.entry) << c.name;
    }
}

TEST_F(NavigationTest, PickListShowsTheEntriesAndTheirHelp) {
    write("AA030194.NT1", "x\r\n");
    write("AB031694.NT3", "y\r\n");
    index_all();
    test_screen::Screen list;
    std::string help;
    // The script runs in this order: record the list, F1 for the help, record that, a space to
    // close it, and Esc to leave the list without a choice.
    hl::push_action([&list] { list = test_screen::rows(); });
    hl::push_key(kit::KEY_F1);
    hl::push_action([&help] { help = hl::screen_text(); });
    hl::push_key(' ');
    hl::push_key(kit::KEY_ESC);
    EXPECT_EQ(choose_note(s, "Choose a note to copy"), ui::PICK_NONE);

    // The list's inside is at row 4, column 20: title on its row 1, entries from row 4.
    ASSERT_EQ(list.size(), 25u);
    EXPECT_EQ(test_screen::text_at(list, 5, 21).substr(0, 21), "Choose a note to copy");
    // An entry with Wednesday is 23 characters long; the one with Tuesday has 21 and is followed
    // by two blanks.
    EXPECT_EQ(list[8].substr(21, 23), "AA 03/01/94 Tuesday A  ");
    EXPECT_EQ(list[9].substr(21, 23), "AB 03/16/94 Wednesday C");
    for (const char* text : {"Choose one of the dates shown to read the note",
                             "for that date.  ESC will allow you to return", "without changing the current note."})
        EXPECT_NE(help.find(text), std::string::npos) << text << "\n" << help;
}

TEST_F(NavigationTest, DeleteRemovesOnlyTheChosenFile) {
    three_notes();
    write("NOTES.TXT", "not a note\r\n");
    const auto before = directory();
    s.notes.current_note = 2;
    std::string question;
    // Down picks entry 1, the fifth of March, although the current note is 2: the list decides
    // what is deleted, not the position.
    hl::push_key(kit::KEY_DOWN);
    hl::push_key(kit::KEY_ENTER);
    look_then("y\r", question);
    delete_note(s);

    EXPECT_NE(question.find("Delete this note?"), std::string::npos) << question;
    EXPECT_EQ(hl::window_info(s.core.note_window).title, "Saturday  03/05/1994  pri=A");  // shown before the question
    auto expected = before;
    expected.erase("AA030594.NT1");
    EXPECT_EQ(directory(), expected);
    EXPECT_EQ(s.notes.current_note, 0);
    EXPECT_EQ(s.core.redisplay_requested, 1);
    EXPECT_EQ(hl::keys_left(), 0u);
}

// By the time the question is answered a note has been chosen, so even "n" moves the position to 0
// and asks for a redisplay. Esc in the list comes before that and leaves both as they were.
TEST_F(NavigationTest, DeleteAnsweredNoOrLeftWithEsc) {
    three_notes();
    const auto before = directory();

    s.notes.current_note = 2;
    hl::push_key(kit::KEY_ENTER);
    hl::push_pause();  // the question ignores keys typed ahead
    hl::push_text("n\r");
    delete_note(s);
    EXPECT_EQ(directory(), before);
    EXPECT_EQ(s.notes.current_note, 0);
    EXPECT_EQ(s.core.redisplay_requested, 1);

    s.notes.current_note = 2;
    s.core.redisplay_requested = 0;
    hl::push_key(kit::KEY_ESC);
    delete_note(s);
    EXPECT_EQ(directory(), before);
    EXPECT_EQ(s.notes.current_note, 2);
    EXPECT_EQ(s.core.redisplay_requested, 0);
    EXPECT_EQ(hl::keys_left(), 0u);
}

TEST_F(NavigationTest, DeletingAFileAlreadyGoneSaysNothing) {
    three_notes();
    // The index still lists this note, so it can be chosen although its file is gone; the deletion
    // then counts as done.
    fs::remove(dir / "AA030194.NT1");
    hl::push_key(kit::KEY_ENTER);
    hl::push_pause();
    hl::push_text("y\r");
    delete_note(s);  // a box would wait for a key the script does not have
    EXPECT_EQ(s.notes.current_note, 0);
    EXPECT_EQ(s.core.redisplay_requested, 1);
    EXPECT_EQ(directory().size(), 2u);
}

}  // namespace
