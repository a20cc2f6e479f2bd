/*
 * Runs a program for a test, either inside a pseudo-terminal whose screen the test can read and
 * type at, or with its output captured in files. Argument and environment strings are completed
 * before the fork, with a private home and, if asked for, a faked clock. Output travels from the
 * pty through pump to feed, which stores the raw bytes, tracks terminal modes and passes them to
 * libvterm; the cell and text queries then read that emulator. The picture advances only while
 * something pumps, so a test waits first and looks afterwards. The exit status is recorded once,
 * by reap.
 */
#include "harness.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <elf.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern "C" {
#include <vterm.h>
}

extern char** environ;

namespace e2e {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// Paths

std::string build_path(std::string_view target) {
    // The environment variable wins over the directory compiled in, and the current directory is
    // the last resort. An empty variable counts as unset.
    const char* dir = std::getenv("KIVEL_BUILD_DIR");
#ifdef KIVEL_BUILD_DIR
    if (!dir || !*dir) dir = KIVEL_BUILD_DIR;
#endif
    if (!dir || !*dir) dir = ".";
    return (fs::path(dir) / std::string(target)).string();
}

// Tries the path compiled in first, then the usual library folders. An empty result makes
// child_strings fall back to the faketime command.
std::string faketime_library() {
    std::vector<std::string> candidates;
#ifdef KIVEL_FAKETIME_LIB
    candidates.emplace_back(KIVEL_FAKETIME_LIB);
#endif
    for (const char* dir : {"/usr/lib/x86_64-linux-gnu/faketime", "/usr/lib/aarch64-linux-gnu/faketime",
                            "/usr/lib/faketime", "/usr/local/lib/faketime", "/usr/lib64/faketime", "/usr/local/lib"})
        candidates.push_back(std::string(dir) + "/libfaketime.so.1");
    for (const auto& c : candidates) {
        // With an error code a folder that cannot be read counts as "not here" instead of
        // throwing.
        std::error_code ec;
        if (!c.empty() && fs::is_regular_file(c, ec)) return c;
    }
    return {};
}

// Looks through PATH from left to right, as exec would, but skips empty entries, which a shell
// would take for the current directory. Without a match the result is empty.
static std::string find_on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (!path) return {};
    std::stringstream ss(path);
    std::string dir;
    while (std::getline(ss, dir, ':')) {
        if (dir.empty()) continue;
        fs::path p = fs::path(dir) / name;
        if (access(p.c_str(), X_OK) == 0) return p.string();
    }
    return {};
}

// ---------------------------------------------------------------------------
// Temporary directories and drive maps

TempDir::TempDir() {
    // mkdtemp replaces the six X in place, so it needs a buffer of its own that it may write to.
    std::string tmpl = (fs::temp_directory_path() / "kivel-e2e-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed: " + std::string(strerror(errno)));
    path_ = tmpl;
}

TempDir::~TempDir() {
    // The error code keeps remove_all from throwing, which a destructor must not do.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

// Creates the parent folders as needed and replaces an existing file. Binary mode keeps the bytes
// as given, "\r\n" included.
void TempDir::write_file(const fs::path& relative, std::string_view bytes) const {
    fs::path p = path_ / relative;
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + p.string());
}

