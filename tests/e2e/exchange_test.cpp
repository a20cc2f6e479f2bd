// The notes and the phone list to and from the organisers and address
// books users have, through those programs themselves (calcurse, abook),
// the days-ahead listing, and files no import may take.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <unistd.h>

#include "kivel_fixture.h"

namespace {

namespace fs = std::filesystem;
using e2e::Captured;

bool on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && access((fs::path(dir) / program).c_str(), X_OK) == 0) return true;
    return false;
}

class ExchangeE2E : public e2e::KivelE2E {
protected:
    std::string kv;
    fs::path work;

    void SetUp() override {
        KivelE2E::SetUp();
        if (IsSkipped()) return;
        kv = copy();
        work = drives.temp().path() / "work";
        fs::create_directories(work);
        note("AA031694.NT1", "Call Bob\r\n...\r\n");
        note("AB031794.NT2", "Dentist 3pm\r\nbring \x82t\x82 card\r\n...\r\nsecond write\r\n...\r\n");
        note("AA032094.NT5", "lf only\nno end");  // as an editor may leave it
        note("AC040194.NT3", "caf\xc3\xa9 in UTF-8\r\n...\r\n");
        note("AA051594.NT4", "in May\r\n...\r\n");
    }

    Captured run(std::vector<std::string> args, std::string_view input = {}) const {
        return e2e::run_captured(start(kv, std::move(args)), input);
    }
    // The same, for a peak memory that says what the program holds: a
    // sanitized build keeps freed memory in quarantine, here kept small.
    Captured run_measured(std::vector<std::string> args) const {
        e2e::Options o = start(kv, std::move(args));
        o.env.emplace_back("ASAN_OPTIONS", "verify_asan_link_order=0:quarantine_size_mb=4");
        return e2e::run_captured(o);
    }
    // Another program, in the work folder, with its own home.
    Captured peer(std::vector<std::string> argv) const {
        e2e::Options o;
        o.argv = std::move(argv);
        o.cwd = work;
        o.env = {{"HOME", work.string()}, {"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}};
        return e2e::run_captured(o);
    }
    void write_work(const std::string& name, const std::string& bytes) const {
        std::ofstream(work / name, std::ios::binary) << bytes;
    }
    std::string read(const fs::path& path) const {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    std::map<std::string, std::string> files(const fs::path& dir) const {
        std::map<std::string, std::string> out;
        if (!fs::exists(dir)) return out;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.is_regular_file()) out[e.path().filename().string()] = read(e.path());
        return out;
    }
};

// The iCalendar libraries are loaded only by the commands that use them:
// the screen and the listing map neither libical nor ICU, an export does.
TEST_F(ExchangeE2E, OnlyTheICalendarCommandsLoadLibical) {
    const auto calendar_libraries = [](pid_t pid) {
        std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
        std::vector<std::string> found;
        for (std::string line; std::getline(maps, line);)
            if (line.find("/libical") != std::string::npos || line.find("/libicu") != std::string::npos)
                found.push_back(line);
        return found;
    };
    {
        e2e::Terminal t(start(kv));
        ASSERT_TRUE(main_menu(t));
        EXPECT_EQ(calendar_libraries(t.pid()), std::vector<std::string>{});
    }
    // Nor does the program file ask for them, so no listing loads them.
    const Captured ldd = e2e::run_captured(start("/usr/bin/ldd", {kv}));
    EXPECT_EQ(ldd.out.find("libical"), std::string::npos) << ldd.out;
    EXPECT_EQ(ldd.out.find("libicu"), std::string::npos) << ldd.out;
    const Captured module = e2e::run_captured(start("/usr/bin/ldd", {e2e::build_path("kivel-ical.so")}));
    EXPECT_NE(module.out.find("libical"), std::string::npos) << module.out;
    const Captured exported = run({"--export-ics"});
    EXPECT_EQ(exported.code, 0) << exported.err;
    EXPECT_NE(exported.out.find("SUMMARY:Call Bob"), std::string::npos);
}

TEST_F(ExchangeE2E, DaysAheadEachUnderItsDate) {
    Captured r = run({"--today", "--days", "7"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "Wednesday  03/16/1994\nCategory AA:General Notes, priority A\n  Call Bob\n  ...\n"
              "\nThursday  03/17/1994\nCategory AB, priority B\n  Dentist 3pm\n  bring \u00e9t\u00e9 card\n  ...\n"
              "  second write\n  ...\n"
              "\nSunday  03/20/1994\nCategory AA:General Notes, priority E\n  lf only\n  no end\n");
    r = run({"--list", "3/21/94", "--days=2"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    r = run({"--days", "366", "--list", "May 15, 94", "/C=AA"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "Sunday  05/15/1994\nCategory AA:General Notes, priority D\n  in May\n  ...\n");
    for (const char* bad : {"0", "367", "-1", "7x", ""}) {
        SCOPED_TRACE(bad);
        r = run({"--today", "--days", bad});
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.err, std::string("kv: --days takes a number of days from 1 to 366, not \"") + bad + "\"\n");
    }
    r = run({"--days", "7"});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "kv: --days goes with --today or --list (see --help)\n");
}

TEST_F(ExchangeE2E, CalcurseShowsTheExportedNotesOnTheirDates) {
    if (!on_path("calcurse")) GTEST_SKIP() << "calcurse is not installed (scripts/install-deps.sh)";
    const Captured ics = run({"--export-ics", "--list", "3/16/94", "--days", "5"});
    ASSERT_EQ(ics.code, 0) << ics.err;
    EXPECT_EQ(ics.out.find("in May"), std::string::npos);  // outside the days asked for
    write_work("notes.ics", ics.out);
    const Captured in = peer({"calcurse", "-D", (work / "cal").string(), "-i", "notes.ics"});
    ASSERT_EQ(in.code, 0) << in.out << in.err;
    // The two notes of one file are two events.
    EXPECT_NE(in.out.find("0 apps / 4 events / 0 todos / 0 skipped"), std::string::npos) << in.out;
    const Captured shown = peer({"calcurse", "-D", (work / "cal").string(), "-Q", "--from", "03/16/1994", "--days", "5",
                                 "--format-event", "%m|%N\n"});
    EXPECT_EQ(shown.code, 0) << shown.err;
    // calcurse indents a note by a TAB and ends each day with blank lines.
    EXPECT_EQ(
        shown.out,
        "03/16/94:\nCall Bob|\tCall Bob\n\n\n\n"
        "03/17/94:\nDentist 3pm|\tDentist 3pm\n\tbring \u00e9t\u00e9 card\n\n\nsecond write|\tsecond write\n\n\n\n"
        "03/20/94:\nlf only|\tlf only\n\tno end\n\n\n");
}

// Out to calcurse and back, as the README shows it: calcurse keeps neither
// the UID nor the category nor the priority, and still nothing is added.
TEST_F(ExchangeE2E, TheCalcurseRoundTripAddsNothing) {
    if (!on_path("calcurse")) GTEST_SKIP() << "calcurse is not installed (scripts/install-deps.sh)";
    const Captured ics = run({"--export-ics"});
    ASSERT_EQ(ics.code, 0) << ics.err;
    write_work("notes.ics", ics.out);
    const Captured in = peer({"calcurse", "-D", (work / "cal").string(), "-i", "notes.ics"});
    ASSERT_EQ(in.code, 0) << in.out << in.err;
    const Captured back = peer({"calcurse", "-D", (work / "cal").string(), "--export=ical"});
    ASSERT_EQ(back.code, 0) << back.err;
    ASSERT_EQ(back.out.find("X-KIVEL"), std::string::npos);
    write_work("cal.ics", back.out);
    const auto before = files(notes);
    const Captured r = run({"--import-ics", (work / "cal.ics").string()});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, (work / "cal.ics").string() + ": 0 notes added, 6 already there\n");
    EXPECT_EQ(files(notes), before);
}

// An import reads a stream as it reads a file, though it reads it twice:
// "-" and /dev/stdin from a pipe, for calendars and cards alike.
TEST_F(ExchangeE2E, ImportsReadStandardInputFromAPipe) {
    const Captured ics = run({"--export-ics"});
    ASSERT_EQ(ics.code, 0) << ics.err;
    const auto before = files(notes);
    for (const std::string name : {"-", "/dev/stdin"}) {
        SCOPED_TRACE(name);
        fs::remove_all(notes);
        fs::create_directories(notes);
        const Captured r = run({"--import-ics", name}, ics.out);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out.substr(0, name.size() + 2), name + ": ") << r.out;
        EXPECT_EQ(files(notes).count("AB031794.NT2"), 1u);
        EXPECT_EQ(files(notes)["AB031794.NT2"], before.at("AB031794.NT2"));
    }
    const Captured cards =
        run({"--import-vcf", "-"}, "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Lee\r\nTEL:555-1234\r\nEND:VCARD\r\n");
    EXPECT_EQ(cards.code, 0) << cards.err;
    EXPECT_EQ(cards.out, "-: 1 line added to the phone list, 0 already there\n");
    const Captured dir = run({"--import-ics", work.string()});
    EXPECT_EQ(dir.code, 2);
    EXPECT_NE(dir.err.find("cannot be read"), std::string::npos) << dir.err;
}

TEST_F(ExchangeE2E, AnOrganisersExportBecomesNotesOnTheRightDates) {
    if (!on_path("calcurse")) GTEST_SKIP() << "calcurse is not installed (scripts/install-deps.sh)";
    fs::create_directories(work / "cal");
    write_work("cal/apts", "03/18/1994 @ 09:30 -> 03/18/1994 @ 10:15 |Dentist\n"
                           "03/22/1994 @ 14:00 -> 03/22/1994 @ 15:00 {1D -> 03/24/1994} |Standup\n"
                           "03/21/1994 [1] Spring \u00e0 Paris\n"
                           "01/01/1985 [1] Too old\n");
    write_work("cal/todo", "[3] Buy milk\n");
    const Captured out = peer({"calcurse", "-D", (work / "cal").string(), "--export=ical"});
    ASSERT_EQ(out.code, 0) << out.err;
    write_work("cal.ics", out.out);
    fs::remove_all(notes);
    fs::create_directories(notes);

    const Captured r = run({"--import-ics", (work / "cal.ics").string()});
    EXPECT_EQ(r.code, 1);  // two of them are not taken
    EXPECT_EQ(r.out, (work / "cal.ics").string() + ": 5 notes added, 0 already there\n");
    EXPECT_NE(r.err.find(": \"Too old\": not taken: its date 01/01/1985 lies outside 1987 to 2086\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(": \"Buy milk\": not taken: a to-do without a date\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("kv: " + (work / "cal.ics").string() + ": 2 events not taken as they were (see above)\n"),
              std::string::npos)
        << r.err;
    const std::map<std::string, std::string> want = {
        {"AA031894.NT3", "09:30-10:15 Dentist\r\n...\r\n"},
        {"AA032194.NT3", "Spring \x85 Paris\r\n...\r\n"},  // in CP437
        {"AA032294.NT3", "14:00-15:00 Standup\r\n...\r\n"},
        {"AA032394.NT3", "14:00-15:00 Standup\r\n...\r\n"},
        {"AA032494.NT3", "14:00-15:00 Standup\r\n...\r\n"},
    };
    EXPECT_EQ(files(notes), want);
    // The listing shows them as notes of their dates.
    const Captured listed = run({"--list", "3/22/94"});
    EXPECT_EQ(listed.out, "Category AA:General Notes, priority C\n  14:00-15:00 Standup\n  ...\n");
}

TEST_F(ExchangeE2E, ExportAndImportGiveTheSameNoteFilesByteForByte) {
    const Captured ics = run({"--export-ics"});
    ASSERT_EQ(ics.code, 0) << ics.err;
    write_work("all.ics", ics.out);
    const auto before = files(notes);

    // Into an empty note directory: the same names and bytes, nothing else.
    fs::create_directories(drives.drive('C') / "other");
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        const Captured r = run({"--import-ics", (work / "all.ics").string(), "/D=C:\\OTHER\\"});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, (work / "all.ics").string() +
                             (pass == 0 ? ": 6 notes added, 0 already there\n" : ": 0 notes added, 6 already there\n"));
        EXPECT_EQ(files(drives.drive('C') / "other"), before);
    }
    // Into the directory it came from: nothing is added.
    const Captured r = run({"--import-ics", (work / "all.ics").string()});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(files(notes), before);
}

TEST_F(ExchangeE2E, AbookReadsThePhoneListsNamesAndNumbers) {
    if (!on_path("abook")) GTEST_SKIP() << "abook is not installed (scripts/install-deps.sh)";
    note("PHONE.KVL", "Joe Smith 555-1212  plumber |  evenings only\r\n"
                      "Ann Caf\x82 (612) 555-1313 friend, old; school\r\n"
                      "NoNumber just info\r\n\r\nBob 1234\r\n");
    const Captured vcf = run({"--export-vcf"});
    ASSERT_EQ(vcf.code, 0) << vcf.err;
    write_work("book.vcf", vcf.out);
    const Captured book = peer({"abook", "--convert", "--informat", "vcard", "--infile", "book.vcf", "--outformat",
                                "custom", "--outformatstr", "{name}={phone}"});
    EXPECT_EQ(book.code, 0) << book.err;
    EXPECT_EQ(book.out, "Joe Smith=555-1212\nAnn Caf\u00e9=(612)\nNoNumber=\nBob=1234\n");

    // Back into another list: one line per card, twice adds nothing.
    fs::create_directories(drives.drive('C') / "other");
    for (int pass = 0; pass < 2; ++pass) {
        const Captured r = run({"--import-vcf", (work / "book.vcf").string(), "/D=C:\\OTHER\\"});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out,
                  (work / "book.vcf").string() + (pass == 0 ? ": 4 lines added to the phone list, 0 already there\n"
                                                            : ": 0 lines added to the phone list, 4 already there\n"));
    }
    EXPECT_EQ(read(drives.drive('C') / "other" / "PHONE.KVL"),
              "Joe Smith 555-1212 plumber |  evenings only\r\nAnn Caf\x82 (612) 555-1313 friend, old; school\r\n"
              "NoNumber just info\r\nBob 1234\r\n");
}

