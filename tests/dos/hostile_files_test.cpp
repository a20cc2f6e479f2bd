// Whatever a hostile user puts beside a note file (a FIFO, a directory or a
// link to a device with the same name in another case) the DOS layer opens
// the regular file that the directory search lists, refuses everything
// else at once, and never blocks.
#include "dos/fixture.h"
#include "dos/dos_internal.h"

#include "common/bounded_run.h"

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <functional>

namespace {

using dos::Mode;

enum class Twin { FIFO, DIRECTORY, LINK_TO_ZERO };

void make_twin(const fs::path& path, Twin kind) {
    switch (kind) {
        case Twin::FIFO: ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); break;
        case Twin::DIRECTORY: fs::create_directory(path); break;
        case Twin::LINK_TO_ZERO: fs::create_symlink("/dev/zero", path); break;
    }
}

// The text of a DOS file read in a child that may take a second, or a
// marker when it cannot be opened or does not finish.
std::string read_bounded(const std::string& dos_name) {
    const auto out = test_files::run_bounded(
        [&] {
            auto f = dos::open_file(dos_name, Mode::READ);
            if (!f) return std::string("<not opened>");
            std::string text, line;
            while (dos::read_line(*f, line, 256) && text.size() < 4096) text += line;
            return text;
        },
        1000);
    return out ? *out : "<blocked>";
}

