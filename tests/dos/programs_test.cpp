/*
 * Runs small shell scripts as real child processes and checks how arguments, environment, exit
 * results and start failures pass through dos::run_program. The later tests change environment
 * variables through env and check what get_env, environment, command_interpreter and find_program
 * make of them. A script with something to report writes it to a file under root, which the test
 * reads once run_program has returned, so these tests rely on that call waiting for the child.
 */
#include "dos/fixture.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace {

class ProgramsTest : public DosTest {
protected:
    // Sets exactly the owner's read, write and execute bits, since a file without the execute bit
    // is not taken for a program. An empty script still makes a valid program that exits with 0.
    fs::path make_program(const std::string& rel, const std::string& script) {
        write(rel.c_str(), "#!/bin/sh\n" + script);
        fs::permissions(root / rel, fs::perms::owner_all);
        return root / rel;
    }
};

TEST_F(ProgramsTest, ArgumentsReachTheChildUnchanged) {
    const fs::path out = root / "args";
    const std::vector<std::string> argv{"show", "a b; echo x", "", "$HOME `id` \"q\"", "C:\\NOTES\\AA.NT1"};
    // "$@" starts after argv[0], so "show" is not printed, and the empty argument appears as []. A
    // shell between run_program and the child would cut the text at the semicolon or expand $HOME,
    // and the comparison would fail.
    const auto prog = make_program("show", "for a in \"$@\"; do printf '[%s]' \"$a\"; done > '" + out.string() + "'\n");
    EXPECT_EQ(dos::run_program(prog.string(), argv), 0);
    EXPECT_EQ(read(out), "[a b; echo x][][$HOME `id` \"q\"][C:\\NOTES\\AA.NT1]");
}

TEST_F(ProgramsTest, ResultIsExitStatusOrSignal) {
    EXPECT_EQ(dos::run_program(make_program("three", "exit 3\n").string(), {"three"}), 3);
    // The script's shell kills itself with signal 9 and so has no exit status; the result is then
    // 128 plus the signal, here 137.
    EXPECT_EQ(dos::run_program(make_program("killed", "kill -9 $$\n").string(), {"killed"}), 128 + 9);
    EXPECT_EQ(dos::run_program("/bin/true", {}), 0);
}

TEST_F(ProgramsTest, ProgramThatCannotStartGivesMinusOneAtOnce) {
    // This file exists but may not be executed, which is why its case expects EACCES and not
    // ENOENT.
    write("plain", "not a program");
    struct Case {
        std::string program;
        int err;
    } cases[] = {
        {(root / "missing").string(), ENOENT},
        {(root / "plain").string(), EACCES},
        {"no-such-program-anywhere", ENOENT},
    };
    for (const auto& c : cases) {
        auto start = std::chrono::steady_clock::now();
        // Cleared so that an error left by the previous case cannot satisfy the check below.
        errno = 0;
        EXPECT_EQ(dos::run_program(c.program, {c.program}), -1) << c.program;
        EXPECT_EQ(errno, c.err) << c.program;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    }
}

TEST_F(ProgramsTest, GivenEnvironmentIsTheChildsWholeEnvironment) {
    const fs::path out = root / "seen";
    // The full path to env avoids needing PATH, which the given environment lacks. The shell may
    // add variables of its own, so the test looks for single lines instead of comparing the whole
    // output.
    const auto prog = make_program("env", "/usr/bin/env > '" + out.string() + "'\n");
    const std::vector<std::string> env{"PROMPT=Type EXIT to return.$_$p$g", "ONLY=this one"};
    EXPECT_EQ(dos::run_program(prog.string(), {"env"}, &env), 0);
    std::string got = read(out);
    EXPECT_NE(got.find("PROMPT=Type EXIT to return.$_$p$g\n"), std::string::npos);
    EXPECT_NE(got.find("ONLY=this one\n"), std::string::npos);
    EXPECT_EQ(got.find("HOME="), std::string::npos);
}

