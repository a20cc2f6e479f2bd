// The entry form: what it appends to the phone list, byte for byte, and
// when it appends nothing.
#include "common/file_size_limit.h"
#include "phone/phone_fixture.h"

namespace {

using test_screen::Screen;

class AddEntryTest : public PhoneTest {
protected:
    // The keys are queued before the call, because the form reads them while it runs. The result
    // is the form's own: 0 when something was appended, -1 when nothing was.
    int add(const std::string& keys) {
        hl::push_text(keys);
        return add_phone_entry(s);
    }
};

TEST_F(AddEntryTest, FormAppendsOneLine) {
    struct Case {
        std::string keys, appended;
    };
    // Each \r ends one field, in the order name, number, first INFO, second INFO. An empty second
    // INFO also drops the " |  " that would join it to the first, so the first case ends right
    // after "plumber".
    const Case cases[] = {
        {"Joe Smith\r555-1212\rplumber\r\r", "Joe Smith 555-1212 plumber\r\n"},
        {"Joe Smith\r555-1212\rplumber\revenings only\r", "Joe Smith 555-1212 plumber |  evenings only\r\n"},
        // Nothing is checked: what was typed is written.
        {"Joe 3rd\r12\rx\r\r", "Joe 3rd 12 x\r\n"},
    };
    for (const auto& c : cases) {
        // Rewritten for each case, so every comparison covers one append only and shows that the
        // older line stays in front.
        const std::string before = "Ann Jones 612-4444 electrician\r\n";
        write_list(before);
        EXPECT_EQ(add(c.keys), 0) << c.keys;
        EXPECT_EQ(list_bytes(), before + c.appended) << c.keys;
    }
}

TEST_F(AddEntryTest, FirstEntryCreatesTheList) {
    EXPECT_EQ(add("Joe Smith\r555-1212\rplumber\r\r"), 0);
    EXPECT_EQ(list_bytes(), "Joe Smith 555-1212 plumber\r\n");
}

TEST_F(AddEntryTest, FormScreen) {
    Screen shown;
    // Two fields are answered, so the screen is taken while the form waits at INFO; Esc then
    // leaves it.
    hl::push_text("Joe\r555\r");
    look_then_key(shown, kit::KEY_ESC);
    add_phone_entry(s);
    // Inside at row 4, column 10.
    EXPECT_TRUE(on_screen(shown, " Add Phone List Entry ")) << test_screen::joined(shown);
    // Underscores fill the unused part of a field: 3 typed and 22 left make NAME 25 wide, and 3
    // and 17 make NUMBER 20.
    EXPECT_EQ(shown[5].substr(13, 38), "NAME:     >  Joe" + std::string(22, '_'));
    EXPECT_EQ(shown[6].substr(13, 33), "NUMBER:   >  555" + std::string(17, '_'));
    EXPECT_EQ(shown[7].substr(13, 53), "INFO:     >  " + std::string(40, '_'));
    EXPECT_EQ(shown[8].substr(13, 10), "          ");  // the second INFO comes after the first
}

TEST_F(AddEntryTest, LeftFormWritesNothing) {
    const std::string cases[] = {
        "\x1b",                     // Esc at NAME
        "\r",                       // empty NAME
        "Joe Smith\r\x1b",          // Esc at NUMBER
        "Joe Smith\r\r",            // empty NUMBER
        "Joe Smith\r555-1212\r\r",  // empty first INFO
        "Joe Smith\r555-1212\r\x1b",
    };
    // No list is written before this loop, so leaving the form must not even create an empty file.
    for (const auto& keys : cases) {
        EXPECT_EQ(add(keys), -1);
        EXPECT_FALSE(fs::exists(dir / "PHONE.KVL"));
    }
    write_list("Ann\r\n");
    EXPECT_EQ(add("Joe\r\r"), -1);
    EXPECT_EQ(list_bytes(), "Ann\r\n");
}

TEST_F(AddEntryTest, AtFileAppendsItsLinesUnchanged) {
    // At 205 characters the line needs more than one piece, and no line break may appear where the
    // pieces meet.
    const std::string long_line = "Long " + std::string(200, 'l');  // past the 127-character pieces
    // The last line ends in LF alone but is expected in the list with CR LF, like the others.
    test_files::write_file(root / "club.txt", "Al 555-0001 chair\r\n" + long_line + "\r\nBo 555-0002 treasurer\n");
    write_list("Ann 612-4444 x\r\n");
    EXPECT_EQ(add("@c:\\CLUB.TXT\r"), 0);  // no other field is asked
    EXPECT_EQ(hl::keys_left(), 0u);
    EXPECT_EQ(list_bytes(), "Ann 612-4444 x\r\nAl 555-0001 chair\r\n" + long_line + "\r\nBo 555-0002 treasurer\r\n");
}

TEST_F(AddEntryTest, AtTheListItselfDoublesItOnce) {
    write_list("Ann 612-4444 x\r\n");
    // Source and target are the same file, so a copy that kept reading would meet the lines it had
    // just added. The 16 bytes must become 32 and no more.
    EXPECT_EQ(add("@C:\\NOTES\\PHONE.KVL\r"), 0);
    EXPECT_EQ(list_bytes(), "Ann 612-4444 x\r\nAnn 612-4444 x\r\n");
}

TEST_F(AddEntryTest, AtMissingFileLeavesTheListAsItWas) {
    write_list("Ann 612-4444 x\r\n");
    Screen shown;
    hl::push_text("@missing.txt\r");
    look_then_key(shown, kit::KEY_ENTER);
    EXPECT_EQ(add_phone_entry(s), -1);
    EXPECT_TRUE(on_screen(shown, "Alternate input file not found.")) << test_screen::joined(shown);
    EXPECT_EQ(list_bytes(), "Ann 612-4444 x\r\n");
    EXPECT_EQ(hl::open_window_count(), 0);
}

TEST_F(AddEntryTest, FailedWriteIsReportedAndLeavesTheListWhole) {
    const std::string before = "Ann Jones 612-4444 electrician\r\n";
    write_list(before);
    Screen shown;
    {
        // The list has 32 bytes and the limit is 37, so only 5 of the new line's 28 bytes fit. The
        // write fails partway, and those 5 must not remain.
        test_files::FileSizeLimit limit(before.size() + 5);
        hl::push_text("Joe Smith\r555-1212\rplumber\r\r");
        look_then_key(shown, kit::KEY_ENTER);
        EXPECT_EQ(add_phone_entry(s), -1);
    }
    EXPECT_TRUE(on_screen(shown, "Phone list file could not be written.")) << test_screen::joined(shown);
    EXPECT_EQ(list_bytes(), before);
}

}  // namespace
