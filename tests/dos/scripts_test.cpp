// Which interpreters take DOS switches, and how a script for one is found.
#include "dos/fixture.h"

namespace {

// The decision rests on the last path component alone, after either kind of slash, ignoring case
// and an .EXE or .COM ending: "C:\\DOS\\4DOS.EXE" is judged as 4DOS. The whole name must match, so
// "commander" is refused although it begins with "command".
TEST(InterpreterKind, DosStyleByItsFileName) {
    struct Case {
        const char* interpreter;
        bool dos_style;
    } cases[] = {
        {"C:\\COMMAND.COM", true},
        {"/opt/dos/command.com", true},
        {"CMD", true},
        {"C:\\DOS\\4DOS.EXE", true},
        {"command", true},
        {"/bin/sh", false},
        {"/usr/bin/bash", false},
        {"zsh", false},
        {"/usr/local/bin/commander", false},
        {".com", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(dos::dos_style_interpreter(c.interpreter), c.dos_style) << c.interpreter;
}

class ScriptsTest : public DosTest {};

TEST_F(ScriptsTest, ScriptNeedsOnlyToBeReadable) {
    write("tools/ed.bat", "echo\n");  // not executable
    write("bin/Run.Bat", "echo\n");
    // A directory can be readable too, so it has to be refused for its type.
    make_dir("tools/dir.bat");
    // Only bin is on PATH: the bare RUN.BAT is found there and comes back as Run.Bat, its spelling
    // on disk, while ED.BAT in tools needs a path.
    env.set("PATH", (root / "bin").string());
    const std::string ed = (root / "tools/ed.bat").string();
    struct Case {
        std::string script;
        std::optional<std::string> found;
    } cases[] = {
        {"C:\\TOOLS\\ED.BAT", ed},  // DOS path, case ignored
        {"\\tools\\ed.bat", ed},
        {(root / "tools/ed.bat").string(), ed},  // host path, as typed
        {(root / "TOOLS/ED.BAT").string(), std::nullopt},
        {"RUN.BAT", (root / "bin/Run.Bat").string()},  // on PATH
        {"C:\\TOOLS\\DIR.BAT", std::nullopt},
        {"C:\\TOOLS\\NONE.BAT", std::nullopt},
        {"ED.BAT", std::nullopt},  // not on PATH
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(dos::find_script(c.script), c.found) << c.script;
}

}  // namespace
