// "kv --today" and "kv --list DATE": notes on standard output without a
// terminal, under a fixed date, leaving the note directory as it was.
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "kivel_fixture.h"

namespace {

using e2e::Captured;

class NoteListingE2E : public e2e::KivelE2E {
protected:
    void SetUp() override {
        KivelE2E::SetUp();
        if (IsSkipped()) return;
        note("AA031694.NT1", "Call Bob\r\n...\r\n");
        note("AB031694.NT2", "Dentist 3pm\r\n");
        note("AA032294.NT3", "Tuesday meeting\r\n");
        note("AB032394.NT1", "A week on\r\n");
        note("AC031794.NT1", "\x82t\x82 in Z\x81rich\r\n");  // CP437 bytes
    }

    // Every file below drive C with its bytes.
    std::map<std::string, std::string> snapshot() const {
        std::map<std::string, std::string> files;
        for (const auto& e : std::filesystem::recursive_directory_iterator(drives.drive('C'))) {
            if (!e.is_regular_file()) continue;
            std::ifstream in(e.path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            files[e.path().string()] = bytes.str();
        }
        return files;
    }

    Captured list(const std::string& program, std::vector<std::string> args) const {
        return e2e::run_captured(start(program, std::move(args)));
    }
};

TEST_F(NoteListingE2E, PrintsTheNotesOfADate) {
    // copy() always makes "kv": the day-before-month copy is moved aside first.
    const std::string kv_dmy = (drives.temp().path() / "kv-dmy").string();
    std::filesystem::rename(copy({"--day-before-month", "1"}), kv_dmy);
    const std::string kv = copy();
    const struct {
        std::string program;
        std::vector<std::string> args;
        int code;
        std::string out;
    } cases[] = {
        {kv,
         {"--today"},
         0,
         "Category AA:General Notes, priority A\n  Call Bob\n  ...\nCategory AB, priority B\n  Dentist 3pm\n"},
        {kv, {"--list", "3/18/94"}, 1, ""},
        {kv, {"--list", "Tu"}, 0, "Category AA:General Notes, priority C\n  Tuesday meeting\n"},
        {kv, {"--list", "+7"}, 0, "Category AB, priority A\n  A week on\n"},
        {kv, {"--today", "/C=AB"}, 0, "Category AB, priority B\n  Dentist 3pm\n"},
        {kv, {"/C=AB", "--list=16"}, 0, "Category AB, priority B\n  Dentist 3pm\n"},
        {kv, {"--list", "16", "/C=AA"}, 0, "Category AA:General Notes, priority A\n  Call Bob\n  ...\n"},
        {kv, {"--list", "March 17, 94"}, 0, "Category AC, priority A\n  \u00e9t\u00e9 in Z\u00fcrich\n"},
        {kv_dmy, {"--list", "16/3/94", "/C=AB"}, 0, "Category AB, priority B\n  Dentist 3pm\n"},
    };
    const auto before = snapshot();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program + " " + c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
        const Captured r = list(c.program, c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(snapshot(), before);  // nothing made, changed or deleted; no kivel.cat
    }
}

TEST_F(NoteListingE2E, RefusedDatesAndMissingPiecesEndWithTwo) {
    const std::string kv = copy();
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"--list", "13/45/94"}, "kv: \"13/45/94\" is not a date a note can have"},
        {{"--list", "1/1/1950"}, "kv: \"1/1/1950\" is not a date a note can have"},
        {{"--list"}, "kv: --list needs a DATE (see --help)"},
        {{"--today", "/D=Q:\\NOTES\\"}, "kv: ERROR: Installed KIVEL drive not found.  16"},
        {{"--today", "/D=C:\\GONE\\"}, "kv: ERROR: Base directory (\\GONE) not found."},
        // A word the command line cannot take runs nothing.
        {{"--today", "foo"}, "kv: ERROR: Unknown option /FOO"},
        {{"--today", "-x"}, "kv: ERROR: Unknown option /-X"},
        {{"--list", "Tu", "/C"}, "kv: ERROR: /C option without category code  1"},
        {{"--export-ics", "foo"}, "kv: ERROR: Unknown option /FOO"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        const Captured r = list(kv, c.args);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
    }
    // A refused date of any length is named in a line of its own size.
    const Captured long_date = list(kv, {"--list", std::string(100000, '7')});
    EXPECT_EQ(long_date.code, 2);
    EXPECT_EQ(long_date.err.substr(0, 30), "kv: \"" + std::string(25, '7')) << long_date.err.substr(0, 200);
    EXPECT_LT(long_date.err.size(), 300u) << long_date.err.substr(0, 200);

    // An unconfigured copy says how to configure it.
    const Captured r = list(e2e::build_path("kivel"), {"--today"});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("Use SETOPT.EXE or /D= option to set note directory!"), std::string::npos) << r.err;
}

// Before the first start of kv its default directory (C:\KIVEL\, that is
// ~/kivel) is not there: a login line "kv --today" finds no notes and
// makes nothing.
TEST_F(NoteListingE2E, TheDefaultDirectoryNotMadeYetHoldsNoNotes) {
    const std::string kv = (drives.temp().path() / "kv").string();
    ASSERT_EQ(e2e::run_quiet({e2e::build_path("setopt"), e2e::build_path("kivel"), kv, "--note-dir", "C:\\KIVEL\\"}),
              0);
    const auto before = snapshot();
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--today"}, std::vector<std::string>{"--list", "Tu"},
          std::vector<std::string>{"--note-dir", "~/kivel", "--today"}}) {
        SCOPED_TRACE(args.back());
        auto o = start(kv, args);
        o.env.emplace_back("HOME", drives.drive('C').string());
        const Captured r = e2e::run_captured(o);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
    }
    EXPECT_EQ(snapshot(), before);
    // A date it refuses is still refused.
    EXPECT_EQ(list(kv, {"--list", "13/45/94"}).code, 2);
}

TEST_F(NoteListingE2E, WorksIntoAPipeAndAFile) {
    const std::string kv = copy();
    const std::string file = (drives.temp().path() / "today.txt").string();
    const Captured r =
        e2e::run_captured(start("/bin/sh", {"-c", "\"$0\" --today | cat && \"$0\" --today >\"$1\"", kv, file}));
    EXPECT_EQ(r.code, 0) << r.err;
    const std::string expected =
        "Category AA:General Notes, priority A\n  Call Bob\n  ...\nCategory AB, priority B\n  Dentist 3pm\n";
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(drives.temp().read_file("today.txt").value_or(""), expected);
}

}  // namespace