TEST_F(ExchangeE2E, AnAbookExportJoinsThePhoneListAsItsOwnLines) {
    if (!on_path("abook")) GTEST_SKIP() << "abook is not installed (scripts/install-deps.sh)";
    write_work("addressbook", "[format]\nprogram=abook\nversion=0.6.1\n\n[0]\nname=Eve Adams\nphone=+44 20 7946 0018\n"
                              "notes=neighbour\n\n[1]\nname=Ot\u00e9ro \u20ac\nmobile=0612-3456\n");
    const Captured out = peer({"abook", "--convert", "--infile", "addressbook", "--outformat", "vcard"});
    ASSERT_EQ(out.code, 0) << out.err;
    write_work("abook.vcf", out.out);
    note("PHONE.KVL", "Joe Smith 555-1212 plumber\r\n");
    const Captured r = run({"--import-vcf", (work / "abook.vcf").string()});
    EXPECT_EQ(r.code, 1) << r.err;  // the "+" and the euro sign are reported
    EXPECT_NE(r.err.find(": \"Eve Adams\": its number \"+44 20 7946 0018\" is kept as 44-20-7946-0018\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(": kept in UTF-8: CP437 cannot hold all of its text\n"), std::string::npos) << r.err;
    EXPECT_EQ(*read_note("PHONE.KVL"),
              "Joe Smith 555-1212 plumber\r\nEve Adams 44-20-7946-0018 neighbour\r\nOt\u00e9ro \u20ac 0612-3456\r\n");
}

// khard's address book is a folder of cards, one a file.
TEST_F(ExchangeE2E, KhardListsEveryExportedCardWithItsNumber) {
    if (!on_path("khard")) GTEST_SKIP() << "khard is not installed (scripts/install-deps.sh)";
    note("PHONE.KVL", "Joe Smith 555-1212 plumber\r\nAnn Caf\x82 (612) 555-1313\r\nBob 1234\r\nBob 1234\r\n");
    const Captured vcf = run({"--export-vcf"});
    ASSERT_EQ(vcf.code, 0) << vcf.err;
    fs::create_directories(work / "cards");
    int n = 0;
    for (std::size_t at = 0, end; (end = vcf.out.find("END:VCARD\r\n", at)) != std::string::npos; at = end + 11)
        write_work("cards/" + std::to_string(++n) + ".vcf", vcf.out.substr(at, end + 11 - at));
    ASSERT_EQ(n, 4);
    fs::create_directories(work / ".config" / "khard");
    write_work(".config/khard/khard.conf", "[addressbooks]\n[[book]]\npath = " + (work / "cards").string() + "\n");
    const Captured listed = peer({"khard", "phone", "--parsable"});
    EXPECT_EQ(listed.code, 0) << listed.err;
    EXPECT_EQ(listed.err, "");  // no card without a UID
    std::vector<std::string> lines;
    std::stringstream rows(listed.out);
    for (std::string row; std::getline(rows, row);) lines.push_back(row);
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"(612)\tAnn Caf\u00e9\thome", "1234\tBob\thome", "1234\tBob\thome",
                                               "555-1212\tJoe Smith\thome"}));
}