TEST_F(ProgramsTest, EnvironmentReadsTheProcessEnvironment) {
    // The value holds an equals sign itself, so only the first one may separate name from value.
    env.set("KIVEL_TEST_VALUE", "a=b c");
    EXPECT_EQ(dos::get_env("KIVEL_TEST_VALUE"), "a=b c");
    env.set("KIVEL_TEST_VALUE", std::nullopt);
    EXPECT_EQ(dos::get_env("KIVEL_TEST_VALUE"), std::nullopt);
    EXPECT_EQ(dos::get_env(""), std::nullopt);
    // Set but empty differs from unset: the variable must still be listed, with nothing after the
    // equals sign.
    env.set("KIVEL_TEST_VALUE", "");
    const auto all = dos::environment();
    EXPECT_NE(std::find(all.begin(), all.end(), "KIVEL_TEST_VALUE="), all.end());
}

TEST_F(ProgramsTest, CommandInterpreterFallsBackFromComspecToShell) {
    env.set("COMSPEC", "C:\\COMMAND.COM");
    env.set("SHELL", "/bin/bash");
    EXPECT_EQ(dos::command_interpreter(), "C:\\COMMAND.COM");
    // An empty COMSPEC counts as not set, so the choice moves on to SHELL.
    env.set("COMSPEC", "");
    EXPECT_EQ(dos::command_interpreter(), "/bin/bash");
    env.set("SHELL", std::nullopt);
    EXPECT_EQ(dos::command_interpreter(), "/bin/sh");
}

TEST_F(ProgramsTest, FindProgramOnPathIgnoringCaseAndDosNames) {
    make_program("bin1/other", "");
    make_program("bin2/nano", "");
    make_program("bin2/Edit", "");
    write("bin1/nanO", "not executable");
    make_dir("bin1/ed");  // a directory is no program
    // bin1 is searched first, but its nanO and ed do not qualify, so the search must go on past
    // them and past the empty entry to bin2.
    env.set("PATH", (root / "bin1").string() + "::" + (root / "bin2").string());
    const std::string nano = (root / "bin2/nano").string();
    // Results carry the spelling on disk, so "EDIT" gives bin2/Edit.
    const std::string edit = (root / "bin2/Edit").string();
    struct Case {
        const char* name;
        std::optional<std::string> found;
    } cases[] = {
        {"nano", nano},
        {"NANO", nano},
        {"NANO.EXE", nano},
        {"nano.com", nano},
        {"EDIT", edit},
        {"ed", std::nullopt},
        {"missing", std::nullopt},
        {"", std::nullopt},
        {"C:\\BIN2\\NANO.EXE", nano},  // DOS path through the drives
        {"\\bin2\\edit", edit},
        {"C:\\BIN1\\NANO", std::nullopt},
        {"Q:\\NANO", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(dos::find_program(c.name), c.found) << c.name;
    EXPECT_EQ(dos::find_program(nano), nano);  // host path as given
    EXPECT_EQ(dos::find_program((root / "bin1/nanO").string()), std::nullopt);
    // A host path is taken exactly as typed: another case is another file.
    EXPECT_EQ(dos::find_program((root / "bin2/NANO").string()), std::nullopt);
    // The .EXE ending is dropped even from a host path, though the case of the rest must match.
    EXPECT_EQ(dos::find_program((root / "bin2/nano.EXE").string()), nano);
    EXPECT_EQ(dos::find_program((root / "BIN2/nano").string()), std::nullopt);

    // run_program looks a bare name up the same way.
    const fs::path out = root / "ran";
    make_program("bin2/mark", "echo ok > '" + out.string() + "'\n");
    EXPECT_EQ(dos::run_program("MARK", {"MARK"}), 0);
    EXPECT_EQ(read(out), "ok\n");
    // With the earlier output gone, the file can only exist again if the next call wrongly starts
    // the program.
    fs::remove(out);
    EXPECT_EQ(dos::run_program((root / "BIN2/MARK").string(), {"MARK"}), -1);
    EXPECT_FALSE(fs::exists(out));
}

}  // namespace
