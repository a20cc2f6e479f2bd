/*
 * Drives show_note, show_today_notes and show_text on the fixture's note window and reads the rows
 * back. The window has 18 rows: text goes in rows 0 to 16, and row 17 holds the prompt for more. A
 * display waits for its keys inside the call, so keys must be queued beforehand, and pages that
 * scroll away are caught by actions run at those waits. The number of keys left afterwards tells
 * how often a display stopped. The later tests turn to odd, very long and huge files and to the
 * reader's exact size bound.
 */
#include <cstring>

#include "notes_fixture.h"

namespace {

// Counting starts at 1, so the text of a row tells directly which line of the file it holds.
std::string numbered_lines(int n, const char* eol = "\r\n") {
    std::string text;
    for (int i = 1; i <= n; ++i) text += "line " + std::to_string(i) + eol;
    return text;
}

// Writes straight into the category pool. Slots lie 40 bytes apart from byte 1, so slot 1 starts
// at 41 and offset 0 is not used. Only the offset is stored, with no length and no end mark, so
// the text must stay short of the next slot and the bytes after it count as they are.
void put_category(core::Session& s, int slot, const std::string& text) {
    s.category.offsets[slot] = static_cast<uint16_t>(slot * 40 + 1);
    std::memcpy(s.category.pool.data() + slot * 40 + 1, text.data(), text.size());
}

// Records the note window at every key the display waits for.
struct PageLog {
    // One entry for each prompt, with all 18 rows trimmed on the right.
    std::vector<std::vector<std::string>> pages;
    std::vector<uint8_t> prompt_attrs;
    void expect_keys(int n, int window) {
        // Actions and keys are queued in pairs, so the nth wait records its page before its key is
        // taken. The actions hold this, so the log must outlive the display call.
        for (int i = 0; i < n; ++i) {
            hl::push_action([this, window] {
                // Row 17, column 1 is the first star of the prompt, after the margin column.
                prompt_attrs.push_back(hl::window_attr(window, 17, 1));
                std::vector<std::string> page;
                for (int r = 0; r < 18; ++r) page.push_back(test_screen::trim_right(hl::window_row_text(window, r)));
                pages.push_back(page);
            });
            hl::push_key(' ');
        }
    }
};

TEST_F(NotesTest, TodaysNotesOfTwoCategories) {
    put_category(s, 1, "AB:Work");
    write("AA031594.NT1", "yesterday\r\n");
    write("AA031694.NT1", "first\r\n...\r\n");
    write("AB031694.NT2", "second\n");
    write("AA031794.NT1", "tomorrow\r\n");
    index_all();

    EXPECT_EQ(show_today_notes(s, s.core.note_window), 0);
    // Note lines are set two columns further in than headings, and no blank row parts one note
    // from the next heading. The digit in the extension gives the priority: 1 is A and 2 is B.
    EXPECT_EQ(rows(s.core.note_window, 0, 5),
              (std::vector<std::string>{" Category AA:General Notes, priority A", "   first", "   ...",
                                        " Category AB:Work, priority B", "   second", ""}));
    const auto info = hl::window_info(s.core.note_window);
    EXPECT_TRUE(info.shown);
    EXPECT_EQ(info.view_rows, 5);
    EXPECT_EQ(info.title, "Wednesday  03/16/1994");
    EXPECT_EQ(s.core.due_today, 1);
    EXPECT_EQ(s.notes.current_note, 2);  // the last note of today
}

TEST_F(NotesTest, NoNotesForToday) {
    write("AA031594.NT1", "yesterday\r\n");
    index_all();
    // due_today starts at 1, the opposite of what is expected, so the 0 checked below must be set
    // by the call, while only_if_due has to stay as it is.
    s.core.only_if_due = 1;
    s.core.due_today = 1;
    EXPECT_EQ(show_today_notes(s, s.core.note_window), 0);
    EXPECT_EQ(row(s.core.note_window, 2), "     ** NO NOTES FOR 03/16/1994 **");
    const auto info = hl::window_info(s.core.note_window);
    EXPECT_EQ(info.view_rows, 6);
    EXPECT_EQ(info.title, "Wednesday  03/16/1994");
    EXPECT_TRUE(info.shown);
    EXPECT_EQ(s.core.due_today, 0);
    EXPECT_EQ(s.core.only_if_due, 1);
    EXPECT_EQ(s.notes.current_note, 1);  // the ending entry
}

TEST_F(NotesTest, FirstNoteLaterThanToday) {
    write("AA031794.NT1", "tomorrow\r\n");
    index_all();
    show_today_notes(s, s.core.note_window);
    // Nothing in the index is for today or earlier, so the position lies before entry 0. With an
    // older note present, the same lack of notes leaves it on the ending entry instead.
    EXPECT_EQ(s.notes.current_note, -1);
}

TEST_F(NotesTest, UnreadableTodayNoteKeepsItsHeader) {
    // Listed in the index, gone from the disk before the display.
    write("AA031694.NT3", "x\r\n");
    index_all();
    fs::remove(dir / "AA031694.NT3");
    show_today_notes(s, s.core.note_window);
    EXPECT_EQ(row(s.core.note_window, 0), " Category AA:General Notes, priority C");
    EXPECT_EQ(hl::window_info(s.core.note_window).view_rows, 1);
}

// The first page takes 17 lines and each key brings up to 15 more: 40 lines show as 17, 32 and 40,
// which makes two prompts. The last 17 lines stay in view, so the final top line is the count less
// 16, such as 24 for 40.
struct PagingCase {
    int lines;
    int keys;               // prompts shown
    std::string final_top;  // first row of the last page
    // Once a prompt has been shown its row still counts although it is blank again, hence 18;
    // without a prompt it is the number of lines.
    int final_rows;         // visible rows at the end
};

class NotePaging : public NotesTest, public ::testing::WithParamInterface<PagingCase> {};

TEST_P(NotePaging, PagesAFileByFifteenLines) {
    const PagingCase& c = GetParam();
    write("AA031694.NT2", numbered_lines(c.lines));
    // Gives the prompt's palette entry a colour of its own, so that the checks can tell the
    // prompt's row from the same row after it is cleared.
    kit::set_palette(25, kit::make_attr(kit::WHITE, kit::RED));
    PageLog log;
    log.expect_keys(c.keys, s.core.note_window);
    EXPECT_EQ(show_note(s, s.core.note_window, note("AA031694.NT2")), 0);
    EXPECT_EQ(hl::keys_left(), 0u);
    ASSERT_EQ(log.pages.size(), static_cast<std::size_t>(c.keys));
    // Cases without a prompt record no page, so there is nothing to index.
    if (c.keys > 0) {
        EXPECT_EQ(log.pages[0][0], " line 1");
        EXPECT_EQ(log.pages[0][16], " line 17");
        EXPECT_EQ(log.pages[0][17], " **** PRESS ANY KEY FOR MORE ****");
        EXPECT_EQ(log.prompt_attrs[0], kit::palette_value(25));
        EXPECT_NE(hl::window_attr(s.core.note_window, 17, 1), kit::palette_value(25));
    }
    EXPECT_EQ(row(s.core.note_window, 0), c.final_top);
    EXPECT_EQ(row(s.core.note_window, 17), "");  // the prompt is gone at the end
    EXPECT_EQ(hl::window_info(s.core.note_window).view_rows, c.final_rows);
    EXPECT_EQ(hl::window_info(s.core.note_window).title, "Wednesday  03/16/1994  pri=B");
}

INSTANTIATE_TEST_SUITE_P(Lengths, NotePaging,
                         ::testing::Values(PagingCase{3, 0, " line 1", 3}, PagingCase{17, 0, " line 1", 17},
                                           PagingCase{18, 1, " line 2", 18}, PagingCase{30, 1, " line 14", 18},
                                           PagingCase{40, 2, " line 24", 18}),
                         [](const auto& info) { return std::to_string(info.param.lines) + "_lines"; });

// Esc at the prompt ends a long display there: the rest is not shown,
// and no more keys are waited for. Any other key brings more.
TEST_F(NotesTest, EscAtThePromptEndsALongDisplay) {
    write("AA031694.NT2", numbered_lines(5000));
    hl::push_key(' ');
    hl::push_key(kit::KEY_ESC);
    EXPECT_EQ(show_note(s, s.core.note_window, note("AA031694.NT2")), 0);
    EXPECT_EQ(hl::keys_left(), 0u);
    EXPECT_EQ(row(s.core.note_window, 0), " line 16");
    EXPECT_EQ(row(s.core.note_window, 16), " line 32");
    EXPECT_EQ(row(s.core.note_window, 17), "");  // the prompt is gone

    // The text display (today's notes, search results) alike.
    write("AA031694.NT1", numbered_lines(5000, "\n"));
    index_all();
    hl::push_key(kit::KEY_ESC);
    show_today_notes(s, s.core.note_window);
    EXPECT_EQ(hl::keys_left(), 0u);
    EXPECT_EQ(row(s.core.note_window, 16), "   line 16");
    EXPECT_EQ(row(s.core.note_window, 17), "");
}

TEST_F(NotesTest, ThirtyLinesOfTodayThroughTheTextDisplay) {
    // The category line is the first display line, so 16 note lines fit first.
    write("AA031694.NT1", numbered_lines(29, "\n"));
    index_all();
    PageLog log;
    log.expect_keys(1, s.core.note_window);
    show_today_notes(s, s.core.note_window);
    ASSERT_EQ(log.pages.size(), 1u);
    EXPECT_EQ(log.pages[0][16], "   line 16");
    EXPECT_EQ(row(s.core.note_window, 0), "   line 13");
    EXPECT_EQ(row(s.core.note_window, 16), "   line 29");
}

TEST_F(NotesTest, LongLineWrapsAt40AndNothingIsLostAtThePageEnd) {
    std::string long_line;
    // The number makes each word different, so a piece that is lost or shown twice changes the
    // joined text.
    for (int i = 0; long_line.size() < 100; ++i) long_line += "w" + std::to_string(i) + "abcdef ";
    // Header plus 15 lines fill 16 rows: the long line starts on the last row.
    write("AA031694.NT1", numbered_lines(15) + long_line + "\r\n");
    index_all();
    PageLog log;
    log.expect_keys(1, s.core.note_window);
    show_today_notes(s, s.core.note_window);
    ASSERT_EQ(log.pages.size(), 1u);

    std::vector<std::string> shown{log.pages[0][16]};
    // Goes up from the last text row to find the piece already taken from page one, and ends on
    // the row after it, or on 0 if that piece has scrolled away. This keeps it from being counted
    // twice.
    int first_new = 16;
    while (first_new > 0 && row(s.core.note_window, first_new - 1) != log.pages[0][16]) --first_new;
    for (int r = first_new; r <= 16; ++r) shown.push_back(row(s.core.note_window, r));
    std::string joined;
    for (const auto& s : shown) {
        EXPECT_LE(s.size(), 41u) << s;  // column 1 plus 40
        // Drops the margin column; substr(1) needs a row that is not empty.
        joined += s.substr(1);
    }
    // Blanks are left out of the comparison because those at a wrap are not seen in the rows.
    auto strip = [](std::string s) {
        std::erase(s, ' ');
        return s;
    };
    EXPECT_EQ(strip(joined), strip(long_line));
}

TEST_F(NotesTest, NoteLinesWrapAtTheWindowThenAt37) {
    std::string words;  // 79 characters of five-letter words
    for (int i = 0; i < 13; ++i) words += std::string(5, static_cast<char>('a' + i)) + " ";
    words += "nnnnn";
    // The long line stands on both sides of the prompt: its two rows and the 15 short lines fill
    // the 17 rows of page one. Seven words take 41 characters and fit in 42 columns, but in 37
    // columns only six fit, with 35.
    write("AA031694.NT1", words + "\r\n" + numbered_lines(15) + words + "\r\n");
    PageLog log;
    log.expect_keys(1, s.core.note_window);
    show_note(s, s.core.note_window, note("AA031694.NT1"));
    ASSERT_EQ(log.pages.size(), 1u);
    // First page: 42 columns, so the long line takes two rows.
    EXPECT_EQ(log.pages[0][0], " aaaaa bbbbb ccccc ddddd eeeee fffff ggggg");
    EXPECT_EQ(log.pages[0][1], " hhhhh iiiii jjjjj kkkkk lllll mmmmm nnnnn");
    // Later pages: 37 columns, three rows for the same line.
    EXPECT_EQ(rows(s.core.note_window, 14, 16),
              (std::vector<std::string>{" aaaaa bbbbb ccccc ddddd eeeee fffff", " ggggg hhhhh iiiii jjjjj kkkkk lllll",
                                        " mmmmm nnnnn"}));
}

TEST_F(NotesTest, Titles) {
    EXPECT_EQ(date_title(s.settings, {1994, 3, 16}), "Wednesday  03/16/1994");
    EXPECT_EQ(date_title(s.settings, {2005, 1, 5}), "Wednesday  01/05/2005");
    // The two-digit year of a name becomes 2005 for 05 and 1999 for 99.
    EXPECT_EQ(note_title(s.settings, note("AA010505.NT2")), "Wednesday  01/05/2005  pri=B");
    EXPECT_EQ(note_title(s.settings, note("AB123199.NT5")), "Friday  12/31/1999  pri=E");
    // Only the title is turned round. The name is still read month first, so 0105 stays January 5
    // and shows as 05/01.
    s.settings.day_before_month = true;
    EXPECT_EQ(date_title(s.settings, {1994, 3, 16}), "Wednesday  16/03/1994");
    EXPECT_EQ(note_title(s.settings, note("AA010505.NT2")), "Wednesday  05/01/2005  pri=B");
}

TEST_F(NotesTest, NullMessages) {
    write("AA031694.NT1", "");
    std::string screen;
    // The message has to be read while its box waits for the key, so the action goes in before
    // Enter.
    hl::push_action([&] { screen = hl::screen_text(); });
    hl::push_key(kit::KEY_ENTER);
    show_note(s, s.core.note_window, note("AA031694.NT1"));
    EXPECT_NE(screen.find("Null message encountered, Press return"), std::string::npos) << screen;
    // An empty note still opens the window, with a single row.
    EXPECT_EQ(hl::window_info(s.core.note_window).view_rows, 1);
    EXPECT_TRUE(hl::window_info(s.core.note_window).shown);

    screen.clear();
    hl::push_action([&] { screen = hl::screen_text(); });
    hl::push_key(kit::KEY_ENTER);
    show_text(s, s.core.note_window, std::string(), 0, 44, nullptr);
    // This message has two blanks before "Press", where that of show_note has one, so the two
    // texts cannot be checked with one string.
    EXPECT_NE(screen.find("Null message encountered,  Press return"), std::string::npos) << screen;
    EXPECT_EQ(hl::window_info(s.core.note_window).title, " SEARCH Results ");
    EXPECT_EQ(hl::keys_left(), 0u);
}

TEST_F(NotesTest, MissingNoteFileShowsNothing) {
    // Unlike an empty file, a missing one raises no box: no key is queued here, and the window
    // stays hidden.
    EXPECT_EQ(show_note(s, s.core.note_window, note("AA031694.NT1")), 0);
    EXPECT_FALSE(hl::window_info(s.core.note_window).shown);
}

struct OddFile {
    const char* label;
    std::string bytes;
    std::string expect_row0;  // first row shown by show_note, "" to skip
};

class OddNoteFiles : public NotesTest, public ::testing::WithParamInterface<OddFile> {};

TEST_P(OddNoteFiles, ShownWithoutHarm) {
    write("AA031694.NT1", GetParam().bytes);
    // The keys serve both displays below, and some must be left at the end, which shows that
    // neither kept asking without end.
    for (int i = 0; i < 200; ++i) hl::push_key(' ');
    show_note(s, s.core.note_window, note("AA031694.NT1"));
    if (!GetParam().expect_row0.empty()) {
        EXPECT_EQ(row(s.core.note_window, 0), GetParam().expect_row0);
    }
    EXPECT_TRUE(hl::window_info(s.core.note_window).shown);
    index_all();
    show_today_notes(s, s.core.note_window);
    EXPECT_TRUE(hl::window_info(s.core.note_window).shown);
    EXPECT_GT(hl::keys_left(), 0u);
    hl::clear_keys();
}

// With blanks, each ninth character is one, which makes words of eight letters; otherwise the run
// offers no place to wrap.
std::string long_run(std::size_t n, bool blanks) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += blanks && i % 9 == 8 ? ' ' : static_cast<char>('a' + i % 26);
    return s;
}