TEST_F(DosTest, CaseTwinsResolveToTheRegularFileTheSearchLists) {
    const struct Case {
        const char* what;
        const char* file;
        const char* twin;
        Twin kind;
    } cases[] = {
        {"FIFO with the exact name", "aa031694.nt5", "AA031694.NT5", Twin::FIFO},
        {"FIFO, no exact-case name", "aa031694.nt5", "Aa031694.NT5", Twin::FIFO},
        {"directory with the exact name", "aa031694.nt1", "AA031694.NT1", Twin::DIRECTORY},
        {"link to /dev/zero with the exact name", "aa031694.nt2", "AA031694.NT2", Twin::LINK_TO_ZERO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(root / "notes");
        write(std::string("notes/") + c.file, "twin\r\n");
        ASSERT_NO_FATAL_FAILURE(make_twin(root / "notes" / c.twin, c.kind));

        const std::string listed = "AA031694.NT" + std::string(1, c.file[11]);
        EXPECT_EQ(find_all("C:\\NOTES\\AA*.NT*"), std::vector<std::string>{listed});
        const std::string dos_name = "C:\\NOTES\\" + listed;
        EXPECT_EQ(read_bounded(dos_name), "twin\n");
        EXPECT_TRUE(dos::file_exists(dos_name));
        EXPECT_EQ(dos::host_path(dos_name), (root / "notes" / c.file).string());

        // Appending lands in the same file, and deleting takes it.
        const auto appended = test_files::run_bounded(
            [&] {
                auto f = dos::open_file(dos_name, Mode::APPEND);
                return f && dos::write_text(*f, "more\n") && dos::close_file(std::move(f)) ? "ok" : "failed";
            },
            1000);
        EXPECT_EQ(appended, "ok");
        EXPECT_EQ(read(root / "notes" / c.file), "twin\r\nmore\r\n");
        EXPECT_EQ(dos::remove_file(dos_name), 0);
        EXPECT_FALSE(fs::exists(root / "notes" / c.file));
    }
}

TEST_F(DosTest, OnlyRegularFilesOpenAndNothingBlocks) {
    make_dir("notes");
    write("notes/real.txt", "linked\r\n");
    ASSERT_EQ(mkfifo((root / "notes/AA031694.NT5").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", root / "notes/AA031694.NT1");
    fs::create_symlink(root / "notes/real.txt", root / "notes/AA031694.NT3");
    const struct Case {
        const char* name;
        bool opens;
    } cases[] = {
        {"C:\\NOTES\\AA031694.NT5", false},  // FIFO without a writer
        {"C:\\NOTES\\AA031694.NT1", false},  // character device behind a link
        {"C:\\NOTES\\AA031694.NT3", true},   // a link to a regular file is a regular file
    };
    for (const Case& c : cases) {
        for (const Mode mode : {Mode::READ, Mode::WRITE, Mode::APPEND}) {
            SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(static_cast<int>(mode)));
            const auto result = test_files::run_bounded(
                [&] { return std::string(dos::open_file(c.name, mode) ? "opened" : "refused"); }, 1000);
            EXPECT_EQ(result, c.opens ? "opened" : "refused");
        }
    }
    EXPECT_FALSE(dos::file_exists("C:\\NOTES\\AA031694.NT5"));
    EXPECT_FALSE(dos::file_exists("C:\\NOTES\\AA031694.NT1"));
    EXPECT_EQ(find_all("C:\\NOTES\\*.*"), (std::vector<std::string>{"AA031694.NT3", "REAL.TXT"}));
    EXPECT_NE(dos::open_file("NUL", Mode::READ), nullptr);  // the device asked for
}

// The host folders of the sync (a vdir, the sync's memory) are read the
// same way: only a regular file, within its bound, and nothing blocks.
TEST_F(DosTest, HostFilesReadOnlyRegularFilesAndNeverBlock) {
    make_dir("vdir");
    write("vdir/real.ics", "BEGIN:VCALENDAR\r\n");
    ASSERT_EQ(mkfifo((root / "vdir/fifo.ics").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", root / "vdir/zero.ics");
    const struct Case {
        const char* name;
        std::size_t bound;
        const char* result;
    } cases[] = {
        {"real.ics", 100, "BEGIN:VCALENDAR\r\n"},
        {"real.ics", 10, "<too big>"},
        {"fifo.ics", 100, "<refused>"},  // no writer
        {"zero.ics", 100, "<refused>"},  // a device behind a link
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (root / "vdir" / c.name).string();
        const auto result = test_files::run_bounded(
            [&] {
                bool too_big = false;
                const auto bytes = dos::read_host_file(path, c.bound, too_big);
                return bytes ? *bytes : too_big ? "<too big>" : "<refused>";
            },
            1000);
        EXPECT_EQ(result.value_or("<blocked>"), c.result);
    }
}

TEST_F(DosTest, ANameLookedUpIgnoringCaseReadsItsDirectoryOnce) {
    // Each open of a note names the note directory "NOTES". A crowded
    // drive root must not be read for it each time, nor at all when the
    // directory is spelt in small letters, as host names mostly are.
    for (int i = 0; i < 50; ++i) write("other" + std::to_string(i), "x");
    const struct Case {
        const char* dir;
        std::size_t reads;  // the most directory reads for 40 lookups
    } cases[] = {
        {"notes", 0},  // the small-letter spelling: one more stat
        {"Notes", 0},  // a capital first: two more
        {"NoTeS", 1},  // any other: the root read once, then remembered
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir);
        for (const char* old : {"notes", "Notes", "NoTeS"}) fs::remove_all(root / old);
        make_dir(c.dir);
        write(std::string(c.dir) + "/AA031694.NT1", "a\r\n");
        write(std::string(c.dir) + "/ab031694.nt1", "b\r\n");
        const std::size_t before = dos::detail::directory_reads();
        for (int i = 0; i < 20; ++i) {
            EXPECT_TRUE(dos::file_exists("C:\\NOTES\\AA031694.NT1"));
            EXPECT_TRUE(dos::file_exists("C:\\NOTES\\AB031694.NT1"));
        }
        EXPECT_LE(dos::detail::directory_reads() - before, c.reads);
    }
}

TEST_F(DosTest, RememberedNamesFollowChangesOnTheDisk) {
    make_dir("notes");
    write("notes/AA031694.NT1", "first\r\n");
    ASSERT_EQ(read_bounded("C:\\NOTES\\AA031694.NT1"), "first\n");
    EXPECT_TRUE(dos::file_exists("C:\\NOTES\\AA031694.NT1"));

    // The directory renamed to another case.
    fs::rename(root / "notes", root / "NoTeS");
    EXPECT_TRUE(dos::file_exists("C:\\NOTES\\AA031694.NT1"));
    EXPECT_EQ(dos::host_path("C:\\NOTES\\AA031694.NT1"), (root / "NoTeS/AA031694.NT1").string());

    // The note replaced by one in small letters.
    fs::remove(root / "NoTeS/AA031694.NT1");
    write("NoTeS/aa031694.nt1", "second\r\n");
    EXPECT_EQ(read_bounded("C:\\NOTES\\AA031694.NT1"), "second\n");

    // A file where the directory was: nothing below it resolves.
    fs::remove_all(root / "NoTeS");
    write("notes", "x");
    EXPECT_FALSE(dos::host_path("C:\\NOTES\\AA031694.NT1").has_value());
    EXPECT_FALSE(dos::dir_exists("C:\\NOTES"));
    EXPECT_TRUE(dos::file_exists("C:\\NOTES"));
}

// Appends a line to a DOS file, as a note is written.
bool append(const std::string& dos_name, const std::string& text) {
    auto f = dos::open_file(dos_name, Mode::APPEND);
    return f && dos::write_text(*f, text) && dos::close_file(std::move(f));
}

TEST_F(DosTest, NewNotesInACrowdedDirectoryReadItOnceForAllOfThem) {
    // A new note's name is in the directory in no case; finding that out
    // must not read a crowded directory again for each note, and not at all
    // after the directory search has listed it (as the note list does).
    make_dir("notes");
    for (int i = 0; i < 300; ++i) write("notes/other" + std::to_string(i) + ".dat", "x");
    for (const int month : {5, 6}) {
        const bool listed = month == 6;
        SCOPED_TRACE(listed ? "after a directory search" : "without one");
        if (listed) {
            EXPECT_EQ(find_all("C:\\NOTES\\*.NT2").size(), 31u);
        }
        const std::size_t before = dos::detail::directory_reads();
        for (int day = 1; day <= 31; ++day) {
            char name[32];
            std::snprintf(name, sizeof name, "C:\\NOTES\\AA%02d%02d94.NT2", month, day);
            ASSERT_TRUE(append(name, "away\n")) << name;
        }
        EXPECT_LE(dos::detail::directory_reads() - before, listed ? 0u : 1u);
    }
    EXPECT_EQ(read("notes/AA053194.NT2"), "away\r\n");
    EXPECT_EQ(read("notes/AA063194.NT2"), "away\r\n");
    // Upper case is the spelling a DOS copy leaves: found by its name alone.
    write("notes/KIVEL.CAT", "categories");
    const std::size_t reads = dos::detail::directory_reads();
    EXPECT_EQ(dos::host_path("C:\\NOTES\\kivel.cat"), (root / "notes/KIVEL.CAT").string());
    EXPECT_EQ(dos::detail::directory_reads(), reads);
}

TEST_F(DosTest, NamesAnotherProgramAddsOrRemovesBetweenLookupsAreSeen) {
    // Each step is done by another program between two lookups of the
    // program, at once (within the same tick of the file system's clock),
    // after a lookup of a name the directory did not hold.
    make_dir("notes");
    for (int i = 0; i < 50; ++i) write("notes/other" + std::to_string(i) + ".dat", "x");
    const std::string note = "C:\\NOTES\\AA031694.NT1";
    const struct Step {
        const char* what;
        std::function<void(const fs::path&)> change;
        const char* spelling;  // the host file the note is then, and the only one
    } steps[] = {
        {"created", [](const fs::path& d) { test_files::write_file(d / "Aa031694.Nt1", "theirs\r\n"); },
         "Aa031694.Nt1"},
        {"removed", [](const fs::path& d) { fs::remove(d / "Aa031694.Nt1"); }, "AA031694.NT1"},
        {"renamed into place",
         [](const fs::path& d) {
             fs::remove(d / "AA031694.NT1");
             test_files::write_file(d / "incoming.tmp", "theirs\r\n");
             fs::rename(d / "incoming.tmp", d / "aA031694.nT1");
         },
         "aA031694.nT1"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_FALSE(dos::file_exists("C:\\NOTES\\AB031694.NT1"));  // not there: the index answers
        s.change(root / "notes");
        ASSERT_TRUE(append(note, "mine\n"));
        EXPECT_EQ(dos::host_path(note), (root / "notes" / s.spelling).string());
        std::vector<std::string> spellings;
        for (const auto& e : fs::directory_iterator(root / "notes"))
            if (dos::same_ignoring_case(e.path().filename().string(), "AA031694.NT1"))
                spellings.push_back(e.path().filename().string());
        EXPECT_EQ(spellings, std::vector<std::string>{s.spelling});
    }
    EXPECT_EQ(read("notes/aA031694.nT1"), "theirs\r\nmine\r\n");
}

extern "C" void stop_on_alarm(int sig) { dos::request_stop(sig); }

TEST_F(DosTest, AStopRequestEndsAWriteThatWouldBlock) {
    // A printer command that never reads: the write blocks once the pipe is
    // full. A signal that is to end the program must get it out of there.
    env.set("KIVEL_PRINTER", "sleep 5");
    const auto result = test_files::run_bounded(
        [] {
            struct sigaction sa {};
            sa.sa_handler = stop_on_alarm;  // no SA_RESTART: the write is interrupted
            sigaction(SIGALRM, &sa, nullptr);
            itimerval t{{0, 0}, {0, 200000}};
            setitimer(ITIMER_REAL, &t, nullptr);
            auto f = dos::open_file("PRN", Mode::WRITE);
            if (!f) return std::string("<no printer>");
            const std::string big(1 << 20, 'x');
            const bool written = dos::write_bytes(*f, big.data(), big.size());
            const bool closed = dos::close_file(std::move(f));
            return std::string(written && closed ? "reported done" : "failed");
        },
        2000);
    EXPECT_EQ(result, "failed");
}

}  // namespace
