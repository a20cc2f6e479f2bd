// The program handing the terminal to other programs and writing outside
// its note directory: the user's editor, a real shell at System Access, and
// prints to a file and to the printer command.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kivel_fixture.h"

namespace {

namespace fs = std::filesystem;
using e2e::Key;
using e2e::Terminal;

// Items of the "Other " pull-down, from 1.
constexpr int EDIT_A_NOTE = 2, TEXT_EDITOR = 3, PRINT_NOTES = 4, SYSTEM_ACCESS = 6;

// Fixture for tests where KIVEL starts other programs. Each test puts small shell scripts into a
// bin directory of its own and starts KIVEL with that directory first on PATH, so an editor given
// by a bare name is found there. The scripts leave traces in files under the temporary directory,
// which the tests read back beside what the screen shows.
class OutsideE2E : public e2e::KivelProgramE2E {
protected:
    // Only the path is formed here, from the base class's drives, which are constructed before
    // this member. SetUp makes the directory.
    fs::path bin = drives.temp().path() / "bin";

    // The base class has to run first, as it sets up what the rest uses. A skip inside it returns
    // only from its own SetUp, so the state is asked for again before going on.
    void SetUp() override {
        KivelProgramE2E::SetUp();
        if (IsSkipped()) return;
        fs::create_directories(bin);
    }

    // A stand-in program in bin.
    void script(const std::string& name, const std::string& body) const {
        // write_file takes a path relative to the temporary directory, so "bin" here and the
        // member bin name the same place. The body follows the interpreter line and sees its
        // arguments as $1, $2 and so on.
        drives.temp().write_file(fs::path("bin") / name, "#!/bin/sh\n" + body);
        // Without the execute bit the script could not be run by name through PATH.
        fs::permissions(bin / name, fs::perms::owner_all);
    }

    // Hides the start of the base class and always runs the configured copy in program. The
    // optional env entries are for this one run, and args go to the command line, such as /E= for
    // the editor.
    e2e::Options start(std::vector<std::pair<std::string, std::string>> env = {},
                       std::vector<std::string> args = {}) const {
        auto o = KivelE2E::start(program, std::move(args));
        const char* path = std::getenv("PATH");
        // bin stands first so that a script wins over an installed program of the same name. The
        // rest of PATH is kept because the scripts themselves call stty, cat and sleep.
        o.env.emplace_back("PATH", bin.string() + ":" + (path ? path : "/usr/bin:/bin"));
        o.env.insert(o.env.end(), env.begin(), env.end());
        return o;
    }

    // From the main menu as it starts: Other, then the item.
    static void choose_other(Terminal& t, int item) {
        // Five Rights reach "Other " only from where the bar stands after start-up. Later rounds
        // in the same run must not call this again: the bar is then back on the item last used,
        // and Enter alone repeats it.
        for (int i = 0; i < 5; ++i) t.send_key(Key::Right);
        // Wait for the pull-down before moving in it. This assertion leaves only this helper, so
        // the test itself goes on after a failure here.
        ASSERT_TRUE(shows(t, "Delete a Note"));
        // Items count from 1 and the first is already chosen, so item - 1 Downs are sent: five for
        // SYSTEM_ACCESS, which is 6.
        for (int i = 1; i < item; ++i) t.send_key(Key::Down);
        t.send_key(Key::Enter);
    }

