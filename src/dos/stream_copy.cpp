// A stream given where a file is read (a pipe, /dev/stdin, a process
// substitution) copied into a temporary file of its own, so that a reader
// that takes its input twice can.
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "dos/dos.h"
#include "dos/dos_internal.h"

namespace dos {

namespace {

// An unnamed file in the temporary folder, open for reading and writing.
int open_unnamed_file() {
    const std::string dir = detail::temp_dir();
    const int fd = open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
    std::string name = dir + "/kivel-stream-XXXXXX";
    const int made = mkostemp(name.data(), O_CLOEXEC);
    if (made >= 0) unlink(name.c_str());
    return made;
}

bool copy_all(int in, int out, std::size_t max_bytes, int& error) {
    std::vector<char> buffer(64 * 1024);
    std::size_t total = 0;
    for (;;) {
        const ssize_t n = read(in, buffer.data(), buffer.size());
        if (n < 0 && detail::retry(errno)) continue;
        if (n <= 0) {
            error = n < 0 ? errno : 0;
            return n == 0;
        }
        total += static_cast<std::size_t>(n);
        if (total > max_bytes) {
            error = EFBIG;
            return false;
        }
        if (!detail::write_all(out, buffer.data(), static_cast<std::size_t>(n), false)) {
            error = errno;
            return false;
        }
    }
}

}  // namespace

std::optional<std::string> readable_again(std::string_view host_path, std::size_t max_bytes, int& error) {
    const std::string path(host_path);
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        error = errno;
        return std::nullopt;
    }
    if (S_ISREG(st.st_mode)) return path;
    if (S_ISDIR(st.st_mode)) {
        error = EISDIR;
        return std::nullopt;
    }
    const int in = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        error = errno;
        return std::nullopt;
    }
    const int out = open_unnamed_file();
    bool ok = out >= 0;
    if (!ok) error = errno;
    ok = ok && copy_all(in, out, max_bytes, error);
    close(in);
    if (!ok) {
        if (out >= 0) close(out);
        return std::nullopt;
    }
    // The copy stays open for the run; its name reaches it while it does.
    return "/proc/self/fd/" + std::to_string(out);
}

}  // namespace dos
