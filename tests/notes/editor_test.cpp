// The external editor: its prompts, the argument vector it is run with
// (directly or through the command interpreter), and its failures.
#include <optional>
#include <string>
#include <vector>

#include "common/env_guard.h"
#include "common/recording_program.h"
#include "notes_fixture.h"
#include "ui/ui.h"

namespace {

// Puts recorder programs where the editor and the command interpreter are looked for. Each logs
// its name and its arguments in brackets, so a test compares the whole argument vector as one
// string, and a missing log means that nothing ran.
class EditorTest : public NotesTest {
protected:
    void SetUp() override {
        NotesTest::SetUp();
        bin = root / "bin";
        log = root / "ran.log";
        // PATH holds only the test's own directory, so an editor installed on the host cannot be
        // found by accident.
        env.set("PATH", bin.string());
        env.set("COMSPEC", (bin / "COMMAND.COM").string());
        env.set("SHELL", std::nullopt);
        // VISUAL and EDITOR are unset because an editor named there is taken without a question,
        // which would skip the prompts that several tests answer.
        env.set("VISUAL", std::nullopt);
        env.set("EDITOR", std::nullopt);
        test_files::write_recorder(bin / "COMMAND.COM", log);
        test_files::write_recorder(bin / "e", log);
        write("AA031694.NT1", "Call the plumber\r\n");
    }

    // The tests rely on a missing log reading as an empty string.
    std::string ran() { return test_files::read_file(log); }
    std::string note_host() { return (dir / "AA031694.NT1").string(); }

    // The next key wait records the screen, then gets the key.
    void look_then_key(int key) {
        hl::push_action([this] { screens.push_back(hl::screen_text()); });
        hl::push_key(key);
    }

