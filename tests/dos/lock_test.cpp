// Two programs on one directory: locks other processes respect, and
// appends that never mix.
#include "dos/fixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>

namespace {

using dos::Mode;

// Runs fn in a child process; its pid.
template <class Fn>
pid_t in_child(Fn fn) {
    const pid_t pid = fork();
    if (pid == 0) {
        fn();
        _exit(0);
    }
    return pid;
}

bool exited_cleanly(pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(DosTest, ADirectoryLockIsHeldAgainstAnotherProgramForABoundedWait) {
    make_dir("NOTES");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = in_child([&] {
        auto lock = dos::lock_directory("C:\\NOTES\\");
        (void)!::write(ready[1], lock ? "1" : "0", 1);
        usleep(600000);
    });
    char got = 0;
    ASSERT_EQ(::read(ready[0], &got, 1), 1);
    EXPECT_EQ(got, '1');
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(dos::lock_directory("c:\\notes", 100), nullptr);
    EXPECT_EQ(errno, EWOULDBLOCK);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    // Had once the other lets go (here: ends).
    EXPECT_NE(dos::lock_directory("C:\\NOTES"), nullptr);
    EXPECT_TRUE(exited_cleanly(holder));
    EXPECT_EQ(dos::lock_directory("C:\\NO-SUCH-DIR"), nullptr);
    close(ready[0]);
    close(ready[1]);
}

TEST_F(DosTest, AppendsOfTwoProgramsNeverMixWithinALine) {
    // Both start at one signal and append many lines, a line per write,
    // many buffers full, with a pause now and then.
    constexpr int LINES = 100000;
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    auto append = [&go](char mark) {
        char byte = 0;
        if (::read(go[0], &byte, 1) != 1) _exit(1);
        auto f = dos::open_file("C:\\SHARED.TXT", Mode::APPEND);
        if (!f) _exit(2);
        for (int i = 0; i < LINES; ++i) {
            dos::write_text(*f, std::string(1, mark) + std::to_string(i) + std::string(20, mark) + "\n");
            if (i % 5000 == 0) usleep(1000);
        }
        if (!dos::close_file(std::move(f))) _exit(3);
    };
    const pid_t a = in_child([&] { append('a'); });
    const pid_t b = in_child([&] { append('b'); });
    ASSERT_EQ(::write(go[1], "gg", 2), 2);
    EXPECT_TRUE(exited_cleanly(a));
    EXPECT_TRUE(exited_cleanly(b));
    close(go[0]);
    close(go[1]);
    std::istringstream in(read("SHARED.TXT"));
    std::string line;
    int count = 0, runs = 0;
    char last = 0;
    while (std::getline(in, line)) {
        ++count;
        ASSERT_FALSE(line.empty());
        const char mark = line[0];
        ASSERT_EQ(line, std::string(1, mark) + line.substr(1, line.find(mark, 1) - 1) + std::string(20, mark) + "\r")
            << "line " << count;
        if (mark != last) ++runs;
        last = mark;
    }
    EXPECT_EQ(count, 2 * LINES);
    EXPECT_EQ(runs, 2);  // one append after the other
}

}  // namespace
