/*
 * Checks how drive letters and DOS paths are mapped onto host folders, how files are removed and
 * renamed through them, and what date the clock gives. Tests on DrivesTest set the environment
 * first and then call init_in, because the drives and the starting directory are worked out in
 * dos::init(). Tests on DosTest begin with C: at the temporary root and add further drives by
 * hand. The current drive and the directory of each drive are state kept between calls, so the
 * order of the calls within a test matters.
 */
#include "dos/fixture.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace {

// Runs init() with the given settings and working directory, then puts the
// working directory back.
void init_in(const fs::path& wd) {
    // The working directory belongs to the whole process. It must be changed before init(), which
    // takes the current drive and directory from it, and restored so that later tests do not start
    // in this folder.
    fs::path old = fs::current_path();
    fs::current_path(wd);
    dos::init();
    fs::current_path(old);
}

// For tests that choose the drives through settings: it starts with none of the letters set.
class DrivesTest : public DosTest {
protected:
    void SetUp() override {
        DosTest::SetUp();
        // Unset is not the same as empty: an empty value takes a drive away, an unset one leaves
        // the default. Clearing all 26 letters keeps settings of the shell that runs the tests
        // from adding drives.
        for (char l = 'A'; l <= 'Z'; ++l) env.set(std::string("KIVEL_DRIVE_") + l, std::nullopt);
    }
};

TEST_F(DrivesTest, DefaultsAreHomeAndRootOnly) {
    make_dir("home");
    env.set("HOME", (root / "home").string());
    init_in(root / "home");
    // Drives are numbered from 0 for A:, so 2 is C:, the home folder, and 25 is Z:, the root of
    // the host.
    for (int d = 0; d < 26; ++d) EXPECT_EQ(dos::drive_exists(d), d == 2 || d == 25) << char('A' + d);
    EXPECT_EQ(dos::drive_root(2), (root / "home").string());
    EXPECT_EQ(dos::drive_root(25), "/");
    // Z: holds the home folder as well, but C: has the longer root and becomes current. The folder
    // is the root of C:, hence the empty directory.
    EXPECT_EQ(dos::get_drive(), 2);
    EXPECT_EQ(dos::get_dir(), "");
}

TEST_F(DrivesTest, WithoutHomeDriveCIsThePasswordEntrysHome) {
    const passwd* pw = getpwuid(getuid());
    ASSERT_NE(pw, nullptr);
    // The slashes at the end are dropped here because drive roots are kept without them; a home of
    // "/" alone stays as it is.
    std::string home = pw->pw_dir;
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    // HOME unset and HOME set to nothing must both fall back to the password entry.
    for (const std::optional<std::string>& value : {std::optional<std::string>(), std::optional<std::string>("")}) {
        env.set("HOME", value);
        init_in(root);
        EXPECT_EQ(dos::drive_root(2), home) << (value ? "empty" : "unset");
    }
}

// A setting for C: goes before the home folder, an empty one for Z: removes the host's root, and
// E:, which has neither setting nor default, stays missing.
TEST_F(DrivesTest, SettingsAddReplaceAndRemoveLetters) {
    make_dir("d");
    make_dir("c");
    env.set("KIVEL_DRIVE_D", (root / "d/").string());
    env.set("KIVEL_DRIVE_C", (root / "c").string());
    env.set("KIVEL_DRIVE_Z", "");
    init_in(root / "d");
    EXPECT_EQ(dos::drive_root(3), (root / "d").string());  // trailing slash dropped
    EXPECT_EQ(dos::drive_root(2), (root / "c").string());
    EXPECT_FALSE(dos::drive_exists(25));
    EXPECT_FALSE(dos::drive_exists(4));
    EXPECT_EQ(dos::get_drive(), 3);
}

TEST_F(DrivesTest, LongestRootHoldingTheWorkingDirectoryWins) {
    make_dir("a/b/Sub");
    env.set("KIVEL_DRIVE_C", root.string());
    env.set("KIVEL_DRIVE_E", (root / "a").string());
    // Three roots hold this folder: "/" for Z:, the temporary root for C: and its folder a for E:.
    // E: is the longest, so the directory is counted from a and comes out as b\Sub.
    init_in(root / "a/b/Sub");
    EXPECT_EQ(dos::get_drive(), 4);
    EXPECT_EQ(dos::get_dir(), "b\\Sub");
    // A drive that was not chosen starts at its own root, even though C: holds the working
    // directory too.
    EXPECT_EQ(dos::get_dir(2), "");
    // A bare name is taken in the current directory of the current drive, and the file need not
    // exist.
    EXPECT_EQ(*dos::host_path("x.txt"), (root / "a/b/Sub/x.txt").string());
}

