// The command interpreter run for the user to type at. On DOS "EXIT" ends
// it; a POSIX shell knows only "exit", so it is started with a start-up
// file of ours that runs the user's own and then takes "EXIT" too. fish
// gets the same word as a function, from a command it runs after the
// user's own configuration.
#include "dos/dos.h"
#include "dos/dos_internal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace dos {

namespace {

// Every shell below gets this, after the user's own start-up files.
constexpr std::string_view EXIT_WORD = "EXIT() { exit \"$@\"; }\n";

// bash --rcfile: the file bash would have read itself.
constexpr std::string_view BASH_RC = "if [ -f ~/.bashrc ]; then . ~/.bashrc; fi\n";

// An sh (dash and its kind) reads $ENV when interactive: the user's own
// ENV, kept in KIVEL_USER_ENV, is put back and read.
constexpr std::string_view SH_RC =
    "if [ \"${KIVEL_USER_ENV+set}\" = set ]; then ENV=$KIVEL_USER_ENV; unset KIVEL_USER_ENV; else unset ENV; fi\n"
    "if [ -n \"${ENV-}\" ] && [ -r \"$ENV\" ]; then . \"$ENV\"; fi\n";

// zsh reads .zshenv and .zshrc from $ZDOTDIR: ours read the user's, from
// the user's ZDOTDIR (kept in KIVEL_USER_ZDOTDIR) or home, and leave it set
// as the user had it.
constexpr std::string_view ZSH_ENV =
    "KIVEL_SHELL_DIR=$ZDOTDIR\n"
    "if [[ -n ${KIVEL_USER_ZDOTDIR+set} ]]; then ZDOTDIR=$KIVEL_USER_ZDOTDIR; else unset ZDOTDIR; fi\n"
    "if [[ -f ${ZDOTDIR:-$HOME}/.zshenv ]]; then . ${ZDOTDIR:-$HOME}/.zshenv; fi\n"
    "if [[ -n ${ZDOTDIR+set} ]]; then KIVEL_USER_ZDOTDIR=$ZDOTDIR; else unset KIVEL_USER_ZDOTDIR; fi\n"
    "ZDOTDIR=$KIVEL_SHELL_DIR\n";
constexpr std::string_view ZSH_RC =
    "if [[ -n ${KIVEL_USER_ZDOTDIR+set} ]]; then ZDOTDIR=$KIVEL_USER_ZDOTDIR; else unset ZDOTDIR; fi\n"
    "unset KIVEL_USER_ZDOTDIR KIVEL_SHELL_DIR\n"
    "if [[ -f ${ZDOTDIR:-$HOME}/.zshrc ]]; then . ${ZDOTDIR:-$HOME}/.zshrc; fi\n";

// fish --init-command runs after the user's config.fish.
constexpr std::string_view FISH_EXIT_WORD = "function EXIT; exit $argv; end";

enum class Kind { OTHER, BASH, ZSH, SH, FISH };

Kind kind_of(std::string_view interpreter) {
    std::string_view name = interpreter.substr(interpreter.find_last_of('/') + 1);
    if (name == "bash") return Kind::BASH;
    if (name == "zsh") return Kind::ZSH;
    if (name == "fish") return Kind::FISH;
    for (std::string_view sh : {"sh", "dash", "ash", "ksh", "mksh", "posh", "yash"})
        if (name == sh) return Kind::SH;
    return Kind::OTHER;
}

bool write_file(const std::string& path, std::string_view text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool ok = detail::write_all(fd, text.data(), text.size(), false);
    return ::close(fd) == 0 && ok;
}

// A directory of our own for the start-up files, gone with them afterwards.
struct StartupFiles {
    std::string dir;
    std::vector<std::string> files;

    bool make() {
        std::string pattern = detail::temp_dir() + "/kivel-shell-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) return false;
        dir = pattern;
        return true;
    }
    bool add(const std::string& name, std::string_view text, std::string_view more) {
        const std::string path = detail::join(dir, name);
        if (!write_file(path, std::string(text) + std::string(more))) return false;
        files.push_back(path);
        return true;
    }
    ~StartupFiles() {
        for (const auto& f : files) ::unlink(f.c_str());
        if (!dir.empty()) ::rmdir(dir.c_str());
    }
};

// The environment without the entries named.
void drop(std::vector<std::string>& environment, std::string_view name) {
    std::erase_if(environment, [&](const std::string& e) {
        return e.size() > name.size() && e.compare(0, name.size(), name) == 0 && e[name.size()] == '=';
    });
}

std::optional<std::string> value_in(const std::vector<std::string>& environment, std::string_view name) {
    for (const auto& e : environment)
        if (e.size() > name.size() && e.compare(0, name.size(), name) == 0 && e[name.size()] == '=')
            return e.substr(name.size() + 1);
    return std::nullopt;
}

}  // namespace

int run_shell(const std::string& interpreter, const std::string& argv0, std::vector<std::string> environment) {
    const Kind kind = kind_of(interpreter);
    std::vector<std::string> argv{argv0};
    StartupFiles startup;
    if (kind == Kind::FISH) argv.insert(argv.end(), {"--init-command", std::string(FISH_EXIT_WORD)});
    // Without a place for the files the shell still runs, with "exit" alone.
    if ((kind == Kind::BASH || kind == Kind::ZSH || kind == Kind::SH) && startup.make()) {
        if (kind == Kind::BASH && startup.add("bashrc", BASH_RC, EXIT_WORD)) {
            argv.insert(argv.end(), {"--rcfile", startup.files.back()});
        } else if (kind == Kind::SH && startup.add("shrc", SH_RC, EXIT_WORD)) {
            const auto user = value_in(environment, "ENV");
            drop(environment, "ENV");
            drop(environment, "KIVEL_USER_ENV");
            if (user) environment.push_back("KIVEL_USER_ENV=" + *user);
            environment.push_back("ENV=" + startup.files.back());
        } else if (kind == Kind::ZSH && startup.add(".zshenv", ZSH_ENV, "") &&
                   startup.add(".zshrc", ZSH_RC, EXIT_WORD)) {
            const auto user = value_in(environment, "ZDOTDIR");
            drop(environment, "ZDOTDIR");
            drop(environment, "KIVEL_USER_ZDOTDIR");
            if (user) environment.push_back("KIVEL_USER_ZDOTDIR=" + *user);
            environment.push_back("ZDOTDIR=" + startup.dir);
        }
    }
    return run_program(interpreter, argv, &environment);
}

}  // namespace dos
