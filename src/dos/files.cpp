// DOS files: text and binary files, the printer pipe and the null device.
// Every write error is remembered until the file is closed, so a failure
// is never reported as done.
#include "dos/dos.h"
#include "dos/dos_internal.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace dos {

struct File {
    int fd = -1;
    Mode mode = Mode::READ;
    bool binary = false;
    bool failed = false;       // a write, flush or read failed
    bool eof = false;          // end of data (or ^Z in text mode)
    pid_t printer = -1;        // the printer command reading our pipe
    // APPEND: what the file held before, restored if anything goes wrong.
    bool regular = false;
    off_t original_size = -1;
    bool strip_ctrl_z = false; // text APPEND onto a file ending in ^Z
    bool ctrl_z_stripped = false;
    std::string created;       // APPEND made this file: a failed append removes it
    std::string in;            // read buffer
    std::size_t in_pos = 0;
    uint64_t in_start = 0;     // where the read buffer begins in the file
    std::string out;           // write buffer
};

namespace detail {

bool write_all(int fd, const char* data, std::size_t size, bool is_pipe) {
    sigset_t pipe_set, old_set;
    bool had_pending = false;
    if (is_pipe) {
        sigemptyset(&pipe_set);
        sigaddset(&pipe_set, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        had_pending = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_set, &old_set);
    }
    bool ok = true;
    while (size > 0) {
        // A pipe takes part of a write and blocks again: a program that is
        // to end stops between the parts.
        if (stop_requested()) {
            errno = EINTR;
            ok = false;
            break;
        }
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (detail::retry(errno)) continue;
            ok = false;
            break;
        }
        if (n == 0) {
            errno = EIO;
            ok = false;
            break;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    if (is_pipe) {
        if (!ok && errno == EPIPE && !had_pending) {
            int saved = errno;
            timespec zero{0, 0};
            sigtimedwait(&pipe_set, nullptr, &zero);
            errno = saved;
        }
        pthread_sigmask(SIG_SETMASK, &old_set, nullptr);
    }
    return ok;
}

}  // namespace detail

namespace {

constexpr char CTRL_Z = 0x1A;
constexpr std::size_t BUFFER = 64 * 1024;

bool flush(File& f) {
    if (f.out.empty()) return !f.failed;
    if (f.failed) {
        f.out.clear();
        return false;
    }
    if (f.strip_ctrl_z) {
        f.strip_ctrl_z = false;
        if (ftruncate(f.fd, f.original_size - 1) != 0) f.failed = true;
        else f.ctrl_z_stripped = true;
    }
    if (!f.failed && !detail::write_all(f.fd, f.out.data(), f.out.size(), f.printer > 0)) f.failed = true;
    f.out.clear();
    return !f.failed;
}

// Fills the read buffer; false at the end of the data.
bool fill(File& f) {
    if (f.in_pos < f.in.size()) return true;
    if (f.eof || f.fd < 0) return false;
    f.in_start += f.in.size();
    f.in.resize(BUFFER);
    f.in_pos = 0;
    for (;;) {
        ssize_t n = ::read(f.fd, f.in.data(), f.in.size());
        if (n < 0 && detail::retry(errno)) continue;
        if (n <= 0) {
            if (n < 0) f.failed = true;
            f.in.clear();
            f.eof = true;
            return false;
        }
        f.in.resize(static_cast<std::size_t>(n));
        return true;
    }
}

// Bytes before the first c among the n at data (n when there is none).
std::size_t stop_at(const char* data, std::size_t n, char c) {
    const void* found = std::memchr(data, c, n);
    return found ? static_cast<std::size_t>(static_cast<const char*>(found) - data) : n;
}

// Next character as the program sees it; -1 at the end.
int get_char(File& f) {
    if (!fill(f)) return -1;
    char c = f.in[f.in_pos];
    if (f.binary) {
        ++f.in_pos;
        return static_cast<unsigned char>(c);
    }
    if (c == CTRL_Z) {
        f.eof = true;
        f.in_start += f.in_pos;
        f.in.clear();
        f.in_pos = 0;
        return -1;
    }
    ++f.in_pos;
    if (c == '\r' && fill(f) && f.in[f.in_pos] == '\n') {
        ++f.in_pos;
        return '\n';
    }
    return static_cast<unsigned char>(c);
}

bool is_device(std::string_view name, std::string_view device) {
    return same_ignoring_case(name.substr(0, name.find('.')), device);
}

// The printer command's argument vector for /bin/sh, or an executable.
struct PrinterCommand {
    std::string program;
    std::vector<std::string> argv;
};

std::optional<PrinterCommand> printer_command() {
    if (auto cmd = get_env("KIVEL_PRINTER"); cmd && !cmd->empty())
        return PrinterCommand{"/bin/sh", {"sh", "-c", *cmd}};
    const auto dirs = detail::path_dirs();
    for (const char* name : {"lp", "lpr"}) {
        for (const auto& dir : dirs) {
            std::string full = detail::join(dir, name);
            if (detail::is_executable(full)) return PrinterCommand{full, {name}};
        }
    }
    return std::nullopt;
}

FileHandle open_printer() {
    auto cmd = printer_command();
    if (!cmd) {
        errno = ENOENT;
        return nullptr;
    }
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return nullptr;
    std::vector<char*> argv;
    for (auto& a : cmd->argv) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid < 0) {
        int saved = errno;
        close(fds[0]);
        close(fds[1]);
        errno = saved;
        return nullptr;
    }
    if (pid == 0) {
        // The command's own messages would land on the program's screen.
        dup2(fds[0], 0);
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execv(cmd->program.c_str(), argv.data());
        _exit(127);
    }
    close(fds[0]);
    FileHandle f(new File);
    f->fd = fds[1];
    f->mode = Mode::WRITE;
    f->printer = pid;
    return f;
}

}  // namespace

