// The printer command's keeper: a process between the program and the
// command that is made the parent of everything the command leaves behind
// (PR_SET_CHILD_SUBREAPER), so that a print given up ends the whole tree,
// even what left the process group for a session of its own. It runs in a
// forked copy of the program, so it allocates nothing: /proc is read into
// fixed buffers.
#include "dos/dos_internal.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace dos::detail {

namespace {

// The parent of a process as /proc tells it; 0 when it is gone.
pid_t parent_of(pid_t pid) {
    std::array<char, 48> path{};
    std::snprintf(path.data(), path.size(), "/proc/%d/stat", static_cast<int>(pid));
    const int fd = ::open(path.data(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    std::array<char, 512> stat{};
    const ssize_t n = ::read(fd, stat.data(), stat.size() - 1);
    ::close(fd);
    if (n <= 0) return 0;
    // "pid (name) state ppid ...": the name may hold anything, the last ")" ends it.
    const std::string_view text(stat.data(), static_cast<std::size_t>(n));
    const std::size_t close = text.rfind(')');
    if (close == std::string_view::npos || close + 4 >= text.size()) return 0;
    int ppid = 0;
    for (std::size_t i = close + 4; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        ppid = ppid * 10 + (text[i] - '0');
    return ppid;
}

bool descends_from(pid_t pid, pid_t ancestor) {
    for (int depth = 0; pid > 1 && depth < 64; ++depth) {
        pid = parent_of(pid);
        if (pid == ancestor) return true;
    }
    return false;
}

// Kills every process below this one; the number found.
int kill_descendants() {
    const int dir = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return 0;
    const pid_t self = getpid();
    int found = 0;
    alignas(8) std::array<char, 8192> entries{};
    for (long n; (n = syscall(SYS_getdents64, dir, entries.data(), entries.size())) > 0;) {
        for (long at = 0; at < n;) {
            dirent64 entry;
            std::memcpy(&entry, entries.data() + at, std::min(sizeof entry, static_cast<std::size_t>(n - at)));
            at += entry.d_reclen;
            if (entry.d_reclen == 0) break;
            int pid = 0;
            bool digits = entry.d_name[0] != '\0';
            for (const char* c = entry.d_name; *c != '\0' && digits; ++c)
                if (*c >= '0' && *c <= '9')
                    pid = pid * 10 + (*c - '0');
                else
                    digits = false;
            if (digits && pid != self && descends_from(pid, self)) {
                kill(pid, SIGKILL);
                ++found;
            }
        }
    }
    ::close(dir);
    return found;
}

int exit_code(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

}  // namespace

void keep_printer(const char* program, char* const argv[]) {
    // The copy holds the program's files without an exec to close them: the
    // pipe's writing end among them, which would keep the command from its end.
    if (syscall(SYS_close_range, 3U, ~0U, 0U) != 0)
        for (int fd = 3; fd < 1024; ++fd) ::close(fd);
    sigset_t watched;
    sigemptyset(&watched);
    sigaddset(&watched, SIGTERM);
    sigaddset(&watched, SIGCHLD);
    sigprocmask(SIG_BLOCK, &watched, nullptr);
    for (int sig : {SIGINT, SIGHUP, SIGQUIT, SIGWINCH, SIGCONT, SIGTSTP, SIGPIPE}) signal(sig, SIG_DFL);
    // Without it (an old kernel) the keeper still ends its process group.
    (void)prctl(PR_SET_CHILD_SUBREAPER, 1);

    const pid_t command = fork();
    if (command == 0) {
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execv(program, argv);
        _exit(127);
    }
    // The command alone reads the pipe: one that ends lets a writer know.
    const int null = ::open("/dev/null", O_RDONLY);
    if (null >= 0) dup2(null, 0);
    if (command < 0) _exit(127);

    int code = 127;
    for (;;) {
        int status = 0;
        pid_t r;
        while ((r = waitpid(-1, &status, WNOHANG)) > 0)
            if (r == command) code = exit_code(status);
        // The print is over once the command and all it started have ended.
        if (r < 0 && errno == ECHILD) _exit(code);
        if (sigwaitinfo(&watched, nullptr) != SIGTERM) continue;
        // Given up: everything below goes, however it was started.
        for (int pass = 0; pass < 1000; ++pass) {
            const int found = kill_descendants();
            while (waitpid(-1, &status, WNOHANG) > 0) {
            }
            if (found == 0 && waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD) break;
            (void)poll(nullptr, 0, 1);
        }
        _exit(1);
    }
}

}  // namespace dos::detail
