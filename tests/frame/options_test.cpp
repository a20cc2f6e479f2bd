// The command line and the note directory derived from it.
#include "frame_fixture.h"

namespace frame_test {
namespace {

// A message box expected on a captured screen: the position at which its text is read, and that
// text.
struct Box {
    int row, col;
    std::string text;
};

// One command line with everything it should leave behind. The cases fill the members in order and
// stop early, so the defaults stand for settings an option line must not touch. argv starts with
// the program name, which the test skips before parsing.
struct OptionCase {
    std::vector<const char*> argv;
    std::vector<Box> boxes{};
    std::string category = "**";
    std::string note_dir{};  // the settings' note directory afterwards ("" = untouched)
    int16_t configured = 0;
    int16_t only_if_due = 0;
    std::string editor{}, before{}, after{};
};

class OptionsTest : public FrameTest {};

TEST_F(OptionsTest, CommandLines) {
    // The case list keeps only a pointer to these characters, so the string has to outlive it.
    static const std::string huge_dir = "/D=C:\\" + std::string(100000, 'x');
    // The number at the end of a message is the option's length without its slash: "D=C:NOTES" has
    // 9 characters, and the huge one has 5 + 100000 = 100005. A too long option is shown with only
    // its first 31 characters after the slash, "D=C:\" and 26 more. Values are turned to upper
    // case; a category keeps two letters, so XYZ gives XY, and the /E1 text keeps 15 characters.
    const std::vector<OptionCase> cases = {
        {{"kv"}, {}},
        {{"kv", "n"}, {}, "**", "", 0, 1},
        {{"kv", "/n"}, {}, "**", "", 0, 1},
        {{"kv", "/d=c:\\notes/c=ab"}, {}, "AB", "C:\\NOTES", 1},
        {{"kv", "d=c:\\notes", "c=ab"}, {}, "AB", "C:\\NOTES", 1},
        {{"kv", "/C=XYZ"}, {}, "XY"},
        {{"kv", "/D=C:NOTES"}, {{14, 5, "/D option without drive and/or directory  9"}}},
        {{"kv", "/D=\\NOTES"}, {{14, 5, "/D option without drive and/or directory  8"}}},
        {{"kv", "/D:\\X"}, {{14, 5, "/D option without drive and/or directory  4"}}},
        {{"kv", "/C"}, {{14, 5, "/C option without category code  1"}}},
        {{"kv", "/C="}, {{14, 5, "/C option without category code  2"}}},
        // A category code is two letters: nothing else reaches the note search.
        {{"kv", "/C=\\A"}, {{14, 5, "/C option without category code  4"}}},
        {{"kv", "/C=A"}, {{14, 5, "/C option without category code  3"}}},
        {{"kv", "/C=A1"}, {{14, 5, "/C option without category code  4"}}},
        {{"kv", "/C=.."}, {{14, 5, "/C option without category code  4"}}},
        {{"kv", "/C=A*"}, {{14, 5, "/C option without category code  4"}}},
        {{"kv", "/C=**"}, {}, "**"},
        {{"kv", "/Q1"}, {{14, 5, "Unknown option /Q1"}}},
        {{"kv", "/"}, {{14, 5, "Unknown option /"}}},
        // Errors never stop the parsing.
        {{"kv", "/x/c/c=cd"}, {{14, 5, "Unknown option /X"}, {14, 5, "/C option without category code  1"}}, "CD"},
        {{"kv", "/E=ed", "/E1=-w", "/E2=+line", "/EX"}, {}, "**", "", 0, 0, "ED", "-W", "+LINE"},
        {{"kv", "/E1=0123456789abcdefgh"}, {}, "**", "", 0, 0, "", "0123456789ABCDE"},
        // Longer than an option can be: refused whole, nothing cut.
        {{"kv", "/D=C:\\A_VERY_LONG_DIRECTORY_NAME\\X"},
         {{14, 5, "Option too long /D=C:\\A_VERY_LONG_DIRECTORY_NAME  33"}}},
        // Its length is shown whole, however many digits it has.
        {{"kv", huge_dir.c_str()}, {{14, 5, "Option too long /D=C:\\" + std::string(26, 'X') + "  100005"}}},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::vector<std::string>(c.argv.begin(), c.argv.end())));
        // One Enter more than the expected boxes is queued. A box too many then takes it and shows
        // up as an extra screen in the size check, instead of finding no key to read.
        for (std::size_t i = 0; i < c.boxes.size() + 1; ++i) look_then_key(kit::KEY_ENTER);
        const std::vector<std::string_view> arguments(c.argv.begin() + 1, c.argv.end());
        parse_options(s.settings, join_arguments(arguments));

        ASSERT_EQ(screens.size(), c.boxes.size());
        for (std::size_t i = 0; i < c.boxes.size(); ++i) {
            EXPECT_EQ(box_text(screens[i], c.boxes[i].row, c.boxes[i].col), c.boxes[i].text);
        }
        EXPECT_EQ(s.settings.category, c.category);
        EXPECT_EQ(s.settings.note_dir, c.note_dir);
        EXPECT_EQ(s.settings.configured, c.configured != 0);
        EXPECT_EQ(s.settings.only_if_due, c.only_if_due != 0);
        EXPECT_EQ(s.settings.editor_path, c.editor);
        EXPECT_EQ(s.settings.editor_before, c.before);
        EXPECT_EQ(s.settings.editor_after, c.after);
        // The next case needs untouched settings, an empty list of screens and no unused Enter in
        // the queue, so the fixture is rebuilt after each case.
        TearDown();
        SetUp();
    }
}

