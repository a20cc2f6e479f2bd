// The environment and child programs. A child gets an argument vector and
// never a shell command line built from data.
#include "dos/dos.h"
#include "dos/dos_internal.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace dos {

namespace detail {

bool is_executable(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::vector<std::string> path_dirs() {
    std::vector<std::string> dirs;
    const char* env = std::getenv("PATH");
    std::string_view path = env ? env : "/usr/local/bin:/usr/bin:/bin";
    std::size_t pos = 0;
    while (pos <= path.size()) {
        std::size_t next = path.find(':', pos);
        if (next == std::string_view::npos) next = path.size();
        // An empty entry would mean the working directory, which holds
        // data, not programs to pick.
        if (next > pos) dirs.emplace_back(path.substr(pos, next - pos));
        pos = next + 1;
    }
    return dirs;
}

}  // namespace detail

namespace {

// The DOS names of a program: as given, and without ".EXE" or ".COM".
std::vector<std::string> dos_names(std::string_view program) {
    std::vector<std::string> names{std::string(program)};
    if (program.size() > 4) {
        std::string_view ext = program.substr(program.size() - 4);
        if (same_ignoring_case(ext, ".EXE") || same_ignoring_case(ext, ".COM"))
            names.emplace_back(program.substr(0, program.size() - 4));
    }
    return names;
}

// A relative path looked up component by component, each exactly first
// and then ignoring case: the program upper-cases the editor path it is given.
std::optional<std::string> host_path_any_case(std::string_view path) {
    std::string host = path.front() == '/' ? "/" : ".";
    std::size_t pos = 0;
    while (pos < path.size()) {
        std::size_t next = path.find('/', pos);
        if (next == std::string_view::npos) next = path.size();
        std::string comp(path.substr(pos, next - pos));
        pos = next + 1;
        if (comp.empty() || comp == ".") continue;
        auto found = comp == ".." ? std::optional<std::string>(comp) : detail::find_entry(host, comp);
        if (!found) return std::nullopt;
        host = detail::join(host, *found);
    }
    return host;
}

bool is_readable(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), R_OK) == 0;
}

