// The parameter block inside the built program file, and setopt on it.
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "common/temp_drive.h"

namespace {

namespace fs = std::filesystem;

// Both markers are eight bytes long and joined from two halves, so neither stands as one whole
// literal in this source.
const std::string START = std::string("QQ**") + "**QQ";
const std::string END = std::string("**QQ") + "QQ**";

std::string read_all(const fs::path& p) { return test_files::read_file(p); }

// Returns the offset of every start marker that has the end marker exactly 220 bytes further on,
// which makes a block 228 bytes long. A start marker without its partner is not counted. The
// search resumes one byte after the last hit, so a false start cannot hide a real block that
// overlaps it.
std::vector<std::size_t> blocks_in(const std::string& data) {
    std::vector<std::size_t> found;
    for (std::size_t p = data.find(START); p != std::string::npos; p = data.find(START, p + 1)) {
        if (data.compare(p + 220, 8, END) == 0) found.push_back(p);
    }
    return found;
}

// Reads a signed 16-bit word, low byte first: bytes 71 00 (hex) give 113 and FF FF give -1. The
// bytes pass through uint8_t because a plain char may be signed, and its sign bits would spoil the
// high half.
int word_at(const std::string& block, std::size_t offset) {
    return static_cast<int16_t>(
        static_cast<uint16_t>(static_cast<uint8_t>(block[offset]) | (static_cast<uint8_t>(block[offset + 1]) << 8)));
}

struct Result {
    int status;           // exit code; -1 not a normal exit; -2 still running at the time limit
    std::string output;   // stdout and stderr
    long max_rss_kb = 0;  // the most memory it held
};

// Runs args[0] as a child process and gathers its output through a pipe until the child closes it
// or the time limit passes. The arguments are taken by value because execv wants writable char
// pointers, which here point into the child's copy of the strings.
Result run(std::vector<std::string> args, int timeout_ms = 60000) {
    int fds[2];
    if (pipe(fds) != 0) return {-1, "pipe"};
    const pid_t pid = fork();
    if (pid == 0) {
        // Both streams share one pipe, so output holds the messages in the order they were
        // written.
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        close(fds[0]);
        close(fds[1]);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit leaves at once, without running the exit handlers
        // or flushing the stdio buffers copied from the test process; the caller sees status 127.
        _exit(127);
    }
    // The parent has to give up its own write end, or read would never report end of file after
    // the child is gone.
    close(fds[1]);
    std::string out;
    bool timed_out = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd p{fds[0], POLLIN, 0};
        // The limit covers the whole run, not a single read: the time left is worked out again on
        // each round, so a child that keeps printing is stopped too. A poll result of 0 means that
        // this time ran out in silence.
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) == 0) {
            timed_out = true;
            kill(pid, SIGKILL);
            break;
        }
        char buf[4096];
        const ssize_t n = read(fds[0], buf, sizeof buf);
        // Zero is end of file, when the last write end is closed, and a negative value is a read
        // error; both end the gathering.
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    rusage usage{};
    // This also runs after a kill, so the child is reaped either way and leaves no zombie. It
    // waits until the child has really ended, and fills in the peak memory, which Linux counts in
    // kilobytes.
    wait4(pid, &status, 0, &usage);
    // The time limit is reported before the exit status is looked at, since a killed child would
    // otherwise look like any other abnormal end (-1).
    if (timed_out) return {-2, out, usage.ru_maxrss};
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out, usage.ru_maxrss};
}

class ProgramFileTest : public ::testing::Test {
protected:
    fs::path dir;
    // A fatal assertion inside a helper returns from that helper alone; the macro passes the
    // failure on, so no test body runs without its directory.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(test_files::make_temp_dir("kivel-setopt-", dir)); }
    void TearDown() override { test_files::remove_temp_dir(dir); }
};