    // The whole main screen again, the bar open on "Other ".
    static ::testing::AssertionResult back_on_other(Terminal& t) { return main_screen(t, "System Access"); }
};

TEST_F(OutsideE2E, TextEditorRunsTheEditorOnATerminalAndTheFileChanges) {
    note("AA031694.NT1", "Call the plumber\r\n");
    const fs::path mode = drives.temp().path() / "mode";
    // stty reports on the terminal at its standard input, so the mode file gets flags only if the
    // editor was really given the terminal. The doubled backslashes leave \r\n for the shell's
    // printf to turn into a DOS line end.
    script("addline", "stty -a > '" + mode.string() + "'\nprintf 'Bring the ladder\\r\\n' >> \"$1\"\n");
    // Started from a terminal left without echo and line editing.
    auto options = start();
    // With sh -c the word after the command becomes $0, here the path of KIVEL. stty changes the
    // terminal first, and exec then puts KIVEL in the shell's place, so it inherits a terminal
    // that has echo and line editing switched off.
    options.argv = {"/bin/sh", "-c", "stty -echo -icanon; exec \"$0\"", program};
    Terminal t(options);
    ASSERT_TRUE(main_menu(t));
    choose_other(t, TEXT_EDITOR);
    // With no editor given at start there are three questions before the file name. Both parameter
    // answers are empty, so the file is the script's first argument, the $1 it appends to.
    answer(t, "Enter the path to your editor.", "addline");
    answer(t, "Enter editor parameters that preceed file name.", "");
    answer(t, "Enter editor parameters that follow file name.", "");
    ASSERT_TRUE(shows(t, "Use SETOPT.EXE to set parameter permanently, press any key"));
    t.send_text("x");
    // A DOS path in small letters has to reach the file stored as AA031694.NT1.
    answer(t, "What file do you want to edit", "c:\\notes\\aa031694.nt1");
    ASSERT_TRUE(back_on_other(t));
    EXPECT_TRUE(
        t.wait_until([&] { return read_note("AA031694.NT1") == "Call the plumber\r\nBring the ladder\r\n"; }, 3000));
    // The editor had the terminal in its ordinary mode: lines, echo, signals.
    const auto seen = drives.temp().read_file("mode");
    ASSERT_TRUE(seen);
    std::istringstream words(*seen);
    // stty -a prints a flag that is off with a minus in front, as "-echo". Splitting into whole
    // words keeps "echo" and "-echo" apart, where a search for a substring would take one for the
    // other.
    const std::set<std::string> flags{std::istream_iterator<std::string>(words), {}};
    for (const char* flag : {"icanon", "echo", "isig", "icrnl", "opost", "onlcr"})
        EXPECT_TRUE(flags.count(flag)) << flag << "\n" << *seen;

    // The editor is asked for once per run; the bar is back on Text Editor.
    t.send_key(Key::Enter);
    // This question comes straight after Enter, with none about the editor. The script appends one
    // line per run, so the second ladder line below shows that it ran again.
    answer(t, "What file do you want to edit", "c:\\notes\\aa031694.nt1");
    ASSERT_TRUE(back_on_other(t));
    EXPECT_TRUE(t.wait_until(
        [&] { return read_note("AA031694.NT1") == "Call the plumber\r\nBring the ladder\r\nBring the ladder\r\n"; },
        3000));
    quit(t);
}

TEST_F(OutsideE2E, EditANoteAppendsToTheChosenNoteAndTheWindowShowsIt) {
    note("AA031694.NT1", "Call the plumber\r\n");
    note("AA031794.NT2", "Tomorrow's note\r\n");
    script("addline", "printf 'Bring the ladder\\r\\n' >> \"$1\"\n");
    // /E= names the editor for this run, so the pick list opens without a question about it.
    Terminal t(start({}, {"/E=addline"}));
    ASSERT_TRUE(main_menu(t));
    ASSERT_TRUE(shows_at(t, 7, 36, "  Call the plumber"));
    choose_other(t, EDIT_A_NOTE);
    ASSERT_TRUE(shows(t, "Choose a note to edit"));
    ASSERT_TRUE(shows(t, "AA 03/16/94 Wednesday A"));
    t.send_key(Key::Enter);
    ASSERT_TRUE(back_on_other(t));
    EXPECT_TRUE(
        t.wait_until([&] { return read_note("AA031694.NT1") == "Call the plumber\r\nBring the ladder\r\n"; }, 3000));
    // The open pull-down covers the right of the note window.
    EXPECT_TRUE(shows_at(t, 6, 34, "║ Call the"));
    EXPECT_TRUE(shows_at(t, 7, 34, "║ Bring the"));
    // At start the window held the view of the day: a category header on row 6 and the text
    // indented on row 7. Now it holds the single note, with its text from row 6 on without indent
    // and "pri=" in the title.
    EXPECT_TRUE(shows(t, "pri=A"));  // the title of one note
    EXPECT_TRUE(shows_at(t, 6, 1, "AA 03/16/1994 A  Call the plumber"));

    // Esc at the pick list runs nothing.
    t.send_key(Key::Enter);
    ASSERT_TRUE(shows(t, "Choose a note to edit"));
    t.send_key(Key::Esc);
    ASSERT_TRUE(gone(t, "Choose a note to edit"));
    // An editor started by mistake would need a moment to append its line, so the file is looked
    // at only after a pause. It must still have one added line, not two.
    t.settle(200);
    EXPECT_EQ(read_note("AA031694.NT1"), "Call the plumber\r\nBring the ladder\r\n");
    quit(t);
}

// No editor installed or given: the one of $VISUAL, else $EDITOR, runs
// with its words and without a question.
TEST_F(OutsideE2E, EditANoteTakesTheEditorOfTheEnvironment) {
    note("AA031694.NT1", "Call the plumber\r\n");
    const fs::path args = drives.temp().path() / "args";
    // The script appends to $2, not $1. That is the note only if "addline -x" was split into a
    // program and one parameter, with the file name after them.
    script("addline", "echo \"$@\" > '" + args.string() + "'\nprintf 'Bring the ladder\\r\\n' >> \"$2\"\n");
    // The first case gives EDITOR alone. In the second EDITOR names a program that does not exist,
    // so the note can change only if VISUAL is preferred.
    const struct {
        std::vector<std::pair<std::string, std::string>> env;
    } cases[] = {
        {{{"EDITOR", "addline -x"}}},
        {{{"VISUAL", "addline -x"}, {"EDITOR", "nosuch"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.env.front().first);
        // The case before has added a line to the note, so each case starts from the same bytes.
        note("AA031694.NT1", "Call the plumber\r\n");
        Terminal t(start(c.env));
        ASSERT_TRUE(main_menu(t)) << t.screen_text();
        choose_other(t, EDIT_A_NOTE);
        ASSERT_TRUE(shows(t, "Choose a note to edit"));
        EXPECT_FALSE(t.find_text("Enter the path to your editor.")) << t.screen_text();
        t.send_key(Key::Enter);
        ASSERT_TRUE(back_on_other(t)) << t.screen_text();
        EXPECT_TRUE(t.wait_until(
            [&] { return read_note("AA031694.NT1") == "Call the plumber\r\nBring the ladder\r\n"; }, 3000));
        // The editor is handed the real path of the file, not its DOS name. The script writes with
        // a single >, so the file holds the arguments of this run only.
        EXPECT_EQ(drives.temp().read_file("args"), "-x " + (notes / "AA031694.NT1").string() + "\n");
        EXPECT_FALSE(t.find_text("Use SETOPT.EXE")) << t.screen_text();
        quit(t);
    }
}

TEST_F(OutsideE2E, EditorThatFailsGivesBothBoxes) {
    script("three", "exit 3\n");
    // The number at the end of both boxes is the result of the call: 3 is the exit status of the
    // script, -1 stands for a program that could not be started. The second box shows the editor's
    // name in capitals, although the script is stored as "three".
    const struct {
        const char* editor;
        std::string first, second;
    } cases[] = {
        {"three", "Edit Note: Exited with status  3", "Trying to call editor = THREE  3"},
        {"nosuch", "Edit Note: No such file or directory  -1", "Trying to call editor = NOSUCH  -1"},
    };
    for (const auto& c : cases) {
        Terminal t(start({}, {std::string("/E=") + c.editor}));
        ASSERT_TRUE(main_menu(t));
        choose_other(t, TEXT_EDITOR);
        // The file need not exist: one editor exits without looking at it and the other never
        // starts.
        answer(t, "What file do you want to edit", "x.txt");
        ASSERT_TRUE(shows(t, c.first));
        // The boxes come one after the other, and the second appears only when a key has closed
        // the first.
        t.send_key(Key::Enter);
        ASSERT_TRUE(shows(t, c.second));
        t.send_key(Key::Enter);
        ASSERT_TRUE(gone(t, "Trying to call editor"));
        ASSERT_TRUE(back_on_other(t));
        quit(t);
    }
}

// bash, dash, zsh and fish for real: the user's start-up files run, the
// reminder stands once above the first prompt, and both EXIT and exit come
// back.
TEST_F(OutsideE2E, SystemAccessIntoEachShellAndBothExitsComeBack) {
    // A home of its own keeps the start-up files of whoever runs the tests out of it. Each file
    // sets a prompt that no shell has by default, so seeing the prompt proves that the file was
    // read.
    const fs::path home = drives.temp().path() / "home";
    drives.temp().write_file("home/.bashrc", "PS1='rc-bash> '\n");
    drives.temp().write_file("home/.shrc", "PS1='rc-dash> '\n");
    drives.temp().write_file("home/.zshenv", "export FROM_ZSHENV=env\n");
    drives.temp().write_file("home/.zshrc", "PROMPT='rc-zsh> '\n");
    drives.temp().write_file("home/.config/fish/config.fish", "set -g fish_greeting\nset -gx FROM_ZSHENV env\n"
                                                              "function fish_prompt; echo -n 'rc-fish> '; end\n");
    const struct {
        const char* shell;
        std::string prompt;
        std::vector<std::pair<std::string, std::string>> env;
        // The answer "42done" does not occur in the typed text, so finding it on the screen means
        // that the shell worked it out and not merely that the keys were echoed. The variable
        // shows whether the environment part of the start-up files ran too. fish has no $((...))
        // and gets a line of its own.
        std::string sum = "echo $((6 * 7))done${FROM_ZSHENV}\r";
    } cases[] = {
        {"/bin/bash", "rc-bash> ", {}},
        {"/bin/dash", "rc-dash> ", {{"ENV", (home / ".shrc").string()}}},
        {"/bin/zsh", "rc-zsh> ", {}},
        {"/usr/bin/fish",
         "rc-fish> ",
         {{"XDG_CONFIG_HOME", (home / ".config").string()}},
         "echo (math 6 '*' 7)done$FROM_ZSHENV\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shell);
        if (!fs::exists(c.shell)) {
            // A missing shell fails the test, but the others are still tried.
            ADD_FAILURE() << c.shell << " is not installed (scripts/install-deps.sh installs it)";
            continue;
        }
        auto env = c.env;
        env.insert(env.end(), {{"SHELL", c.shell}, {"COMSPEC", ""}, {"HOME", home.string()}});
        // Shells tell capitals from small letters, so "EXIT" is not their builtin and works only
        // if the session provides for it. Either word ends the shell, hence a new run for each.
        for (const char* word : {"EXIT", "exit"}) {
            SCOPED_TRACE(word);
            Terminal t(start(env));
            ASSERT_TRUE(main_menu(t)) << t.screen_text();
            choose_other(t, SYSTEM_ACCESS);
            ASSERT_TRUE(shows(t, c.prompt, 5000));  // the rc file was read
            t.settle();
            const auto reminder = t.find_text("Type EXIT to return to KIVEL.");
            ASSERT_TRUE(reminder) << t.screen_text();
            // The reminder must stand on the row directly above the prompt, so nothing may be
            // printed between them.
            EXPECT_EQ(reminder->row + 1, t.find_text(c.prompt)->row) << t.screen_text();
            // find_text gives one place only. Counting the rows that hold the text shows that it
            // was not printed twice.
            int shown = 0;
            for (int row = 0; row < t.rows(); ++row) shown += t.row_text(row).find("Type EXIT") != std::string::npos;
            EXPECT_EQ(shown, 1) << t.screen_text();
            t.send_text(c.sum);
            // Only the zsh and fish files above set FROM_ZSHENV, so those two must print
            // "42doneenv", while in bash and dash the variable adds nothing.
            const bool env_file = std::string(c.shell) == "/bin/zsh" || std::string(c.shell) == "/usr/bin/fish";
            ASSERT_TRUE(t.wait_for_text(std::string("42done") + (env_file ? "env" : ""), 3000)) << t.screen_text();
            t.send_text(std::string(word) + "\r");
            ASSERT_TRUE(back_on_other(t)) << t.screen_text();
            EXPECT_FALSE(t.find_text(c.prompt)) << t.screen_text();
            quit(t);
        }
    }
}

TEST_F(OutsideE2E, SystemAccessIntoShEchoesAndKeysLeftInTheShellAreDropped) {
    Terminal t(start({{"SHELL", "/bin/sh"}, {"COMSPEC", ""}, {"ENV", ""}, {"PS1", "$ "}}));
    ASSERT_TRUE(main_menu(t)) << t.screen_text();
    choose_other(t, SYSTEM_ACCESS);
    ASSERT_TRUE(shows(t, "Type EXIT to return to KIVEL.", 5000));
    ASSERT_TRUE(shows(t, "$ "));
    // Echoed by the terminal itself: sh does no line editing of its own.
    t.send_text("echo cooked-$((2 + 3))\r");
    ASSERT_TRUE(shows(t, "echo cooked-$((2 + 3))"));
    // "cooked-5" is not part of the typed line, where "cooked-" is followed by the sum, so this is
    // the output of the command and not its echo.
    ASSERT_TRUE(shows(t, "cooked-5"));
    // Typed after exit, never read by the shell: two Rights would move the
    // bar to "Quit KIVEL".
    t.send_text("exit\r" + e2e::key_bytes(Key::Right) + e2e::key_bytes(Key::Right));
    ASSERT_TRUE(back_on_other(t));
    // Leaked keys would need a moment to act. If they did, the bar would leave "Other " and its
    // pull-down with "System Access" would close.
    t.settle(300);
    EXPECT_TRUE(t.find_text("System Access")) << t.screen_text();
    EXPECT_TRUE(t.find_text("Calendar Display")) << t.screen_text();
    // Keys typed now reach the program.
    t.send_key(Key::Right);
    // The counterpart of the check above: the same key, sent after the return, does move the bar,
    // so only the old input was dropped.
    ASSERT_TRUE(gone(t, "System Access"));
    t.send_key(Key::Left);
    ASSERT_TRUE(shows(t, "System Access"));
    quit(t);
}

TEST_F(OutsideE2E, ShellThatCannotStartLeavesTheScreenRedrawn) {
    Terminal t(start({{"SHELL", "/no/such/shell"}, {"COMSPEC", ""}}));
    ASSERT_TRUE(main_menu(t));
    choose_other(t, SYSTEM_ACCESS);
    ASSERT_TRUE(back_on_other(t));
    t.settle(300);
    EXPECT_TRUE(t.find_text("Note Files")) << t.screen_text();
    EXPECT_FALSE(t.find_text("Type EXIT to return to KIVEL.")) << t.screen_text();
    quit(t);
}

TEST_F(OutsideE2E, PrintNotesToThePrinterAndToAFile) {
    note("AA031694.NT1", "Call the plumber\r\n");
    const fs::path paper = drives.temp().path() / "paper";
    // The printer is a shell command that gets the print on its standard input. Here cat puts it
    // into a file that can be compared byte by byte.
    Terminal t(start({{"KIVEL_PRINTER", "cat > '" + paper.string() + "'"}}));
    ASSERT_TRUE(main_menu(t));
    choose_other(t, PRINT_NOTES);
    answer(t, "Note Date for printing", "3/16/94");
    answer(t, "Enter output file name (default is printer)", "");
    ASSERT_TRUE(back_on_other(t));
    // The date is printed without leading zeros, as 3/16/1994, unlike the 03/16/1994 of the
    // screen. The note's text is indented by four blanks, and a form feed ends the page after a
    // rule of 47 signs.
    const std::string expected =
        "\r\n\r\n\r\nNotes for 3/16/1994\r\nCategory AA, priority A\r\nCategory name = General Notes\r\n\r\n"
        "    Call the plumber\r\n\r\n\r\n" +
        std::string(47, '=') + "\r\n\r\n\f\r\n\r\n";
    EXPECT_TRUE(t.wait_until([&] { return drives.temp().read_file("paper") == expected; }, 3000))
        << drives.temp().read_file("paper").value_or("(none)");

    // A typed name gets the same text; the bar comes back on Print Notes.
    t.send_key(Key::Enter);
    answer(t, "Note Date for printing", "3/16/94");
    answer(t, "Enter output file name (default is printer)", "notes.lst");
    ASSERT_TRUE(back_on_other(t));
    // A name without drive or directory lands in the root of drive C, which is the directory c
    // below the temporary one.
    EXPECT_EQ(drives.temp().read_file("c/notes.lst"), expected);

    // Esc at the name prints nothing.
    fs::remove(paper);
    t.send_key(Key::Enter);
    answer(t, "Note Date for printing", "3/16/94");
    ASSERT_TRUE(shows(t, "Enter output file name (default is printer)"));
    t.send_key(Key::Esc);
    ASSERT_TRUE(gone(t, "Enter output file name"));
    // The paper was removed above, so its mere presence would betray a printer command that was
    // started. The pause gives such a command time to create it.
    t.settle(200);
    EXPECT_FALSE(fs::exists(paper));

    // A destination that cannot be opened.
    t.send_key(Key::Enter);
    answer(t, "Note Date for printing", "3/16/94");
    answer(t, "Enter output file name (default is printer)", "c:\\nodir\\x.lst");
    ASSERT_TRUE(shows(t, "Can not open print file."));
    t.send_key(Key::Enter);
    ASSERT_TRUE(gone(t, "Can not open print file."));
    quit(t);
}

// The refusal has to go by the file that is reached, not by the typed name: capitals, slashes, a
// path relative to the drive, "..", a hard link and a symbolic link all lead to KIVEL's notes,
// phone list or category file.
TEST_F(OutsideE2E, APrintOntoTheProgramsOwnFilesIsRefused) {
    note("AA031694.NT1", "print me\r\n");
    note("ab031794.nt2", "another note\r\n");
    note("PHONE.KVL", "Ann Smith 555-1212 neighbour\r\n");
    std::string categories(8400, '\0');
    // The text is 16 characters long and replaces 16 bytes, so the file keeps its 8400 bytes.
    categories.replace(400 + 1, 16, "AA:General Notes");
    categories[0] = 1;
    note("kivel.cat", categories);
    // A hard link has no target path to resolve. Only the identity of the file on the disk shows
    // that hard.lst is the note.
    fs::create_hard_link(notes / "AA031694.NT1", drives.drive('C') / "hard.lst");
    fs::create_symlink(notes / "PHONE.KVL", drives.drive('C') / "soft.lst");
    const std::vector<std::string> refused = {
        "C:\\NOTES\\AA031694.NT1",
        "c:/notes/aa031694.nt1",
        "NOTES\\AB031794.NT2",
        "C:\\NOTES\\..\\NOTES\\KIVEL.CAT",
        "c:\\notes\\phone.kvl",
        "hard.lst",
        "soft.lst",
    };
    // Maps each name in the note directory to its bytes. Comparing two such maps finds a file that
    // was changed, added or deleted.
    const auto files_before = [&] {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::directory_iterator(notes))
            files[e.path().filename().string()] =
                drives.temp().read_file(fs::path("c/notes") / e.path().filename()).value_or("?");
        return files;
    };
    // Taken before KIVEL starts and compared while it runs. The category file was put there
    // beforehand because a run creates kivel.cat itself, which would otherwise count as a change.
    const auto before = files_before();
    Terminal t(start());
    ASSERT_TRUE(main_menu(t)) << t.screen_text();
    for (std::size_t i = 0; i < refused.size(); ++i) {
        SCOPED_TRACE(refused[i]);
        // The bar stays on Print Notes after the first round, so from then on Enter is enough.
        if (i == 0)
            choose_other(t, PRINT_NOTES);
        else
            t.send_key(Key::Enter);
        answer(t, "Note Date for printing", "3/16/94");
        answer(t, "Enter output file name (default is printer)", refused[i]);
        ASSERT_TRUE(shows(t, "Can not print onto KIVEL's own file."));
        t.send_key(Key::Enter);
        ASSERT_TRUE(back_on_other(t)) << t.screen_text();
        EXPECT_EQ(files_before(), before);
    }
    // A file beside them is printed as before.
    t.send_key(Key::Enter);
    answer(t, "Note Date for printing", "3/16/94");
    answer(t, "Enter output file name (default is printer)", "C:\\NOTES\\PRINTED.LST");
    ASSERT_TRUE(back_on_other(t)) << t.screen_text();
    // The note directory as such is not forbidden: a name in it that is not one of KIVEL's files
    // can be printed to.
    EXPECT_NE(read_note("PRINTED.LST").value_or("").find("    print me\r\n"), std::string::npos);
    quit(t);
}

// Whether a process still runs (a zombie has ended).
bool running(pid_t pid) {
    // On Linux a process has this file until its parent has collected it, so a missing file means
    // that it is gone. An ended child that was not collected yet still has one, with the state Z.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    // The program's name stands in brackets and may itself hold blanks or brackets, so the last
    // ")" is looked for. The state letter is two places on: in "123 (sh) S 1" the bracket is at 7
    // and the S at 9.
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

TEST_F(OutsideE2E, APrinterThatNeverEndsIsGivenUpAndEnded) {
    // One printer never reads and never ends: a small print waits for its
    // end, a large one for room in the pipe. Both are given up after a
    // bounded wait, reported, and the printer with its children is ended.
    note("AA031694.NT1", "Call the plumber\r\n");
    // 300,000 bytes are far more than a Linux pipe holds by default (64 KiB), so with a printer
    // that never reads, writing this note must get stuck partway.
    std::string big;
    while (big.size() < 300000) big += "A line of a long note that fills the printer's pipe\r\n";
    note("AA031794.NT1", big);
    const fs::path pids = drives.temp().path() / "pids";
    // The shell writes down its own number and that of the sleep it starts, then waits for it.
    // Ending the shell alone would leave the sleep running, so both are checked later.
    Terminal t(start({{"KIVEL_PRINTER",
                       "echo $$ >> '" + pids.string() + "'; sleep 1000 & echo $! >> '" + pids.string() + "'; wait"}}));
    ASSERT_TRUE(main_menu(t)) << t.screen_text();
    for (const char* date : {"3/16/94", "3/17/94"}) {
        SCOPED_TRACE(date);
        // The printer appends to this file, so numbers left from the first round would make four
        // instead of two. Removing a file that is not there yet is no error.
        fs::remove(pids);
        if (std::string(date) == "3/16/94")
            choose_other(t, PRINT_NOTES);
        else
            t.send_key(Key::Enter);
        answer(t, "Note Date for printing", date);
        // The clock starts before the last answer, as that answer starts the print.
        const double asked = e2e::now_ms();
        answer(t, "Enter output file name (default is printer)", "");
        // The screen answers while the printer is waited for.
        EXPECT_TRUE(gone(t, "Enter output file name")) << t.screen_text();
        // The wait for the box is longer than the limit checked below, so a slow give-up is
        // reported with its measured time and not just as a missing box.
        ASSERT_TRUE(t.wait_for_text("Can not write print file.", 20000)) << t.screen_text();
        const double waited = e2e::now_ms() - asked;
        EXPECT_LT(waited, 12000);
        std::ifstream in(pids);
        std::vector<pid_t> printer{std::istream_iterator<pid_t>(in), std::istream_iterator<pid_t>()};
        ASSERT_EQ(printer.size(), 2u);
        // The processes may take a moment to end after the box has appeared, so each is asked
        // about for up to three seconds.
        for (pid_t pid : printer) EXPECT_TRUE(t.wait_until([&] { return !running(pid); }, 3000)) << pid;
        t.send_key(Key::Enter);
        ASSERT_TRUE(back_on_other(t)) << t.screen_text();
    }

    // Esc gives the wait up at once.
    t.send_key(Key::Enter);
    answer(t, "Note Date for printing", "3/16/94");
    answer(t, "Enter output file name (default is printer)", "");
    // Esc must not be sent before the prompt is gone: there it would cancel the print before any
    // printer was started, and the wait would not be tested.
    ASSERT_TRUE(gone(t, "Enter output file name")) << t.screen_text();
    const double pressed = e2e::now_ms();
    t.send_key(Key::Esc);
    ASSERT_TRUE(t.wait_for_text("Can not write print file.", 20000)) << t.screen_text();
    // Measured from the key press, so the limit of two seconds covers Esc alone and not the time
    // the print had already been waiting.
    EXPECT_LT(e2e::now_ms() - pressed, 2000);
    t.send_key(Key::Enter);
    ASSERT_TRUE(back_on_other(t)) << t.screen_text();
    quit(t);
}

}  // namespace
