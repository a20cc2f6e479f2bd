// DOS files: text and binary files, the printer pipe and the null device.
// Every write error is remembered until the file is closed, so a failure
// is never reported as done.
#include "dos/dos.h"
#include "dos/dos_internal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <span>
#include <system_error>
#include <thread>
#include <utility>

namespace dos {

namespace {

constexpr char CTRL_Z = 0x1A;

// The bytes read ahead of the reader. Its room only grows (to about two
// reads), and a read never clears the bytes it is about to fill: a search
// reads many megabytes through it. Each byte stands at an address that is
// its place in the file modulo a page: the kernel copies a read fastest
// where the bytes keep their place in the page (on some processors a
// shift of a few bytes makes it several times slower).
class ReadBuffer {
public:
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const char* data() const { return base_ == nullptr ? nullptr : base_ + phase_; }
    char operator[](std::size_t i) const { return data()[i]; }
    operator std::string_view() const { return {data(), size_}; }
    // Empties the buffer; its bytes will come from this place of the file.
    void clear(uint64_t at) {
        size_ = 0;
        ctrl_z_ = NONE;
        phase_ = static_cast<std::size_t>(at % PAGE);
    }
    // Space for n more bytes after the data; added(k) keeps the first k.
    std::span<char> room_for(std::size_t n) {
        if (capacity_ < phase_ + size_ + n) grow(phase_ + size_ + n);
        return {base_ + phase_ + size_, n};
    }
    void added(std::size_t n) {
        const std::size_t old = size_;
        size_ = std::min(size_ + n, capacity_ - phase_);  // room_for made the room
        if (ctrl_z_ == NONE) ctrl_z_ = find_ctrl_z(old);
    }
    // The first n bytes go; the rest move to the front, to their place in
    // a page.
    void drop_front(std::size_t n) {
        n = std::min(n, size_);
        if (n == 0) return;
        const std::size_t phase = (phase_ + n) % PAGE;  // never beyond phase_ + n: the bytes fit
        std::memmove(base_ + phase, base_ + phase_ + n, size_ - n);
        phase_ = phase;
        size_ -= n;
        if (ctrl_z_ != NONE) ctrl_z_ = ctrl_z_ >= n ? ctrl_z_ - n : find_ctrl_z(0);
    }
    // Where the first ^Z from `from` on stands, size() when none does: a
    // text file's lines end there. Each byte is looked at once, as it comes.
    std::size_t ctrl_z_from(std::size_t from) const {
        if (ctrl_z_ == NONE) return size_;
        const std::size_t at = ctrl_z_ >= from ? ctrl_z_ : find_ctrl_z(from);
        return at == NONE ? size_ : at;
    }

private:
    static constexpr std::size_t NONE = SIZE_MAX;
    static constexpr std::size_t PAGE = 4096;
    std::size_t find_ctrl_z(std::size_t from) const {
        const void* at = from < size_ ? std::memchr(data() + from, CTRL_Z, size_ - from) : nullptr;
        return at ? static_cast<std::size_t>(static_cast<const char*>(at) - data()) : NONE;
    }
    // Room for `need` bytes from the start of a page on, the data kept.
    void grow(std::size_t need) {
        auto room = std::make_unique_for_overwrite<char[]>(need + PAGE);
        const auto address = reinterpret_cast<std::uintptr_t>(room.get());
        char* base = room.get() + (PAGE - address % PAGE) % PAGE;
        if (size_ > 0) std::memcpy(base + phase_, data(), size_);
        room_ = std::move(room);
        base_ = base;
        capacity_ = need;
    }
    std::unique_ptr<char[]> room_;
    char* base_ = nullptr;      // the first page start in the room
    std::size_t capacity_ = 0;  // bytes from base_ on
    std::size_t phase_ = 0;     // where the data begins from base_
    std::size_t size_ = 0;
    std::size_t ctrl_z_ = NONE;  // the first ^Z among the bytes
};

}  // namespace

struct File {
    int fd = -1;
    Mode mode = Mode::READ;
    bool binary = false;
    bool failed = false;            // a write, flush or read failed
    bool eof = false;               // end of data (or ^Z in text mode)
    pid_t printer = -1;             // the printer command reading our pipe (its own process group)
    bool printer_given_up = false;  // it stopped taking data, or the wait was cancelled
    WaitHook wait_hook;             // keeps the screen answering while the printer is waited for
    // APPEND: what the file held before, restored if anything goes wrong.
    bool regular = false;
    off_t original_size = -1;
    bool strip_ctrl_z = false;  // text APPEND onto a file ending in ^Z
    bool ctrl_z_stripped = false;
    std::string created;   // APPEND made this file: a failed append removes it
    bool on_disk = false;  // sync_files made it durable, and nothing was written since
    // The reads of a small file ask for no more than it holds (and one
    // byte) until one fills what it asked: a note of a few lines needs no
    // buffer of BUFFER bytes.
    std::size_t first_read = 0;  // 0: BUFFER
    ReadBuffer in;               // read buffer
    std::size_t in_pos = 0;
    uint64_t in_start = 0;    // where the read buffer begins in the file
    bool after_seek = false;  // the next fill is the first after a seek
    std::string out;          // write buffer
};

namespace detail {

// SIGPIPE held back while writing into a pipe: a reader that has gone
// gives EPIPE instead of killing the program. One that arrives meanwhile
// for our write is taken away; one that was pending before stays.
struct PipeSignalHold {
    bool active;
    bool had_pending = false;
    sigset_t pipe_set{}, old_set{};
    explicit PipeSignalHold(bool is_pipe) : active(is_pipe) {
        if (!active) return;
        sigemptyset(&pipe_set);
        sigaddset(&pipe_set, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        had_pending = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_set, &old_set);
    }
    ~PipeSignalHold() {
        if (!active) return;
        const int saved = errno;
        if (!had_pending) {
            timespec zero{0, 0};
            sigtimedwait(&pipe_set, nullptr, &zero);
        }
        pthread_sigmask(SIG_SETMASK, &old_set, nullptr);
        errno = saved;
    }
    PipeSignalHold(const PipeSignalHold&) = delete;
    PipeSignalHold& operator=(const PipeSignalHold&) = delete;
};

std::string temp_dir() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

bool write_all(int fd, const char* data, std::size_t size, bool is_pipe) {
    PipeSignalHold hold(is_pipe);
    while (size > 0) {
        // A pipe takes part of a write and blocks again: a program that is
        // to end stops between the parts.
        if (stop_requested()) {
            errno = EINTR;
            return false;
        }
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (detail::retry(errno)) continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace detail

namespace {

constexpr std::size_t BUFFER = 64 * 1024;
constexpr std::size_t SMALL_READ = 4096;  // the least a first read asks for
constexpr std::size_t SEEK_READ = 4 * 1024;

constexpr int WAIT_STEP_MS = 100;  // how often a waiting printer lets the screen answer

using Clock = std::chrono::steady_clock;

// One step of a wait for the printer: false when it is to be given up (no
// progress for PRINTER_WAIT_MS since `since`, the hook said so, or the
// program is to end).
bool keep_waiting(File& f, Clock::time_point since) {
    if (stop_requested() || Clock::now() - since >= std::chrono::milliseconds(PRINTER_WAIT_MS) ||
        (f.wait_hook && !f.wait_hook())) {
        f.printer_given_up = true;
        return false;
    }
    return true;
}

// Into the printer's pipe (non-blocking): a printer that takes nothing for
// PRINTER_WAIT_MS is given up instead of holding the program.
bool write_to_printer(File& f, const char* data, std::size_t size) {
    detail::PipeSignalHold hold(true);
    auto progress = Clock::now();
    while (size > 0) {
        ssize_t n = ::write(f.fd, data, size);
        if (n > 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
            progress = Clock::now();
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
        // Room, or an error the next write reports; only a printer that is
        // slow to take its input keeps the screen answering meanwhile.
        pollfd p{f.fd, POLLOUT, 0};
        if (poll(&p, 1, WAIT_STEP_MS) > 0) continue;
        if (!keep_waiting(f, progress)) {
            errno = ETIMEDOUT;
            return false;
        }
    }
    return true;
}

// Ends a printer command that was given up, with whatever it started, and
// reaps it.
void end_printer(pid_t pid) {
    kill(-pid, SIGTERM);
    kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 10; ++i) {
        if (waitpid(pid, &status, WNOHANG) != 0) {
            kill(-pid, SIGKILL);  // a child it left behind
            return;
        }
        (void)poll(nullptr, 0, WAIT_STEP_MS / 2);
    }
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// The printer command's end, waited for at most PRINTER_WAIT_MS with the
// screen answering; false when it failed or was given up (and then ended).
bool wait_for_printer(File& f) {
    const pid_t pid = f.printer;
    int status = 0;
    if (!f.printer_given_up) {
        // A process file descriptor wakes the wait the moment the command ends.
        const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
        const auto start = Clock::now();
        for (bool first = true;; first = false) {
            pid_t r = waitpid(pid, &status, WNOHANG);
            if (r < 0 && errno == EINTR && !stop_requested()) continue;
            if (r != 0) {
                if (pidfd >= 0) close(pidfd);
                return r == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
            }
            // A program that is to end does not wait for the printer command.
            if (stop_requested()) {
                if (pidfd >= 0) close(pidfd);
                return false;
            }
            // A printer that ends at once never sees the hook (nor the keys typed ahead).
            if (!first && !keep_waiting(f, start)) break;
            pollfd p{pidfd, POLLIN, 0};
            (void)poll(pidfd >= 0 ? &p : nullptr, pidfd >= 0 ? 1 : 0, WAIT_STEP_MS);
        }
        if (pidfd >= 0) close(pidfd);
    }
    if (!stop_requested()) end_printer(pid);
    return false;
}

bool flush(File& f) {
    if (f.out.empty()) return !f.failed;
    if (f.failed) {
        f.out.clear();
        return false;
    }
    if (f.strip_ctrl_z) {
        f.strip_ctrl_z = false;
        if (ftruncate(f.fd, f.original_size - 1) != 0)
            f.failed = true;
        else
            f.ctrl_z_stripped = true;
    }
    if (!f.failed) {
        const bool written = f.printer > 0 ? write_to_printer(f, f.out.data(), f.out.size())
                                           : detail::write_all(f.fd, f.out.data(), f.out.size(), false);
        if (!written) f.failed = true;
    }
    f.out.clear();
    return !f.failed;
}

// Reads up to size more bytes after those in the read buffer; false at
// the end of the file (or on an error, which the file keeps).
bool read_after(File& f, std::size_t size) {
    const std::span<char> room = f.in.room_for(size);
    for (;;) {
        const ssize_t n = ::read(f.fd, room.data(), room.size());
        if (n < 0 && detail::retry(errno)) continue;
        if (n <= 0) {
            if (n < 0) f.failed = true;
            f.eof = true;
            return false;
        }
        f.in.added(static_cast<std::size_t>(n));
        return true;
    }
}

// Fills the read buffer; false at the end of the data.
bool fill(File& f) {
    if (f.in_pos < f.in.size()) return true;
    if (f.eof || f.fd < 0) return false;
    f.in_start += f.in.size();
    f.in.clear(f.in_start);
    f.in_pos = 0;
    // The first read after a seek is short: a seek is made to read a line.
    const std::size_t size = f.after_seek ? SEEK_READ : f.first_read != 0 ? f.first_read : BUFFER;
    f.after_seek = false;
    const bool more = read_after(f, size);
    // A small file read whole asks as little again to find its end.
    if (f.in.size() >= size) f.first_read = 0;
    return more;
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
        f.in.clear(f.in_start);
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
    if (auto cmd = get_env("KIVEL_PRINTER"); cmd && !cmd->empty()) return PrinterCommand{"/bin/sh", {"sh", "-c", *cmd}};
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
        // A process group of its own, so that a printer given up is ended
        // with every program it started.
        setpgid(0, 0);
        // The command's own messages would land on the program's screen.
        dup2(fds[0], 0);
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        detail::keep_printer(cmd->program.c_str(), argv.data());
    }
    setpgid(pid, pid);  // also here: the child may not have run yet
    close(fds[0]);
    fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    FileHandle f(new File);
    f->fd = fds[1];
    f->mode = Mode::WRITE;
    f->printer = pid;
    return f;
}

}  // namespace

void set_wait_hook(File& file, WaitHook hook) { file.wait_hook = std::move(hook); }

void FileCloser::operator()(File* f) const {
    if (f == nullptr) return;
    close_file(FileHandle(f));
}

namespace {

// The host file a DOS path names: NUL is /dev/null; nullopt (ENOENT) when
// the path leads nowhere.
std::optional<std::string> host_file(std::string_view dos_path, bool null_device) {
    if (null_device) return "/dev/null";
    auto r = detail::resolve(dos_path, detail::Want::FILE);
    if (!r) {
        errno = ENOENT;
        return std::nullopt;
    }
    return r->host;
}

// Non-blocking until the file is known to be a regular one: a FIFO or a
// device put in a note's place must not hold the program in open().
int open_flags(Mode mode) {
    int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    switch (mode) {
        case Mode::READ: flags |= O_RDONLY; break;
        case Mode::WRITE: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
        case Mode::APPEND: flags |= O_RDWR | O_CREAT | O_APPEND; break;
    }
    return flags;
}

int open_retrying(const std::string& host, int how) {
    int fd;
    do fd = ::open(host.c_str(), how, 0666);
    while (fd < 0 && detail::retry(errno));
    return fd;
}

// The descriptor of the host file opened for mode, or -1; made says that
// this append created the file.
int open_host(const std::string& host, Mode mode, bool& made) {
    const int flags = open_flags(mode);
    if (mode != Mode::APPEND) return open_retrying(host, flags);
    // Tell a file this append creates from one that was there, so that
    // a failed first append leaves no empty file behind.
    int fd = -1;
    for (int tries = 0; tries < 3; ++tries) {
        fd = open_retrying(host, flags & ~O_CREAT);
        if (fd >= 0 || errno != ENOENT) break;
        fd = open_retrying(host, flags | O_EXCL);
        made = fd >= 0;
        if (fd >= 0 || errno != EEXIST) break;
    }
    return fd;
}

// A regular file (for NUL, a character device) is made blocking and kept;
// anything else is closed, with EISDIR or EINVAL.
bool keep_if_usable(int fd, bool null_device, struct stat& st) {
    const bool usable = fstat(fd, &st) == 0 && (null_device ? S_ISCHR(st.st_mode) : S_ISREG(st.st_mode));
    if (!usable || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        const int why = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        close(fd);
        errno = why;
        return false;
    }
    return true;
}

FileHandle file_handle(int fd, Mode mode, bool binary, const struct stat& st, bool made, const std::string& host) {
    FileHandle f(new File);
    f->fd = fd;
    f->mode = mode;
    f->binary = binary;
    f->regular = S_ISREG(st.st_mode);
    f->first_read = mode == Mode::READ && f->regular && st.st_size >= 0
                        ? std::clamp<std::size_t>(static_cast<std::size_t>(st.st_size) + 1, SMALL_READ, BUFFER)
                        : 0;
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

// An append holds the file until it is closed, so that another
// program's append never mixes with it and a failed one is undone
// without touching the other's; its size is taken once the file is ours.
// A file removed meanwhile (another's failed first append) is not used.
bool lock_append(int fd, Mode mode, struct stat& st) {
    if (mode != Mode::APPEND || !S_ISREG(st.st_mode)) return true;
    const bool locked = detail::lock_fd(fd, LOCK_WAIT_MS);
    if (!locked || fstat(fd, &st) != 0 || st.st_nlink == 0) {
        close(fd);
        errno = locked ? ENOENT : EWOULDBLOCK;
        return false;
    }
    return true;
}

FileHandle open_on_host(const std::string& host, Mode mode, bool binary, bool null_device) {
    bool made = false;
    int fd = open_host(host, mode, made);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (!keep_if_usable(fd, null_device, st) || !lock_append(fd, mode, st)) return nullptr;
    return file_handle(fd, mode, binary, st, made, host);
}

}  // namespace

FileHandle open_file(std::string_view dos_path, Mode mode, Content content) {
    const bool binary = content == Content::BINARY;
    if (dos_path.size() > MAX_PATH || dos_path.find('\0') != std::string_view::npos) {
        errno = ENAMETOOLONG;
        return nullptr;
    }
    std::string_view last = detail::last_component(dos_path);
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
    auto host = host_file(dos_path, null_device);
    if (!host) return nullptr;
    return open_on_host(*host, mode, binary, null_device);
}

FileHandle open_host_file(std::string_view host_path, Mode mode, Content content) {
    if (host_path.empty() || host_path.find('\0') != std::string_view::npos) {
        errno = ENOENT;
        return nullptr;
    }
    return open_on_host(std::string(host_path), mode, content == Content::BINARY, false);
}

// The common line at once: wholly in the buffer, ending in "\n" (text
// mode: or CR LF) with no ^Z before it; a CR inside it stays as it is.
std::optional<std::string_view> read_line_in_place(File& file, std::size_t max_chars) {
    if (file.mode != Mode::READ || max_chars < 2 || file.in_pos >= file.in.size()) return std::nullopt;
    const char* start = file.in.data() + file.in_pos;
    const std::size_t text_end = file.binary ? file.in.size() : file.in.ctrl_z_from(file.in_pos);
    const void* line_end = std::memchr(start, '\n', std::min(max_chars - 1, text_end - file.in_pos));
    if (!line_end) return std::nullopt;
    const auto end = static_cast<std::size_t>(static_cast<const char*>(line_end) - start);
    std::size_t text = end;
    if (!file.binary && text > 0 && start[text - 1] == '\r') --text;
    file.in_pos += end + 1;
    return std::string_view(start, text);
}

bool read_line(File& file, std::string& line, std::size_t max_chars) {
    line.clear();
    if (file.mode != Mode::READ || max_chars < 2) return false;
    if (const std::optional<std::string_view> text = read_line_in_place(file, max_chars)) {
        line.assign(*text);
        line += '\n';
        return true;
    }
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
    file.on_disk = false;
    file.out.append(static_cast<const char*>(data), size);
    if (file.out.size() >= BUFFER) return flush(file);
    return true;
}

bool write_text(File& file, std::string_view text) {
    if (file.binary) return write_bytes(file, text.data(), text.size());
    if (file.mode == Mode::READ || file.failed) return false;
    file.on_disk = false;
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

std::optional<char> last_byte(const File& file) {
    struct stat st {};
    char byte = 0;
    if (file.fd < 0 || fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
        pread(file.fd, &byte, 1, st.st_size - 1) != 1)
        return std::nullopt;
    return byte;
}

std::optional<uint64_t> file_length(const File& file) {
    struct stat st {};
    if (file.fd < 0 || fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) return std::nullopt;
    return static_cast<uint64_t>(st.st_size);
}

uint64_t read_position(const File& file) { return file.in_start + file.in_pos; }

bool can_seek(const File& file) { return file.mode == Mode::READ && file.fd >= 0 && file.regular; }

bool seek_to(File& file, uint64_t position) {
    if (!can_seek(file)) return false;
    // A place among the bytes read already is not read again (a page of a
    // list shown from one stretch of the file); at the end of the file it
    // is, for what may have been added since.
    if (!file.eof && position >= file.in_start && position - file.in_start < file.in.size()) {
        file.in_pos = static_cast<std::size_t>(position - file.in_start);
        return true;
    }
    if (lseek(file.fd, static_cast<off_t>(position), SEEK_SET) < 0) return false;
    file.in.clear(position);
    file.in_pos = 0;
    file.in_start = position;
    file.eof = false;
    file.after_seek = true;
    return true;
}

namespace {

// Reads more after the buffer's bytes from `from` on, which move to its
// front; false at the end of the file (the kept bytes stay readable).
bool read_more(File& f, std::size_t from) {
    f.in.drop_front(from);
    f.in_start += from;
    f.in_pos = 0;
    if (f.eof || f.fd < 0) return false;
    return read_after(f, BUFFER);
}

}  // namespace

bool skip_to_line_with(File& f, const PlaceFinder& find, std::size_t span) {
    if (f.mode != Mode::READ || !f.regular) return true;
    if (!fill(f)) return false;
    uint64_t line = read_position(f);  // where the line being searched begins
    std::size_t scan = f.in_pos;       // in the buffer: where the search goes on
    for (;;) {
        std::string_view view = std::string_view(f.in).substr(scan);
        std::size_t at = find(view);
        // Only what stands before a ^Z is read: it is looked for up to the
        // place found, not through the whole buffer at every line.
        bool marked_end = false;
        if (!f.binary) {
            const std::size_t z = f.in.ctrl_z_from(scan) - scan;
            marked_end = z < (at != std::string_view::npos ? at : view.size());
            if (marked_end) {
                view = view.substr(0, z);
                at = find(view);
            }
        }
        const std::size_t searched = at != std::string_view::npos ? at : view.size();
        if (const std::size_t nl = view.substr(0, searched).rfind('\n'); nl != std::string_view::npos)
            line = f.in_start + scan + nl + 1;
        if (at != std::string_view::npos) {
            if (line < f.in_start) return seek_to(f, line);  // a line longer than the buffer
            f.in_pos = static_cast<std::size_t>(line - f.in_start);
            return true;
        }
        if (marked_end) {
            f.in_pos = scan + view.size();
            return false;
        }
        // A place may run on past the buffer: the bytes it could begin
        // with are searched again after the next read, and the line's
        // start is kept while the buffer can hold it.
        const uint64_t end = f.in_start + f.in.size();
        const uint64_t again =
            std::max<uint64_t>(line, end - std::min<uint64_t>(end - f.in_start - scan, span > 0 ? span - 1 : 0));
        const uint64_t keep_from = end - line <= BUFFER ? line : again;
        const bool more = read_more(f, static_cast<std::size_t>(keep_from - f.in_start));
        scan = static_cast<std::size_t>(again - f.in_start);
        if (!more) {
            f.in_pos = f.in.size();
            return false;
        }
    }
}

bool write_out(File& file) {
    if (file.mode == Mode::READ || !flush(file)) return false;
#ifdef SYNC_FILE_RANGE_WRITE
    // The disk's writing begins now, for this file and the ones written
    // after it, so that the fsync of the first to close finds the others
    // on their way and each later one has little left to wait for.
    if (file.regular) (void)sync_file_range(file.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
    return true;
}

namespace {

// Whether an fsync leaves the file on the disk; a device without one (a
// pipe, /dev/null) is not an error.
bool synced(int fd) { return fsync(fd) == 0 || errno == EINVAL || errno == EROFS; }

}  // namespace

std::vector<int> sync_files(const std::vector<File*>& files) {
    std::vector<int> errors(files.size(), 0);
    const auto sync_one = [&](std::size_t i) {
        File& f = *files[i];
        errno = 0;
        if (f.failed || f.mode == Mode::READ || !flush(f) || (f.regular && !synced(f.fd))) {
            errors[i] = errno != 0 ? errno : EIO;
            f.failed = true;
        } else {
            f.on_disk = true;
        }
    };
    // A few threads at most: the disk gains nothing from more at once.
    constexpr std::size_t THREADS_MAX = 16;
    const std::size_t threads = std::min(files.size(), THREADS_MAX);
    if (threads <= 1) {
        for (std::size_t i = 0; i < files.size(); ++i) sync_one(i);
    } else {
        std::atomic<std::size_t> next{0};
        const auto work = [&] {
            for (std::size_t i; (i = next++) < files.size();) sync_one(i);
        };
        std::vector<std::thread> workers;
        try {
            for (std::size_t t = 1; t < threads; ++t) workers.emplace_back(work);
        } catch (const std::system_error&) {
            // No more threads to be had: those started and this one do the rest.
        }
        work();
        for (std::thread& w : workers) w.join();
    }
    return errors;
}

void discard_file(FileHandle handle) {
    if (!handle) return;
    handle->failed = true;
    handle->out.clear();
    close_file(std::move(handle));
}

bool close_file(FileHandle handle) {
    File* f = handle.release();
    if (f == nullptr) return false;
    bool ok = true;
    if (f->mode != Mode::READ) {
        ok = flush(*f);
        // Data that only reached the page cache is not yet on the disk.
        if (ok && f->regular && !f->on_disk && !synced(f->fd)) ok = false;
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
    if (f->printer > 0 && !wait_for_printer(*f)) ok = false;
    delete f;
    return ok;
}

}  // namespace dos
