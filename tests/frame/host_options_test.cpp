// --help, --version and the rule that every other argument keeps its DOS
// meaning.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "frame_fixture.h"

namespace frame_test {
namespace {

// A FILE* whose text can be read back.
class Capture {
public:
    // The stream keeps its text in a buffer the C library allocates, and writes the buffer's
    // address and length into data_ and size_ whenever it is flushed or closed.
    Capture() : file_(open_memstream(&data_, &size_)) {}
    // Closing comes before freeing, because the close still flushes into the buffer and may move
    // it. The buffer belongs to the caller of open_memstream, so fclose does not release it.
    ~Capture() {
        if (file_ != nullptr) std::fclose(file_);
        std::free(data_);
    }
    std::FILE* file() { return file_; }
    // Without the flush, data_ and size_ could lag behind what was written. The result is a copy,
    // so it outlives the Capture.
    std::string text() {
        std::fflush(file_);
        return std::string(data_, size_);
    }

private:
    // Both members must stay declared above file_: members are initialised in declaration order,
    // and these initialisers would otherwise wipe what open_memstream had stored.
    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* file_;
};

struct HostRun {
    // Empty when run_host_options ran nothing and the program should go on to its screen;
    // otherwise the exit status.
    std::optional<int> code;
    std::string out, err;
};

// Runs one command line, with args[0] as the program name, against a table of options. The vector
// has no closing null pointer as a real argv has, so only the count marks its end.
HostRun run(std::vector<const char*> args, std::span<const HostOption> options = host_options()) {
    Capture out, err;
    HostRun r;
    r.code = run_host_options(static_cast<int>(args.size()), args.data(), out.file(), err.file(), options);
    r.out = out.text();
    r.err = err.text();
    return r;
}

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

class HostOptionsTest : public FrameTest {};

TEST_F(HostOptionsTest, EveryOtherArgumentIsLeftToTheDosOptions) {
    // Only a word that begins with "--" is a host option. "/C=--help" and "/--" hold the dashes
    // further in, and "-h" and "-" have just one.
    const std::vector<std::vector<const char*>> lines = {
        {"kv"},       {"kv", "/N"},        {"kv", "n"}, {"kv", "help"},
        {"kv", "-h"}, {"kv", "/C=--help"}, {"kv", "-"}, {"kv", "/--"},
    };
    for (const auto& line : lines) {
        SCOPED_TRACE(line.back());
        const HostRun r = run(line);
        EXPECT_FALSE(r.code.has_value());
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
    }
}

// A "--" word that is none of the options ends the program before the
// screen is taken, whatever else the line holds.
TEST_F(HostOptionsTest, UnknownHostOptionsAreRefusedWithTwo) {
    // An argument echoed is cut after 200 characters, a UTF-8 letter one.
    const std::string long_word = "--" + std::string(300, 'x');
    // Two dashes and 197 letters make 199 characters, so the first é is kept and the second is
    // cut. That é takes bytes 200 and 201, so a cut counted in bytes would split it.
    const std::string long_letters = "--" + std::string(197, 'x') + "\u00e9\u00e9";  // the first é is the 200th
    // The two rows that pair --foo with a known option show that the unknown word wins from either
    // side: neither --today before it nor --help after it gets to run.
    const struct {
        std::vector<const char*> args;
        std::string err;
    } cases[] = {
        {{"/usr/bin/kv", "--hlep"}, "kv: unknown option --hlep (see --help)\n"},
        {{"kv", "/N", "--Help"}, "kv: unknown option --Help (see --help)\n"},
        {{"kv", "--help=x"}, "kv: unknown option --help=x (see --help)\n"},
        {{"kv", "---help"}, "kv: unknown option ---help (see --help)\n"},
        {{"kv", "--"}, "kv: unknown option -- (see --help)\n"},
        {{"kv", "--today", "--foo"}, "kv: unknown option --foo (see --help)\n"},
        {{"kv", "--foo", "--help"}, "kv: unknown option --foo (see --help)\n"},
        {{"kv", long_word.c_str()}, "kv: unknown option --" + std::string(198, 'x') + "... (see --help)\n"},
        {{"kv", long_letters.c_str()}, "kv: unknown option --" + std::string(197, 'x') + "\u00e9... (see --help)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        const HostRun r = run(c.args);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
    }
}

TEST_F(HostOptionsTest, HelpNamesTheProgramAsStartedAndEveryOption) {
    for (const char* argv0 : {"/usr/bin/kv", "kivel"}) {
        SCOPED_TRACE(argv0);
        // For a name without a slash rfind gives npos, and npos + 1 wraps to 0, so "kivel" is kept
        // whole.
        const std::string name = std::string(argv0).substr(std::string(argv0).rfind('/') + 1);
        const HostRun r = run({argv0, "/C=AB", "--help"});
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(first_line(r.out),
                  "Usage: " + name + " [/D=C:\\DIR\\] [/C=AB] [/E=EDITOR] [/E1=TEXT] [/E2=TEXT] [/N]");
        // "/N " with its blank cannot match the usage line, which has "/N]", so it proves that the
        // switch has a description of its own.
        for (const char* text :
             {"/D=C:\\NOTES\\", "/C=AB", "/E=PATH", "/E1=TEXT", "/E2=TEXT", "/N ", "KIVEL_DRIVE_<L>", "KIVEL_PRINTER",
              "KIVEL_COM<n>", "ESCDELAY", "Exit status:", "\"kv --today\" in ~/.profile"}) {
            EXPECT_NE(r.out.find(text), std::string::npos) << text;
        }
        for (const HostOption& option : host_options()) {
            EXPECT_NE(r.out.find("  --" + std::string(option.name)), std::string::npos) << option.name;
        }
        // Walks the help line by line, at being the start of a line and end its newline, so that
        // no line is wider than 80 columns.
        std::size_t at = 0;
        for (std::size_t end; (end = r.out.find('\n', at)) != std::string::npos; at = end + 1) {
            EXPECT_LE(end - at, 80u) << r.out.substr(at, end - at);
        }
    }
}

TEST_F(HostOptionsTest, VersionIsTheTitleWindowsAndNamesTheInstalledDirectory) {
    apply_colours(s.settings);
    show_title_window(s.core);
    const std::string title = text_at(grab_screen(), 17, 59);  // "Version 5.15" in the window
    // This has to stop the test on a mismatch, since substr(8) below throws on a shorter text.
    ASSERT_EQ(title.rfind("Version ", 0), 0u) << title;
    // The number starts at index 8, after "Version ", and runs to the next blank or the end:
    // "Version 5.15" gives "5.15".
    const std::string version = title.substr(8, title.find(' ', 8) - 8);

    // This run must come before configure, which marks the parameter block as configured for the
    // rest of the test.
    HostRun r = run({"/usr/bin/kivel", "--version"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out,
              "kivel (KIVEL) " + version + "\nNot configured: give /D=C:\\DIR\\ or make a copy with kivel-setopt.\n");

    configure("C:\\NOTES\\");
    r = run({"kv", "--version", "--help"});  // the first one runs
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "kv (KIVEL) " + version + "\nInstalled note directory: C:\\NOTES\\\n");
}

TEST_F(HostOptionsTest, OutputThatCannotBeWrittenEndsWithOne) {
    std::FILE* full = std::fopen("/dev/full", "w");
    if (full == nullptr) GTEST_SKIP() << "no /dev/full here";
    Capture err;
    const char* args[] = {"kv", "--help"};
    // Called directly because run would put its own stream in place of the full device. The status
    // is taken before fclose, so the failure has to be noticed inside the call, although stdio may
    // buffer the text until a flush.
    EXPECT_EQ(run_host_options(2, args, full, err.file()), 1);
    std::fclose(full);
    EXPECT_EQ(first_line(err.text()), "kv: cannot write the output: No space left on device");
}

// A row with a value, as later options have them: the value follows "=" or
// is the next argument, and the other arguments are handed on in order.
HostRequest seen;
// Keeps the request for the test to look at. Its arguments are views of the words on the command
// line, which are literals here and so outlive the call; its out stream is closed once run
// returns. The status 5 differs from the 0, 1 and 2 of the built-in outcomes.
int remember(const HostRequest& request) {
    seen = request;
    std::fputs("ran\n", request.out);
    return 5;
}
constexpr HostOption WITH_VALUE[] = {{"list", "DATE", "notes of a date", remember}};

TEST_F(HostOptionsTest, AnOptionWithAValue) {
    struct Case {
        std::vector<const char*> args;
        std::string value;
        std::vector<std::string_view> dos;
    };
    // The word after --list is its value even if it looks like an option, as in the third row.
    // "--list=" gives an empty value and still runs, while a bare --list at the end of the line is
    // refused.
    const Case cases[] = {
        {{"kv", "--list", "Tu"}, "Tu", {}},
        {{"kv", "/C=AB", "--list=+7", "n"}, "+7", {"/C=AB", "n"}},
        {{"kv", "--list", "--list"}, "--list", {}},
        {{"kv", "--list="}, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        // Cleared for each row, so that a handler that did not run cannot pass on the values of
        // the row before.
        seen = {};
        const HostRun r = run(c.args, WITH_VALUE);
        EXPECT_EQ(r.code, 5);
        EXPECT_EQ(r.out, "ran\n");
        EXPECT_EQ(std::string(seen.value), c.value);
        EXPECT_EQ(seen.dos_arguments, c.dos);
        EXPECT_EQ(seen.program, "kv");
    }
    const HostRun r = run({"/bin/kv", "/N", "--list"}, WITH_VALUE);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "kv: --list needs a DATE (see --help)\n");
}

// Dates beside another option are its dates, whatever the order; only one
// option runs, and one that names only dates cannot run alone.
int ran_export(const HostRequest& request) {
    seen = request;
    return 7;
}
int ran_list(const HostRequest& request) {
    seen = request;
    return 8;
}
// The last field marks the options that may accompany another one. "days" has no handler, so it
// needs a partner, while "list" can either run by itself or lend its date to export-ics.
constexpr HostOption WITH_DATES[] = {
    {"list", "DATE", "notes of a date", ran_list, true},
    {"days", "N", "days", nullptr, true},
    {"export-ics", "", "calendar", ran_export},
    {"help", "", "help", remember},
};

TEST_F(HostOptionsTest, DatesGoWithTheOptionThatRuns) {
    using Given = std::vector<std::pair<std::string_view, std::string_view>>;
    struct Case {
        std::vector<const char*> args;
        std::optional<int> code;
        Given given;
        std::vector<std::string_view> dos;
    };
    // The status tells which handler ran: 7 is the export, 8 the list. The given pairs keep the
    // order of the command line. In the fourth row --export-ics comes first and runs, so --help is
    // not among them but is handed on with the DOS arguments.
    const Case cases[] = {
        {{"kv", "--export-ics", "--list", "Tu", "--days=7"},
         7,
         {{"export-ics", ""}, {"list", "Tu"}, {"days", "7"}},
         {}},
        {{"kv", "--days", "3", "/C=AB", "--list=16", "--export-ics"},
         7,
         {{"days", "3"}, {"list", "16"}, {"export-ics", ""}},
         {"/C=AB"}},
        {{"kv", "--list", "16", "--days", "2"}, 8, {{"list", "16"}, {"days", "2"}}, {}},
        {{"kv", "--export-ics", "--help", "--list", "1"}, 7, {{"export-ics", ""}, {"list", "1"}}, {"--help"}},
        {{"kv", "--days", "2"}, 2, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        seen = {};
        const HostRun r = run(c.args, WITH_DATES);
        EXPECT_EQ(r.code, c.code);
        // No handler runs for a refused line, so seen has nothing to compare.
        if (c.code == 2) {
            EXPECT_EQ(r.err, "kv: --days goes with --today or --list (see --help)\n");
            continue;
        }
        EXPECT_EQ(seen.given, c.given);
        EXPECT_EQ(seen.dos_arguments, c.dos);
    }
    seen = {};
    run({"kv", "--list", "9", "--export-ics"}, WITH_DATES);
    // An option that was not on the line gives nullopt, which keeps it apart from one given with
    // an empty value.
    EXPECT_EQ(given_value(seen, "list"), std::optional<std::string_view>("9"));
    EXPECT_EQ(given_value(seen, "days"), std::nullopt);
}

// --note-dir is a setting for the run, with the screen or with a listing.
TEST_F(HostOptionsTest, NoteDirIsASettingForTheScreenAndTheListings) {
    // A host directory is taken whole, longer than the block's field.
    const std::string long_dir = "/srv/" + std::string(85, 'n');
    const struct {
        std::vector<const char*> args;
        std::string note_dir;
        std::vector<std::string_view> dos;
    } cases[] = {
        {{"kv", "--note-dir", "~/Work Notes"}, "~/Work Notes", {}},
        {{"kv", "/C=AB", "--note-dir=/srv/notes", "n"}, "/srv/notes", {"/C=AB", "n"}},
        {{"kv", "--note-dir", "D:\\NOTES\\", "--note-dir", "C:\\X\\"}, "C:\\X\\", {}},  // the last counts
        {{"kv", "--note-dir", long_dir.c_str()}, long_dir, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        Capture out, err;
        // Receives the settings when no option runs and the screen is to start; run has no
        // parameter for it, hence the direct call.
        HostRequest screen{};
        EXPECT_EQ(run_host_options(static_cast<int>(c.args.size()), c.args.data(), out.file(), err.file(),
                                   host_options(), &screen),
                  std::nullopt);
        EXPECT_EQ(std::string(screen.note_dir), c.note_dir);
        EXPECT_EQ(screen.dos_arguments, c.dos);
        EXPECT_EQ(err.text(), "");
    }
    seen = {};
    // Takes the last row of the real table as --note-dir, so a row added after that one would
    // break this test.
    const HostOption with_list[] = {WITH_VALUE[0], host_options().back()};
    EXPECT_EQ(run({"kv", "--list", "Tu", "--note-dir", "~/n"}, with_list).code, 5);
    EXPECT_EQ(seen.note_dir, "~/n");

    // Unlike "--list=" above, an empty directory counts as a missing value.
    const struct {
        std::vector<const char*> args;
        std::string err;
    } refused[] = {
        {{"kv", "--note-dir"}, "kv: --note-dir needs a DIR (see --help)\n"},
        {{"kv", "--note-dir="}, "kv: --note-dir needs a DIR (see --help)\n"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.args.back());
        const HostRun r = run(c.args);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.err, c.err);
    }
}

}  // namespace
}  // namespace frame_test