TEST_F(DrivesTest, WorkingDirectoryOutsideEveryDriveTakesFirstDriveAtItsRoot) {
    make_dir("m");
    make_dir("elsewhere");
    // Z: has to go, since the host's root would hold any working directory. With C: gone too, M:
    // (12) and Q: are left and the lower letter is taken.
    env.set("KIVEL_DRIVE_Z", "");
    env.set("KIVEL_DRIVE_C", "");
    env.set("KIVEL_DRIVE_M", (root / "m").string());
    env.set("KIVEL_DRIVE_Q", (root / "q-missing").string());
    init_in(root / "elsewhere");
    EXPECT_EQ(dos::get_drive(), 12);
    EXPECT_EQ(dos::get_dir(), "");
}

TEST_F(DosTest, SelectingAMissingDriveKeepsTheCurrentOne) {
    make_dir("d");
    dos::set_drive_root(3, (root / "d").string());
    // 7 is a valid letter without a root; 26 and -1 lie outside the letters. All three give -1 and
    // leave C: current.
    EXPECT_EQ(dos::select_drive(7), -1);
    EXPECT_EQ(dos::select_drive(26), -1);
    EXPECT_EQ(dos::select_drive(-1), -1);
    EXPECT_EQ(dos::get_drive(), 2);
    EXPECT_EQ(dos::select_drive(3), 0);
    EXPECT_EQ(dos::get_drive(), 3);
}

// A path with a letter moves only that drive's directory, and one without a letter moves that of
// the current drive. So WORK is looked up on D:, and going back to the root of C: leaves D: in
// work.
TEST_F(DosTest, EachDriveKeepsItsOwnDirectoryAndChdirDoesNotSwitchDrive) {
    make_dir("notes/old");
    make_dir("d/work");
    dos::set_drive_root(3, (root / "d").string());
    ASSERT_EQ(dos::select_drive(3), 0);
    EXPECT_EQ(dos::change_dir("C:\\NOTES"), 0);
    EXPECT_EQ(dos::get_drive(), 3);
    EXPECT_EQ(dos::get_dir(2), "notes");  // host spelling
    EXPECT_EQ(dos::change_dir("WORK"), 0);
    EXPECT_EQ(dos::get_dir(), "work");
    EXPECT_EQ(dos::change_dir("c:old"), 0);  // relative to C:'s own directory
    EXPECT_EQ(dos::get_dir(2), "notes\\old");
    EXPECT_EQ(dos::change_dir("C:\\"), 0);
    EXPECT_EQ(dos::get_dir(2), "");
    EXPECT_EQ(dos::get_dir(), "work");
}

TEST_F(DosTest, ChdirRefusesFilesMissingDirectoriesAndUnknownDrives) {
    make_dir("notes");
    write("notes/file.txt", "x");
    ASSERT_EQ(dos::change_dir("\\notes"), 0);
    // FILE.TXT does exist in the current directory, so it is refused for being a file, not for
    // being missing. The last two fail on the drive: one has no root, the other is no letter. A
    // refusal must leave the directory as it was.
    for (const char* bad : {"FILE.TXT", "\\missing", "\\missing\\deeper", "Q:\\", "1:\\"}) {
        EXPECT_EQ(dos::change_dir(bad), -1) << bad;
        EXPECT_EQ(dos::get_dir(), "notes") << bad;
    }
}