// The options change the run's settings; the block stays as installed.
TEST_F(OptionsTest, OptionsLeaveTheBlockAlone) {
    // Copies the whole block byte by byte, so a change to any field shows, even one that no test
    // names. The volatile pointer makes every call read the memory again.
    const auto bytes = [] {
        const auto* b = reinterpret_cast<const volatile unsigned char*>(&param_block());
        return std::vector<unsigned char>(b, b + sizeof(ParamBlock));
    };
    const std::vector<unsigned char> before = bytes();
    HostRequest request{};
    request.dos_arguments = {"/E=ED", "/D=C:\\ELSEWHERE\\", "/C=AB"};
    request.note_dir = "~/notes";
    // run_settings merges the block, the DOS options and the host's own settings in that order, so
    // /D= loses to the host's note directory while /E= and /C= stand. start_from_settings then
    // carries the result into the session.
    start_from_settings(s, run_settings(request));
    EXPECT_EQ(s.core.editor_path, "ED");
    EXPECT_EQ(s.core.current_category, "AB");
    EXPECT_EQ(s.settings.note_dir, "~/notes");  // the host setting after the DOS options
    EXPECT_TRUE(s.settings.configured);
    EXPECT_EQ(bytes(), before);
}

// Every field the program reads comes from the block, once, into the settings.
TEST_F(OptionsTest, InstalledSettingsAreTheBlocksFields) {
    volatile ParamBlock& b = writable_param_block();
    // Writes the text and a closing zero, size + 1 characters in all, so the text has to be
    // shorter than its field. The loop stands in for a string copy, which does not accept volatile
    // memory.
    const auto put = [](volatile char* field, std::string_view text) {
        for (std::size_t i = 0; i <= text.size(); ++i) field[i] = i < text.size() ? text[i] : '\0';
    };
    b.configured = 1;
    b.auto_delete = 0;
    b.exit_confirm = 1;
    b.day_before_month = 1;
    b.categories = 0;
    b.dialling = 1;
    b.com_port = 3;
    b.pulse = 1;
    b.mouse = 1;
    b.background_attr = 0x1e;
    // Only entry 10 is changed; entry 0 is checked below as well, to show that the other colours
    // come over with their installed values.
    b.colour_numbers[10] = 40;
    b.colour_values[10] = 7;
    put(b.dial_prefix, "9,");
    put(b.editor_path, "VI");
    put(b.editor_before, "-n");
    put(b.editor_after, "+1");
    put(b.note_dir, "D:\\NOTES\\");
    const Settings got = installed_settings();
    EXPECT_TRUE(got.configured);
    EXPECT_FALSE(got.auto_delete);
    EXPECT_TRUE(got.exit_confirm);
    EXPECT_TRUE(got.day_before_month);
    EXPECT_FALSE(got.categories);
    EXPECT_TRUE(got.dialling);
    EXPECT_EQ(got.com_port, 3);
    EXPECT_TRUE(got.pulse);
    EXPECT_TRUE(got.mouse);
    EXPECT_EQ(got.background_attr, 0x1e);
    EXPECT_EQ(got.colours[0].number, 1);
    EXPECT_EQ(got.colours[10].number, 40);
    EXPECT_EQ(got.colours[10].value, 7);
    EXPECT_EQ(got.dial_prefix, "9,");
    EXPECT_EQ(got.editor_path, "VI");
    EXPECT_EQ(got.editor_before, "-n");
    EXPECT_EQ(got.editor_after, "+1");
    EXPECT_EQ(got.note_dir, "D:\\NOTES\\");
    // No category was put into the block above; "**" is the value the settings start with until a
    // /C= option replaces it.
    EXPECT_EQ(got.category, "**");
}

// The distributed block and a fresh session's settings are the same copy.
TEST_F(OptionsTest, DefaultSettingsAreTheDistributedBlocks) {
    const Settings installed = installed_settings();
    // The defaults exist twice, in the Settings type and in the block. This comparison fails when
    // one of the compared fields is changed in only one of the two places.
    const Settings fresh;
    EXPECT_EQ(installed.configured, fresh.configured);
    EXPECT_EQ(installed.auto_delete, fresh.auto_delete);
    EXPECT_EQ(installed.categories, fresh.categories);
    EXPECT_EQ(installed.com_port, fresh.com_port);
    EXPECT_EQ(installed.background_attr, fresh.background_attr);
    for (std::size_t i = 0; i < fresh.colours.size(); ++i) {
        EXPECT_EQ(installed.colours[i].number, fresh.colours[i].number) << i;
        EXPECT_EQ(installed.colours[i].value, fresh.colours[i].value) << i;
    }
    EXPECT_EQ(installed.note_dir, "");
}