// The case with a zero byte gives its length of 7, as a plain literal would stop at that byte. In
// the window the byte appears as a blank.
INSTANTIATE_TEST_SUITE_P(Files, OddNoteFiles,
                         ::testing::Values(OddFile{"lf_only", "one\ntwo\nthree\n", " one"},
                                           OddFile{"no_final_break", "one\r\ntwo", " one"},
                                           OddFile{"cp437_and_bad_utf8", "caf\x82 \xff\xfe \xc3( ok\r\n", ""},
                                           OddFile{"nul_byte", std::string("ab\0cd\r\n", 7), " ab cd"},
                                           OddFile{"line_10000", long_run(10000, false) + "\r\n", ""},
                                           OddFile{"line_10000_words", long_run(10000, true) + "\r\n", ""}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(NotesTest, VeryLongLineIsShownToItsEnd) {
    const std::string line = long_run(10000, false);
    write("AA031694.NT1", line + "\r\n");
    for (int i = 0; i < 400; ++i) hl::push_key(' ');
    show_note(s, s.core.note_window, note("AA031694.NT1"));
    // The last piece of the line is the last text row of the last page.
    int last = 16;
    while (last > 0 && row(s.core.note_window, last).empty()) --last;
    const std::string tail = row(s.core.note_window, last, 1);
    // An empty tail would match the end of any line, so it is ruled out first.
    ASSERT_FALSE(tail.empty());
    EXPECT_EQ(line.substr(line.size() - tail.size()), tail);
    hl::clear_keys();
}

// A note file far larger than anyone writes (or a sparse one of gigabytes)
// is shown up to a bound, and its last page says that the rest is not.
TEST_F(NotesTest, AHugeNoteIsShownUpToABoundAndSaysSo) {
    // A line is 32 bytes with its line end, so the loop below stops at exactly 4 MiB, or 131072
    // lines.
    const std::string line = std::string(30, 'x') + "\r\n";
    std::string four_mb;
    while (four_mb.size() < (4u << 20)) four_mb += line;
    const struct Case {
        const char* what;
        std::string bytes;
        std::uintmax_t sparse_size;  // 0: the file is the bytes
    } cases[] = {
        {"4 MB of text", four_mb, 0},
        {"2.2 GB sparse file", "first line\r\n", 2200000000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write("AA031694.NT1", c.bytes);
        // Growing the file adds bytes that read as zero without writing them, so after the first
        // line comes one enormous run with no line end.
        if (c.sparse_size != 0) fs::resize_file(dir / "AA031694.NT1", c.sparse_size);
        index_all();
        const auto last_text_row = [&] {
            // Starts at 16 because row 17 belongs to the prompt.
            int last = 16;
            while (last > 0 && row(s.core.note_window, last).empty()) --last;
            return row(s.core.note_window, last);
        };
        // Each display ends well before the keys do.
        for (int i = 0; i < 400; ++i) hl::push_key(' ');
        EXPECT_EQ(show_today_notes(s, s.core.note_window), 0);
        EXPECT_GT(hl::keys_left(), 0u);
        EXPECT_EQ(last_text_row(), "   ** The rest is not shown **");
        hl::clear_keys();

        std::string first_row;
        // Only the first wait has an action, so this is the top of page one, which has scrolled
        // away by the time the call returns.
        hl::push_action([&] { first_row = row(s.core.note_window, 0); });
        for (int i = 0; i < 400; ++i) hl::push_key(' ');
        EXPECT_EQ(show_note(s, s.core.note_window, note("AA031694.NT1")), 0);
        EXPECT_GT(hl::keys_left(), 0u);
        EXPECT_EQ(last_text_row(), " ** The rest is not shown **");
        EXPECT_EQ(first_row, c.sparse_size != 0 ? " first line" : " " + line.substr(0, 30));
        hl::clear_keys();
    }
}

// What a note may hold is one bound for every reader: a note of exactly
// that many bytes is read whole, one byte more and it is cut.
TEST_F(NotesTest, TheBoundOfANoteIsExact) {
    // Lines of 64 bytes reach the bound exactly only if it is a multiple of 64, which the
    // assertion after the loop makes sure of.
    const std::string line = std::string(63, 'n') + "\n";
    std::string full;
    while (full.size() < NOTE_READ_MAX) full += line;
    ASSERT_EQ(full.size(), NOTE_READ_MAX);
    for (const bool one_more : {false, true}) {
        SCOPED_TRACE(one_more);
        write("AA031694.NT1", full + (one_more ? "x" : ""));
        NoteReader reader = open_note_reader(s.core, note("AA031694.NT1"), NoteRead::TEXT);
        ASSERT_NE(reader.file, nullptr);
        std::string piece, text;
        while (reader.next(piece)) text += piece;
        // Checked once next has run out. The text read is the same for both files, so cut alone
        // tells that a byte was left behind.
        EXPECT_EQ(reader.cut, one_more);
        EXPECT_EQ(text, full);
    }
}

}  // namespace