// A file that cannot be opened gives nullopt, an empty one an empty string, so callers can tell
// the two apart.
std::optional<std::string> TempDir::read_file(const fs::path& relative) const {
    std::ifstream in(path_ / relative, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Folds case and drops duplicates, then makes one folder per drive. For "cCd" letters_ becomes
// "CD", the folders are c and d, and env gives KIVEL_DRIVE_C and KIVEL_DRIVE_D pointing at them.
DriveMap::DriveMap(std::string_view letters) {
    for (char c : letters) {
        // The cast comes first because toupper is undefined for a negative char.
        char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (u < 'A' || u > 'Z') throw std::invalid_argument("bad drive letter");
        if (letters_.find(u) == std::string::npos) letters_ += u;
    }
    for (char u : letters_) fs::create_directories(drive(u));
}

fs::path DriveMap::drive(char letter) const {
    char l = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    return temp_.path() / std::string(1, l);
}

std::vector<std::pair<std::string, std::string>> DriveMap::env() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (char u : letters_) out.emplace_back(std::string("KIVEL_DRIVE_") + u, drive(u).string());
    return out;
}

// ---------------------------------------------------------------------------
// Keys and colours

std::string key_bytes(Key key) {
    // These are the sequences xterm sends in its normal cursor mode. Esc is the same byte that
    // opens the longer ones, so a key sent straight after it may be taken as part of one sequence;
    // wait for the effect of Esc first.
    switch (key) {
        case Key::F1: return "\x1bOP";
        case Key::Up: return "\x1b[A";
        case Key::Down: return "\x1b[B";
        case Key::Right: return "\x1b[C";
        case Key::Left: return "\x1b[D";
        case Key::Home: return "\x1b[H";
        case Key::End: return "\x1b[F";
        case Key::PgUp: return "\x1b[5~";
        case Key::PgDn: return "\x1b[6~";
        case Key::Enter: return "\r";
        case Key::Esc: return "\x1b";
        case Key::Backspace: return "\x7f";
        case Key::Tab: return "\t";
    }
    return {};
}

// The low three bits are mapped and the bright bit is carried over: PC 14 (yellow) gives map[6] +
// 8 = 11, PC 4 (red) gives 1. Values outside 0 to 15 give -1, which no cell query returns for a
// real palette index.
int pc_to_ansi(int pc) {
    // PC order swaps blue/red and cyan/brown against ANSI.
    static constexpr int map[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    if (pc < 0 || pc > 15) return -1;
    return map[pc & 7] + (pc & 8);
}

// ---------------------------------------------------------------------------
// libvterm

struct Terminal::VTermHolder {
    VTerm* vt = nullptr;
    VTermScreen* screen = nullptr;
    VTermState* state = nullptr;
    // The screen and the state belong to the VTerm and go with it, so only vt is freed.
    ~VTermHolder() {
        if (vt) vterm_free(vt);
    }
};

// libvterm takes plain C functions, so these are static and get their Terminal back through the
// user pointer that the constructor registers.
struct TerminalCallbacks {
    static int settermprop(VTermProp prop, VTermValue* val, void* user) {
        auto* t = static_cast<Terminal*>(user);
        // The cursor's visibility is the one property kept; it is what cursor_visible reports.
        if (prop == VTERM_PROP_CURSORVISIBLE) t->cursor_visible_ = val->boolean != 0;
        return 1;
    }
    // Answers to the program's queries (cursor position, device attributes)
    // go back as a real terminal's would.
    static void output(const char* s, size_t len, void* user) {
        auto* t = static_cast<Terminal*>(user);
        if (t->master_ >= 0) {
            size_t done = 0;
            while (done < len) {
                ssize_t n = write(t->master_, s + done, len - done);
                if (n < 0 && errno == EINTR) continue;
                // When the pty is full this waits up to 100 ms and then drops the rest of the
                // answer. It must not pump instead: it is called from within vterm_input_write,
                // and pumping would enter the emulator a second time.
                if (n < 0 && errno == EAGAIN) {
                    pollfd p{t->master_, POLLOUT, 0};
                    if (poll(&p, 1, 100) > 0) continue;
                }
                if (n <= 0) break;
                done += static_cast<size_t>(n);
            }
        }
    }
};

// The table is filled by position, and the fourth entry is the property callback. The others stay
// null because tests poll the cells rather than follow damage reports.
static const VTermScreenCallbacks screen_callbacks = {
    nullptr, nullptr, nullptr, &TerminalCallbacks::settermprop, nullptr, nullptr, nullptr, nullptr,
};

// ---------------------------------------------------------------------------
// Start and end

static bool dropped_from_env(std::string_view entry) {
    // An entry without "=" is taken whole as the name, since find then gives npos.
    auto name = entry.substr(0, entry.find('='));
    // The editor and the shell's start-up files are the tests' to choose;
    // without the XDG folders of the user the organisers a test runs keep
    // their configuration, data and state under the child's own HOME.
    static constexpr std::string_view exact[] = {
        "TERM",          "LANG",           "LINES",         "COLUMNS", "ESCDELAY", "TERMINFO", "TERMCAP",
        "COLORTERM",     "VISUAL",         "EDITOR",        "ENV",     "BASH_ENV", "ZDOTDIR",  "XDG_CONFIG_HOME",
        "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"};
    for (auto e : exact)
        if (name == e) return true;
    // Prefixes catch whole families: a KIVEL_ variable of the user cannot configure the program
    // under test, and TMUX covers TMUX_PANE too. build_path is unaffected, as it reads the
    // harness's own environment.
    return name.starts_with("LC_") || name.starts_with("KIVEL_") || name.starts_with("FAKETIME") ||
           name.starts_with("TMUX") || name == "STY";
}

// The system's fallback editors are the tests' to choose too: a PATH
// directory of the system that holds sensible-editor or editor is replaced
// by a copy of links to its other programs (made once per test program,
// gone at its end); a test's own directories stay as they are.
static std::string path_without_system_editors(const std::string& path) {
    // Maps each original directory to its copy, so later terminals in the same process reuse it.
    // The static object's destructor removes the copies when the process ends.
    struct Copies {
        fs::path dir;
        std::map<std::string, std::string> of;
        ~Copies() {
            std::error_code ec;
            if (!dir.empty()) fs::remove_all(dir, ec);
        }
    };
    static Copies copies;
    const std::string temp = fs::temp_directory_path().string();
    std::string out;
    std::stringstream ss(path);
    for (std::string dir; std::getline(ss, dir, ':');) {
        std::error_code ec;
        // Directories below the temporary folder are taken as a test's own, which may hold an
        // editor on purpose.
        const bool own = dir.starts_with(temp + "/");
        if (!own && (fs::exists(fs::path(dir) / "sensible-editor", ec) || fs::exists(fs::path(dir) / "editor", ec))) {
            auto& copy = copies.of[dir];
            if (copy.empty()) {
                if (copies.dir.empty()) {
                    std::string tmpl = (fs::temp_directory_path() / "kivel-e2e-path-XXXXXX").string();
                    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
                    copies.dir = tmpl;
                }
                // The lookup above has already inserted the empty entry, so the size counts this
                // directory too: the first copy is named "1", the second "2", and no two share a
                // name.
                copy = (copies.dir / std::to_string(copies.of.size())).string();
                fs::create_directory(copy);
                // Errors land in ec and are passed over: a directory that cannot be read gives an
                // empty copy, and a link that cannot be made is left out.
                for (const auto& entry : fs::directory_iterator(dir, ec)) {
                    const std::string name = entry.path().filename().string();
                    if (name != "sensible-editor" && name != "editor")
                        fs::create_symlink(entry.path(), fs::path(copy) / name, ec);
                }
            }
            dir = copy;
        }
        out += (out.empty() ? "" : ":") + dir;
    }
    return out;
}

// Names of the shared libraries an ELF64 executable needs (DT_NEEDED).
static std::vector<std::string> needed_libraries(const std::string& bytes) {
    // Walks the section headers to the dynamic section and from there to its string table. Each
    // offset comes from the file, so it is checked before use; a file that is not ELF64 or is cut
    // short gives what was found so far, possibly nothing.
    std::vector<std::string> out;
    // Compares by subtraction because off + len could overflow. With 100 bytes, off 90 and len 20
    // fail since only 10 remain.
    auto fits = [&](uint64_t off, uint64_t len) { return off <= bytes.size() && len <= bytes.size() - off; };
    Elf64_Ehdr eh;
    if (!fits(0, sizeof eh)) return out;
    // Copied out rather than cast, because the string's bytes need not be aligned for the
    // structure.
    std::memcpy(&eh, bytes.data(), sizeof eh);
    if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64) return out;
    std::vector<Elf64_Shdr> sections;
    for (unsigned i = 0; i < eh.e_shnum; ++i) {
        Elf64_Shdr sh;
        uint64_t off = eh.e_shoff + uint64_t(i) * eh.e_shentsize;
        if (eh.e_shentsize < sizeof sh || !fits(off, sizeof sh)) return out;
        std::memcpy(&sh, bytes.data() + off, sizeof sh);
        sections.push_back(sh);
    }
    for (const auto& sh : sections) {
        // sh_link of a dynamic section is the index of the string table that its names point into.
        if (sh.sh_type != SHT_DYNAMIC || sh.sh_link >= sections.size()) continue;
        const auto& strtab = sections[sh.sh_link];
        for (uint64_t off = sh.sh_offset; off + sizeof(Elf64_Dyn) <= sh.sh_offset + sh.sh_size;
             off += sizeof(Elf64_Dyn)) {
            Elf64_Dyn d;
            if (!fits(off, sizeof d)) break;
            std::memcpy(&d, bytes.data() + off, sizeof d);
            if (d.d_tag == DT_NULL) break;
            if (d.d_tag != DT_NEEDED || d.d_un.d_val >= strtab.sh_size || !fits(strtab.sh_offset + d.d_un.d_val, 1))
                continue;
            const char* name = bytes.data() + strtab.sh_offset + d.d_un.d_val;
            // Bounded by the end of the file, so a name without its closing zero is not read past
            // the buffer.
            out.emplace_back(name, strnlen(name, bytes.size() - (strtab.sh_offset + d.d_un.d_val)));
        }
    }
    return out;
}

// clang links its sanitizer runtime statically by default; that runtime's
// start-up and libfaketime's wait for each other forever.
static bool static_sanitizer_runtime(const std::string& program) {
    // A name without a slash is resolved through PATH, the way execvpe will look for it.
    std::string path = program.find('/') == std::string::npos ? find_on_path(program) : program;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    const std::string bytes = ss.str();
    // The runtime's entry point appears in the bytes whether it is linked statically or shared.
    // Only a shared one also shows up among the needed libraries, so its absence there means
    // static.
    if (bytes.find("__asan_init") == std::string::npos) return false;
    for (const auto& lib : needed_libraries(bytes))
        if (lib.find("asan") != std::string::npos) return false;
    return true;
}

// libfaketime keeps a clock that children continue in shared memory named
// by the pid of the process that made it, and leaves it behind when that
// process is killed. A new child with a reused pid would find the old one
// and start its own clock anew, so the child clears its own pid's names
// before exec, and the harness clears them once the child is reaped. Only
// unlink and plain stack buffers: the child runs it after fork.
static void clear_faketime_memory(pid_t owner) {
    // Takes the digits from the right, so they are stored backwards and written out from the end:
    // pid 417 is stored as 7, 1, 4 and gives /dev/shm/faketime_shm_417.
    std::array<char, 24> digits{};
    std::size_t n = 0;
    for (long pid = static_cast<long>(owner); pid > 0 && n < digits.size(); pid /= 10)
        digits[n++] = static_cast<char>('0' + pid % 10);
    for (const std::string_view prefix :
         {std::string_view("/dev/shm/faketime_shm_"), std::string_view("/dev/shm/sem.faketime_sem_")}) {
        std::array<char, 64> path{};
        std::size_t len = 0;
        for (char c : prefix) path[len++] = c;
        // One byte is held back for the closing zero.
        for (std::size_t i = n; i > 0 && len + 1 < path.size(); --i) path[len++] = digits[i - 1];
        path[len] = '\0';
        // The result is ignored, since usually there is no such name to remove.
        unlink(path.data());
    }
}

// The harness's environment less what must not leak in, with a HOME, a
// HISTFILE and a TMPDIR in `own` instead of the user's: a shell a test
// starts keeps its history there, and what a killed child leaves in its
// temporary folder goes with `own`.
// The pointers execve takes, into strings that outlive the call.
static std::vector<char*> exec_vector(std::vector<std::string>& strings) {
    std::vector<char*> out;
    out.reserve(strings.size() + 1);
    for (auto& s : strings) out.push_back(s.data());
    // exec finds the end of the list by this null pointer.
    out.push_back(nullptr);
    return out;
}

static std::map<std::string, std::string> own_environment(const TempDir& own) {
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string_view entry(*e);
        if (dropped_from_env(entry)) continue;
        auto eq = entry.find('=');
        if (eq == std::string_view::npos) continue;
        env[std::string(entry.substr(0, eq))] = std::string(entry.substr(eq + 1));
    }
    fs::create_directories(own.path() / "home");
    fs::create_directories(own.path() / "tmp");
    env["HOME"] = (own.path() / "home").string();
    env["TMPDIR"] = (own.path() / "tmp").string();
    // Set later by child_strings, once it is known whether the test brings its own HOME.
    env.erase("HISTFILE");
    return env;
}