// One configured directory text and the three forms derived from it. base_dir ends in a backslash,
// ready for a file name; path has neither drive nor closing backslash, except that a root stays
// "\"; drive counts from A as 0, so D is 3 and E is 4.
struct DirCase {
    std::string param;
    std::string base_dir, path;
    int drive;
};

TEST_F(OptionsTest, NoteDirectoryTexts) {
    const std::vector<DirCase> cases = {
        {"C:\\NOTES\\", "C:\\NOTES\\", "\\NOTES", DRIVE_C},
        {"C:\\NOTES", "C:\\NOTES\\", "\\NOTES", DRIVE_C},
        {"NOTES\\", "\\NOTES\\", "\\NOTES", DRIVE_C},
        {"\\NOTES", "\\NOTES\\", "\\NOTES", DRIVE_C},
        {"c:\\", "c:\\", "\\", DRIVE_C},
        {"D:\\A\\B\\", "D:\\A\\B\\", "\\A\\B", 3},
        {"e:notes\\", "e:notes\\", "notes", 4},
    };
    for (const DirCase& c : cases) {
        SCOPED_TRACE(c.param);
        // A text without a drive letter falls back on the startup drive, so this is set before
        // each call. "NOTES\" shows the other fallback: without a drive it gets a leading
        // backslash, while "e:notes\" stays relative.
        s.core.startup_drive = DRIVE_C;
        build_base_dir(s.core, c.param);
        EXPECT_EQ(s.core.base_dir, c.base_dir);
        EXPECT_EQ(s.core.base_dir_len, static_cast<int>(c.base_dir.size()));
        EXPECT_EQ(s.core.base_dir_path, c.path);
        EXPECT_EQ(s.core.base_dir_drive, c.drive);
    }
}

TEST_F(OptionsTest, SetUpSelectsTheNoteDriveAndLoadsTheCategories) {
    dos::set_drive_root(3, (root / "c").string());  // D: as a second drive
    dos::select_drive(DRIVE_C);
    configure("d:\\notes\\");
    setup_note_directory(s);
    EXPECT_EQ(s.core.base_dir, "d:\\notes\\");
    EXPECT_EQ(s.core.startup_drive, DRIVE_C);
    EXPECT_EQ(s.core.base_dir_drive, 3);
    EXPECT_EQ(dos::get_drive(), 3);
    EXPECT_TRUE(fs::exists(notes / "kivel.cat"));
    EXPECT_EQ(kit::palette_value(13), 30);  // colours applied
    EXPECT_EQ(shown_menu(s.settings).front().title, "Categories ");
}

TEST_F(OptionsTest, MouseSwitchedOffByTheBlock) {
    configure("C:\\NOTES\\");
    // Starts from a value other than the expected one, so the 0 has to come from
    // setup_note_directory.
    s.ui.mouse_state = -1;
    setup_note_directory(s);
    EXPECT_EQ(s.ui.mouse_state, 0);
}

using OptionsDeathTest = OptionsTest;

TEST_F(OptionsDeathTest, EmptyNoteDirectoryEnds) {
    // The run has to count as configured, or the configuration notice would come up instead of
    // this message.
    s.settings.configured = true;
    s.settings.note_dir = "";
    dump_then_key(kit::KEY_ENTER);
    EXPECT_EXIT(setup_note_directory(s), testing::ExitedWithCode(1),
                "Use SETOPT.EXE or /D= option to set note directory!");
}

// A note directory that start-up cannot use ends the run with its box.
TEST_F(OptionsDeathTest, UnusableNoteDirectoryEndsWithItsBox) {
    // The box texts are regular expressions matched against the child's error output, so their
    // full stops are escaped. The number after the drive message is the drive counted from 0: Q is
    // 16. Drive A would be 0 and shows none, so only blanks stand before the frame.
    const struct {
        const char* dir;
        const char* box;
    } cases[] = {
        {"Q:\\NOTES\\", "Installed KIVEL drive not found\\.  16"},
        {"A:\\NOTES\\", "Installed KIVEL drive not found\\. +#"},      // drive A shows no number
        {"C:\\MISSING\\", "Disk full or base directory error\\.  4"},  // the category list cannot be made
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dir);
        configure(c.dir);
        dump_then_key(kit::KEY_ENTER);
        EXPECT_EXIT(setup_note_directory(s), testing::ExitedWithCode(1), c.box);
        // The key was taken in the child process only. Here it is still queued and would be left
        // over for the next case.
        kit::headless::clear_keys();
    }
}

TEST_F(OptionsDeathTest, UnconfiguredCopyShowsTheNotice) {
    // The screen while the notice waits, then the exit.
    dump_then_key('x');
    // Nothing has called configure, so the notice appears before any directory is looked at. The
    // patterns between the texts also match line breaks, because the texts stand on different
    // screen rows.
    EXPECT_EXIT(setup_note_directory(s), testing::ExitedWithCode(1),
                "Configuration Notice(.|\n)*KIVEL is distributed with several"
                "(.|\n)*Version 5\\.15(.|\n)*PRESS ANY KEY TO TERMINATE");
}

}  // namespace
}  // namespace frame_test
