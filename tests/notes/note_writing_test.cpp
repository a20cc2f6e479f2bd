// Writing notes for a date or a range, the priority answer, text from a
// file, and copying a note; failed writes leave the files as they were.
#include <optional>
#include <set>

#include "common/file_size_limit.h"
#include "common/screen.h"
#include "dates/dates.h"
#include "notes_fixture.h"
#include "ui/ui.h"

namespace {

// Drives the note entry and the copy command through a queue of keys prepared beforehand, then
// compares the files in the note directory byte for byte. Keys must be queued before the call
// under test and in the order its prompts take them, since nothing can be typed while it runs.
// Message boxes are checked by an action placed among the keys, which copies the screen while the
// box is up. Expected files are compared through helpers that read a file or list the directory,
// and a check for leftover keys shows that no expected prompt was skipped. The copying tests build
// on the same helpers and start with one indexed note.
class WritingTest : public NotesTest {
protected:
    // Lines typed into the note entry, the empty line that ends it, then
    // the priority answer keys.
    static void type_note(const std::vector<std::string>& lines, const std::string& priority = "\r") {
        for (const auto& l : lines) hl::push_text(l + "\r");
        hl::push_key(kit::KEY_ENTER);
        // Sent as it stands, so it must bring its own Enter and may hold several answers in a row.
        hl::push_text(priority);
    }
    // The next box records its message (from its inside at row, col) and is closed.
    void expect_box() {
        // The action has to stand before the Enter: it runs when the queue reaches it, with the
        // box still open. After the Enter the box would be gone from the copied screen.
        hl::push_action([this] { screens.push_back(test_screen::rows()); });
        hl::push_key(kit::KEY_ENTER);
    }
    // The message starts three rows below and two columns right of the given position. The text is
    // cut at the first '?', so a message that holds a question mark itself would be shortened
    // here.
    static std::string box_message(const test_screen::Screen& s, int row, int col) {
        std::string t = test_screen::text_at(s, row + 3, col + 2);
        if (const auto end = t.find('?'); end != std::string::npos) t.resize(end);  // the border
        return test_screen::trim_right(t);
    }
    static std::string box_title(const test_screen::Screen& s, int row) {
        return s.at(static_cast<std::size_t>(row + 1));
    }

    std::string read(const std::string& name) { return test_files::read_file(dir / name); }
    // A set, because a directory is listed in no fixed order. Subdirectories are included too,
    // which the tests that put a directory in a note file's place must count.
    std::set<std::string> names() {
        std::set<std::string> out;
        for (const auto& f : fs::directory_iterator(dir)) out.insert(f.path().filename().string());
        return out;
    }