TEST_F(ProgramFileTest, ProgramHoldsOneBlockWithTheDistributedValues) {
    const std::string data = read_all(KIVEL_PROGRAM);
    const auto found = blocks_in(data);
    ASSERT_EQ(found.size(), 1u);
    const std::string b = data.substr(found[0], 228);

    EXPECT_EQ(word_at(b, 8), 113);
    // The two arrays run in parallel: pair i has its value at 10 + 2i and its colour number at 32
    // + 2i. Pair 0 is colour 1 with value 113, at offsets 10 and 32; pair 10 is colour 37 with
    // value 79, at 30 and 52.
    const int values[] = {113, 30, 23, 31, 116, 14, 79, 47, 15, 31, 79};
    const int numbers[] = {1, 13, 9, 17, 25, 7, 15, 29, 2, 45, 37};
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(word_at(b, 10 + 2 * static_cast<std::size_t>(i)), values[i]) << i;
        EXPECT_EQ(word_at(b, 32 + 2 * static_cast<std::size_t>(i)), numbers[i]) << i;
    }
    const std::pair<std::size_t, int> words[] = {{54, 0}, {58, 1}, {60, 0}, {62, 0}, {64, 1},
                                                 {66, 0}, {68, 1}, {70, 0}, {72, 0}};
    for (auto [offset, value] : words) EXPECT_EQ(word_at(b, offset), value) << offset;
    // The length is given because the text starts with a zero byte, where a constructor without it
    // would stop. As a C string the field is empty, and the letters show that its full 16 bytes
    // are there.
    EXPECT_EQ(b.substr(76, 16), std::string("\0abcdefghijklmno", 16));
    // Four fields of 32 bytes in a row; the last one ends at 188 + 32 = 220, where the end marker
    // starts.
    for (const std::size_t text : {92u, 124u, 156u, 188u}) {
        EXPECT_EQ(b.substr(text, 32), std::string("\0abcdefghijklmnopqrstuvwxyzabcde", 32)) << text;
    }
}

// Refusals depends on this as well: it runs --show on the tool itself and expects a failure.
TEST_F(ProgramFileTest, SetoptHoldsNoMarkers) {
    EXPECT_EQ(read_all(SETOPT_PROGRAM).find(START), std::string::npos);
    EXPECT_EQ(read_all(SETOPT_PROGRAM).find(END), std::string::npos);
}

TEST_F(ProgramFileTest, PatchedCopy) {
    const fs::path out = dir / "kv";
    const std::string before = read_all(KIVEL_PROGRAM);
    // Both ways of giving a value are used, --editor=vi and a name followed by its value. The
    // value -n starts with a dash and must still be taken as the text for --editor-before.
    const Result r = run({SETOPT_PROGRAM,
                          KIVEL_PROGRAM,
                          out.string(),
                          "--note-dir",
                          "C:\\KIVEL\\",
                          "--editor=vi",
                          "--editor-before",
                          "-n",
                          "--editor-after",
                          "+1",
                          "--auto-delete",
                          "0",
                          "--exit-confirm",
                          "1",
                          "--day-before-month",
                          "1",
                          "--categories",
                          "0",
                          "--dialling",
                          "1",
                          "--com-port",
                          "2",
                          "--pulse",
                          "1",
                          "--dial-prefix",
                          "9,",
                          "--mouse",
                          "1",
                          "--background",
                          "30",
                          "--colour",
                          "11=64:112",
                          "--colour",
                          "2=0:7"});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(read_all(KIVEL_PROGRAM), before);  // IN untouched

    const std::string after = read_all(out);
    // Equal sizes come first, because the comparisons below use the same offset in both files.
    ASSERT_EQ(after.size(), before.size());
    const std::size_t at = blocks_in(after).at(0);
    // With the next check this shows that the bytes before and after the 228-byte block are the
    // same as in IN.
    EXPECT_EQ(after.substr(0, at), before.substr(0, at));
    EXPECT_EQ(after.substr(at + 228), before.substr(at + 228));

    struct stat in_info {
    }, out_info{};
    stat(KIVEL_PROGRAM, &in_info);
    stat(out.c_str(), &out_info);
    // The mask keeps the permission, set-id and sticky bits and drops the file type, so a copy of
    // an executable program stays executable.
    EXPECT_EQ(out_info.st_mode & 07777, in_info.st_mode & 07777);

    const Result show = run({SETOPT_PROGRAM, "--show", out.string()});
    ASSERT_EQ(show.status, 0) << show.output;
    // The line for colour 1 was not among the options and must keep its distributed pair 1:113,
    // while colours 2 and 11 show the new ones. The index before the equals sign counts pairs from
    // 1.
    for (const char* line :
         {"configured = 1", "auto-delete = 0", "exit-confirm = 1", "day-before-month = 1", "categories = 0",
          "dialling = 1", "com-port = 2", "pulse = 1", "mouse = 1", "background = 30", "colour 1 = 1:113",
          "colour 2 = 0:7", "colour 11 = 64:112", "dial-prefix = \"9,\"", "editor = \"vi\"", "editor-before = \"-n\"",
          "editor-after = \"+1\"", "note-dir = \"C:\\KIVEL\\\""}) {
        // The added newline ties the match to the end of a line, so com-port = 2 is not satisfied
        // by com-port = 20.
        EXPECT_NE(show.output.find(std::string(line) + "\n"), std::string::npos) << line;
    }
    // The copy is itself a valid input.
    EXPECT_EQ(run({SETOPT_PROGRAM, out.string(), (dir / "kv2").string(), "--mouse", "0"}).status, 0);
}

