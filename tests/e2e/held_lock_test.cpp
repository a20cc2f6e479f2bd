// Another program holds the note directory's lock while a note is written:
// the user is told who holds it and that it is waited for, may wait again,
// and keeps the typed note when giving up.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "kivel_fixture.h"

namespace {

using e2e::Key;
using e2e::Terminal;

class HeldLockE2E : public e2e::KivelProgramE2E {
protected:
    static void type_note(Terminal& t, std::string_view line) {
        ASSERT_TRUE(shows(t, "Enter note until empty line"));
        t.send_text(line);
        t.send_key(Key::Enter);
        ASSERT_TRUE(shows(t, line));
        t.send_key(Key::Enter);
        answer(t, "Enter priority (A,B,C,D, or E)", "B");
    }
    static std::string holder() { return "(e2e_tests, process " + std::to_string(getpid()) + ")"; }
};

TEST_F(HeldLockE2E, TheTypedNoteWaitsForTheDirectory) {
    Terminal t(start(program));
    ASSERT_TRUE(main_menu(t));
    ASSERT_NO_FATAL_FAILURE(hold());

    // The wait is shown, then the question; Yes waits again, and once the
    // other program lets go the note is written.
    menu(t, 2, 0, "Select Date");
    answer(t, "New Note Date", "Tu");
    ASSERT_NO_FATAL_FAILURE(type_note(t, "Dentist at nine"));
    ASSERT_TRUE(shows(t, "Waiting 5 seconds for it to let go"));
    ASSERT_TRUE(shows(t, holder()));
    ASSERT_TRUE(shows(t, "Try again?", 10000));
    EXPECT_FALSE(read_note("AA032294.NT2"));
    let_go();
    t.send_text("y");
    t.send_key(Key::Enter);
    ASSERT_TRUE(shows_at(t, 6, 1, "AA 03/22/1994 B  Dentist at nine"));
    EXPECT_EQ(read_note("AA032294.NT2"), "Dentist at nine\r\n...\r\n");

    // Esc at the question keeps the note; the next Write offers it again.
    ASSERT_NO_FATAL_FAILURE(hold());
    menu(t, 0, 0, "Select Date");
    answer(t, "New Note Date", "We");
    ASSERT_NO_FATAL_FAILURE(type_note(t, "Call the bank"));
    ASSERT_TRUE(shows(t, "Try again?", 10000));
    t.send_key(Key::Esc);
    ASSERT_TRUE(shows(t, "Select Date"));
    EXPECT_FALSE(read_note("AA031694.NT2"));
    let_go();
    menu(t, 0, 0, "Select Date");
    answer(t, "New Note Date", "Th");
    ASSERT_TRUE(shows(t, "A note typed before could not be written."));
    t.send_text("y");
    t.send_key(Key::Enter);
    ASSERT_TRUE(shows_at(t, 6, 1, "AA 03/17/1994 B  Call the bank"));
    EXPECT_EQ(read_note("AA031794.NT2"), "Call the bank\r\n...\r\n");
}

}  // namespace
