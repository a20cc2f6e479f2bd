// The multi-line note entry: typed lines, words carried past the field's
// end, and lines read from an alternate input file named on an "@" line.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "common/temp_drive.h"
#include "helpers.h"

namespace {

using namespace uitest;
namespace fs = std::filesystem;

constexpr const char* TITLE = "Enter note until empty line";
constexpr int FIELD = 72 - 33;  // field width of an entry at column 33

// Each stored line ends in a line break and a zero byte.
std::string stored(std::initializer_list<std::string> lines) {
    std::string out;
    for (const auto& l : lines) {
        out += l;
        out += '\n';
        out += '\0';
    }
    return out;
}

class NoteEntryTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(test_files::make_temp_dir("uinote", dir_));
        dos::set_drive_root(2, dir_.string());
        ASSERT_EQ(dos::select_drive(2), 0);
        ASSERT_EQ(dos::change_dir("C:\\"), 0);
    }
    void TearDown() override {
        UiTest::TearDown();
        test_files::remove_temp_dir(dir_);
    }
    void write_file(const std::string& name, const std::string& bytes) { test_files::write_file(dir_ / name, bytes); }
    int enter(std::string& buffer, int limit = 8000) { return read_note_text(ui, 4, 33, TITLE, buffer, limit); }

    fs::path dir_;
};

TEST_F(NoteEntryTest, TypedLinesAreStoredUntilAnEmptyLine) {
    hl::push_text("first\rsecond\r");
    check_when_waiting([&] {
        const auto windows = open_windows();
        ASSERT_EQ(windows.size(), 2u);
        const auto out = hl::window_info(windows[0]);
        const auto in = hl::window_info(windows[1]);
        EXPECT_EQ(out.rows, 6);
        EXPECT_EQ(out.cols, 45);
        EXPECT_EQ(out.row, 4);
        EXPECT_EQ(out.col, 33);
        EXPECT_EQ(out.title, TITLE);
        EXPECT_EQ(in.rows, 1);
        EXPECT_EQ(in.cols, 45);
        EXPECT_EQ(in.row, 9);
        EXPECT_EQ(in.col, 33);
        // Lines scroll up the output window; the field is fresh and full width.
        EXPECT_EQ(trim_right(hl::window_row_text(windows[0], 3)), "      first");
        EXPECT_EQ(trim_right(hl::window_row_text(windows[0], 4)), "      second");
        EXPECT_EQ(hl::window_row_text(windows[1], 0), "   >  " + std::string(FIELD, '_'));
        EXPECT_EQ(screen_text(9, 33, 45), "   >  " + std::string(FIELD, '_'));
    });
    hl::push_key(kit::KEY_ENTER);
    std::string buffer = "junk";
    const int count = enter(buffer);
    EXPECT_EQ(buffer, stored({"first", "second"}));
    EXPECT_EQ(count, static_cast<int>(buffer.size()));
    EXPECT_EQ(hl::open_window_count(), 0);
}

TEST_F(NoteEntryTest, EmptyFirstLineOrEscGivesNothing) {
    for (int key : {kit::KEY_ENTER, kit::KEY_ESC}) {
        kit::start_headless();
        ui.input_cancelled = 0;
        hl::push_text("abc");
        if (key == kit::KEY_ENTER) {
            for (int i = 0; i < 3; ++i) hl::push_key(kit::KEY_BACKSPACE);
        }
        hl::push_key(key);
        std::string buffer = "junk";
        EXPECT_EQ(enter(buffer), 0) << key;
        EXPECT_EQ(buffer, "");
        EXPECT_EQ(ui.input_cancelled, 0) << "the note entry leaves the flag alone";
    }
}

TEST_F(NoteEntryTest, FullLineCarriesItsUnfinishedWord) {
    struct Case {
        std::string typed;
        std::vector<std::string> lines;
    };
    const std::string a33(33, 'a');
    const Case cases[] = {
        // The field fills at "carri": "carri" starts the next line, "ed" completes it.
        {a33 + " carried\r\r", {a33, "carried"}},
        // No blank: the whole line is kept and nothing is carried.
        {std::string(FIELD, 'z') + "q\r\r", {std::string(FIELD, 'z'), "q"}},
        // A blank only in front: cutting there would end the note and lose the word.
        {" " + std::string(FIELD - 1, 'y') + "x\r\r", {" " + std::string(FIELD - 1, 'y'), "x"}},
        // Carried text that fills the next field is cut again.
        {"ab " + std::string(FIELD - 3, 'w') + " cd\r\r", {"ab", std::string(FIELD - 3, 'w'), "cd"}},
    };
    for (const auto& c : cases) {
        kit::start_headless();
        hl::push_text(c.typed);
        std::string buffer;
        const int count = enter(buffer);
        std::string expected;
        for (const auto& l : c.lines) expected += l + '\n' + '\0';
        EXPECT_EQ(buffer, expected) << c.typed;
        EXPECT_EQ(count, static_cast<int>(expected.size()));
        EXPECT_EQ(hl::keys_left(), 0u);
    }
}