void FileCloser::operator()(File* f) const {
    if (f == nullptr) return;
    close_file(FileHandle(f));
}

FileHandle open_file(std::string_view dos_path, Mode mode, bool binary) {
    if (dos_path.size() > MAX_PATH || dos_path.find('\0') != std::string_view::npos) {
        errno = ENAMETOOLONG;
        return nullptr;
    }
    std::string_view last = detail::last_component(dos_path);
    std::string host;
    if (is_device(last, "PRN") || is_device(last, "LPT1")) {
        if (mode == Mode::READ) {
            errno = EACCES;
            return nullptr;
        }
        FileHandle f = open_printer();
        if (f) f->binary = binary;
        return f;
    }
    const bool null_device = is_device(last, "NUL");
    if (null_device) {
        host = "/dev/null";
    } else {
        auto r = detail::resolve(dos_path, detail::Want::FILE);
        if (!r) {
            errno = ENOENT;
            return nullptr;
        }
        host = r->host;
    }

    // Non-blocking until the file is known to be a regular one: a FIFO or a
    // device put in a note's place must not hold the program in open().
    int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    switch (mode) {
    case Mode::READ: flags |= O_RDONLY; break;
    case Mode::WRITE: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
    case Mode::APPEND: flags |= O_RDWR | O_CREAT | O_APPEND; break;
    }
    auto open_host = [&host](int how) {
        int fd;
        do fd = ::open(host.c_str(), how, 0666);
        while (fd < 0 && detail::retry(errno));
        return fd;
    };
    int fd = -1;
    bool made = false;
    if (mode == Mode::APPEND) {
        // Tell a file this append creates from one that was there, so that
        // a failed first append leaves no empty file behind.
        for (int tries = 0; tries < 3; ++tries) {
            fd = open_host(flags & ~O_CREAT);
            if (fd >= 0 || errno != ENOENT) break;
            fd = open_host(flags | O_EXCL);
            made = fd >= 0;
            if (fd >= 0 || errno != EEXIST) break;
        }
    } else {
        fd = open_host(flags);
    }
    if (fd < 0) return nullptr;
    struct stat st{};
    const bool usable = fstat(fd, &st) == 0 && (null_device ? S_ISCHR(st.st_mode) : S_ISREG(st.st_mode));
    if (!usable || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        const int why = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        close(fd);
        errno = why;
        return nullptr;
    }
    FileHandle f(new File);
    f->fd = fd;
    f->mode = mode;
    f->binary = binary;
    f->regular = S_ISREG(st.st_mode);
    if (made && f->regular) f->created = host;
    if (mode == Mode::APPEND && f->regular) {
        f->original_size = st.st_size;
        // A DOS text file may end in ^Z; text added after it would be
        // invisible to every reader, so the marker goes when text is added.
        if (!binary && st.st_size > 0) {
            char last_byte = 0;
            if (pread(fd, &last_byte, 1, st.st_size - 1) == 1 && last_byte == CTRL_Z) f->strip_ctrl_z = true;
        }
    }
    return f;
}