// The argument and environment strings of a child run with these options:
// the own environment above, a UTF-8 xterm, the fixed clock through
// libfaketime, then the options' own variables. A test that names its own
// HOME gets the history there too.
static void child_strings(const Options& options, const TempDir& own, std::vector<std::string>& args,
                          std::vector<std::string>& env_strings) {
    args = options.argv;
    std::map<std::string, std::string> env = own_environment(own);
    env["TERM"] = "xterm-256color";
    env["LANG"] = "C.UTF-8";
    if (!options.fake_time.empty()) {
        // Checked before the start because the hang would otherwise show up only as a timeout that
        // explains nothing.
        if (static_sanitizer_runtime(args[0]))
            throw std::runtime_error(args[0] + " carries a static sanitizer runtime, which hangs under "
                                               "libfaketime; build it with a shared one (clang: -shared-libsan)");
        std::string lib = faketime_library();
        if (!lib.empty()) {
            auto& pre = env["LD_PRELOAD"];
            // Goes in front of a preload that is already set, which is kept.
            pre = pre.empty() ? lib : lib + ":" + pre;
            // The "@" makes the clock start at this time and run on; without it the time would
            // stand still.
            env["FAKETIME"] = "@" + options.fake_time;
            // Children (shell, editor) continue the clock instead of restarting it.
            env["FAKETIME_DONT_RESET"] = "1";
            // Timeouts and steady clocks stay real.
            env["FAKETIME_DONT_FAKE_MONOTONIC"] = "1";
            // A sanitizer build wants its runtime first; the preload is harmless.
            // The leak check's stop-the-world ends in a futex error under
            // the preload, so leaks are the unit tests' to find.
            auto& asan = env["ASAN_OPTIONS"];
            const std::string ours = "verify_asan_link_order=0:detect_leaks=0";
            // Appended after the user's own settings, because a later option overrides an earlier
            // one of the same name.
            asan = asan.empty() ? ours : asan + ":" + ours;
        } else {
            std::string cmd = find_on_path("faketime");
            if (cmd.empty()) throw std::runtime_error("faketime is not installed");
            // Without the library the command wraps the program: args becomes faketime, -f, the
            // time, then the original words. The program is then no longer args[0].
            args.insert(args.begin(), {cmd, "-f", "@" + options.fake_time});
            env["FAKETIME_DONT_RESET"] = "1";
            env["FAKETIME_DONT_FAKE_MONOTONIC"] = "1";
        }
    }
    // Applied after the defaults, so a test can override any of them, TERM and HOME included.
    for (const auto& [k, v] : options.env) env[k] = v;
    // Both lines come after the test's variables: the history follows whichever HOME is now in
    // force, and a PATH supplied by the test is filtered too.
    if (!env.count("HISTFILE")) env["HISTFILE"] = (fs::path(env["HOME"]) / ".bash_history").string();
    if (const auto path = env.find("PATH"); path != env.end()) path->second = path_without_system_editors(path->second);

    env_strings.clear();
    env_strings.reserve(env.size());
    for (const auto& [k, v] : env) env_strings.push_back(k + "=" + v);
}