    fs::path bin, log;
    EnvGuard env;
    // One entry for each look_then_key whose wait was reached, so its size also counts the boxes
    // or prompts shown. Clear it before counting again.
    std::vector<std::string> screens;
};

TEST_F(EditorTest, EditorIsRunWithTheWordsAndTheHostFile) {
    fs::create_directories(root / "TOOLS");
    test_files::write_file(root / "TOOLS" / "ed.bat", "");  // not executable: a script for the shell
    test_files::write_recorder(root / "TOOLS" / "posix.bat", log);
    // Without its execute bit the recorder can run only if a shell reads it as a script, which is
    // what the POSIX shell case is about.
    fs::permissions(root / "TOOLS" / "posix.bat", fs::perms::owner_read | fs::perms::owner_write);
    struct Case {
        const char* label;
        std::string path, before, after, file;
        std::optional<std::string> comspec;  // nullopt: the fixture's recording COMMAND.COM
        std::string expected;
    };
    const std::string note = "C:\\NOTES\\AA031694.NT1";
    // The order is always before words, file, after words, and an empty file name adds no
    // argument. With COMMAND.COM the upper-cased DOS path of the batch file is joined to /C, while
    // the note still goes over as a host path. With /bin/sh the script's own name is logged, as
    // the shell runs it.
    const Case cases[] = {
        {"batch file through a DOS interpreter", "c:\\tools\\ed.bat", "-n", "", note, std::nullopt,
         "COMMAND.COM [/CC:\\TOOLS\\ED.BAT] [-n] [" + note_host() + "]\n"},
        {"program itself", "E.EXE", "", "", note, std::nullopt, "e [" + note_host() + "]\n"},
        {"words split at blanks", "e", "-n  +5", " -x\t-y ", note, std::nullopt,
         "e [-n] [+5] [" + note_host() + "] [-x] [-y]\n"},
        {"batch file through a POSIX shell", "C:\\TOOLS\\POSIX.BAT", "-n", "+1", note, "/bin/sh",
         "posix.bat [-n] [" + note_host() + "] [+1]\n"},
        {"typed name ignoring case", "e", "", "", "notes\\aa031694.nt1", std::nullopt, "e [" + note_host() + "]\n"},
        {"new file gets its host path", "e", "", "", "new.txt", std::nullopt,
         "e [" + (root / "new.txt").string() + "]\n"},
        {"no file", "e", "-n", "", "", std::nullopt, "e [-n]\n"},
    };
    for (const auto& c : cases) {
        // Each case starts without a log, so one that runs nothing cannot pass on the line left by
        // the case before.
        fs::remove(log);
        if (c.comspec)
            env.set("COMSPEC", *c.comspec);
        else
            env.set("COMSPEC", (bin / "COMMAND.COM").string());
        s.core.editor_path = c.path;
        s.core.editor_before = c.before;
        s.core.editor_after = c.after;
        EXPECT_EQ(call_editor(s, c.file), 0) << c.label;
        EXPECT_EQ(ran(), c.expected) << c.label;
        EXPECT_EQ(hl::keys_left(), 0u) << c.label;  // no error box waited
    }
    // The path is upper-cased in place.
    s.core.editor_path = "c:\\tools\\ed.bat";
    call_editor(s, note);
    EXPECT_EQ(s.core.editor_path, "C:\\TOOLS\\ED.BAT");
}

TEST_F(EditorTest, WhatTheEditorWritesIsInTheNote) {
    // The script appends to its first argument, so this works only while no words stand before the
    // file name.
    test_files::write_recorder(bin / "addline", log, "printf 'Bring the ladder\\r\\n' >> \"$1\"");
    s.core.editor_path = "addline";
    EXPECT_EQ(call_editor(s, s.core.base_dir + "AA031694.NT1"), 0);
    EXPECT_EQ(test_files::read_file(dir / "AA031694.NT1"), "Call the plumber\r\nBring the ladder\r\n");
}

TEST_F(EditorTest, FailedRunShowsBothBoxesWithTheResult) {
    // Exits with status 3, the number that both boxes must then show.
    test_files::write_recorder(bin / "three", log, "", 3);
    struct Case {
        std::string path;
        std::string first, second;  // the box lines
    } cases[] = {
        {"three", "Edit Note: Exited with status  3", "Trying to call editor = THREE  3"},
        {"missing", "Edit Note: No such file or directory  -1", "Trying to call editor = MISSING  -1"},
        {"c:\\none\\ed.bat", "Edit Note: No such file or directory  -1",
         "Trying to call editor = C:\\NONE\\ED.BAT  -1"},
    };
    // The interpreter itself exists here, so the third case fails because of the missing batch
    // file and not for want of a shell.
    env.set("COMSPEC", "/bin/sh");
    for (const auto& c : cases) {
        screens.clear();
        s.core.editor_path = c.path;
        // A failed run raises two boxes in turn, each taking one key: Esc closes the first here
        // and Enter the second.
        look_then_key(kit::KEY_ESC);
        look_then_key(kit::KEY_ENTER);
        // The result is 0 even though the run failed, so a caller cannot learn of the failure from
        // it; the boxes tell the user.
        EXPECT_EQ(call_editor(s, "C:\\NOTES\\AA031694.NT1"), 0) << c.path;
        ASSERT_EQ(screens.size(), 2u) << c.path;
        EXPECT_NE(screens[0].find("ERROR:"), std::string::npos) << screens[0];
        EXPECT_NE(screens[0].find(c.first), std::string::npos) << screens[0];
        EXPECT_NE(screens[1].find(c.second), std::string::npos) << screens[1];
        EXPECT_EQ(hl::open_window_count(), 2);  // the two note windows only
    }
    // A file whose directory is missing cannot be handed over either.
    screens.clear();
    // Drops whatever the program that did run has logged, so that the empty log below shows that e
    // was not started.
    fs::remove(log);
    s.core.editor_path = "e";
    look_then_key(kit::KEY_ESC);
    look_then_key(kit::KEY_ESC);
    EXPECT_EQ(call_editor(s, "C:\\NODIR\\X.TXT"), 0);
    EXPECT_EQ(screens.size(), 2u);
    EXPECT_EQ(ran(), "");
}

TEST_F(EditorTest, AskEditorTakesPathAndParametersOnce) {
    struct Case {
        const char* label;
        // Feeds up to three prompts in a row. A full field ends its prompt without a return, so
        // 140 letters with no break fill 40, 50 and 50 characters.
        std::string keys;
        // The key that closed the warning, or -1 when no path was given.
        int result;
        std::string path, before, after;
    } cases[] = {
        {"all three", "vi\r-n +5\r-x\r", 'k', "vi", "-n +5", "-x"},
        {"Esc at the parameters",
         "vi\r-n\x1b"
         "-x\x1b",
         'k', "vi", "", ""},
        {"Esc at the path", "vi\x1b", -1, "", "", ""},
        {"empty path", "\r", -1, "", "", ""},
        {"limits 40, 50, 50", std::string(40, 'p') + std::string(50, 'b') + std::string(50, 'c'), 'k',
         std::string(40, 'p'), std::string(50, 'b'), std::string(50, 'c')},
    };
    for (const auto& c : cases) {
        s.core.editor_path.clear();
        // Leftover words that must be replaced: the empty strings expected after Esc at the
        // parameters cannot be values that were simply never touched.
        s.core.editor_before = "old";
        s.core.editor_after = "old";
        screens.clear();
        hl::push_text(c.keys);
        // The warning comes only after a path was given. A key queued for it in the other cases
        // would be left over and fail the keys_left check.
        if (c.result >= 0) look_then_key('k');
        EXPECT_EQ(ask_editor(s), c.result) << c.label;
        EXPECT_EQ(s.core.editor_path, c.path) << c.label;
        // After -1 nothing is claimed about the words, only that the path is still empty.
        if (c.result >= 0) {
            EXPECT_EQ(s.core.editor_before, c.before) << c.label;
            EXPECT_EQ(s.core.editor_after, c.after) << c.label;
            ASSERT_EQ(screens.size(), 1u) << c.label;
            EXPECT_NE(screens[0].find("WARNING:"), std::string::npos) << screens[0];
            EXPECT_NE(screens[0].find("Use SETOPT.EXE to set parameter permanently, press any key"), std::string::npos)
                << screens[0];
        }
        EXPECT_EQ(hl::keys_left(), 0u) << c.label;
    }
    // Known: no prompt at all (a key wait would find no key).
    s.core.editor_path = "vi";
    EXPECT_EQ(ask_editor(s), 0);
}

// With no editor installed or given, the one the environment names is
// taken without a question: $VISUAL before $EDITOR, its words before the
// file's name.
TEST_F(EditorTest, EnvironmentEditorIsTakenWithoutAQuestion) {
    // Blanks and tabs around the words shrink to single blanks, and the environment's words go
    // before the installed ones: "e -a" with "-b" gives "-a -b". An empty VISUAL counts as unset
    // and lets EDITOR through. An installed path wins over both and keeps its own words.
    struct Case {
        const char* label;
        std::optional<std::string> visual, editor;
        std::string installed, before;  // the block's or the options' path and words
        std::string path, words;        // what is run
    } cases[] = {
        {"EDITOR", std::nullopt, "e", "", "", "e", ""},
        {"EDITOR with words", std::nullopt, "  e  -n\t+5 ", "", "", "e", "-n +5"},
        {"VISUAL first", "e -v", "other", "", "", "e", "-v"},
        {"empty VISUAL", "", "e", "", "", "e", ""},
        {"installed words follow", std::nullopt, "e -a", "", "-b", "e", "-a -b"},
        {"installed editor first", "other", "other", "e", "-b", "e", "-b"},
    };
    for (const auto& c : cases) {
        env.set("VISUAL", c.visual);
        env.set("EDITOR", c.editor);
        s.core.editor_path = c.installed;
        s.core.editor_before = c.before;
        EXPECT_EQ(ask_editor(s), 0) << c.label;
        EXPECT_EQ(s.core.editor_path, c.path) << c.label;
        EXPECT_EQ(s.core.editor_before, c.words) << c.label;
        EXPECT_EQ(hl::keys_left(), 0u) << c.label;  // no question, no warning
    }
    // Neither set, or only blanks: the system's editor on PATH, else the questions.
    env.set("VISUAL", " ");
    env.set("EDITOR", std::nullopt);
    s.core.editor_before.clear();
    // The recorders stay once written, so the second pass has both on PATH, and finding
    // sensible-editor then proves that it is preferred.
    for (const char* name : {"editor", "sensible-editor"}) {
        test_files::write_recorder(bin / name, log);
        // Without this the path found in the first pass would count as the installed editor and
        // end the second search at once.
        s.core.editor_path.clear();
        EXPECT_EQ(ask_editor(s), 0) << name;
        EXPECT_EQ(s.core.editor_path, (bin / name).string()) << name;  // sensible-editor first
        EXPECT_EQ(hl::keys_left(), 0u) << name;
    }
    // Uses the path left by the last pass, which shows that call_editor takes a full host path as
    // well as a DOS path or a bare name.
    EXPECT_EQ(call_editor(s, "C:\\NOTES\\AA031694.NT1"), 0);
    EXPECT_EQ(ran(), "sensible-editor [" + note_host() + "]\n");
    fs::remove(bin / "sensible-editor");
    fs::remove(bin / "editor");
    s.core.editor_path.clear();
    // With both programs gone the path question comes back, and this Esc answers it.
    hl::push_key(kit::KEY_ESC);
    EXPECT_EQ(ask_editor(s), -1);
    EXPECT_EQ(hl::keys_left(), 0u);
}

TEST_F(EditorTest, TextEditorCommandAsksForTheFile) {
    s.core.editor_path.clear();
    screens.clear();
    // Answers the three editor prompts: e as the path and two empty parameters. The k after it
    // closes the warning.
    hl::push_text("e\r\r\r");
    hl::push_key('k');
    look_then_key(kit::KEY_ENTER);  // an empty name: the editor without a file
    text_editor_command(s);
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_NE(screens[0].find("What file do you want to edit"), std::string::npos) << screens[0];
    EXPECT_EQ(ran(), "e\n");

    fs::remove(log);
    // The path given above is still set, so these keys go straight to the file prompt.
    hl::push_text("c:\\notes\\aa031694.nt1\r");
    text_editor_command(s);
    EXPECT_EQ(ran(), "e [" + note_host() + "]\n");

    // Esc at the file prompt, or no editor given: nothing runs.
    fs::remove(log);
    // The letter typed before Esc is dropped with the prompt and is not taken as a file name.
    hl::push_text("x\x1b");
    text_editor_command(s);
    s.core.editor_path.clear();
    hl::push_key(kit::KEY_ESC);
    text_editor_command(s);
    EXPECT_EQ(ran(), "");
    EXPECT_EQ(hl::keys_left(), 0u);
}

TEST_F(EditorTest, EditANoteRunsTheEditorOnTheChosenNote) {
    write("AA031794.NT2", "Tomorrow\r\n");
    test_files::write_recorder(bin / "addline", log, "printf 'Bring the ladder\\r\\n' >> \"$1\"");
    index_all();
    s.core.editor_path = "addline";

    // Esc at the pick list: no editor, nothing to redisplay.
    s.notes.current_note = 0;
    // Cleared so that Esc at the list can be seen to leave it alone, and so that the 1 expected
    // later must come from the edit.
    s.core.redisplay_requested = 0;
    look_then_key(kit::KEY_ESC);
    edit_note_command(s);
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_NE(screens[0].find("Choose a note to edit"), std::string::npos) << screens[0];
    EXPECT_EQ(ran(), "");
    EXPECT_EQ(s.core.redisplay_requested, 0);
    EXPECT_EQ(s.notes.current_note, 0);

    // The editor asked for first, Esc at both parameter prompts: they stay
    // empty and the second note is edited.
    s.core.editor_path.clear();
    hl::push_text("addline\r-n\x1b"
                  "+5\x1b");
    // The keys are used up in order: k closes the warning, then Down moves from the first note to
    // AA031794.NT2 and Enter picks it.
    hl::push_key('k');
    hl::push_key(kit::KEY_DOWN);
    hl::push_key(kit::KEY_ENTER);
    edit_note_command(s);
    EXPECT_EQ(hl::keys_left(), 0u);
    EXPECT_EQ(s.core.editor_before, "");
    EXPECT_EQ(s.core.editor_after, "");
    EXPECT_EQ(ran(), "addline [" + (dir / "AA031794.NT2").string() + "]\n");
    EXPECT_EQ(test_files::read_file(dir / "AA031794.NT2"), "Tomorrow\r\nBring the ladder\r\n");
    EXPECT_EQ(test_files::read_file(dir / "AA031694.NT1"), "Call the plumber\r\n");
    EXPECT_EQ(s.notes.current_note, 1);
    EXPECT_EQ(s.core.redisplay_requested, 1);
    // The note window shows the note as edited.
    EXPECT_EQ(rows(s.core.note_window, 0, 2), (std::vector<std::string>{" Tomorrow", " Bring the ladder", ""}));

    // No editor given: no pick list either.
    s.core.editor_path.clear();
    fs::remove(log);
    // A single Esc is enough for the path question; a pick list opened after it would wait for a
    // key that is not there.
    hl::push_key(kit::KEY_ESC);
    edit_note_command(s);
    EXPECT_EQ(hl::keys_left(), 0u);
    EXPECT_EQ(ran(), "");
}

}  // namespace