// khal and KIVEL show a calendar on the same days: a trip over three days,
// a daily meeting with one day moved and one cancelled, and the export.
TEST_F(ExchangeE2E, KhalAndKivelShowACalendarOnTheSameDays) {
    if (!on_path("khal")) GTEST_SKIP() << "khal is not installed (scripts/install-deps.sh)";
    fs::create_directories(work / "cal");
    fs::create_directories(work / ".config" / "khal");
    write_work(".config/khal/config", "[calendars]\n[[home]]\npath = " + (work / "cal").string() +
                                          "\n[locale]\ntimeformat = %H:%M\ndateformat = %m/%d/%y\n"
                                          "longdateformat = %m/%d/%y\ndatetimeformat = %m/%d/%y %H:%M\n"
                                          "longdatetimeformat = %m/%d/%y %H:%M\n");
    write_work("in.ics", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n"
                         "BEGIN:VEVENT\r\nUID:trip\r\nDTSTART;VALUE=DATE:19940324\r\nDTEND;VALUE=DATE:19940327\r\n"
                         "SUMMARY:Trip\r\nEND:VEVENT\r\n"
                         "BEGIN:VEVENT\r\nUID:standup\r\nDTSTART:19940321T090000\r\nDTEND:19940321T091500\r\n"
                         "RRULE:FREQ=DAILY;COUNT=3\r\nSUMMARY:Standup\r\nEND:VEVENT\r\n"
                         "BEGIN:VEVENT\r\nUID:standup\r\nRECURRENCE-ID:19940322T090000\r\nDTSTART:19940322T140000\r\n"
                         "DTEND:19940322T141500\r\nSUMMARY:Standup\r\nEND:VEVENT\r\n"
                         "BEGIN:VEVENT\r\nUID:standup\r\nRECURRENCE-ID:19940323T090000\r\nDTSTART:19940323T090000\r\n"
                         "STATUS:CANCELLED\r\nSUMMARY:Standup\r\nEND:VEVENT\r\n"
                         "END:VCALENDAR\r\n");
    const Captured in = peer({"khal", "import", "--batch", "in.ics"});
    ASSERT_EQ(in.code, 0) << in.out << in.err;
    const Captured khal = peer({"khal", "list", "--day-format", "", "--format",
                                "{start-date} {start-time} {status}{title}", "03/21/94", "7d"});
    ASSERT_EQ(khal.code, 0) << khal.err;
    // khal lists the cancelled day as cancelled; KIVEL leaves it out.
    EXPECT_EQ(khal.out, "03/21/94 09:00 Standup\n03/22/94 14:00 Standup\n03/23/94 09:00 CANCELLED Standup\n"
                        "03/24/94  Trip\n03/24/94  Trip\n03/24/94  Trip\n");

    fs::remove_all(notes);
    fs::create_directories(notes);
    const Captured r = run({"--import-ics", (work / "in.ics").string()});
    EXPECT_EQ(r.code, 0) << r.err;
    const std::map<std::string, std::string> want = {
        {"AA032194.NT3", "09:00-09:15 Standup\r\n...\r\n"},
        {"AA032294.NT3", "14:00-14:15 Standup\r\n...\r\n"},
        {"AA032494.NT3", "Trip\r\n...\r\n"},
        {"AA032594.NT3", "Trip\r\n...\r\n"},
        {"AA032694.NT3", "Trip\r\n...\r\n"},
    };
    auto got = files(notes);
    got.erase("kivel.cat");
    EXPECT_EQ(got, want);

    // And KIVEL's own export goes into khal on the notes' dates.
    const Captured ics = run({"--export-ics"});
    write_work("notes.ics", ics.out);
    fs::remove_all(work / "cal");
    fs::create_directories(work / "cal");
    const Captured back = peer({"khal", "import", "--batch", "notes.ics"});
    ASSERT_EQ(back.code, 0) << back.out << back.err;
    const Captured listed =
        peer({"khal", "list", "--day-format", "", "--format", "{start-date} {title}", "03/21/94", "7d"});
    EXPECT_EQ(listed.out, "03/21/94 09:00-09:15 Standup\n03/22/94 14:00-14:15 Standup\n03/24/94 Trip\n"
                          "03/25/94 Trip\n03/26/94 Trip\n");
}