// The order matters: strings first, then the emulator, then the fork. The emulator has to be ready
// before the first byte of the child can arrive, and a failure up to there leaves no process
// behind.
Terminal::Terminal(const Options& options) : rows_(options.rows), cols_(options.cols) {
    if (options.argv.empty()) throw std::invalid_argument("no program to run");

    // Everything the child needs is built before fork: nothing allocates after it.
    std::vector<std::string> args;
    std::vector<std::string> env_strings;
    child_strings(options, own_, args, env_strings);
    std::vector<char*> envp = exec_vector(env_strings);
    std::vector<char*> argvp = exec_vector(args);
    std::string cwd = options.cwd.string();

    vt_ = std::make_unique<VTermHolder>();
    vt_->vt = vterm_new(rows_, cols_);
    if (!vt_->vt) throw std::runtime_error("vterm_new failed");
    vterm_set_utf8(vt_->vt, 1);
    vt_->screen = vterm_obtain_screen(vt_->vt);
    vt_->state = vterm_obtain_state(vt_->vt);
    // libvterm ignores a switch to the alternate screen unless this is turned on; text would then
    // land on the main screen.
    vterm_screen_enable_altscreen(vt_->screen, 1);
    vterm_screen_set_callbacks(vt_->screen, &screen_callbacks, this);
    vterm_output_set_callback(vt_->vt, &TerminalCallbacks::output, this);
    vterm_screen_reset(vt_->screen, 1);

    // Handed to forkpty, so the program finds the right size the first time it asks.
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows_);
    ws.ws_col = static_cast<unsigned short>(cols_);
    // forkpty makes the child a session leader with the pty as its controlling terminal. Its pid
    // is therefore also its process group, which the destructor relies on.
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ < 0) throw std::runtime_error("forkpty failed: " + std::string(strerror(errno)));
    if (pid_ == 0) {
        // The shell's codes: 126 when the directory cannot be entered, 127 when the program cannot
        // be run. _exit skips the exit handlers and buffered output inherited from the test
        // process.
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
        clear_faketime_memory(getpid());
        execvpe(argvp[0], argvp.data(), envp.data());
        _exit(127);
    }
    // Keeps the master out of programs started later; a copy held open there would keep the
    // terminal alive after this end is closed.
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    // Non-blocking, so a long input never stalls against a program that is
    // itself blocked writing output nobody reads.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