TEST_F(ProgramFileTest, Refusals) {
    const std::string program = read_all(KIVEL_PROGRAM);
    const std::size_t at = blocks_in(program).at(0);
    const std::string block = program.substr(at, 228);
    auto file = [&](const char* name, const std::string& content) {
        const fs::path p = dir / name;
        // The stream is a temporary, closed at the end of this statement, so the content is on
        // file before the tool reads it.
        std::ofstream(p, std::ios::binary) << content;
        return p.string();
    };
    const std::string none = file("none", "no block here");
    // The program already holds one block, and the one appended makes two.
    const std::string two = file("two", program + block);
    std::string shifted = block;
    shifted.insert(100, "x");  // end marker 221 bytes after the start
    const std::string apart = file("apart", shifted);
    // A bare block without a program around it is enough as IN, so the cases that use it get as
    // far as the check they are meant for.
    const std::string good = file("good", block);
    const std::string out = (dir / "out").string();

    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{none, out}, "no KIVEL parameter block"},
        {{apart, out}, "no KIVEL parameter block"},
        {{two, out}, "2 parameter blocks found"},
        {{(dir / "missing").string(), out}, "No such file"},
        {{good, good}, "same file"},
        {{good, out, "--note-dir", "C:\\" + std::string(29, 'N') + "\\"}, "at most 31 fit"},
        {{good, out, "--dial-prefix", std::string(16, '1')}, "at most 15 fit"},
        {{good, out, "--com-port", "x"}, "not a number"},
        {{good, out, "--auto-delete", "2"}, "not a number from 0 to 1"},
        {{good, out, "--background", "256"}, "not a number from 0 to 255"},
        {{good, out, "--colour", "12=1:1"}, "I=NUMBER:VALUE"},
        {{good, out, "--colour", "1=1"}, "I=NUMBER:VALUE"},
        {{good, out, "--colours", "1"}, "unknown option --colours"},
        {{good, out, "--mouse"}, "needs a value"},
        {{good}, "usage"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {SETOPT_PROGRAM};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Result r = run(args);
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        // A refused run must leave no OUT behind. The path is shared by the cases, so a file left
        // by one would also fail those after it.
        EXPECT_FALSE(fs::exists(out));
    }
    // This covers the case that names the same file as IN and OUT.
    EXPECT_EQ(read_all(good), block);
    EXPECT_NE(run({SETOPT_PROGRAM, "--show", two}).status, 0);
    EXPECT_NE(run({SETOPT_PROGRAM, "--show", SETOPT_PROGRAM}).status, 0);
    // Only the temporary file's target appears, never a leftover.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 4);

    // An OUT that is not a regular file (a pipe, a device) is left as it is.
    const fs::path fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const Result r = run({SETOPT_PROGRAM, good, fifo.string()});
    EXPECT_NE(r.status, 0);
    // The message is what proves a refusal here: a tool stuck opening the FIFO would be killed and
    // give -2, which is not 0 either.
    EXPECT_NE(r.output.find("not a regular file"), std::string::npos) << r.output;
    EXPECT_TRUE(fs::is_fifo(fifo));
}