// Files an import must refuse whole or take only in part, in bounded memory.
TEST_F(ExchangeE2E, HostileFilesGetAClearMessageAndChangeNothing) {
    const auto before = files(notes);
    const std::string event = "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:19940317\r\nSUMMARY:e\r\nEND:VEVENT\r\n";
    const std::string cal = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
    {
        std::ofstream many(work / "many.ics", std::ios::binary);
        many << cal;
        for (int i = 0; i < 1000000; ++i) many << event;
        many << "END:VCALENDAR\r\n";
    }
    const Captured ics = run({"--export-ics"});
    write_work("cut.ics", ics.out.substr(0, ics.out.size() / 2));
    write_work("junk.ics", read(kv));  // a program file
    write_work("junk.vcf", read(kv));
    write_work("cut.vcf", "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Ann\r\nTEL:5551212\r\n");
    const struct {
        const char* file;
        const char* option;
        std::string err_end;
    } cases[] = {
        {"many.ics", "--import-ics", ": more than 10000 notes in one import; nothing was imported\n"},
        {"cut.ics", "--import-ics", ": it is cut short; nothing was imported\n"},
        {"junk.ics", "--import-ics",
         ": not an iCalendar file: it does not begin with BEGIN:VCALENDAR; nothing was imported\n"},
        {"junk.vcf", "--import-vcf", ": not a vCard file: it does not begin with BEGIN:VCARD; nothing was imported\n"},
        {"cut.vcf", "--import-vcf",
         ": the file ends inside the card of line 1: it is cut short; nothing was imported\n"},
        {"missing.ics", "--import-ics", ": cannot be read: No such file or directory\n"},
        {".", "--import-vcf", ": cannot be read: Is a directory\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const Captured r = run_measured({c.option, (work / c.file).string()});
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(r.err.ends_with(c.err_end)) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_LT(r.max_rss_kb, 200 * 1024);
        EXPECT_EQ(files(notes), before);
    }

    // 100 MB in one event: that event is left out, the other one taken, and
    // the memory stays far below the file's size.
    {
        std::ofstream big(work / "big.ics", std::ios::binary);
        big << cal << "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:19940318\r\nSUMMARY:huge\r\nDESCRIPTION:";
        const std::string line(74, 'x');
        for (int i = 0; i < 100 * 1024 * 1024 / 77; ++i) big << line << "\r\n ";
        big << "\r\nEND:VEVENT\r\n" << event << "END:VCALENDAR\r\n";
    }
    const Captured r = run_measured({"--import-ics", (work / "big.ics").string()});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, (work / "big.ics").string() + ": 1 note added, 0 already there\n");
    EXPECT_NE(r.err.find(":3: not taken: it is larger than 256 KiB\n"), std::string::npos) << r.err;
    EXPECT_LT(r.max_rss_kb, 200 * 1024);
    EXPECT_FALSE(fs::exists(notes / "AA031894.NT3"));
    EXPECT_EQ(read(notes / "AA031794.NT3"), "e\r\n...\r\n");
    fs::remove(work / "big.ics");
    fs::remove(work / "many.ics");
}