Terminal::~Terminal() {
    if (pid_ > 0) {
        // The whole process group: a shell's children must not outlive the test.
        kill(-pid_, SIGKILL);
        // The group may be gone or changed, so the child is also killed by its pid. The blocking
        // reap then returns, since SIGKILL cannot be caught, and leaves no zombie.
        if (exit_.kind == Exit::Kind::Running) {
            kill(pid_, SIGKILL);
            reap(0);
        }
    }
    if (master_ >= 0) close(master_);
    master_ = -1;
}

// Passes options on to waitpid: WNOHANG to look, 0 to wait. The status can be collected just once,
// so it is stored in exit_ and later calls return at the first line.
void Terminal::reap(int options) {
    if (exit_.kind != Exit::Kind::Running || pid_ <= 0) return;
    int status = 0;
    pid_t r;
    do {
        r = waitpid(pid_, &status, options);
    } while (r < 0 && errno == EINTR);
    // With WNOHANG a child that still runs gives 0, and exit_ stays Running.
    if (r != pid_) return;
    // Only after the child is reaped, while no process of that pid can still be using the clock.
    clear_faketime_memory(pid_);
    if (WIFEXITED(status)) {
        exit_.kind = Exit::Kind::Exited;
        exit_.code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        exit_.kind = Exit::Kind::Signaled;
        exit_.signal = WTERMSIG(status);
    }
}

void Terminal::kill_child(int signal) {
    // Once the child is reaped its pid may belong to another process, so nothing is sent then.
    if (exit_.kind == Exit::Kind::Running && pid_ > 0) kill(pid_, signal);
}

// Alternates between looking for the exit and reading output; without the reading, a program
// blocked on a full pty would never end. On a timeout it returns with the kind still Running and
// leaves the child alone.
Exit Terminal::wait_for_exit(int timeout_ms) {
    double end = now_ms() + timeout_ms;
    for (;;) {
        reap(WNOHANG);
        if (exit_.kind != Exit::Kind::Running) break;
        double left = end - now_ms();
        if (left <= 0) return exit_;
        // After the end of output pump returns at once, so a short sleep keeps the loop from
        // spinning.
        if (eof_)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        else
            pump(static_cast<int>(std::min(left, 20.0)) + 1);
    }
    // Whatever the program wrote last is still in the pty.
    while (!eof_ && pump(50)) {
    }
    return exit_;
}

// ---------------------------------------------------------------------------
// Input

void Terminal::send_raw(std::string_view bytes) {
    // Writes all bytes or throws. When the pty is full it pumps, because the program may be stuck
    // writing output and cannot read its input until that is taken.
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            pump(10);
            continue;
        }
        if (n <= 0) throw std::runtime_error("write to pty failed: " + std::string(strerror(errno)));
        done += static_cast<size_t>(n);
    }
}

// SGR reports count from 1 and put the column first: button 0 pressed at row 4, column 9 becomes
// ESC [ < 0 ; 10 ; 5 M. A release is the same with a small m.
static std::string sgr_mouse(int b, int row, int col, char final) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "\x1b[<%d;%d;%d%c", b, col + 1, row + 1, final);
    return buf;
}

void Terminal::mouse_press(Button button, int row, int col) {
    send_raw(sgr_mouse(static_cast<int>(button), row, col, 'M'));
}

void Terminal::mouse_release(Button button, int row, int col) {
    send_raw(sgr_mouse(static_cast<int>(button), row, col, 'm'));
}

void Terminal::mouse_move(int row, int col, std::optional<Button> held) {
    // 32 marks movement and 3 stands for no button, so a bare move is sent as 35 and a drag as 32
    // plus the button's number.
    int b = 32 + (held ? static_cast<int>(*held) : 3);
    send_raw(sgr_mouse(b, row, col, 'M'));
}

// ---------------------------------------------------------------------------
// Output

void Terminal::feed(const char* data, size_t n) {
    // Every byte read from the pty passes here. settle compares bytes_total_ to notice new output,
    // and output_ keeps the stream for tests that look at the exact bytes.
    bytes_total_ += n;
    output_.append(data, n);
    scan_modes(std::string_view(data, n));
    vterm_input_write(vt_->vt, data, n);
    vterm_screen_flush_damage(vt_->screen);
}

