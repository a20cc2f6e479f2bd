// The note directory of the installed kv is made on first use; any other
// directory that is missing still ends the start.
#include "frame_fixture.h"

namespace frame_test {
namespace {

class DefaultNoteDirTest : public FrameTest {
protected:
    fs::path home() const { return root / "c"; }
};

TEST_F(DefaultNoteDirTest, MissingDefaultDirectoryIsMadeInLowerCase) {
    for (const char* dir : {"C:\\KIVEL\\", "c:\\kivel", "C:\\Kivel\\"}) {
        SCOPED_TRACE(dir);
        fs::remove_all(home() / "kivel");
        configure(dir);
        setup_note_directory(s);
        EXPECT_TRUE(fs::is_directory(home() / "kivel"));
        EXPECT_EQ(fs::file_size(home() / "kivel" / "kivel.cat"), 8400u);
        EXPECT_FALSE(fs::exists(home() / "KIVEL"));
    }
}

TEST_F(DefaultNoteDirTest, ExistingDirectoryOfAnotherCaseIsUsed) {
    fs::create_directories(home() / "KIVEL");
    configure("C:\\KIVEL\\");
    setup_note_directory(s);
    EXPECT_TRUE(fs::exists(home() / "KIVEL" / "kivel.cat"));
    EXPECT_FALSE(fs::exists(home() / "kivel"));
}

using DefaultNoteDirDeathTest = DefaultNoteDirTest;

TEST_F(DefaultNoteDirDeathTest, OnlyTheDefaultIsMade) {
    // Another directory, the default on another drive, and one below it.
    dos::set_drive_root(3, (root / "d").string());
    fs::create_directories(root / "d");
    for (const char* dir : {"C:\\NOTES2\\", "D:\\KIVEL\\", "C:\\KIVEL\\OLD\\"}) {
        SCOPED_TRACE(dir);
        configure(dir);
        dump_then_key(kit::KEY_ENTER);
        EXPECT_EXIT(setup_note_directory(s), testing::ExitedWithCode(1),
                    "Disk full or base directory error\\.  4");
        kit::headless::clear_keys();
        EXPECT_FALSE(fs::exists(home() / "notes2"));
        EXPECT_FALSE(fs::exists(root / "d" / "kivel"));
        EXPECT_FALSE(fs::exists(home() / "kivel"));
    }
}

}  // namespace
}  // namespace frame_test