bool read_line(File& file, std::string& line, std::size_t max_chars) {
    line.clear();
    if (file.mode != Mode::READ || max_chars < 2) return false;
    while (line.size() + 1 < max_chars) {
        // Plain characters are taken a run at a time; line ends and ^Z
        // go through get_char.
        if (!fill(file)) break;
        const char* start = file.in.data() + file.in_pos;
        const std::size_t n = std::min(max_chars - 1 - line.size(), file.in.size() - file.in_pos);
        std::size_t run = stop_at(start, n, '\n');
        if (!file.binary) run = stop_at(start, stop_at(start, run, '\r'), CTRL_Z);
        if (run > 0) {
            line.append(start, run);
            file.in_pos += run;
            // The line end right after the run, as get_char would take it:
            // the common case at once.
            const std::string_view after = std::string_view(file.in).substr(file.in_pos);
            if (line.size() + 1 < max_chars && !after.empty()) {
                if (after[0] == '\n') {
                    file.in_pos += 1;
                } else if (!file.binary && after.size() >= 2 && after[0] == '\r' && after[1] == '\n') {
                    file.in_pos += 2;
                } else {
                    continue;
                }
                line += '\n';
                break;
            }
            continue;
        }
        int c = get_char(file);
        if (c < 0) break;
        line += static_cast<char>(c);
        if (c == '\n') break;
    }
    return !line.empty();
}

std::size_t read_bytes(File& file, void* data, std::size_t size) {
    if (file.mode != Mode::READ) return 0;
    auto* out = static_cast<unsigned char*>(data);
    std::size_t done = 0;
    if (file.binary) {
        while (done < size && fill(file)) {
            std::size_t n = std::min(size - done, file.in.size() - file.in_pos);
            std::memcpy(out + done, file.in.data() + file.in_pos, n);
            file.in_pos += n;
            done += n;
        }
        return done;
    }
    while (done < size) {
        int c = get_char(file);
        if (c < 0) break;
        out[done++] = static_cast<unsigned char>(c);
    }
    return done;
}

bool write_bytes(File& file, const void* data, std::size_t size) {
    if (file.mode == Mode::READ) return false;
    if (file.failed) return false;
    file.out.append(static_cast<const char*>(data), size);
    if (file.out.size() >= BUFFER) return flush(file);
    return true;
}

bool write_text(File& file, std::string_view text) {
    if (file.binary) return write_bytes(file, text.data(), text.size());
    if (file.mode == Mode::READ || file.failed) return false;
    for (char c : text) {
        if (c == '\n') file.out += '\r';
        file.out += c;
    }
    if (file.out.size() >= BUFFER) return flush(file);
    return true;
}

bool at_end(File& file) {
    if (file.mode != Mode::READ) return false;
    if (!fill(file)) return true;
    if (!file.binary && file.in[file.in_pos] == CTRL_Z) return true;
    return false;
}

uint64_t read_position(const File& file) { return file.in_start + file.in_pos; }

bool seek_to(File& file, uint64_t position) {
    if (file.mode != Mode::READ || file.fd < 0 || !file.regular) return false;
    if (lseek(file.fd, static_cast<off_t>(position), SEEK_SET) < 0) return false;
    file.in.clear();
    file.in_pos = 0;
    file.in_start = position;
    file.eof = false;
    return true;
}

bool close_file(FileHandle handle) {
    File* f = handle.release();
    if (f == nullptr) return false;
    bool ok = true;
    if (f->mode != Mode::READ) {
        ok = flush(*f);
        // Data that only reached the page cache is not yet on the disk; a
        // device without fsync (a pipe, /dev/null) is not an error.
        if (ok && f->regular && fsync(f->fd) != 0 && errno != EINVAL && errno != EROFS) ok = false;
        if (!ok && f->mode == Mode::APPEND && f->original_size >= 0) {
            // Put the file back as it was, so a failed append leaves no half-written text.
            if (f->ctrl_z_stripped) {
                char z = CTRL_Z;
                if (ftruncate(f->fd, f->original_size - 1) == 0) (void)!pwrite(f->fd, &z, 1, f->original_size - 1);
            } else {
                (void)!ftruncate(f->fd, f->original_size);
            }
            if (!f->created.empty()) (void)unlink(f->created.c_str());
        }
    } else if (f->failed) {
        ok = false;
    }
    if (f->fd >= 0 && ::close(f->fd) != 0 && errno != EINTR && f->mode != Mode::READ) ok = false;
    if (f->printer > 0) {
        // A program that is to end does not wait for the printer command.
        int status = 0;
        pid_t r;
        do r = waitpid(f->printer, &status, stop_requested() ? WNOHANG : 0);
        while (r < 0 && detail::retry(errno));
        if (r <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) ok = false;
    }
    delete f;
    return ok;
}

}  // namespace dos
