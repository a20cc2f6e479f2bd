// Locks that other programs on the host respect: flock on a directory or
// a file, waited for a bounded time.
#include "dos/dos.h"
#include "dos/dos_internal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <unistd.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace dos {

struct Lock {
    int fd = -1;
};

namespace detail {

bool lock_fd(int fd, int wait_ms) {
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::milliseconds(wait_ms);
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno == EINTR && !stop_requested()) continue;
        // A file system without locks (some network mounts) is used as a
        // DOS machine without file sharing is: unguarded.
        if (errno == ENOLCK || errno == EINVAL || errno == EOPNOTSUPP || errno == EBADF) return true;
        if (errno != EWOULDBLOCK || stop_requested() || clock::now() >= deadline) {
            errno = EWOULDBLOCK;
            return false;
        }
        // Another program holds it for as long as one write takes.
        (void)poll(nullptr, 0, 5);
    }
}

}  // namespace detail

void LockReleaser::operator()(Lock* lock) const {
    if (lock == nullptr) return;
    ::close(lock->fd);  // releases the lock
    delete lock;
}

LockHandle lock_directory(std::string_view dos_dir, int wait_ms) {
    auto r = detail::resolve(dos_dir, detail::Want::DIRECTORY);
    if (!r) {
        errno = ENOENT;
        return nullptr;
    }
    return lock_host_dir(r->host, wait_ms);
}

LockHandle lock_host_dir(std::string_view host_dir, int wait_ms) {
    if (host_dir.empty() || host_dir.find('\0') != std::string_view::npos) {
        errno = ENOENT;
        return nullptr;
    }
    int fd;
    do fd = ::open(std::string(host_dir).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd < 0 && detail::retry(errno));
    if (fd < 0) return nullptr;
    if (!detail::lock_fd(fd, wait_ms)) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return nullptr;
    }
    LockHandle lock(new Lock);
    lock->fd = fd;
    return lock;
}

std::optional<LockHolder> lock_holder(std::string_view dos_dir) {
    auto r = detail::resolve(dos_dir, detail::Want::DIRECTORY);
    struct stat st {};
    if (!r || stat(r->host.c_str(), &st) != 0) return std::nullopt;
    // A line reads "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; a
    // waiter's has "->" after the number and is passed over.
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), "%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    const std::string id = text.data();
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string number, kind, advisory, access, pid, file;
        if (!(fields >> number >> kind >> advisory >> access >> pid >> file) || kind != "FLOCK" || file != id) continue;
        LockHolder holder;
        try {
            holder.pid = std::stoi(pid);
        } catch (const std::exception&) {
            continue;
        }
        // 0 or no number: the holder lies outside what this process sees.
        if (holder.pid <= 0 || holder.pid == getpid()) continue;
        std::getline(std::ifstream("/proc/" + std::to_string(holder.pid) + "/comm"), holder.name);
        return holder;
    }
    return std::nullopt;
}

}  // namespace dos