// Typed as a UTF-8 terminal sends it: what CP437 holds is stored as its
// byte and shown as itself, the rest is refused with the bell.
TEST_F(NoteEntryTest, TypedAccentsAreStoredAsCp437AndTheRestRingsTheBell) {
    hl::push_typed("Caf\u00e9 \u00e0 10\u20ac \u2013 ok \u00fc \u00bd\u00a3 \u2550\U0001F642\r");
    check_when_waiting([&] {
        const auto windows = open_windows();
        ASSERT_EQ(windows.size(), 2u);
        EXPECT_EQ(trim_right(hl::window_row_text(windows[0], 4)), "      Café à 10  ok ü ½£ ═");
        EXPECT_EQ(hl::bells(), 3);
    });
    // A CP437 word carried past the field's end keeps its bytes.
    hl::push_typed(std::string(33, 'a') + " \u00e9t\u00e9s\u00e9\u00e0\r\r");
    std::string buffer;
    enter(buffer);
    EXPECT_EQ(buffer, stored({"Caf\x82 \x85 10  ok \x81 \xab\x9c \xcd", std::string(33, 'a'), "\x82t\x82s\x82\x85"}));
    EXPECT_EQ(hl::bells(), 3);
}

TEST_F(NoteEntryTest, CarriedWordIsShownInTheNextField) {
    hl::push_text(std::string(33, 'a') + " carri");
    check_when_waiting([&] {
        const auto windows = open_windows();
        EXPECT_EQ(trim_right(hl::window_row_text(windows[1], 0)).substr(0, 11), "   >  carri");
        EXPECT_EQ(hl::window_char(windows[1], 0, 11), U'_');
    });
    hl::push_text("ed\r\r");
    std::string buffer;
    enter(buffer);
}

TEST_F(NoteEntryTest, AlternateFileSuppliesLinesUntilItsEnd) {
    const std::string long_line(300, 'L');
    write_file("notes.txt", "line one\r\n\r\nline three\r\n@other.txt\r\n" + long_line + "\r\nx");
    hl::push_text("@notes.txt\r");
    // The file's end alone does not end the note: the keyboard takes over.
    check_when_waiting([&] {
        EXPECT_FALSE(ui.alternate_input);
        const auto windows = open_windows();
        EXPECT_EQ(trim_right(hl::window_row_text(windows[0], 4)), "      x");
    });
    hl::push_text("typed\r\r");
    std::string buffer;
    const int count = enter(buffer);
    EXPECT_EQ(buffer, stored({"line one", "  ", "line three", "@other.txt", std::string(276, 'L'), std::string(24, 'L'),
                              "x", "typed"}));
    EXPECT_EQ(count, static_cast<int>(buffer.size()));
    EXPECT_FALSE(ui.alternate_input);
}

TEST_F(NoteEntryTest, MissingFileIsReportedAndTheLineAskedAgain) {
    hl::push_text("@missing.txt\r");
    check_when_waiting([&] {
        const int h = top_window();
        EXPECT_EQ(hl::window_info(h).row, 12);
        EXPECT_EQ(hl::window_info(h).col, 12);
        EXPECT_EQ(hl::window_row_text(h, 1).substr(16, 6), "ERROR:");
        EXPECT_EQ(hl::window_row_text(h, 3).substr(2, 31), "Alternate input file not found.");
    });
    hl::push_key(' ');  // closes the box
    check_when_waiting([&] {
        const auto windows = open_windows();
        ASSERT_EQ(windows.size(), 2u);
        EXPECT_EQ(hl::window_row_text(windows[1], 0), "   >  " + std::string(FIELD, '_'));
    });
    hl::push_text("typed\r\r");
    std::string buffer;
    EXPECT_EQ(enter(buffer), 7);
    EXPECT_EQ(buffer, stored({"typed"}));
}

TEST_F(NoteEntryTest, EntryStopsNearItsLimitAndClosesTheFile) {
    write_file("many.txt", "123456789\n123456789\n123456789\n123456789\n");
    hl::push_text("@many.txt\r");
    std::string buffer;
    // 100 bytes leave room below 20: two lines of 11 bytes each.
    EXPECT_EQ(enter(buffer, 100), 22);
    EXPECT_EQ(buffer, stored({"123456789", "123456789"}));
    EXPECT_FALSE(ui.alternate_input);
    EXPECT_EQ(hl::keys_left(), 0u);

    // The next entry reads the keyboard, not the rest of the file.
    hl::push_text("new\r\r");
    EXPECT_EQ(enter(buffer), 5);
    EXPECT_EQ(buffer, stored({"new"}));
}

TEST_F(NoteEntryTest, LongFileLinesNeverPassTheLimit) {
    // 29 lines of 270 characters store 7888 bytes, still under limit - 80;
    // a whole 30th line would pass the limit, so only what fits is taken.
    std::string file;
    std::string expected;
    for (int n = 0; n < 40; ++n) {
        const std::string line(270, static_cast<char>('a' + n % 26));
        file += line + "\n";
        if (n < 29) expected += line + '\n' + '\0';
    }
    expected += std::string(110, 'd') + '\n' + '\0';
    write_file("long.txt", file);
    hl::push_text("@long.txt\r");
    std::string buffer;
    EXPECT_EQ(enter(buffer), 8000);
    EXPECT_TRUE(buffer == expected);  // too long to print when it differs
    EXPECT_FALSE(ui.alternate_input);
}

}  // namespace
