// Notes as a user meets them: today's notes and the note list at start-up,
// the "/N" start, the deletion of past notes at the end of a run, and note
// files with awkward bytes in them.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kivel_fixture.h"

namespace {

namespace fs = std::filesystem;
using e2e::Key;
using e2e::Terminal;

class NotesE2E : public e2e::KivelProgramE2E {
protected:
    e2e::Options start(std::vector<std::string> args = {}) const { return KivelE2E::start(program, std::move(args)); }

    // Each line in turn from row, col down; waits, as a screen arrives in pieces.
    static void expect_lines(Terminal& t, int row, int col, const std::vector<std::string>& lines) {
        for (int i = 0; i < static_cast<int>(lines.size()); ++i) EXPECT_TRUE(shows_at(t, row + i, col, lines[i]));
    }
};

TEST_F(NotesE2E, StartShowsTodaysNotesAndTheListAndTheEndDeletesOnlyPastNotes) {
    const std::vector<std::pair<std::string, std::string>> files = {
        {"AA031594.NT1", "Yesterday's note\r\n"},
        {"AA031694.NT1", "Call the plumber\r\nabout the sink\r\n"},
        {"AA031694.NT3", "Water the plants\r\n"},
        {"AA031794.NT2", "Tomorrow's note\r\n"},
    };
    for (const auto& [name, bytes] : files) note(name, bytes);

    Terminal t(start());
    ASSERT_TRUE(main_menu(t));
    const auto title = t.find_text("Wednesday  03/16/1994");
    ASSERT_TRUE(title) << t.screen_text();
    EXPECT_EQ(title->row, 5);
    EXPECT_GT(title->col, 34);

    // The note window: a header per note, its lines indented two blanks.
    const std::vector<std::string> window = {
        "Category AA:General Notes, priority A", "  Call the plumber", "  about the sink",
        "Category AA:General Notes, priority C", "  Water the plants",
    };
    expect_lines(t, 6, 36, window);

    // The list: every note in date order, earlier and later ones too.
    const std::vector<std::string> list = {
        "AA 03/15/1994 A  Yesterday's note",
        "AA 03/16/1994 A  Call the plumber",
        "AA 03/16/1994 C  Water the plants",
        "AA 03/17/1994 B  Tomorrow's note",
    };
    expect_lines(t, 6, 1, list);
    EXPECT_TRUE(shows_at(t, 24, 0, "**:Intermingled Note Categories"));
    t.settle();
    for (int row = 6; row < 24; ++row)  // a past note is only listed
        EXPECT_EQ(t.text_from(row, 35).find("Yesterday"), std::string::npos) << row;

    quit(t);
    EXPECT_FALSE(fs::exists(notes / "AA031594.NT1"));
    // What stays is untouched, line ends and all.
    for (const auto& [name, bytes] : files) {
        if (name == "AA031594.NT1") continue;
        EXPECT_EQ(read_note(name), bytes) << name;
    }
    std::error_code ec;
    EXPECT_EQ(fs::file_size(notes / "kivel.cat", ec), 8400u);
}

TEST_F(NotesE2E, OnlyIfDueStart) {
    struct Case {
        const char* name;
        bool note_today;
    };
    for (const Case c : {Case{"nothing due", false}, Case{"a note due", true}}) {
        SCOPED_TRACE(c.name);
        for (const auto& f : fs::directory_iterator(notes)) fs::remove(f.path());
        note("AA031594.NT1", "Old\r\n");
        note("AA031794.NT1", "Later\r\n");
        if (c.note_today) note("AA031694.NT2", "Due today\r\n");

        Terminal t(start({"/N"}));
        if (!c.note_today) {
            // Ends by itself, without a key, and still tidies up.
            const e2e::Exit e = t.wait_for_exit(5000);
            EXPECT_TRUE(e.exited_with(0)) << t.screen_text();
            EXPECT_TRUE(t.terminal_restored());
            EXPECT_FALSE(fs::exists(notes / "AA031594.NT1"));
            EXPECT_TRUE(fs::exists(notes / "AA031794.NT1"));
            continue;
        }
        ASSERT_TRUE(main_menu(t));
        EXPECT_TRUE(shows_at(t, 7, 36, "  Due today"));
        quit(t);
        EXPECT_FALSE(fs::exists(notes / "AA031594.NT1"));
        EXPECT_TRUE(fs::exists(notes / "AA031694.NT2"));
        EXPECT_TRUE(fs::exists(notes / "AA031794.NT1"));
    }
}

TEST_F(NotesE2E, AwkwardNoteFileIsShownAndTheProgramCarriesOn) {
    // LF-only lines, a CP437 letter, a NUL, bytes that are not UTF-8, a
    // 10,000-character line and a last line without a line end.
    std::string bytes = "Caf\x82 line\nNUL";
    bytes += '\0';
    bytes += "here\nbad \xff\xc3 bytes\n";
    bytes += std::string(10000, 'x');
    bytes += "\nlast line";
    note("AA031694.NT1", bytes);
    note("AA031794.NT1", "Tomorrow\r\n");

    Terminal t(start());
    ASSERT_TRUE(shows(t, "Note Files", 5000));
    // 0xFF is the no-break space of CP437, 0xC3 a box piece.
    expect_lines(t, 7, 36, {"  Café line", "  NUL here", "  bad \u00a0├ bytes"});
    expect_lines(t, 6, 1, {"AA 03/16/1994 A  Café line", "AA 03/17/1994 A  Tomorrow"});

    // The long note comes a page at a time; '9' is a key the menu bar
    // ignores, so one key too many does no harm.
    for (int page = 0; page < 80 && !t.text_at(0, 0, "Categories "); ++page) {
        ASSERT_TRUE(
            t.wait_until([&] { return t.find_text("PRESS ANY KEY FOR MORE") || t.text_at(0, 0, "Categories "); }, 5000))
            << t.screen_text();
        if (t.text_at(0, 0, "Categories ")) break;
        t.mark_bytes();
        t.send_text("9");
        ASSERT_TRUE(t.wait_until([&] { return t.bytes_since_mark() > 0; }, 5000)) << "page " << page;
        t.settle(30, 3000);
    }
    ASSERT_TRUE(main_menu(t));
    EXPECT_TRUE(t.find_text("  last line")) << t.screen_text();

    quit(t);
    EXPECT_EQ(read_note("AA031694.NT1"), bytes);  // read, never rewritten
}

}  // namespace
