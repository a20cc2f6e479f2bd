// The interactive shell: which start-up files of ours each shell reads,
// what becomes of the user's own settings, and that nothing is left behind.
#include "common/recording_program.h"
#include "dos/fixture.h"

#include <cstdlib>

namespace {

class ShellTest : public DosTest {
protected:
    // A stand-in shell of that name: its arguments, then the start-up files
    // it would read (the one after --rcfile, $ENV, $ZDOTDIR/.zshrc) and the
    // settings they refer to.
    std::string run(const std::string& name, std::vector<std::string> environment) {
        const fs::path log = root / "log";
        fs::remove(log);
        const fs::path shell = root / "bin" / name;
        test_files::write_recorder(
            shell, log,
            "{ if [ \"$1\" = --rcfile ]; then cat \"$2\"; fi\n"
            "  if [ -n \"$ENV\" ]; then echo \"ENV=$ENV\"; cat \"$ENV\"; fi\n"
            "  if [ -n \"$ZDOTDIR\" ]; then cat \"$ZDOTDIR/.zshenv\" \"$ZDOTDIR/.zshrc\"; fi\n"
            "  echo \"USER_ENV=${KIVEL_USER_ENV-unset} USER_ZDOTDIR=${KIVEL_USER_ZDOTDIR-unset}\"\n"
            "  printf '%s\\n' \"$1\" \"$2\" \"$ENV\" \"$ZDOTDIR\" > '" +
                (root / "files").string() +
                "'\n"
                "} >> '" +
                log.string() + "'");
        EXPECT_EQ(dos::run_shell(shell.string(), name, std::move(environment)), 0);
        return read(log);
    }
    // The temporary start-up files are gone once the shell has ended.
    void expect_nothing_left() {
        const std::string files = read(root / "files");
        std::size_t at = 0;
        for (std::size_t end; (end = files.find('\n', at)) != std::string::npos; at = end + 1) {
            const std::string f = files.substr(at, end - at);
            if (f.find("kivel-shell-") != std::string::npos) {
                EXPECT_FALSE(fs::exists(f)) << f;
            }
        }
    }
    static bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
};

TEST_F(ShellTest, EachPosixShellReadsTheUsersStartupAndTakesExit) {
    const std::string exit_word = "EXIT() { exit \"$@\"; }";
    const std::string bash = run("bash", {"PATH=/usr/bin:/bin"});
    EXPECT_TRUE(bash.starts_with("bash [--rcfile] [")) << bash;
    EXPECT_TRUE(has(bash, "if [ -f ~/.bashrc ]; then . ~/.bashrc; fi\n" + exit_word)) << bash;
    expect_nothing_left();

    const std::string dash = run("dash", {"PATH=/usr/bin:/bin", "ENV=/home/ann/.shrc"});
    EXPECT_TRUE(dash.starts_with("dash\n")) << dash;
    EXPECT_TRUE(has(dash, "USER_ENV=/home/ann/.shrc ")) << dash;
    EXPECT_TRUE(has(dash, ". \"$ENV\"; fi\n" + exit_word)) << dash;
    EXPECT_TRUE(
        has(dash, "ENV=" + std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/kivel-shell-"))
        << dash;
    expect_nothing_left();
    EXPECT_TRUE(has(run("sh", {"PATH=/usr/bin:/bin"}), "USER_ENV=unset ")) << "no ENV of the user's";

    const std::string zsh = run("zsh", {"PATH=/usr/bin:/bin", "ZDOTDIR=/home/ann/zsh"});
    EXPECT_TRUE(zsh.starts_with("zsh\n")) << zsh;
    EXPECT_TRUE(has(zsh, "USER_ZDOTDIR=/home/ann/zsh")) << zsh;
    EXPECT_TRUE(has(zsh, ". ${ZDOTDIR:-$HOME}/.zshenv; fi\n")) << zsh;
    EXPECT_TRUE(has(zsh, ". ${ZDOTDIR:-$HOME}/.zshrc; fi\n" + exit_word)) << zsh;
    expect_nothing_left();

    // fish reads its own configuration and then defines the word.
    EXPECT_EQ(run("fish", {"PATH=/usr/bin:/bin"}),
              "fish [--init-command] [function EXIT; exit $argv; end]\nUSER_ENV=unset USER_ZDOTDIR=unset\n");
    expect_nothing_left();
    // Any other shell runs as it is.
    EXPECT_EQ(run("tcsh", {"PATH=/usr/bin:/bin"}), "tcsh\nUSER_ENV=unset USER_ZDOTDIR=unset\n");
}

}  // namespace