// Follows CSI ? n h / l through the raw stream, even when a sequence is split
// between two reads.
void Terminal::scan_modes(std::string_view chunk) {
    // The state lives in members, not locals, so a sequence cut after "ESC [ ?" goes on with the
    // next chunk.
    enum { Normal, Escape, Csi };
    for (char ch : chunk) {
        auto c = static_cast<unsigned char>(ch);
        switch (scan_state_) {
            case Normal:
                if (c == 0x1b) scan_state_ = Escape;
                break;
            case Escape:
                if (c == '[') {
                    scan_state_ = Csi;
                    scan_params_.clear();
                } else {
                    // A second ESC starts a new sequence instead of ending the search.
                    scan_state_ = c == 0x1b ? Escape : Normal;
                }
                break;
            case Csi:
                if (c >= 0x20 && c <= 0x3f) {
                    // The cap keeps a sequence that does not end from growing the string without
                    // limit.
                    if (scan_params_.size() < 64) scan_params_ += static_cast<char>(c);
                } else if (c >= 0x40 && c <= 0x7e) {
                    // One sequence may carry several modes: for "?1000;1006h" the loop sets both
                    // 1000 and 1006 to true, and the same with l sets them to false.
                    if ((c == 'h' || c == 'l') && !scan_params_.empty() && scan_params_[0] == '?') {
                        std::stringstream ss(scan_params_.substr(1));
                        std::string num;
                        while (std::getline(ss, num, ';')) {
                            if (num.empty() || num.find_first_not_of("0123456789") != std::string::npos) continue;
                            int mode = std::atoi(num.c_str());
                            modes_[mode] = c == 'h';
                            // Stays set when the program leaves the screen again, whereas modes_
                            // holds just the latest state.
                            if (mode == 1049 && c == 'h') alt_entered_ = true;
                        }
                    }
                    scan_state_ = Normal;
                } else {
                    scan_state_ = c == 0x1b ? Escape : Normal;
                }
                break;
        }
    }
}

// Does at most one read. True means there may be more to come, even if the wait passed without a
// byte; false means the end of output or a failed poll. Callers therefore have to check for
// progress themselves.
bool Terminal::pump(int timeout_ms) {
    if (eof_) return false;
    pollfd p{master_, POLLIN, 0};
    int r = poll(&p, 1, std::max(timeout_ms, 0));
    if (r < 0) return errno == EINTR;
    if (r == 0) return true;
    char buf[65536];
    ssize_t n = read(master_, buf, sizeof buf);
    if (n > 0) {
        feed(buf, static_cast<size_t>(n));
        return true;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    eof_ = true;  // EIO: every slave side is closed
    return false;
}

// Returns after a full quiet window, at the end of output, or at max_ms, and does not say which.
// With a window of 50 ms, a byte at 40 ms starts a new 50 ms.
void Terminal::settle(int quiet_ms, int max_ms) {
    double end = now_ms() + max_ms;
    while (!eof_) {
        double left = end - now_ms();
        if (left <= 0) return;
        uint64_t before = bytes_total_;
        double start = now_ms();
        // Quiet means a whole quiet_ms window without a byte.
        while (!eof_ && now_ms() - start < quiet_ms && bytes_total_ == before)
            pump(static_cast<int>(quiet_ms - (now_ms() - start)) + 1);
        if (bytes_total_ == before) return;
    }
}

// The condition is tested before the first wait and again after each pump, so output that arrives
// just as the time runs out still counts. It gives up at once when the output has ended, as the
// screen cannot change any more.
bool Terminal::wait_until(const std::function<bool()>& pred, int timeout_ms) {
    double end = now_ms() + timeout_ms;
    for (;;) {
        if (pred()) return true;
        double left = end - now_ms();
        if (left <= 0 || eof_) return false;
        // Rounded up, so that the last fraction of a millisecond does not turn into a busy loop of
        // zero waits.
        pump(static_cast<int>(left) + 1);
    }
}

bool Terminal::wait_for_text(std::string_view text, int timeout_ms) {
    return wait_until([&] { return find_text(text).has_value(); }, timeout_ms);
}

bool Terminal::wait_for_text_at(int row, int col, std::string_view text, int timeout_ms) {
    return wait_until([&] { return text_at(row, col, text); }, timeout_ms);
}

// ---------------------------------------------------------------------------
// Screen

static void append_utf8(std::string& out, uint32_t c) {
    // The border corner U+2554, for example, takes the third branch and becomes the bytes E2 95
    // 94.
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xc0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xe0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    }
}

// Checks against the Terminal's own size and gives false outside it; each caller then picks its
// own answer, such as an empty string or colour -2.
static bool get_cell(const VTermScreen* screen, int rows, int cols, int row, int col, VTermScreenCell& cell) {
    if (row < 0 || row >= rows || col < 0 || col >= cols) return false;
    VTermPos pos{row, col};
    return vterm_screen_get_cell(screen, pos, &cell) != 0;
}

// An unwritten cell reads as a space, so text with gaps compares as it looks. A cell outside the
// screen and the right half of a wide character give nothing, which lets rows be joined without
// doubling.
std::string Terminal::cell_text(int row, int col) const {
    VTermScreenCell cell{};
    std::string out;
    if (!get_cell(vt_->screen, rows_, cols_, row, col, cell)) return out;
    if (cell.chars[0] == static_cast<uint32_t>(-1)) return out;  // right half of a wide character
    if (cell.chars[0] == 0) return " ";
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; ++i) append_utf8(out, cell.chars[i]);
    return out;
}

char32_t Terminal::cell_char(int row, int col) const {
    VTermScreenCell cell{};
    if (!get_cell(vt_->screen, rows_, cols_, row, col, cell)) return 0;
    return cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
}

std::string Terminal::row_text(int row) const {
    std::string out;
    for (int c = 0; c < cols_; ++c) out += cell_text(row, c);
    return out;
}

