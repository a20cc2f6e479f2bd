// The note directory of the installed kv is made on first use; any other
// directory that is missing still ends the start.
#include "common/env_guard.h"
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

// Notes and the phone list are personal: the directory the program makes
// is its user's alone; one that is there keeps its mode.
TEST_F(DefaultNoteDirTest, MadeDirectoryIsPrivateAndAnExistingOneKeepsItsMode) {
    configure("C:\\KIVEL\\");
    setup_note_directory(s);
    EXPECT_EQ(fs::status(home() / "kivel").permissions() & fs::perms::all, fs::perms::owner_all);

    fs::remove_all(home() / "kivel");
    fs::create_directories(home() / "kivel");
    fs::permissions(home() / "kivel", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    setup_note_directory(s);
    EXPECT_EQ(fs::status(home() / "kivel").permissions() & fs::perms::all,
              fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

TEST_F(DefaultNoteDirTest, ExistingDirectoryOfAnotherCaseIsUsed) {
    fs::create_directories(home() / "KIVEL");
    configure("C:\\KIVEL\\");
    setup_note_directory(s);
    EXPECT_TRUE(fs::exists(home() / "KIVEL" / "kivel.cat"));
    EXPECT_FALSE(fs::exists(home() / "kivel"));
}

// A host form, as --note-dir and setopt take it, is the DOS path of the
// drive that holds it; "~/kivel" is the default directory and is made.
TEST_F(DefaultNoteDirTest, HostFormIsTheDosPathOfItsDrive) {
    EnvGuard env;
    env.set("HOME", home().string());
    fs::create_directories(home() / "Work Notes");
    const struct {
        std::string dir;
        std::string base;
    } cases[] = {
        {"~/Work Notes/", "C:\\Work Notes\\"},
        {"~/kivel", "C:\\kivel\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dir);
        configure(c.dir);
        setup_note_directory(s);
        EXPECT_EQ(s.core.base_dir, c.base);
        EXPECT_EQ(s.core.base_dir_path, c.base.substr(2, c.base.size() - 3));
    }
    EXPECT_TRUE(fs::exists(home() / "Work Notes" / "kivel.cat"));
    EXPECT_TRUE(fs::exists(home() / "kivel" / "kivel.cat"));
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
        EXPECT_EXIT(setup_note_directory(s), testing::ExitedWithCode(1), "Disk full or base directory error\\.  4");
        kit::headless::clear_keys();
        EXPECT_FALSE(fs::exists(home() / "notes2"));
        EXPECT_FALSE(fs::exists(root / "d" / "kivel"));
        EXPECT_FALSE(fs::exists(home() / "kivel"));
    }
}

}  // namespace
}  // namespace frame_test