    // One entry per box in the order shown; a test that provokes boxes in several steps clears it
    // between them.
    std::vector<test_screen::Screen> screens;
};

dos::Date day(int y, int m, int d) { return dos::Date{y, m, d}; }

TEST_F(WritingTest, PriorityAnswers) {
    struct Case {
        const char* keys;
        const char* file;
    };
    const Case cases[] = {
        {"d\r", "AA031694.NT4"},        // lower case is taken
        {"F\r1\rb\r", "AA031694.NT2"},  // F and 1 are asked again
        {"\r", "AA031694.NT3"},         // Enter alone is C
        {"A\r", "AA031694.NT1"},       {"e\r", "AA031694.NT5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // Each case starts with an empty directory, or the files of earlier cases would show up in
        // the comparison of names.
        for (const auto& f : fs::directory_iterator(dir)) fs::remove(f.path());
        type_note({"Dentist"}, c.keys);
        write_note(s, day(1994, 3, 16));
        // Comparing the whole set also catches a note filed under a second, wrong name.
        EXPECT_EQ(names(), std::set<std::string>{c.file});
        EXPECT_EQ(read(c.file), "Dentist\r\n...\r\n");
        EXPECT_EQ(hl::keys_left(), 0u);
    }
}

TEST_F(WritingTest, WritingTwiceAppendsTextAndDots) {
    s.core.current_category = "AB";
    // Both notes share category, date and priority, and the case of the answer makes no
    // difference, so the second one lands in the same file.
    type_note({"first note", "its second line"}, "b\r");
    write_note(s, day(1994, 3, 16));
    type_note({"second note"}, "B\r");
    write_note(s, day(1994, 3, 16));
    EXPECT_EQ(read("AB031694.NT2"), "first note\r\nits second line\r\n...\r\nsecond note\r\n...\r\n");
    EXPECT_EQ(names().size(), 1u);
    // Two writes still leave 1: the request is set, not counted up.
    EXPECT_EQ(s.core.redisplay_requested, 1);
}

TEST_F(WritingTest, FiledUnderTheRightName) {
    struct Case {
        const char* category;
        dos::Date date;
        const char* priority;
        const char* file;
    };
    // Names are category, month, day and two-digit year, then the priority as a digit: AA, 2
    // January 2003 and answer a give AA010203.NT1.
    for (const Case& c :
         {Case{"**", day(1994, 3, 16), "\r", "AA031694.NT3"},  // intermingled: general category
          Case{"AA", day(2003, 1, 2), "a\r", "AA010203.NT1"}, Case{"HZ", day(1999, 12, 31), "e\r", "HZ123199.NT5"}}) {
        SCOPED_TRACE(c.file);
        s.core.current_category = c.category;
        type_note({"x"}, c.priority);
        write_note(s, c.date);
        EXPECT_TRUE(exists(c.file));
    }
    // The directory is not emptied between these cases, so exactly one file for each must have
    // gathered.
    EXPECT_EQ(names().size(), 3u);
}

TEST_F(WritingTest, NothingTypedWritesNothing) {
    // Enter on the first, still empty line ends the entry with no text.
    hl::push_key(kit::KEY_ENTER);  // no priority is asked either
    write_note(s, day(1994, 3, 16));
    hl::push_key(kit::KEY_ESC);
    write_note(s, day(1994, 3, 16));
    EXPECT_TRUE(names().empty());
    EXPECT_EQ(s.core.redisplay_requested, 0);
    EXPECT_EQ(hl::keys_left(), 0u);
}

TEST_F(WritingTest, Ranges) {
    struct Case {
        const char* label;
        dos::Date first, last;
        int result;
        std::vector<std::string> files;
    };
    std::vector<std::string> january;
    // 1 January to 15 February is 46 dates, but writing stops after 31, so the last file expected
    // is that of 31 January.
    for (int d = 1; d <= 31; ++d) january.push_back(format_note_name("AA", 1, d, 1994, 3));
    const Case cases[] = {
        {"three days", day(1994, 3, 1), day(1994, 3, 3), 0, {"AA030194.NT3", "AA030294.NT3", "AA030394.NT3"}},
        {"one day", day(1994, 3, 20), day(1994, 3, 20), 0, {"AA032094.NT3"}},
        {"at most 31 dates", day(1994, 1, 1), day(1994, 2, 15), 0, january},
        {"over the year's end", day(1994, 12, 31), day(1995, 1, 1), 0, {"AA123194.NT3", "AA010195.NT3"}},
        {"over a leap day", day(1996, 2, 28), day(1996, 3, 1), 0, {"AA022896.NT3", "AA022996.NT3", "AA030196.NT3"}},
        {"first after last", day(1994, 3, 5), day(1994, 3, 4), -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (const auto& f : fs::directory_iterator(dir)) fs::remove(f.path());
        // A reversed range is refused before the entry opens. Keys queued for it would stay behind
        // and fail the check for leftover keys.
        if (c.result == 0) type_note({"same text", "for each"});  // nothing is asked otherwise
        EXPECT_EQ(write_note_range(s, c.first, c.last), c.result);
        EXPECT_EQ(names(), std::set<std::string>(c.files.begin(), c.files.end()));
        // Text and priority are typed once for the whole range, and each date gets the same
        // complete note with its own closing dots.
        for (const auto& f : c.files) EXPECT_EQ(read(f), "same text\r\nfor each\r\n...\r\n") << f;
        EXPECT_EQ(hl::keys_left(), 0u);
    }
}

TEST_F(WritingTest, RangeOverTheLastYearANameCanCarry) {
    set_date(2086, 12, 30);
    type_note({"last days"});
    // Four dates are asked for and two are written. Stopping at the end of 2086 still counts as
    // success, so the result is 0.
    EXPECT_EQ(write_note_range(s, day(2086, 12, 30), day(2087, 1, 2)), 0);
    // 2087 would be written as 87, that is 1987.
    EXPECT_EQ(names(), (std::set<std::string>{"AA123086.NT3", "AA123186.NT3"}));
    // Writing the single date directly is refused with -1, unlike the range, which just ends
    // early.
    EXPECT_EQ(write_note_file(s, day(2087, 1, 1), NewNote{{"x"}, 3}), -1);
    EXPECT_EQ(names().size(), 2u);
}

TEST_F(WritingTest, TextFromAFileAndAMissingFile) {
    test_files::write_file(root / "AGENDA.TXT", "from the file\r\nand its second line\r\n");
    // A line that starts with @ names a file whose lines are taken in at that point. The entry
    // then stays open, so more text and the closing empty line must follow.
    hl::push_text("@C:\\AGENDA.TXT\r");
    type_note({"typed after it"});
    write_note(s, day(1994, 3, 16));
    EXPECT_EQ(read("AA031694.NT3"), "from the file\r\nand its second line\r\ntyped after it\r\n...\r\n");

    hl::push_text("@C:\\NOSUCH.TXT\r");
    // The box comes up as soon as the name is entered, so its keys belong between that line and
    // the text typed afterwards.
    expect_box();
    type_note({"typed instead"});
    // A different date from the first write, so that this file holds only the text of the second
    // entry.
    write_note(s, day(1994, 3, 17));
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(box_message(screens[0], 12, 12), "Alternate input file not found.");
    EXPECT_EQ(read("AA031794.NT3"), "typed instead\r\n...\r\n");
    EXPECT_EQ(hl::keys_left(), 0u);
}

TEST_F(WritingTest, F1InTheNoteEntryOpensTheCalendar) {
    std::string calendar;
    hl::push_key(kit::KEY_F1);
    // The month alone is enough: the year comes out as 1994, the year the test clock is set to.
    hl::push_text("4\r");
    // Taken while the entry is still open; the typed text that follows shows that the entry
    // carries on after the calendar.
    hl::push_action([&calendar] { calendar = hl::screen_text(); });
    type_note({"see the calendar"});
    write_note(s, day(1994, 3, 16));
    EXPECT_NE(calendar.find(" 4/1994 "), std::string::npos) << calendar;
    EXPECT_NE(calendar.find("Su Mo Tu We Th Fr Sa"), std::string::npos) << calendar;
    // The help hook must not outlast the entry, or F1 in a later prompt would still lead to the
    // calendar.
    EXPECT_EQ(s.ui.input_help_hook, nullptr);
    EXPECT_EQ(read("AA031694.NT3"), "see the calendar\r\n...\r\n");
    show_calendar(s, "x");  // closes it
}

TEST_F(WritingTest, FileThatCannotBeOpenedIsSkippedAndTheRangeGoesOn) {
    // Opening a directory for writing fails whatever rights the user running the test has, which
    // removing write permission would not ensure.
    fs::create_directory(dir / "AA031794.NT3");  // a directory where the note file would be
    type_note({"text"});
    expect_box();
    write_note_range(s, day(1994, 3, 16), day(1994, 3, 18));
    // Only the middle date fails, so one box is expected, and the files before and after it are
    // written in full.
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(box_message(screens[0], 12, 12), "Can not open note file C:\\NOTES\\AA031794.NT3  3");
    EXPECT_NE(box_title(screens[0], 12).find("ERROR:"), std::string::npos);
    EXPECT_EQ(read("AA031694.NT3"), "text\r\n...\r\n");
    EXPECT_EQ(read("AA031894.NT3"), "text\r\n...\r\n");
    EXPECT_TRUE(fs::is_directory(dir / "AA031794.NT3"));
}

TEST_F(WritingTest, FailedWritesLeaveTheFilesAsTheyWere) {
    // Writes past the limit fail as on a full disk.
    const std::string big = std::string(100, 'x') + "\r\n...\r\n";
    write("AA031794.NT3", big);
    type_note({"text"});
    expect_box();
    {
        // The existing file has 107 bytes and is already past 64, so appending to it fails, while
        // the new files need only 11 bytes each. The block confines the limit to the call under
        // test.
        test_files::FileSizeLimit limit(64);
        write_note_range(s, day(1994, 3, 16), day(1994, 3, 18));
    }
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(box_message(screens[0], 12, 12), "Can not write note file C:\\NOTES\\AA031794.NT3  3");
    EXPECT_EQ(read("AA031794.NT3"), big);
    EXPECT_EQ(read("AA031694.NT3"), "text\r\n...\r\n");
    EXPECT_EQ(read("AA031894.NT3"), "text\r\n...\r\n");

    // A note that does not fit leaves neither a part of it nor an empty file.
    screens.clear();
    // Cleared because the range before may have set it; the check at the end is about the failed
    // single note alone.
    s.core.redisplay_requested = 0;
    // With its line end this is 72 bytes, too much for the limit of 64 even in a new file.
    type_note({std::string(70, 'y')});
    expect_box();
    {
        test_files::FileSizeLimit limit(64);
        write_note(s, day(1994, 3, 20));
    }
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(box_message(screens[0], 12, 12), "Can not write note file C:\\NOTES\\AA032094.NT3  3");
    EXPECT_FALSE(exists("AA032094.NT3"));
    EXPECT_EQ(s.core.redisplay_requested, 0);
    EXPECT_EQ(hl::keys_left(), 0u);
}

// ---------------------------------------------------------------- copying

class CopyTest : public WritingTest {
protected:
    // Two notes in one file, each closed by dots, so a copy that stopped at the first dots or
    // added its own would be noticed.
    const std::string source = "line one\r\n...\r\nline two\r\n...\r\n";
    void SetUp() override {
        // The base set-up comes first because it creates the directory. The note must be written
        // before indexing, or the pick list would not offer it.
        WritingTest::SetUp();
        write("AB031694.NT2", source);
        index_all();
    }
    // Chooses the first note of the pick list and answers the date prompt.
    static void copy_to(const std::string& date) {
        hl::push_key(kit::KEY_ENTER);
        hl::push_text(date + "\r");
    }
};

TEST_F(CopyTest, CopyIsTheSourceUnderTheNewDate) {
    struct Case {
        const char* category;
        const char* file;
    };
    // The current category decides where the copy is filed, with ** again going to AA, while the
    // priority digit 2 is carried over from the source.
    for (const Case c : {Case{"AB", "AB032094.NT2"}, Case{"**", "AA032094.NT2"}}) {
        SCOPED_TRACE(c.category);
        s.core.current_category = c.category;
        s.core.redisplay_requested = 0;
        copy_to("3/20");
        EXPECT_EQ(copy_note(s), 0);
        EXPECT_EQ(read(c.file), source);  // "..." lines and line ends too
        EXPECT_EQ(s.core.redisplay_requested, 1);
        EXPECT_EQ(s.notes.current_note, 0);
    }
    EXPECT_EQ(read("AB031694.NT2"), source);
    EXPECT_EQ(hl::window_info(s.core.note_window).title, "Wednesday  03/16/1994  pri=B");  // the source was shown
}

TEST_F(CopyTest, CopyAppendsAndMayTargetItsOwnFile) {
    s.core.current_category = "AB";
    // Put there without indexing again, so the source remains the first choice in the list.
    write("AB032094.NT2", "already there\r\n...\r\n");
    copy_to("3/20");
    copy_note(s);
    EXPECT_EQ(read("AB032094.NT2"), "already there\r\n...\r\n" + source);

    copy_to("3/16");  // onto itself: the text once more, not read back as it grows
    copy_note(s);
    EXPECT_EQ(read("AB031694.NT2"), source + source);
}

TEST_F(CopyTest, EscAtTheListOrTheDateCopiesNothing) {
    // The first run is left at the list, the second gets past it with Enter and is left at the
    // date prompt.
    hl::push_key(kit::KEY_ESC);
    copy_note(s);
    hl::push_key(kit::KEY_ENTER);
    hl::push_key(kit::KEY_ESC);
    copy_note(s);
    EXPECT_EQ(names(), std::set<std::string>{"AB031694.NT2"});
    EXPECT_EQ(s.core.redisplay_requested, 0);
    EXPECT_EQ(hl::keys_left(), 0u);
}

TEST_F(CopyTest, FailuresGiveTheirBoxesAndChangeNothing) {
    s.core.current_category = "AB";
    write("AB032194.NT2", "kept\r\n");
    // 102 bytes, past the limit of 64 before anything is added; the source alone, at 30 bytes,
    // would fit.
    const std::string kept_big = std::string(100, 'k') + "\r\n";
    write("AB032294.NT2", kept_big);
    fs::create_directory(dir / "AB032094.NT2");
    struct Case {
        const char* label;
        const char* date;
        bool remove_source;
        std::size_t size_limit;  // 0: none
        const char* message;
    };
    const Case cases[] = {
        {"unreadable source", "3/21", true, 0, "Can Not OPEN - AB031694.NT2  1"},
        {"destination cannot be opened", "3/20", false, 0, "Can Not OPEN - C:\\NOTES\\AB032094.NT2  2"},
        {"destination write fails", "3/22", false, 64, "Can Not WRITE - C:\\NOTES\\AB032294.NT2  2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        screens.clear();
        s.core.redisplay_requested = 0;
        // Moved away after indexing, so the list still offers the note but opening it fails.
        // Renaming keeps the bytes for the later cases.
        if (c.remove_source) fs::rename(dir / "AB031694.NT2", dir / "SOURCE.BAK");
        copy_to(c.date);
        expect_box();
        {
            // Optional so that the limit exists only for the case that needs one, and ends with
            // the block before the files are moved back and read.
            std::optional<test_files::FileSizeLimit> limit;
            if (c.size_limit) limit.emplace(c.size_limit);
            copy_note(s);
        }
        // Moved back before the checks, which expect the source in place with its bytes unchanged.
        if (c.remove_source) fs::rename(dir / "SOURCE.BAK", dir / "AB031694.NT2");
        ASSERT_EQ(screens.size(), 1u);
        EXPECT_EQ(box_message(screens[0], 8, 11), c.message);
        EXPECT_EQ(s.core.redisplay_requested, 0);
        EXPECT_EQ(read("AB032194.NT2"), "kept\r\n");
        EXPECT_EQ(read("AB032294.NT2"), kept_big);
        EXPECT_TRUE(fs::is_directory(dir / "AB032094.NT2"));
        EXPECT_EQ(read("AB031694.NT2"), source);
        EXPECT_EQ(hl::keys_left(), 0u);
    }
    // The source, the two kept files and the directory: no failed copy left anything new behind.
    EXPECT_EQ(names().size(), 4u);
}

}  // namespace