// Many notes of KIVEL's own export, each with large bytes of its own: what
// the import keeps to know the notes it wrote does not grow with them. Four
// times the notes (some 20 MB more written) cost next to no more memory, in
// a plain build and a sanitized one alike.
TEST_F(ExchangeE2E, LargeOwnNotesKeepTheImportSmall) {
    const std::string line(80000, 'x');
    const auto base64 = [](const std::string& bytes) {
        static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string out;
        for (std::size_t i = 0; i < bytes.size(); i += 3) {
            unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
            if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
            if (i + 2 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 2]);
            out += digits[v >> 18 & 63];
            out += digits[v >> 12 & 63];
            out += i + 1 < bytes.size() ? digits[v >> 6 & 63] : '=';
            out += i + 2 < bytes.size() ? digits[v & 63] : '=';
        }
        return out;
    };
    const std::string file = base64("big\r\n" + line + "\r\n...\r\n");
    // The peak memory of importing `count` such notes, one a day, into a new note directory.
    const auto peak_for = [&](int count) {
        std::vector<std::string> names;
        {
            std::ofstream cal(work / "big.ics", std::ios::binary);
            cal << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
            for (int i = 0; i < count; ++i) {
                const int year = 95 + i / 336, month = i / 28 % 12 + 1, day = i % 28 + 1;
                char date[32], name[32];
                std::snprintf(date, sizeof date, "19%02d%02d%02d", year, month, day);
                std::snprintf(name, sizeof name, "AB%02d%02d%02d.NT2", month, day, year);
                names.push_back(name);
                cal << "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:" << date << "\r\nSUMMARY:big\r\nDESCRIPTION:big\\n"
                    << line << "\r\nX-KIVEL-NOTE:" << name << "\r\nX-KIVEL-FILE:" << file << "\r\nEND:VEVENT\r\n";
            }
            cal << "END:VCALENDAR\r\n";
        }
        const Captured r = run_measured({"--import-ics", (work / "big.ics").string()});
        EXPECT_EQ(r.out, (work / "big.ics").string() + ": " + std::to_string(count) + " notes added, 0 already there\n")
            << r.err;
        EXPECT_EQ(read(notes / names.back()).size(), line.size() + 12);
        for (const std::string& name : names) fs::remove(notes / name);
        fs::remove(work / "big.ics");
        return r.max_rss_kb;
    };
    const long few = peak_for(84), many = peak_for(336);
    EXPECT_LT(many - few, 8 * 1024) << few << " KB for 84 notes, " << many << " KB for 336";
}