std::string Terminal::text_from(int row, int col) const {
    std::string out;
    for (int c = std::max(col, 0); c < cols_; ++c) out += cell_text(row, c);
    return out;
}

std::string Terminal::screen_text() const {
    std::string out;
    for (int r = 0; r < rows_; ++r) {
        out += row_text(r);
        out += '\n';
    }
    return out;
}

// Returns the first match from the top, leftmost in its row. Rows are searched one by one, so text
// that wraps onto the next row is not found.
std::optional<Pos> Terminal::find_text(std::string_view text) const {
    for (int r = 0; r < rows_; ++r) {
        // Search cell by cell so the column is a cell, not a byte offset.
        std::string line;
        // Maps each byte to its cell: after a border character of three bytes in cell 0, the next
        // letter is at byte 3 but in column 1.
        std::vector<int> col_of_byte;
        for (int c = 0; c < cols_; ++c) {
            std::string t = cell_text(r, c);
            for (size_t i = 0; i < t.size(); ++i) col_of_byte.push_back(c);
            line += t;
        }
        auto at = line.find(text);
        if (at != std::string::npos) return Pos{r, at < col_of_byte.size() ? col_of_byte[at] : 0};
    }
    return std::nullopt;
}

// Reads only as many cells as the text needs. Text that would run past the right edge does not
// match.
bool Terminal::text_at(int row, int col, std::string_view text) const {
    if (row < 0 || row >= rows_ || col < 0 || col >= cols_) return false;
    std::string line;
    for (int c = col; c < cols_ && line.size() < text.size(); ++c) line += cell_text(row, c);
    return line.compare(0, text.size(), text) == 0 && line.size() >= text.size();
}

namespace {

struct SeenColours {
    VTermColor fg, bg;
};

// Works out the colours as the eye sees them. Bold is applied before the swap because it belongs
// to the foreground: bold red 1 becomes 9, and with reverse that 9 ends up as the background.
SeenColours seen_colours(const VTermScreenCell& cell) {
    SeenColours s{cell.fg, cell.bg};
    // xterm shows a bold low colour in its bright form.
    if (cell.attrs.bold && VTERM_COLOR_IS_INDEXED(&s.fg) && !VTERM_COLOR_IS_DEFAULT_FG(&s.fg) && s.fg.indexed.idx < 8)
        s.fg.indexed.idx = static_cast<uint8_t>(s.fg.indexed.idx + 8);
    if (cell.attrs.reverse) std::swap(s.fg, s.bg);
    return s;
}

}  // namespace

// Default and indexed colours are answered directly. An RGB colour is compared with the first 16
// palette entries, so a program that sends exact palette values still gets an index; without a
// match the result is -2.
static int colour_index(VTermState* state, VTermColor col) {
    if (VTERM_COLOR_IS_DEFAULT_FG(&col) || VTERM_COLOR_IS_DEFAULT_BG(&col)) return ansi::Default;
    if (VTERM_COLOR_IS_INDEXED(&col)) return col.indexed.idx;
    for (int i = 0; i < 16; ++i) {
        VTermColor p;
        vterm_state_get_palette_color(state, i, &p);
        vterm_state_convert_color_to_rgb(state, &p);
        if (p.rgb.red == col.rgb.red && p.rgb.green == col.rgb.green && p.rgb.blue == col.rgb.blue) return i;
    }
    return -2;
}

// Takes the colour by value, since the conversion rewrites it in place.
static Rgb colour_rgb(VTermScreen* screen, VTermColor col) {
    vterm_screen_convert_color_to_rgb(screen, &col);
    return Rgb{col.rgb.red, col.rgb.green, col.rgb.blue};
}

int Terminal::cell_fg(int row, int col) const {
    VTermScreenCell cell{};
    if (!get_cell(vt_->screen, rows_, cols_, row, col, cell)) return -2;
    return colour_index(vt_->state, seen_colours(cell).fg);
}

int Terminal::cell_bg(int row, int col) const {
    VTermScreenCell cell{};
    if (!get_cell(vt_->screen, rows_, cols_, row, col, cell)) return -2;
    return colour_index(vt_->state, seen_colours(cell).bg);
}

Rgb Terminal::cell_fg_rgb(int row, int col) const {
    VTermScreenCell cell{};
    if (!get_cell(vt_->screen, rows_, cols_, row, col, cell)) return {};
    return colour_rgb(vt_->screen, seen_colours(cell).fg);
}

Rgb Terminal::cell_bg_rgb(int row, int col) const {
    VTermScreenCell cell{};
    if (!get_cell(vt_->screen, rows_, cols_, row, col, cell)) return {};
    return colour_rgb(vt_->screen, seen_colours(cell).bg);
}

bool Terminal::cell_bold(int row, int col) const {
    VTermScreenCell cell{};
    if (!get_cell(vt_->screen, rows_, cols_, row, col, cell)) return false;
    return cell.attrs.bold != 0;
}

Pos Terminal::cursor() const {
    VTermPos p;
    vterm_state_get_cursorpos(vt_->state, &p);
    return Pos{p.row, p.col};
}

// The emulator changes size before the program is told, so that the redraw it triggers lands on a
// screen of the new size.
void Terminal::resize(int rows, int cols) {
    rows_ = rows;
    cols_ = cols;
    vterm_set_size(vt_->vt, rows, cols);
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    ioctl(master_, TIOCSWINSZ, &ws);  // the kernel signals the foreground group
    // The kernel signals only when the size really changed; this one reaches the program in any
    // case.
    if (exit_.kind == Exit::Kind::Running && pid_ > 0) kill(pid_, SIGWINCH);
}