TEST_F(DosTest, PathsResolveIgnoringCaseAndStayInsideTheDrive) {
    make_dir("Notes/Sub");
    make_dir("other");
    write("Notes/Sub/aa010595.nt1", "x");
    const std::string r = root.string();
    struct Case {
        const char* dos;
        // No value means the path is refused. Otherwise parts that exist come back in the host's
        // spelling, and only the last part may be missing.
        std::optional<std::string> host;
    } cases[] = {
        {"C:\\NOTES\\SUB\\AA010595.NT1", r + "/Notes/Sub/aa010595.nt1"},
        {"c:/notes/sub/Aa010595.Nt1", r + "/Notes/Sub/aa010595.nt1"},
        {"\\NOTES\\NEW.TXT", r + "/Notes/NEW.TXT"},  // new file as given
        {"\\notes\\.\\sub\\..\\SUB", r + "/Notes/Sub"},
        {"\\..\\..\\OTHER", r + "/other"},  // never above the root
        {"..", r},
        {"C:", r},
        {"\\", r},
        {"\\MISSING\\NEW.TXT", std::nullopt},             // directory on the way
        {"\\NOTES\\SUB\\AA010595.NT1\\X", std::nullopt},  // a file on the way
        {"Q:\\NOTES", std::nullopt},                      // unknown drive
        {"?:\\", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(dos::host_path(c.dos), c.host) << c.dos;

    // host_path gives a path for files and directories alike; these two calls tell them apart.
    EXPECT_TRUE(dos::file_exists("\\notes\\sub\\AA010595.NT1"));
    EXPECT_FALSE(dos::file_exists("\\notes\\sub"));
    EXPECT_TRUE(dos::dir_exists("\\NOTES\\SUB"));
    EXPECT_FALSE(dos::dir_exists("\\NOTES\\SUB\\AA010595.NT1"));
}

TEST_F(DosTest, OverlongPathsAndNulBytesAreRefused) {
    // The limit is inclusive: MAX_PATH characters still pass and one more is refused.
    std::string longest(dos::MAX_PATH, 'a');
    std::string too_long(dos::MAX_PATH + 1, 'a');
    EXPECT_TRUE(dos::host_path(longest).has_value());
    EXPECT_FALSE(dos::host_path(too_long).has_value());
    // The length is given because a plain literal would end at the NUL and test only "a".
    EXPECT_FALSE(dos::host_path(std::string("a\0b", 3)).has_value());
    // The other calls that take a DOS path keep the same limit, each with its usual sign of
    // failure.
    EXPECT_EQ(dos::change_dir(too_long), -1);
    EXPECT_FALSE(dos::file_exists(too_long));
    EXPECT_EQ(dos::open_file(too_long, dos::Mode::WRITE), nullptr);
    EXPECT_EQ(dos::remove_file(too_long), -1);
}

TEST_F(DosTest, RemoveAndRenameWorkThroughDosNames) {
    make_dir("notes");
    write("notes/ab010595.nt3", "old");
    write("notes/ab010595.nt1", "one");
    // The target exists already and is replaced: AB010595.NT1 held "one" and holds "old"
    // afterwards.
    EXPECT_EQ(dos::rename_file("\\NOTES\\AB010595.NT3", "\\NOTES\\AB010595.NT1"), 0);
    EXPECT_EQ(read("notes/ab010595.nt1"), "old");
    EXPECT_FALSE(fs::exists(root / "notes/ab010595.nt3"));
    EXPECT_EQ(dos::remove_file("\\NOTES\\AB010595.NT1"), 0);
    EXPECT_FALSE(fs::exists(root / "notes/ab010595.nt1"));
    // The file went with the line before, so removing it again is a failure, not a quiet success.
    EXPECT_EQ(dos::remove_file("\\NOTES\\AB010595.NT1"), -1);
    EXPECT_EQ(dos::remove_file("\\NOTES"), -1);  // never a directory
    EXPECT_TRUE(fs::is_directory(root / "notes"));
}

// A file kept elsewhere through a link stays linked when it is replaced:
// the new contents reach the linked file, on this file system or another.
TEST_F(DosTest, RenameOntoALinkedFileReplacesTheLinkedFile) {
    std::vector<fs::path> elsewhere = {make_dir("shared")};
    // An array rather than a literal pointer, since mkdtemp writes the name it picks over the X's.
    // This folder is usually on a file system in memory, where a plain rename from the notes
    // folder could not reach; without it the test runs with the first folder only.
    char shm[] = "/dev/shm/dos_test_XXXXXX";
    if (fs::is_directory("/dev/shm") && mkdtemp(shm) != nullptr) elsewhere.push_back(shm);
    make_dir("notes");
    for (const fs::path& dir : elsewhere) {
        SCOPED_TRACE(dir.string());
        std::ofstream(dir / "kivel.cat", std::ios::binary) << "old";
        // Takes away the link of the round before, not the file it leads to; create_symlink would
        // fail on a name in use.
        fs::remove(root / "notes/kivel.cat");
        fs::create_symlink(dir / "kivel.cat", root / "notes/kivel.cat");
        write("notes/kivel.tmp", "new");
        EXPECT_EQ(dos::rename_file("\\NOTES\\KIVEL.TMP", "\\NOTES\\KIVEL.CAT"), 0);
        EXPECT_TRUE(fs::is_symlink(root / "notes/kivel.cat"));
        EXPECT_EQ(read(dir / "kivel.cat"), "new");
        EXPECT_FALSE(fs::exists(root / "notes/kivel.tmp"));
        // The linked file must be alone in its folder: replacing it may leave no helper file
        // beside it.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 1);
    }
    // A link to something that is not a file is replaced by the file.
    fs::remove(root / "notes/kivel.cat");
    // Were the link followed here, the new contents would vanish into the device. The link itself
    // has to give way to a regular file.
    fs::create_symlink("/dev/null", root / "notes/kivel.cat");
    write("notes/kivel.tmp", "new");
    EXPECT_EQ(dos::rename_file("\\NOTES\\KIVEL.TMP", "\\NOTES\\KIVEL.CAT"), 0);
    EXPECT_FALSE(fs::is_symlink(root / "notes/kivel.cat"));
    EXPECT_EQ(read("notes/kivel.cat"), "new");
    // This folder lies outside the temporary root and has to be removed by the test itself.
    if (elsewhere.size() > 1) fs::remove_all(elsewhere[1]);
}

TEST(Clock, TestDateGivesItsWeekdayAndClearingReturnsToTheSystemClock) {
    struct Case {
        int y, m, d, weekday;
    } cases[] = {{2024, 1, 1, 1}, {2000, 2, 29, 2}, {1900, 3, 1, 4}, {1995, 1, 5, 4}, {2086, 12, 31, 2}};
    // Only year, month and day are set; the weekday is worked out from them, over leap days and a
    // century year without one.
    for (const auto& c : cases) {
        dos::set_test_date(c.y, c.m, c.d);
        auto t = dos::get_date_time();
        EXPECT_EQ(t.date.year, c.y);
        EXPECT_EQ(t.date.month, c.m);
        EXPECT_EQ(t.date.day, c.d);
        EXPECT_EQ(dos::weekday(t.date), c.weekday) << c.y << "-" << c.m << "-" << c.d;
    }
    dos::clear_test_date();
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    // Without a test date the clock gives local time, so the comparison uses localtime_r and not
    // UTC. The C library counts years from 1900 and months from 0, hence the additions.
    localtime_r(&now, &tm);
    auto t = dos::get_date_time();
    EXPECT_EQ(t.date.year, tm.tm_year + 1900);
    EXPECT_EQ(t.date.month, tm.tm_mon + 1);
    EXPECT_EQ(dos::weekday(t.date), tm.tm_wday);
}

}  // namespace

namespace {

// A name typed relative to where the program was started names a place in
// that folder, whichever drive is current since then; any other name is
// left as it is.
TEST_F(DrivesTest, RelativeNamesAreTakenInTheStartFolder) {
    make_dir("c/letters/Sub");
    make_dir("d/elsewhere");
    make_dir("outside");
    // The system reports a working directory with its links resolved, so the expected paths are
    // built from the resolved root.
    const fs::path real = fs::canonical(root);
    env.set("KIVEL_DRIVE_C", (root / "c").string());
    env.set("KIVEL_DRIVE_D", (root / "d").string());
    const struct {
        const char* start;
        bool drive_z;
        const char* name;
        std::string dos;  // what in_start_folder gives ("": a host path)
        fs::path host;    // where it lands
    } cases[] = {
        {"c/letters", true, "rel.txt", "C:\\letters\\rel.txt", real / "c/letters/rel.txt"},
        {"c/letters", true, "sub\\x.txt", "C:\\letters\\sub\\x.txt",
         real / "c/letters/Sub/x.txt"},  // looked up as DOS names are
        {"c/letters", true, "..\\up.txt", "C:\\letters\\..\\up.txt", real / "c/up.txt"},
        // Outside C: and D:, on the drive that holds it: Z:, the host's root.
        {"outside", true, "rel.txt", "Z:" + real.string() + "/outside\\rel.txt", real / "outside/rel.txt"},
        // Under no drive at all: the host folder itself.
        {"outside", false, "sub\\rel.txt", "", real / "outside/sub/rel.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " " + c.name);
        // No value leaves Z: at its default, the host's root; an empty one removes it, so that the
        // outside folder lies under no drive.
        env.set("KIVEL_DRIVE_Z", c.drive_z ? std::nullopt : std::optional<std::string>(""));
        init_in(root / c.start);
        // The program then works on another drive, in another directory.
        ASSERT_EQ(dos::select_drive(3), 0);
        ASSERT_EQ(dos::change_dir("\\elsewhere"), 0);
        std::string dos_form = c.dos;
        // The expected text for Z: contains a host path with forward slashes, while the result has
        // backslashes throughout.
        for (char& ch : dos_form)
            if (ch == '/') ch = '\\';
        const std::string got = dos::in_start_folder(c.name);
        if (c.dos.empty())
            EXPECT_EQ(got, c.host.string());
        else
            EXPECT_EQ(got, dos_form);
        EXPECT_EQ(dos::host_path(got), c.host.string());
    }
    // These already say where they start, by a root, a home sign or a drive letter, or are empty.
    // D:rel.txt counts too, although it is relative on its drive.
    for (const char* kept : {"", "\\root.txt", "/host/file", "~/file", "D:rel.txt", "c:\\x\\y.txt"}) {
        SCOPED_TRACE(kept);
        EXPECT_EQ(dos::in_start_folder(kept), kept);
    }
}

}  // namespace