// A note file of 2.2 GB (a hole, read quickly, but not to be read at all):
// the export gives its notes as far as a note may hold, the cut one ending
// in the line the display shows and without the bytes it cannot give back;
// an import of an event onto it reads no more of it than that; the export
// imported again adds nothing. Each run in little memory, under an
// address-space bound (which a sanitized build cannot keep: its shadow
// memory takes terabytes of it).
TEST_F(ExchangeE2E, AHugeNoteFileIsExportedAndImportedOntoWithinTheBound) {
#if defined(__SANITIZE_ADDRESS__)
    constexpr bool sanitized = true;
#elif defined(__has_feature)
    constexpr bool sanitized = __has_feature(address_sanitizer);
#else
    constexpr bool sanitized = false;
#endif
    const fs::path huge = notes / "AA031994.NT1";
    note("AA031994.NT1", "Big note\r\n...\r\nsecond\r\n");
    constexpr std::uintmax_t HUGE_SIZE = 2200000000;
    fs::resize_file(huge, HUGE_SIZE);
    const auto bounded = [&](std::vector<std::string> args) {
        e2e::Options o = start(kv, std::move(args));
        if (!sanitized) o.argv.insert(o.argv.begin(), {"/bin/sh", "-c", "ulimit -v 3145728 && exec \"$0\" \"$@\""});
        o.env.emplace_back("ASAN_OPTIONS", "verify_asan_link_order=0:quarantine_size_mb=4");
        const auto begun = std::chrono::steady_clock::now();
        Captured r = e2e::run_captured(o);
        EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(20));
        EXPECT_LT(r.max_rss_kb, 200 * 1024);
        return r;
    };

    const Captured ics = bounded({"--export-ics", "--list", "3/19/94"});
    EXPECT_EQ(ics.code, 1);
    EXPECT_EQ(ics.err, "kv: the note file C:\\NOTES\\AA031994.NT1 holds more than 64 KiB, more than a note may: its "
                       "last note is exported as far as that, ending in \"** The rest is not shown **\"\n");
    EXPECT_LT(ics.out.size(), 200u * 1024);
    const std::size_t second = ics.out.find("SUMMARY:second");
    ASSERT_NE(second, std::string::npos) << ics.out.substr(0, 2000);
    EXPECT_NE(ics.out.find("SUMMARY:Big note"), std::string::npos);
    EXPECT_EQ(ics.out.find("X-KIVEL-FILE"), std::string::npos);
    const std::string cut_event = ics.out.substr(second, ics.out.find("END:VEVENT", second) - second);
    EXPECT_NE(cut_event.find("\\n** The rest is not shown **\r\n"), std::string::npos);
    EXPECT_NE(cut_event.find("X-KIVEL-NOTE:AA031994.NT1"), std::string::npos);

    // An event of that date and priority A lands on the file, after it.
    write_work("one.ics", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:one\r\nDTSTART;VALUE=DATE:19940319\r\n"
                          "SUMMARY:Landed\r\nPRIORITY:1\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    Captured in = bounded({"--import-ics", (work / "one.ics").string()});
    EXPECT_EQ(in.code, 0) << in.err;
    EXPECT_EQ(in.out, (work / "one.ics").string() + ": 1 note added, 0 already there\n");
    const std::string tail = "\r\nLanded\r\n...\r\n";
    ASSERT_EQ(fs::file_size(huge), HUGE_SIZE + tail.size());
    {
        std::ifstream file(huge, std::ios::binary);
        file.seekg(static_cast<std::streamoff>(HUGE_SIZE));
        std::string end(tail.size(), '\0');
        file.read(end.data(), static_cast<std::streamsize>(end.size()));
        EXPECT_EQ(end, tail);
    }

    // The export back: its notes are there, the cut one too.
    write_work("back.ics", ics.out);
    in = bounded({"--import-ics", (work / "back.ics").string()});
    EXPECT_EQ(in.out, (work / "back.ics").string() + ": 0 notes added, 2 already there\n") << in.err;
    EXPECT_EQ(fs::file_size(huge), HUGE_SIZE + tail.size());
    EXPECT_EQ(std::distance(fs::directory_iterator(notes), fs::directory_iterator{}), 6);
}

}  // namespace