// Opens the terminal again by name and runs stty on it. That works after the program has ended
// too, because master_ is still open and keeps the pty and its settings alive.
std::string Terminal::stty_all() const {
    const char* slave = ptsname(master_);
    if (slave == nullptr) return {};
    // Copied because ptsname returns a static buffer that a later call overwrites.
    const std::string name = slave;
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        // O_NOCTTY keeps the terminal from becoming the controlling terminal of this helper.
        const int fd = ::open(name.c_str(), O_RDWR | O_NOCTTY);
        if (fd < 0) _exit(126);
        dup2(fd, 0);
        dup2(out[1], 1);
        dup2(out[1], 2);
        execlp("stty", "stty", "-a", static_cast<char*>(nullptr));
        _exit(127);
    }
    // With our own write end still open, the loop below would not see the end of stty's output.
    close(out[1]);
    std::string text;
    char buf[1024];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR);)
        if (n > 0) text.append(buf, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return text;
}

bool Terminal::tty_cooked() const {
    // Words of `stty -a` as separate tokens, so "echo" is not found in "-echo".
    std::istringstream words(stty_all());
    std::map<std::string, bool> seen;
    for (std::string w; words >> w;) {
        if (w.back() == ';') w.pop_back();
        seen[w] = true;
    }
    // All seven must be on. A mode that is off is printed with a leading minus, which makes it a
    // different token, and so it counts as missing.
    for (const char* mode : {"icanon", "echo", "isig", "icrnl", "opost", "onlcr", "ixon"})
        if (!seen.count(mode)) return false;
    return true;
}

// ---------------------------------------------------------------------------
// Modes

std::optional<bool> Terminal::dec_mode(int mode) const {
    // nullopt means the program did not touch the mode, which is not the same as having turned it
    // off.
    auto it = modes_.find(mode);
    if (it == modes_.end()) return std::nullopt;
    return it->second;
}

// Judges by the mode switches in the output alone: the alternate screen must be left and the mouse
// modes off, and a mode that was not used counts as restored. Line settings and the cursor are
// checked by tty_cooked and cursor_visible.
bool Terminal::terminal_restored() const {
    if (alt_entered_ && dec_mode(1049).value_or(false)) return false;
    for (int m : {9, 1000, 1001, 1002, 1003, 1005, 1006, 1015})
        if (dec_mode(m).value_or(false)) return false;
    return true;
}

Captured run_captured(const Options& options, std::string_view input) {
    if (options.argv.empty()) throw std::invalid_argument("no program to run");
    std::vector<std::string> args;
    std::vector<std::string> env_strings;
    // Serves twice: for the input and output files and as the child's private home. Files instead
    // of pipes mean that large output cannot block the child while this side only waits.
    TempDir io;
    child_strings(options, io, args, env_strings);
    const std::string in_path = (io.path() / "in").string();
    const std::string out_path = (io.path() / "out").string();
    const std::string err_path = (io.path() / "err").string();
    const std::string peak_path = (io.path() / "peak").string();
    io.write_file("in", input);
    // Through the small launcher, so that the peak memory is the program's
    // alone and not that of this process's forked copy.
    const std::string launcher = build_path("e2e_peak_memory");
    const bool measured = access(launcher.c_str(), X_OK) == 0;
    // Inserted after child_strings, so the launcher comes first of all, ahead of a faketime
    // command if there is one.
    if (measured) args.insert(args.begin(), {launcher, peak_path});
    std::vector<char*> envp = exec_vector(env_strings);
    std::vector<char*> argvp = exec_vector(args);
    const std::string cwd = options.cwd.string();

    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        setsid();  // no controlling terminal
        const int in = ::open(in_path.c_str(), O_RDONLY);
        const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
        clear_faketime_memory(getpid());
        execvpe(argvp[0], argvp.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    // wait4 also reports the resource use of this one child, which is the figure used when the
    // launcher is not there.
    while (wait4(pid, &status, 0, &usage) < 0)
        if (errno != EINTR) throw std::runtime_error("waitpid failed");
    clear_faketime_memory(pid);
    Captured c;
    // A death by signal has no exit code and is shown as -1.
    c.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    c.max_rss_kb = usage.ru_maxrss;
    if (measured) {
        const std::string peak = io.read_file("peak").value_or("");
        // If the launcher left no figure, the largest value is reported, so that a test with a
        // memory limit fails instead of passing unnoticed.
        c.max_rss_kb = peak.empty() ? std::numeric_limits<long>::max() : std::atol(peak.c_str());
    }
    c.out = io.read_file("out").value_or("");
    c.err = io.read_file("err").value_or("");
    return c;
}

// Discards standard output but leaves standard error visible. execve does not search PATH, so the
// first argument has to be a path. A failed fork or a death by signal gives -1, and a program that
// cannot be run gives 127.
int run_quiet(std::vector<std::string> args) {
    TempDir own;
    std::vector<std::string> env_strings;
    for (const auto& [k, v] : own_environment(own)) env_strings.push_back(k + "=" + v);
    std::vector<char*> envp = exec_vector(env_strings);
    std::vector<char*> argv = exec_vector(args);
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, 1);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    if (pid < 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace e2e
