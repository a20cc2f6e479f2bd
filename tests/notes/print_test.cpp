// Printing the notes of a date: the page layout, the page counter kept
// between prints, the printer device, and every print that cannot be done.
#include <string>
#include <vector>

#include "common/env_guard.h"
#include "common/file_size_limit.h"
#include "notes_fixture.h"
#include "ui/ui.h"

namespace {

constexpr dos::Date MARCH_16{1994, 3, 16};
const std::string SEPARATOR = "\n\n" + std::string(47, '=') + "\n\n";

// Text as a DOS text file holds it.
std::string dos_text(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

class PrintTest : public NotesTest {
protected:
    void SetUp() override {
        NotesTest::SetUp();
        s.notes.printed_lines = 0;
        ASSERT_EQ(load_categories(s.category, s.core.base_dir), 0);  // kivel.cat with AA:General Notes
    }

    std::string printed() { return test_files::read_file(root / "OUT.TXT"); }
    // Prints and records the screen of every box on the way.
    void print(const dos::Date& date, const std::string& destination, int boxes = 0) {
        for (int i = 0; i < boxes; ++i) {
            hl::push_action([this] { screens.push_back(hl::screen_text()); });
            hl::push_key(kit::KEY_ENTER);
        }
        EXPECT_EQ(print_notes(s, date, destination), 0);
        EXPECT_EQ(hl::keys_left(), 0u);
    }

    std::vector<std::string> screens;
    EnvGuard env;
};

TEST_F(PrintTest, DateWithoutNotesGivesTheTwoEmptyLines) {
    write("AA031594.NT1", "Yesterday\r\n");
    write("AA031794.NT1", "Tomorrow\r\n");
    print(MARCH_16, "C:\\OUT.TXT");
    EXPECT_EQ(printed(), "\r\n\r\n");
    EXPECT_EQ(s.notes.printed_lines, 2);

    // A page with lines from before gets its form feed first, and is closed.
    s.notes.printed_lines = 10;
    print(MARCH_16, "C:\\OUT.TXT");
    EXPECT_EQ(printed(), dos_text("\f\n\n\n\n\f\n\n"));
    EXPECT_EQ(s.notes.printed_lines, 2);
}

TEST_F(PrintTest, EachNoteOfTheDateGetsItsHeaderAndSeparator) {
    write("AA031594.NT1", "Yesterday\r\n");
    write("AA031694.NT1", "Call the plumber\r\nabout the sink\r\n");
    write("AB031694.NT3", "Water the plants");  // no line end at its end
    write("AA031794.NT1", "Tomorrow\r\n");
    print(MARCH_16, "C:\\OUT.TXT");
    const std::string expected = "\n\n"
                                 "\nNotes for 3/16/1994\nCategory AA, priority A\nCategory name = General Notes\n\n"
                                 "    Call the plumber\n    about the sink\n" +
                                 SEPARATOR +
                                 "\nNotes for 3/16/1994\nCategory AB, priority C\nCategory name = \n\n"
                                 "    Water the plants" +
                                 SEPARATOR + "\f\n\n";
    EXPECT_EQ(printed(), dos_text(expected));

    // Day first when the settings ask for it.
    s.settings.day_before_month = true;
    print(MARCH_16, "C:\\OUT.TXT");
    EXPECT_NE(printed().find("Notes for 16/3/1994\r\n"), std::string::npos);
    EXPECT_EQ(printed().find("3/16/1994"), std::string::npos);
}

TEST_F(PrintTest, LongNoteStartsANewPageAfterTheLineThatPassed61) {
    std::string note, lines_before, lines_after;
    for (int i = 1; i <= 70; ++i) {
        const std::string line = "line " + std::to_string(i) + "\n";
        note += line;
        (i <= 55 ? lines_before : lines_after) += "    " + line;
    }
    // A line longer than 128 characters goes on in a line of its own.
    note += std::string(130, 'x') + "\n";
    lines_after += "    " + std::string(128, 'x') + "\n    xx\n";
    write("AA031694.NT2", dos_text(note));
    print(MARCH_16, "C:\\OUT.TXT");
    // 2 + 5 header lines: line 55 brings the count to 62.
    const std::string expected =
        "\n\n\nNotes for 3/16/1994\nCategory AA, priority B\nCategory name = General Notes\n\n" + lines_before +
        "\f\n\n" + lines_after + SEPARATOR + "\f\n\n";
    EXPECT_EQ(printed(), dos_text(expected));
    EXPECT_EQ(s.notes.printed_lines, 2);
}

// A line is printed in pieces of 128 characters; a piece follows only
// when characters remain, so a line of exactly 128 is one printed line.
TEST_F(PrintTest, LinesOfAndAround128Characters) {
    const struct {
        std::string note;
        std::string lines;  // as printed
        int count;          // printed lines of the note
    } cases[] = {
        {std::string(127, 'B') + "\n", "    " + std::string(127, 'B') + "\n", 1},
        {std::string(128, 'B') + "\n", "    " + std::string(128, 'B') + "\n", 1},
        {std::string(128, 'B') + "\nnext\n", "    " + std::string(128, 'B') + "\n    next\n", 2},
        {std::string(129, 'B') + "\n", "    " + std::string(128, 'B') + "\n    B\n", 2},
        {std::string(256, 'B') + "\n", "    " + std::string(128, 'B') + "\n    " + std::string(128, 'B') + "\n", 2},
        {std::string(128, 'B'), "    " + std::string(128, 'B'), 1},  // no line end at the end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note.size());
        write("AA032694.NT1", dos_text(c.note));
        s.notes.printed_lines = 0;
        print(dos::Date{1994, 3, 26}, "C:\\OUT.TXT");
        const std::string expected =
            "\n\n\nNotes for 3/26/1994\nCategory AA, priority A\nCategory name = General Notes\n\n" + c.lines +
            SEPARATOR + "\f\n\n";
        EXPECT_EQ(printed(), dos_text(expected));
    }
    // Counted as printed: 2 + 5 + 53 + 1 lines fill the page to 61, so the
    // page ends after the separator and not before it.
    std::string note, lines;
    for (int i = 0; i < 53; ++i) {
        note += "x\n";
        lines += "    x\n";
    }
    write("AA032694.NT1", dos_text(note + std::string(128, 'B') + "\n"));
    s.notes.printed_lines = 0;
    print(dos::Date{1994, 3, 26}, "C:\\OUT.TXT");
    EXPECT_EQ(printed(),
              dos_text("\n\n\nNotes for 3/26/1994\nCategory AA, priority A\nCategory name = General Notes\n\n" + lines +
                       "    " + std::string(128, 'B') + "\n" + SEPARATOR + "\f\n\n"));
}

TEST_F(PrintTest, PrinterGetsTheSameBytesAsTheFile) {
    write("AA031694.NT1", "Call the plumber\r\n");
    print(MARCH_16, "C:\\OUT.TXT");
    const fs::path paper = root / "paper";
    env.set("KIVEL_PRINTER", "cat > '" + paper.string() + "'");
    print(MARCH_16, "PRN");
    EXPECT_EQ(test_files::read_file(paper), printed());
    EXPECT_NE(printed().find("    Call the plumber\r\n"), std::string::npos);
}

TEST_F(PrintTest, PrintThatCannotBeDoneIsReported) {
    std::string long_note;
    for (int i = 0; i < 40; ++i) long_note += "a line of the note to be printed\r\n";
    write("AA031694.NT1", long_note);
    struct Case {
        const char* label;
        std::string destination;
        std::optional<std::string> printer;  // KIVEL_PRINTER
        std::size_t size_limit;              // 0: none
        std::string box;
    } cases[] = {
        {"directory missing", "C:\\NODIR\\OUT.TXT", std::nullopt, 0, "Can not open print file."},
        {"a directory", "C:\\NOTES", std::nullopt, 0, "Can not open print file."},
        {"no printer command", "PRN", std::nullopt, 0, "Can not open print file."},
        {"disk full", "C:\\OUT.TXT", std::nullopt, 200, "Can not write print file."},
        {"printer command fails", "PRN", "cat > /dev/null; exit 3", 0, "Can not write print file."},
        {"printer command missing", "PRN", "/no/such/printer", 0, "Can not write print file."},
    };
    env.set("PATH", (root / "nobin").string());  // neither lp nor lpr
    for (const auto& c : cases) {
        screens.clear();
        env.set("KIVEL_PRINTER", c.printer);
        {
            std::optional<test_files::FileSizeLimit> limit;
            if (c.size_limit > 0) limit.emplace(c.size_limit);
            print(MARCH_16, c.destination, 1);
        }
        ASSERT_EQ(screens.size(), 1u) << c.label;
        EXPECT_NE(screens[0].find("ERROR:"), std::string::npos) << c.label;
        EXPECT_NE(screens[0].find(c.box), std::string::npos) << c.label << "\n" << screens[0];
    }
    EXPECT_TRUE(fs::is_directory(dir));
}

TEST_F(PrintTest, UnreadableNoteStopsThePrintAndClosesThePage) {
    // Reading this file fails, whoever runs the test.
    fs::create_symlink("/proc/self/mem", dir / "AA031694.NT1");
    write("AA031694.NT3", "Never printed\r\n");
    print(MARCH_16, "C:\\OUT.TXT", 1);
    ASSERT_EQ(screens.size(), 1u);
    // The number is the entry's position, 0 for the first (and 0 is not shown).
    EXPECT_NE(screens[0].find("Can not open note file C:\\NOTES\\AA031694.NT1.    "), std::string::npos) << screens[0];
    const std::string expected =
        "\n\n\nNotes for 3/16/1994\nCategory AA, priority A\nCategory name = General Notes\n\n\f\n\n";
    EXPECT_EQ(printed(), dos_text(expected));

    // Behind yesterday's note it stands at position 1.
    write("AA031594.NT1", "Yesterday\r\n");
    screens.clear();
    print(MARCH_16, "C:\\OUT.TXT", 1);
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_NE(screens[0].find("Can not open note file C:\\NOTES\\AA031694.NT1.  1 "), std::string::npos) << screens[0];
}

TEST_F(PrintTest, PrintCommandAsksDateAndDestination) {
    write("AA031694.NT1", "Call the plumber\r\n");
    const fs::path paper = root / "paper";
    env.set("KIVEL_PRINTER", "cat > '" + paper.string() + "'");
    struct Case {
        const char* label;
        std::string keys;
        bool to_printer, to_file;
    } cases[] = {
        {"empty name: the printer", "3/16/94\r\r", true, false},
        {"a typed name", "3/16/94\rout.txt\r", false, true},
        {"Esc at the name", "3/16/94\rout.txt\x1b", false, false},
        {"Esc at the date", "\x1b", false, false},
    };
    for (const auto& c : cases) {
        fs::remove(paper);
        fs::remove(root / "out.txt");
        hl::push_text(c.keys);
        print_notes_command(s);
        EXPECT_EQ(hl::keys_left(), 0u) << c.label;
        EXPECT_EQ(fs::exists(paper), c.to_printer) << c.label;
        EXPECT_EQ(fs::exists(root / "out.txt"), c.to_file) << c.label;
        if (c.to_printer) {
            EXPECT_NE(test_files::read_file(paper).find("Call the plumber"), std::string::npos);
        }
        if (c.to_file) {
            EXPECT_NE(test_files::read_file(root / "out.txt").find("Call the plumber"), std::string::npos);
        }
    }
}

}  // namespace
