// Host paths typed at a prompt ("/..." and "~/..."): used as typed, before
// any DOS lookup; and a host directory as the DOS path of its drive.
#include "dos/fixture.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

class HostPathsTest : public DosTest {};

TEST_F(HostPathsTest, TypedHostPathsNameTheFileAsTyped) {
    make_dir("My Notes");
    write("My Notes/p2.txt", "old");
    env.set("HOME", (root / "My Notes").string());
    const std::string r = root.string();
    const struct {
        std::string typed;
        std::optional<std::string> host;
    } cases[] = {
        {r + "/My Notes/P2.txt", r + "/My Notes/P2.txt"},  // capitals kept: a new file
        {r + "/My Notes/p2.txt", r + "/My Notes/p2.txt"},
        {r + "/my notes/p2.txt", r + "/my notes/p2.txt"},  // no lookup ignoring case
        {"~/A Long File Name.txt", r + "/My Notes/A Long File Name.txt"},
        {"~/", r + "/My Notes/"},
        {"/", "/"},
        {"~user/x", std::nullopt},  // a DOS name
        {"MY NOTES/p2.txt", std::nullopt},
        {"\\tmp\\p2.txt", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dos::typed_host_path(c.typed), c.host) << c.typed;
        EXPECT_EQ(dos::is_host_path(c.typed), c.host.has_value()) << c.typed;
        if (c.host) {
            EXPECT_EQ(dos::host_path(c.typed), c.host) << c.typed;
        }
    }
    // "/x" was \x on the current drive; now it is the host's /x.
    EXPECT_EQ(dos::host_path("/MY NOTES/P2.TXT"), "/MY NOTES/P2.TXT");
    EXPECT_EQ(dos::host_path("\\MY NOTES\\P2.TXT"), r + "/My Notes/p2.txt");

    // Written and read through the DOS calls, as typed.
    auto f = dos::open_file(r + "/My Notes/P2.txt", dos::Mode::WRITE);
    ASSERT_TRUE(f);
    EXPECT_TRUE(dos::write_text(*f, "new\n"));
    EXPECT_TRUE(dos::close_file(std::move(f)));
    EXPECT_EQ(read("My Notes/P2.txt"), "new\r\n");
    EXPECT_EQ(read("My Notes/p2.txt"), "old");
    EXPECT_TRUE(dos::file_exists("~/p2.txt"));
    EXPECT_EQ(find_all(r + "/My Notes/*.TXT"), (std::vector<std::string>{"P2.TXT"}));
    // A host directory is no drive's current directory.
    EXPECT_EQ(dos::change_dir(r + "/My Notes"), -1);
}

TEST_F(HostPathsTest, ProgramsByHostPathExactlyAsTyped) {
    make_dir("bin");
    write("bin/My Editor", "#!/bin/sh\n");
    write("bin/Ed2", "#!/bin/sh\n");
    fs::permissions(root / "bin/My Editor", fs::perms::owner_all);
    fs::permissions(root / "bin/Ed2", fs::perms::owner_all);
    env.set("HOME", root.string());
    const std::string ed = (root / "bin/My Editor").string();
    EXPECT_EQ(dos::find_program("~/bin/My Editor"), ed);
    EXPECT_EQ(dos::find_program("~/BIN/MY EDITOR"), std::nullopt);
    EXPECT_EQ(dos::find_program("~/bin/ed2"), std::nullopt);  // Ed2 is another program
    EXPECT_EQ(dos::find_program((root / "bin/ed2").string()), std::nullopt);
    EXPECT_EQ(dos::find_program("~/bin/none"), std::nullopt);
    // A DOS-form name still finds it in any case.
    EXPECT_EQ(dos::find_program("C:\\BIN\\ED2"), (root / "bin/Ed2").string());
}

TEST_F(HostPathsTest, TildeUserIsThatUsersHome) {
    const passwd* pw = getpwuid(getuid());
    ASSERT_NE(pw, nullptr);
    const std::string name = pw->pw_name, home = pw->pw_dir;
    env.set("HOME", root.string());  // not the one "~name/" means
    const std::string sep = home.ends_with('/') ? "" : "/";
    EXPECT_EQ(dos::typed_host_path("~" + name + "/notes/a b"), home + sep + "notes/a b");
    EXPECT_TRUE(dos::is_host_path("~" + name + "/"));
    EXPECT_EQ(dos::host_path("~" + name + "/x.txt"), home + sep + "x.txt");
    // A user the system does not know leaves a DOS name (as "PROGRA~1" is one).
    for (const std::string& typed : std::vector<std::string>{"~no-such-user-kv/x", "~a b/x", "~-x/y", "~" + name})
        EXPECT_FALSE(dos::is_host_path(typed)) << typed;
    make_dir("~no-such-user-kv");
    EXPECT_EQ(dos::host_path("~NO-SUCH-USER-KV/x"), root.string() + "/~no-such-user-kv/x");
}

TEST_F(HostPathsTest, HostDirectoryAsTheDosPathOfItsDrive) {
    make_dir("c/notes");
    make_dir("d");
    make_dir("link-target");
    fs::create_directory_symlink(root / "link-target", root / "link");
    dos::set_drive_root(2, (root / "c").string());
    dos::set_drive_root(3, (root / "c" / "notes").string());
    dos::set_drive_root(25, "/");
    dos::set_drive_root(11, (root / "link").string());  // L: through a link
    env.set("HOME", (root / "c").string());
    std::string r = root.string().substr(1);  // the root below /, in DOS form
    std::replace(r.begin(), r.end(), '/', '\\');
    const struct {
        std::string host;
        std::optional<std::string> dos;
    } cases[] = {
        {root.string() + "/c/Work Notes", "C:\\Work Notes"},
        {"~/kivel", "C:\\kivel"},
        {"~/", "C:\\"},
        {root.string() + "/c/notes/sub/", "D:\\sub"},  // the longest root
        {root.string() + "/c/./x/../y", "C:\\y"},
        {root.string() + "/other", "Z:\\" + r + "\\other"},
        {root.string() + "/link-target/n", "L:\\n"},
        {root.string() + "/c/back\\slash", std::nullopt},
        {"C:\\NOTES", std::nullopt},  // not a host path
    };
    for (const auto& c : cases) EXPECT_EQ(dos::dos_path_of(c.host), c.dos) << c.host;
    dos::set_drive_root(25, std::nullopt);
    EXPECT_EQ(dos::dos_path_of(root.string() + "/other"), std::nullopt);  // no drive holds it
}

TEST_F(HostPathsTest, WhyAHostDirectoryCannotHoldNotes) {
    make_dir("notes");
    write("file", "x");
    const std::string r = root.string();
    EXPECT_EQ(dos::host_dir_error(r + "/notes"), 0);
    EXPECT_EQ(dos::host_dir_error(r + "/missing"), ENOENT);
    EXPECT_EQ(dos::host_dir_error(r + "/missing/below"), ENOENT);
    EXPECT_EQ(dos::host_dir_error(r + "/file"), ENOTDIR);
    EXPECT_EQ(dos::host_dir_error(r + "/file/x"), ENOTDIR);
}

}  // namespace
