// The note commands as a user meets them: writing a note for a date and
// for a range, copying one, Next and Previous, Select Note, deleting a
// note, and a write that fails on a full disk.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/small_file_system.h"
#include "kivel_fixture.h"

namespace {

namespace fs = std::filesystem;
using e2e::Key;
using e2e::Terminal;

class NoteCommandsE2E : public e2e::KivelProgramE2E {
protected:
    // Types the lines of a note, the empty line, and the priority answer.
    static void type_note(Terminal& t, const std::vector<std::string>& lines, std::string_view priority) {
        ASSERT_TRUE(shows(t, "Enter note until empty line"));
        for (const auto& l : lines) {
            t.send_text(l);
            t.send_key(Key::Enter);
            ASSERT_TRUE(shows(t, l));
        }
        t.send_key(Key::Enter);
        answer(t, "Enter priority (A,B,C,D, or E)", priority);
    }
    // The note window shows a note under its title, its first line at row 6.
    static void expect_note_window(Terminal& t, std::string_view title, std::string_view first_line) {
        EXPECT_TRUE(shows(t, title));
        EXPECT_TRUE(shows_at(t, 6, 36, first_line));
    }
};

TEST_F(NoteCommandsE2E, NoteWrittenForTuesdayIsListedAndCanBeRead) {
    Terminal t(start(program));
    ASSERT_TRUE(main_menu(t));
    ASSERT_TRUE(shows(t, "*** No reminder notes found ***"));
    menu(t, 2, 0, "Select Date");
    answer(t, "New Note Date", "Tu");
    type_note(t, {"Dentist at nine", "bring the card"}, "");
    if (HasFatalFailure()) return;

    // Refreshed: the list has the note of Tuesday 22 March, priority C.
    ASSERT_TRUE(shows_at(t, 6, 1, "AA 03/22/1994 C  Dentist at nine"));
    EXPECT_EQ(read_note("AA032294.NT3"), "Dentist at nine\r\nbring the card\r\n...\r\n");

    // Read -> Select Note shows it in the note window.
    ASSERT_TRUE(shows(t, "Select Date"));
    t.send_key(Key::Left);
    menu(t, 0, 2, "Select Note");
    ASSERT_TRUE(shows(t, "Choose a note to read"));
    ASSERT_TRUE(shows(t, "AA 03/22/94 Tuesday C"));
    t.send_key(Key::Enter);
    expect_note_window(t, "Tuesday  03/22/1994  pri=C", "Dentist at nine");
    EXPECT_TRUE(shows_at(t, 7, 36, "bring the card"));
    EXPECT_TRUE(shows_at(t, 8, 36, "..."));
    quit(t);
}

TEST_F(NoteCommandsE2E, NextAndPreviousThroughThreeNotes) {
    note("AA031094.NT1", "the tenth\r\n");
    note("AA031694.NT1", "today's note\r\n");
    note("AA032094.NT1", "the twentieth\r\n");
    Terminal t(start(program));
    ASSERT_TRUE(main_menu(t));
    ASSERT_TRUE(shows_at(t, 7, 36, "  today's note"));

    const auto settled_on = [&](std::string_view title, std::string_view line) {
        t.settle();
        EXPECT_TRUE(t.find_text(title)) << title << "\n" << t.screen_text();
        EXPECT_TRUE(t.text_at(6, 36, line)) << line << "\n" << t.screen_text();
    };
    menu(t, 1, 0, "Next Note");
    expect_note_window(t, "Sunday  03/20/1994  pri=A", "the twentieth");
    // After the last note Next leaves the display as it is.
    menu(t, 0, 0, "Next Note");
    settled_on("Sunday  03/20/1994  pri=A", "the twentieth");
    menu(t, 0, 1, "Previous Note");
    expect_note_window(t, "Wednesday  03/16/1994  pri=A", "today's note");
    menu(t, 0, 0, "Previous Note");
    expect_note_window(t, "Thursday  03/10/1994  pri=A", "the tenth");
    // Before the first note Previous leaves it too; Next then shows the first.
    menu(t, 0, 0, "Previous Note");
    settled_on("Thursday  03/10/1994  pri=A", "the tenth");
    t.send_key(Key::Up);
    menu(t, 0, 0, "Next Note");
    expect_note_window(t, "Thursday  03/10/1994  pri=A", "the tenth");
    menu(t, 0, 0, "Next Note");
    expect_note_window(t, "Wednesday  03/16/1994  pri=A", "today's note");
    quit(t);
}

TEST_F(NoteCommandsE2E, DeleteANoteThroughTheMenu) {
    note("AA031694.NT1", "today's note\r\n");
    note("AA031794.NT2", "goes away\r\n");
    note("AA031894.NT3", "stays\r\n");
    Terminal t(start(program));
    ASSERT_TRUE(main_menu(t));
    ASSERT_TRUE(shows_at(t, 7, 1, "AA 03/17/1994 B  goes away"));

    menu(t, 5, 0, "Delete a Note");
    ASSERT_TRUE(shows(t, "Choose a note to delete"));
    ASSERT_TRUE(shows(t, "AA 03/17/94 Thursday B"));
    t.send_key(Key::Down);
    t.send_key(Key::Enter);
    // The note is shown before the question.
    expect_note_window(t, "Thursday  03/17/1994  pri=B", "goes away");
    answer(t, "Delete this note?", "y");

    // The list is drawn again without it.
    ASSERT_TRUE(shows_at(t, 7, 1, "AA 03/18/1994 C  stays"));
    EXPECT_TRUE(shows_at(t, 8, 0, std::string(34, ' ')));
    EXPECT_FALSE(fs::exists(notes / "AA031794.NT2"));
    EXPECT_EQ(read_note("AA031694.NT1"), "today's note\r\n");
    EXPECT_EQ(read_note("AA031894.NT3"), "stays\r\n");
    quit(t);
}

// The note window shows the notes of its date as they are after a command
// wrote or deleted some of them; notes of another date leave it alone.
TEST_F(NoteCommandsE2E, TheNoteWindowFollowsWritesAndDeletesOfItsDate) {
    note("AA031794.NT1", "the first of the 17th\r\n");
    note("AA031794.NT2", "the second of the 17th\r\n");
    Terminal t(start(program));
    ASSERT_TRUE(main_menu(t)) << t.screen_text();
    ASSERT_TRUE(shows(t, "** NO NOTES FOR 03/16/1994 **"));

    // A note for today: the window shows it at once.
    menu(t, 2, 0, "Select Date");
    answer(t, "New Note Date", "3/16");
    type_note(t, {"Written today"}, "");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(shows_at(t, 6, 36, "Category AA:General Notes, priority C"));
    EXPECT_TRUE(shows_at(t, 7, 36, "  Written today"));
    EXPECT_FALSE(t.find_text("** NO NOTES FOR")) << t.screen_text();

    // A note for another day: today's display stays.
    t.send_key(Key::Enter);
    answer(t, "New Note Date", "3/20");
    type_note(t, {"Later on"}, "");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(shows_at(t, 9, 1, "AA 03/20/1994 C  Later on"));
    t.settle();
    EXPECT_TRUE(t.find_text("Wednesday  03/16/1994")) << t.screen_text();
    EXPECT_TRUE(t.text_at(7, 36, "  Written today")) << t.screen_text();

    // Deleting today's note: the window says there is none left.
    menu(t, 3, 0, "Delete a Note");
    ASSERT_TRUE(shows(t, "Choose a note to delete"));
    t.send_key(Key::Enter);
    answer(t, "Delete this note?", "y");
    ASSERT_TRUE(shows(t, "** NO NOTES FOR 03/16/1994 **"));
    EXPECT_FALSE(t.find_text("Written today")) << t.screen_text();

    // Deleting one of two notes of the 17th, shown before the question:
    // the window shows the other one under the date.
    t.send_key(Key::Enter);
    ASSERT_TRUE(shows(t, "Choose a note to delete"));
    t.send_key(Key::Down);
    t.send_key(Key::Enter);
    ASSERT_TRUE(shows(t, "Thursday  03/17/1994  pri=B"));
    answer(t, "Delete this note?", "y");
    ASSERT_TRUE(gone(t, "pri=B")) << t.screen_text();
    t.send_key(Key::Right);  // "Quit KIVEL", whose pull-down leaves the note window free
    ASSERT_TRUE(shows(t, "Info"));
    EXPECT_TRUE(shows(t, "Thursday  03/17/1994"));
    EXPECT_TRUE(shows_at(t, 7, 36, "  the first of the 17th"));
    EXPECT_FALSE(t.find_text("the second of the 17th")) << t.screen_text();
    EXPECT_FALSE(fs::exists(notes / "AA031794.NT2"));
    quit(t);
}

TEST_F(NoteCommandsE2E, ADeleteThatFailsIsReported) {
    note("AA031794.NT2", "listed\r\n");
    Terminal t(start(program));
    ASSERT_TRUE(main_menu(t)) << t.screen_text();
    ASSERT_TRUE(shows_at(t, 6, 1, "AA 03/17/1994 B  listed"));
    // Once listed, the note is replaced by a directory that cannot be deleted as one.
    fs::remove(notes / "AA031794.NT2");
    fs::create_directory(notes / "AA031794.NT2");
    menu(t, 5, 0, "Delete a Note");
    ASSERT_TRUE(shows(t, "Choose a note to delete"));
    t.send_key(Key::Enter);
    answer(t, "Delete this note?", "y");
    ASSERT_TRUE(shows(t, "Can not delete note file C:\\NOTES\\AA031794.NT2"));
    t.send_key(Key::Enter);
    ASSERT_TRUE(gone(t, "Can not delete")) << t.screen_text();
    EXPECT_TRUE(fs::is_directory(notes / "AA031794.NT2"));
    quit(t);
}

TEST_F(NoteCommandsE2E, RangeOfDatesAndCopyANote) {
    Terminal t(start(program));
    ASSERT_TRUE(main_menu(t));
    menu(t, 2, 1, "Range of Dates");
    answer(t, "First Note Date", "3/20");
    answer(t, "Last Note Date", "3/22");
    type_note(t, {"On holiday"}, "b");
    if (HasFatalFailure()) return;
    for (int row = 6; row <= 8; ++row)
        EXPECT_TRUE(shows_at(t, row, 1, "AA 03/" + std::to_string(14 + row) + "/1994 B  On holiday"));
    for (const char* name : {"AA032094.NT2", "AA032194.NT2", "AA032294.NT2"})
        EXPECT_EQ(read_note(name), "On holiday\r\n...\r\n") << name;

    // Copy the note of 21 March to 1 April.
    menu(t, 0, 1, "Copy a Note");
    ASSERT_TRUE(shows(t, "Choose a note to copy"));
    t.send_key(Key::Down);
    t.send_key(Key::Enter);
    // The chosen note is shown (the date prompt covers its text).
    EXPECT_TRUE(shows(t, "Monday  03/21/1994  pri=B"));
    answer(t, "Copy to Date", "4/1");
    ASSERT_TRUE(shows_at(t, 9, 1, "AA 04/01/1994 B  On holiday"));
    EXPECT_EQ(read_note("AA040194.NT2"), "On holiday\r\n...\r\n");
    quit(t);
}

// Typed in a UTF-8 terminal: the letters CP437 holds are stored as the DOS
// bytes old notes have, the others are refused with the bell; the search
// finds a typed letter in those bytes.
TEST_F(NoteCommandsE2E, TypedAccentsAreStoredAsDosBytesAndTheRestRingsTheBell) {
    note("AA032094.NT1", "\x82t\x82 \x85 Z\x81rich\r\n");  // an old DOS note
    Terminal t(start(program));
    ASSERT_TRUE(main_menu(t)) << t.screen_text();
    menu(t, 2, 0, "Select Date");
    answer(t, "New Note Date", "3/17");
    ASSERT_TRUE(shows(t, "Enter note until empty line"));
    const auto bells = [&] { return std::count(t.output().begin(), t.output().end(), '\a'); };
    const auto before = bells();
    t.send_text("Caf\u00e9 \u00e0 10\u20ac \u2013 ok \u00fc");
    ASSERT_TRUE(shows(t, ">  Café à 10  ok ü_"));
    EXPECT_TRUE(t.wait_until([&] { return bells() == before + 2; }, 3000)) << bells() - before;
    t.send_key(Key::Enter);
    t.send_key(Key::Enter);
    answer(t, "Enter priority (A,B,C,D, or E)", "");
    ASSERT_TRUE(shows_at(t, 6, 1, "AA 03/17/1994 C  Café à 10  ok ü"));
    EXPECT_EQ(read_note("AA031794.NT3"), "Caf\x82 \x85 10  ok \x81\r\n...\r\n");

    // Search -> Note Search for "é" finds the new note and the old one.
    ASSERT_TRUE(shows(t, "Select Date"));
    menu(t, 1, 0, "Note Search");
    answer(t, "Enter search string", "\u00e9");
    ASSERT_TRUE(shows(t, "SEARCH Results"));
    EXPECT_TRUE(shows(t, " Café à 10  ok ü"));
    EXPECT_TRUE(shows(t, " été à Zürich"));
    quit(t);
}

TEST_F(NoteCommandsE2E, WriteOnAFullDiskIsReportedAndLosesNothing) {
    test_files::SmallFileSystem disk(notes, 64 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << disk.refusal();
    // The old note fills its last page exactly: more text needs room the
    // disk does not have.
    const std::string old_note = std::string(static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) - 2, 'o') + "\r\n";
    note("AA031794.NT3", old_note);
    Terminal t(start(program));
    ASSERT_TRUE(main_menu(t));
    disk.fill();

    menu(t, 2, 0, "Select Date");
    answer(t, "New Note Date", "3/17");
    type_note(t, {"more text"}, "");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(shows(t, "Can not write note file C:\\NOTES\\AA031794.NT3  3"));
    EXPECT_TRUE(t.find_text("ERROR:")) << t.screen_text();
    t.send_key(Key::Enter);
    ASSERT_TRUE(gone(t, "Can not write note file"));
    EXPECT_EQ(read_note("AA031794.NT3"), old_note);

    // With room again the program writes as before.
    disk.remove_filler();
    ASSERT_TRUE(shows(t, "Select Date"));
    t.send_key(Key::Enter);
    answer(t, "New Note Date", "3/18");
    type_note(t, {"room again"}, "");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(shows_at(t, 7, 1, "AA 03/18/1994 C  room again"));
    EXPECT_EQ(read_note("AA031894.NT3"), "room again\r\n...\r\n");
    EXPECT_EQ(read_note("AA031794.NT3"), old_note);
    quit(t);
}

}  // namespace
