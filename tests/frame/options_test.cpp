// The command line and the note directory derived from it.
#include "frame_fixture.h"

namespace frame_test {
namespace {

struct Box {
    int row, col;
    std::string text;
};

struct OptionCase {
    std::vector<const char*> argv;
    std::vector<Box> boxes{};
    std::string category = "**";
    std::string note_dir{};        // the block's field afterwards ("" = untouched)
    int16_t configured = 0;
    int16_t only_if_due = 0;
    std::string editor{}, before{}, after{};
};

class OptionsTest : public FrameTest {};

TEST_F(OptionsTest, CommandLines) {
    static const std::string huge_dir = "/D=C:\\" + std::string(100000, 'x');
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
        {{"kv", "/x/c/c=cd"},
         {{14, 5, "Unknown option /X"}, {14, 5, "/C option without category code  1"}},
         "CD"},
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
        for (std::size_t i = 0; i < c.boxes.size() + 1; ++i) look_then_key(kit::KEY_ENTER);
        const std::vector<std::string_view> arguments(c.argv.begin() + 1, c.argv.end());
        parse_options(s.core, join_arguments(arguments));

        ASSERT_EQ(screens.size(), c.boxes.size());
        for (std::size_t i = 0; i < c.boxes.size(); ++i) {
            EXPECT_EQ(box_text(screens[i], c.boxes[i].row, c.boxes[i].col), c.boxes[i].text);
        }
        EXPECT_EQ(s.core.current_category, c.category);
        EXPECT_EQ(param_text(param_block().note_dir, 32),
                  c.note_dir.empty() ? std::string() : c.note_dir);
        EXPECT_EQ(param_block().configured, c.configured);
        EXPECT_EQ(s.core.only_if_due, c.only_if_due != 0);
        EXPECT_EQ(s.core.editor_path, c.editor);
        EXPECT_EQ(s.core.editor_before, c.before);
        EXPECT_EQ(s.core.editor_after, c.after);
        TearDown();
        SetUp();
    }
}

TEST_F(OptionsTest, EditorOptionsLeaveTheBlockAlone) {
    const std::array<std::string_view, 1> arguments = {"/E=ED"};
    parse_options(s.core, join_arguments(arguments));
    EXPECT_EQ(s.core.editor_path, "ED");
    EXPECT_EQ(param_text(param_block().editor_path, 32), "");
}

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
        s.core.startup_drive = DRIVE_C;
        build_base_dir(s.core, c.param);
        EXPECT_EQ(s.core.base_dir, c.base_dir);
        EXPECT_EQ(s.core.base_dir_len, static_cast<int>(c.base_dir.size()));
        EXPECT_EQ(s.core.base_dir_path, c.path);
        EXPECT_EQ(s.core.base_dir_drive, c.drive);
    }
}

TEST_F(OptionsTest, SetUpSelectsTheNoteDriveAndLoadsTheCategories) {
    dos::set_drive_root(3, (root / "c").string());   // D: as a second drive
    dos::select_drive(DRIVE_C);
    configure("d:\\notes\\");
    setup_note_directory(s);
    EXPECT_EQ(s.core.base_dir, "d:\\notes\\");
    EXPECT_EQ(s.core.startup_drive, DRIVE_C);
    EXPECT_EQ(s.core.base_dir_drive, 3);
    EXPECT_EQ(dos::get_drive(), 3);
    EXPECT_TRUE(fs::exists(notes / "kivel.cat"));
    EXPECT_EQ(kit::palette_value(13), 30);   // colours applied
    EXPECT_EQ(shown_menu().front().title, "Categories ");
}

TEST_F(OptionsTest, MouseSwitchedOffByTheBlock) {
    configure("C:\\NOTES\\");
    s.ui.mouse_state = -1;
    setup_note_directory(s);
    EXPECT_EQ(s.ui.mouse_state, 0);
}

using OptionsDeathTest = OptionsTest;

TEST_F(OptionsDeathTest, EmptyNoteDirectoryEnds) {
    set_param_note_dir("");
    set_param_configured(1);
    dump_then_key(kit::KEY_ENTER);
    EXPECT_EXIT(setup_note_directory(s), testing::ExitedWithCode(1),
                "Use SETOPT.EXE or /D= option to set note directory!");
}

// A note directory that start-up cannot use ends the run with its box.
TEST_F(OptionsDeathTest, UnusableNoteDirectoryEndsWithItsBox) {
    const struct {
        const char* dir;
        const char* box;
    } cases[] = {
        {"Q:\\NOTES\\", "Installed KIVEL drive not found\\.  16"},
        {"A:\\NOTES\\", "Installed KIVEL drive not found\\. +#"},   // drive A shows no number
        {"C:\\MISSING\\", "Disk full or base directory error\\.  4"},   // the category list cannot be made
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dir);
        configure(c.dir);
        dump_then_key(kit::KEY_ENTER);
        EXPECT_EXIT(setup_note_directory(s), testing::ExitedWithCode(1), c.box);
        kit::headless::clear_keys();
    }
}

TEST_F(OptionsDeathTest, UnconfiguredCopyShowsTheNotice) {
    // The screen while the notice waits, then the exit.
    dump_then_key('x');
    EXPECT_EXIT(setup_note_directory(s), testing::ExitedWithCode(1),
                "Configuration Notice(.|\n)*KIVEL is distributed with several"
                "(.|\n)*Version 5\\.15(.|\n)*PRESS ANY KEY TO TERMINATE");
}

}  // namespace
}  // namespace frame_test