// Started as kivel-setopt (its installed name), every message says so; and
// an OUT in a directory that is not there says which directory.
TEST_F(ProgramFileTest, MessagesNameTheToolAsStarted) {
    const fs::path tool = dir / "kivel-setopt";
    // execv passes the path of the link as argv[0], so the tool is started under the installed
    // name while the program stays the same.
    fs::create_symlink(SETOPT_PROGRAM, tool);
    const std::string missing_dir = (dir / "bin").string();
    const std::string out = (dir / "kv").string();
    const std::string none = (dir / "none").string();
    test_files::write_file(none, "no block here");
    // The expected status tells the kinds of failure apart: 1 for a file that cannot be used, 2
    // for a wrong command line, 0 for success.
    const struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    } cases[] = {
        {{KIVEL_PROGRAM, missing_dir + "/kv", "--note-dir", "C:\\KIVEL\\"},
         1,
         "kivel-setopt: " + missing_dir + "/kv: cannot be written in " + missing_dir + ": No such file or directory\n"},
        {{(dir / "missing").string(), out}, 1, "kivel-setopt: " + (dir / "missing").string() + ": No such file"},
        {{KIVEL_PROGRAM, out, "--colours", "1"},
         2,
         "kivel-setopt: unknown option --colours\nTry 'kivel-setopt --help' for more information.\n"},
        {{KIVEL_PROGRAM, out, "mouse"}, 2, "kivel-setopt: 'mouse' is not an option\nTry 'kivel-setopt --help'"},
        {{KIVEL_PROGRAM, out, "--mouse"}, 2, "kivel-setopt: --mouse needs a value\n"},
        {{"--show", none}, 1, "kivel-setopt: " + none + ": no KIVEL parameter block"},
        {{"--show"}, 2, "usage: kivel-setopt IN OUT [options]\n"},
        {{KIVEL_PROGRAM, out, "--mouse", "0"}, 0, "kivel-setopt: " + out + " written from "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::vector<std::string> args = {tool.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Result r = run(args);
        EXPECT_EQ(r.status, c.status) << r.output;
        // Takes the expected message up to its first space, either kivel-setopt: or usage:, and
        // requires the output to begin with it, so nothing may be printed ahead of the message.
        EXPECT_EQ(r.output.rfind(c.message.substr(0, c.message.find(' ')), 0), 0u) << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        // No line under another name.
        std::istringstream lines(r.output);
        for (std::string line; std::getline(lines, line);) EXPECT_NE(line.rfind("setopt", 0), 0u) << line;
    }
    // The tool reports the missing directory and must not create it.
    EXPECT_FALSE(fs::exists(missing_dir));
}

// IN may be anything a user points setopt at: a FIFO (whose open waits for
// a writer), a file of gigabytes, a sparse file. None of them may hang it
// or take memory by its size.
TEST_F(ProgramFileTest, HostileInputsAreRefusedOrStreamed) {
    const fs::path fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const fs::path huge = dir / "huge";
    std::ofstream(huge).put('x');
    // The 8 is widened before the shift, because 8 << 30 does not fit a 32-bit int.
    fs::resize_file(huge, std::uintmax_t{8} << 30);  // sparse: no space taken
    const std::string out = (dir / "out").string();
    const struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{fifo.string(), out, "--mouse", "0"}, "not a regular file"},
        {{"--show", fifo.string()}, "not a regular file"},
        {{huge.string(), out, "--mouse", "0"}, "far larger than any KIVEL program"},
        {{"--show", huge.string()}, "far larger than any KIVEL program"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::vector<std::string> args = {SETOPT_PROGRAM};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // Five seconds instead of the usual sixty: a refusal needs no reading of the content, and
        // a hang shows up soon as -2.
        const Result r = run(args, 5000);
        EXPECT_NE(r.status, -2) << "still running";
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        EXPECT_FALSE(fs::exists(out));
    }

    // A program of 2 GB, nearly all of it a hole: found and patched in a
    // little memory, and the copy keeps the hole.
    const std::string program = read_all(KIVEL_PROGRAM);
    const fs::path sparse = dir / "sparse";
    test_files::write_file(sparse, program);
    const std::uintmax_t size = std::uintmax_t{2} << 30;
    // The program's bytes stay at the front and the rest, up to 2 GiB, is a hole that reads as
    // zeros.
    fs::resize_file(sparse, size);
    const Result r = run({SETOPT_PROGRAM, sparse.string(), out, "--mouse", "0"}, 60000);
    ASSERT_EQ(r.status, 0) << r.output;
    // 256 * 1024 kB is 256 MiB, an eighth of the file size, so loading the file whole would fail
    // here.
    EXPECT_LT(r.max_rss_kb, 256 * 1024) << "setopt held " << r.max_rss_kb << " kB";
    struct stat st {};
    ASSERT_EQ(stat(out.c_str(), &st), 0);
    EXPECT_EQ(static_cast<std::uintmax_t>(st.st_size), size);
    // st_blocks counts units of 512 bytes whatever the file system's block size. The copy may take
    // the program's size plus 64 MiB; one with the zeros written out would need about 2 GiB.
    EXPECT_LT(static_cast<std::uintmax_t>(st.st_blocks) * 512, program.size() + (std::uintmax_t{64} << 20));
    const Result show = run({SETOPT_PROGRAM, "--show", out});
    EXPECT_NE(show.output.find("mouse = 0\n"), std::string::npos) << show.output;
    std::ifstream copy(out, std::ios::binary);
    // Reads back just the part that holds the program, not the whole 2 GiB. The block sits at the
    // same offset as in the program, since the hole was added behind it.
    std::string head(program.size(), '\0');
    copy.read(head.data(), static_cast<std::streamsize>(head.size()));
    const std::size_t at = blocks_in(program).at(0);
    EXPECT_EQ(head.substr(0, at), program.substr(0, at));
    EXPECT_EQ(head.substr(at + 228), program.substr(at + 228));
}

}  // namespace