// The first of `names` (the spellings of `given`) that is a usable file: a
// DOS path through the drives; a host path exactly as given; a bare name on
// PATH, exactly in every directory, then ignoring case.
std::optional<std::string> locate(std::string_view given, const std::vector<std::string>& names,
                                  bool (*usable)(const std::string&)) {
    if (given.empty() || given.size() > MAX_PATH || given.find('\0') != std::string_view::npos) return std::nullopt;
    // A host path names its file as typed: ~/bin/ed2 is never ~/bin/Ed2.
    if (is_host_path(given)) {
        for (const auto& name : names)
            if (auto typed = typed_host_path(name); typed && usable(*typed)) return typed;
        return std::nullopt;
    }
    const bool dos_path = given.find('\\') != std::string_view::npos || (given.size() >= 2 && given[1] == ':');
    if (dos_path) {
        for (const auto& name : names) {
            auto host = host_path(name);
            if (host && usable(*host)) return host;
        }
        return std::nullopt;
    }
    if (given.find('/') != std::string_view::npos) {
        if (std::string host(given); usable(host)) return host;
        for (const auto& name : names) {
            auto found = host_path_any_case(name);
            if (found && usable(*found)) return found;
        }
        return std::nullopt;
    }
    const auto dirs = detail::path_dirs();
    for (const auto& name : names) {
        for (const auto& dir : dirs) {
            std::string full = detail::join(dir, name);
            if (usable(full)) return full;
        }
        for (const auto& dir : dirs) {
            if (auto found = detail::find_entry(dir, name, detail::Want::FILE)) {
                std::string full = detail::join(dir, *found);
                if (usable(full)) return full;
            }
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> get_env(std::string_view name) {
    if (name.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
    const char* v = std::getenv(std::string(name).c_str());
    if (v == nullptr) return std::nullopt;
    return std::string(v);
}

std::vector<std::string> environment() {
    std::vector<std::string> out;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) out.emplace_back(*e);
    return out;
}

std::optional<std::string> find_program(std::string_view program) {
    return locate(program, dos_names(program), detail::is_executable);
}

std::string command_interpreter() {
    for (const char* name : {"COMSPEC", "SHELL"})
        if (auto v = get_env(name); v && !v->empty()) return *v;
    return "/bin/sh";
}

bool dos_style_interpreter(std::string_view interpreter) {
    std::string_view name = interpreter;
    if (const auto sep = name.find_last_of("/\\:"); sep != std::string_view::npos) name = name.substr(sep + 1);
    if (same_ignoring_case(name, "COMMAND") || same_ignoring_case(name, "CMD")) return true;
    if (name.size() <= 4) return false;
    const std::string_view ext = name.substr(name.size() - 4);
    return same_ignoring_case(ext, ".COM") || same_ignoring_case(ext, ".EXE") || same_ignoring_case(ext, ".BAT");
}

std::optional<std::string> find_script(std::string_view script) {
    if (auto program = find_program(script)) return program;
    return locate(script, {std::string(script)}, is_readable);
}

namespace {

// The host file run_program executes: a bare name is looked up on PATH
// (nullopt, errno ENOENT, when it is on none).
std::optional<std::string> program_path(const std::string& program) {
    std::string path = program;
    if (path.find('/') == std::string::npos) {
        auto found = find_program(program);
        if (!found) {
            errno = ENOENT;
            return std::nullopt;
        }
        path = *found;
    } else if (!detail::is_executable(path)) {
        // Perhaps only its case differs; else exec tells what is wrong.
        if (auto found = find_program(program)) path = *found;
    }
    return path;
}

// The argument and environment vectors of exec; they point into argv0 and
// the caller's strings.
struct ExecVectors {
    std::string argv0;
    std::vector<char*> args;
    std::vector<char*> envp;
};

void build_exec_vectors(ExecVectors& v, const std::string& program, const std::vector<std::string>& argv,
                        const std::vector<std::string>* env) {
    v.argv0 = program;
    if (argv.empty()) v.args.push_back(v.argv0.data());
    for (const auto& a : argv) v.args.push_back(const_cast<char*>(a.c_str()));
    v.args.push_back(nullptr);
    if (env) {
        for (const auto& e : *env) v.envp.push_back(const_cast<char*>(e.c_str()));
        v.envp.push_back(nullptr);
    }
}

// Like system(): while the child runs, the keyboard's interrupt keys
// are its business, not ours.
struct InterruptKeys {
    struct sigaction ignore {
    }, old_int{}, old_quit{};
};

void ignore_interrupt_keys(InterruptKeys& k) {
    k.ignore.sa_handler = SIG_IGN;
    sigemptyset(&k.ignore.sa_mask);
    sigaction(SIGINT, &k.ignore, &k.old_int);
    sigaction(SIGQUIT, &k.ignore, &k.old_quit);
}

void restore_interrupt_keys(const InterruptKeys& k) {
    sigaction(SIGINT, &k.old_int, nullptr);
    sigaction(SIGQUIT, &k.old_quit, nullptr);
}

// In the child: the interrupt keys and signal mask the program had from its
// own parent, then exec; a failed exec writes its errno to the report pipe.
[[noreturn]] void exec_child(const std::string& path, ExecVectors& v, bool with_env, const InterruptKeys& k,
                             const int report[2]) {
    close(report[0]);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(SIGINT, k.old_int.sa_handler == SIG_IGN ? &k.ignore : &dfl, nullptr);
    sigaction(SIGQUIT, k.old_quit.sa_handler == SIG_IGN ? &k.ignore : &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (with_env)
        execve(path.c_str(), v.args.data(), v.envp.data());
    else
        execv(path.c_str(), v.args.data());
    int err = errno;
    (void)!write(report[1], &err, sizeof err);
    _exit(127);
}

// What the report pipe holds: the errno of a failed exec, or nothing once
// the exec closed it.
ssize_t read_exec_report(int fd, int& child_errno) {
    ssize_t got;
    do got = read(fd, &child_errno, sizeof child_errno);
    while (got < 0 && errno == EINTR);
    return got;
}

pid_t wait_child(pid_t pid, int& status) {
    pid_t r;
    do r = waitpid(pid, &status, 0);
    while (r < 0 && errno == EINTR);
    return r;
}

int exit_code(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

int run_program(const std::string& program, const std::vector<std::string>& argv, const std::vector<std::string>* env) {
    auto path = program_path(program);
    if (!path) return -1;
    // Everything the child needs is built before the fork.
    ExecVectors exec;
    build_exec_vectors(exec, program, argv, env);

    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return -1;
    InterruptKeys keys;
    ignore_interrupt_keys(keys);

    pid_t pid = fork();
    if (pid < 0) {
        int saved = errno;
        close(report[0]);
        close(report[1]);
        restore_interrupt_keys(keys);
        errno = saved;
        return -1;
    }
    if (pid == 0) exec_child(*path, exec, env != nullptr, keys, report);
    close(report[1]);
    int child_errno = 0;
    ssize_t got = read_exec_report(report[0], child_errno);
    close(report[0]);

    int status = 0;
    pid_t r = wait_child(pid, status);
    int wait_errno = errno;
    restore_interrupt_keys(keys);
    if (got == static_cast<ssize_t>(sizeof child_errno)) {
        errno = child_errno;
        return -1;
    }
    if (r < 0) {
        errno = wait_errno;
        return -1;
    }
    return exit_code(status);
}

}  // namespace dos
