// Folders of the host named as the host names them, for the vdirs the
// sync shares with other programs and for the sync's own records: listed
// with sizes and times, files read within a bound, written aside and
// renamed (on the disk before they take the old file's place).
#include "dos/dos.h"
#include "dos/dos_internal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>

namespace dos {

namespace {

// The modification time becomes one count of nanoseconds: 5 s and 20 ns give 5000000020.
// Directories and devices get an entry too, so a caller that wants files must test regular.
HostEntry entry_of(std::string name, const struct stat& st) {
    HostEntry e;
    e.name = std::move(name);
    e.size = static_cast<uint64_t>(st.st_size);
    e.mtime_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    e.regular = S_ISREG(st.st_mode);
    return e;
}

// A NUL inside the path would end it early at c_str(): "a\0b" would name "a", a different file
// from the one asked for.
bool usable(std::string_view path) { return !path.empty() && path.find('\0') == std::string_view::npos; }

}  // namespace

std::optional<std::vector<HostEntry>> list_host_dir(std::string_view host_dir) {
    if (!usable(host_dir)) {
        errno = ENOENT;
        return std::nullopt;
    }
    const std::string dir(host_dir);
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return std::nullopt;
    std::vector<HostEntry> out;
    errno = 0;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        if (::fstatat(dirfd(d), e->d_name, &st, 0) != 0) continue;  // gone meanwhile, or a dangling link
        out.push_back(entry_of(name, st));
    }
    const int failed = errno;
    ::closedir(d);
    if (failed != 0) {
        errno = failed;
        return std::nullopt;
    }
    // readdir gives names in no set order. This sort goes by byte value, so "B" comes before "a".
    std::sort(out.begin(), out.end(), [](const HostEntry& a, const HostEntry& b) { return a.name < b.name; });
    return out;
}

// Tests by really opening the directory, so an empty one counts as readable and a failure leaves
// opendir's errno.
bool host_dir_readable(std::string_view host_dir) {
    if (!usable(host_dir)) {
        errno = ENOENT;
        return false;
    }
    DIR* d = ::opendir(std::string(host_dir).c_str());
    if (d == nullptr) return false;
    ::closedir(d);
    return true;
}

// The name is the last component as the caller spelled it, while size and time come from the
// resolved host file.
std::optional<HostEntry> file_stat(std::string_view dos_path) {
    const auto r = detail::resolve(dos_path, detail::Want::FILE);
    struct stat st {};
    if (!r || ::stat(r->host.c_str(), &st) != 0) return std::nullopt;
    return entry_of(std::string(detail::last_component(dos_path)), st);
}

std::optional<std::string> read_host_file(std::string_view host_path, std::size_t max_bytes, bool& too_big) {
    too_big = false;
    if (!usable(host_path)) {
        errno = ENOENT;
        return std::nullopt;
    }
    // Not blocking: a FIFO put in a file's place would wait for a writer.
    const int fd = ::open(std::string(host_path).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    // Checked on the open descriptor, not the path, so the file tested is the one read even if the
    // path is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return std::nullopt;
    }
    std::string bytes;
    std::string chunk(64 * 1024, '\0');
    for (;;) {
        const ssize_t n = ::read(fd, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int saved = errno;
            ::close(fd);
            errno = saved;
            return std::nullopt;
        }
        if (n == 0) break;
        // Counts the bytes read instead of relying on st_size, so a file that grows during the
        // read stays bounded. With a limit of 100, 100 bytes pass and the 101st fails.
        if (bytes.size() + static_cast<std::size_t>(n) > max_bytes) {
            too_big = true;
            ::close(fd);
            errno = EFBIG;
            return std::nullopt;
        }
        bytes.append(chunk, 0, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

// The new bytes reach the disk under a side name before rename puts them in place, so a reader
// sees the old file or the new one, never a part.
int write_host_file(std::string_view host_dir, std::string_view name, std::string_view bytes) {
    if (!usable(host_dir) || !usable(name) || name.find('/') != std::string_view::npos) {
        errno = EINVAL;
        return -1;
    }
    const std::string dir(host_dir);
    const std::string path = detail::join(dir, name);
    const std::string tmp = path + ".tmp";
    ::unlink(tmp.c_str());  // were it a link, writing would go through it
    // O_EXCL fails if the name has reappeared since the unlink, so nothing but a fresh file is
    // written.
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    bool ok = detail::write_all(fd, bytes.data(), bytes.size(), false) && ::fsync(fd) == 0;
    struct stat old {};
    // Keeps the permissions of the file being replaced: mode 0100640 masked gives 0640. With no
    // old file, 0666 less the umask stands.
    if (ok && ::stat(path.c_str(), &old) == 0) (void)::fchmod(fd, old.st_mode & 07777);
    // close comes first in the test so that it runs even after a failed write.
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
        const int saved = errno;
        ::unlink(tmp.c_str());
        errno = saved;
        return -1;
    }
    return 0;
}

// A file already gone counts as removed, so a repeated call succeeds.
int remove_host_file(std::string_view host_path) {
    if (!usable(host_path)) {
        errno = ENOENT;
        return -1;
    }
    return ::unlink(std::string(host_path).c_str()) == 0 || errno == ENOENT ? 0 : -1;
}

std::optional<std::string> real_host_path(std::string_view host_path) {
    if (!usable(host_path)) return std::nullopt;
    // Given no buffer, realpath allocates the result, which must be freed here. It fails unless
    // the whole path exists.
    char* real = ::realpath(std::string(host_path).c_str(), nullptr);
    if (real == nullptr) return std::nullopt;
    std::string out = real;
    std::free(real);
    return out;
}

// Makes each leading part in turn: "/a/b" gives "/a" at 2 and "/a/b" at 4. Starting at 1 keeps a
// leading "/" from giving an empty part.
int make_host_dirs(std::string_view host_dir, unsigned permissions) {
    if (!usable(host_dir)) {
        errno = ENOENT;
        return -1;
    }
    const std::string dir(host_dir);
    for (std::size_t at = 1; at <= dir.size(); ++at) {
        if (at < dir.size() && dir[at] != '/') continue;
        const std::string part = dir.substr(0, at);
        if (::mkdir(part.c_str(), permissions) != 0 && errno != EEXIST) return -1;
    }
    struct stat st {};
    // mkdir also reports EEXIST for a plain file, so the last part is confirmed to be a directory.
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 0 : -1;
}

}  // namespace dos
