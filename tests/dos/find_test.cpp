/*
 * Checks how DOS 8.3 names and wildcards are judged, then how a directory search applies both to
 * real host files. The first two tests are tables over pure string functions and touch no disk.
 * The rest share a fixture that fills a temporary C: with fitting names, misfits and links, and
 * mostly search it through find_all, which loops find_first and find_next until a nonzero result.
 * Expected lists therefore depend on exactly what SetUp creates, so a file added there can change
 * several tests.
 */
#include "dos/fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

TEST(Names83, ValidAndInvalidNames) {
    struct Case {
        const char* name;
        bool valid;
    } cases[] = {
        {"AA010595.NT1", true}, {"a", true},         {"abcdefgh.xyz", true},
        {"X.Y", true},          {"!#$%&'()", true},  {"-@^_`{}~.~_-", true},
        {"README", true},       {"", false},         {".", false},
        {"..", false},          {".profile", false}, {"abcdefghi", false},
        {"abc.defg", false},    {"abc.", false},     {"a.b.c", false},
        {"with space", false},  {"a+b", false},      {"a,b", false},
        {"caf\xc3\xa9", false}, {"x[1]", false},
    };
    for (const auto& c : cases) EXPECT_EQ(dos::is_83_name(c.name), c.valid) << c.name;
}

// Name and extension are compared separately, each as if filled with blanks to 8 and 3 places. So
// "A?C" fails on "AC": "?" takes the C, and the pattern's C then meets a blank.
TEST(Wildcards, PaddedFormMatching) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"AA*.NT*", "AA010595.NT1", true},
        {"AA*.NT*", "aa010595.nt3", true},  // any case
        {"AA*.NT*", "AB010595.NT1", false},
        {"AA*.NT*", "AA.NT", true},  // "*" also matches nothing
        {"AA*.NT*", "AA010595.TXT", false},
        {"AA*.NT*", "AA010595", false},
        {"***.NT*", "IA010595.NT3", true},
        {"***.NT*", "X.NT", true},
        {"***.NT*", "X.N", false},
        {"*.*", "README", true},
        {"*.*", "A.B", true},
        {"*", "README", true},
        {"*", "A.B", false},  // no dot: no extension
        {"A?C.T?T", "ABC.TXT", true},
        {"A?C.T?T", "AC.TXT", false},  // "?" in the middle needs a character
        {"AB??.*", "AB.X", true},      // trailing "?" matches the padding
        {"AB??.*", "ABCDE.X", false},
        {"AB*XYZ.T", "ABQQ.T", true},              // text after "*" is ignored
        {"ABCDEFGHIJ.TXT", "ABCDEFGH.TXT", true},  // long pattern cut at 8
        {"AA*.NT*", "AA010595.NT1.bak", false},    // not an 8.3 name
        {"*.*", "long name.txt", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dos::wildcard_match(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

class FindTest : public DosTest {
protected:
    // The base SetUp must run first, because make_dir and write build their paths on the root it
    // creates.
    void SetUp() override {
        DosTest::SetUp();
        make_dir("notes/AA0101XX.NT1");  // a directory, never listed
        // The last four names break the 8.3 form: nine characters before the dot, a space, two
        // dots, and a leading dot.
        for (const char* n : {"AA010595.NT3", "aa010595.nt1", "AB123199.NT2", "IA010595.NT3", "ab010100.Nt5",
                              "AA010595.TXT", "AA0105951.NT1", "aa 10595.nt1", "notes.nt1.bak", ".AA.NT1"})
            write(std::string("notes/") + n, "x");
        // The target is relative, so it resolves inside notes. The search lists the link under its
        // own name, AC010101.NT1.
        ASSERT_EQ(symlink("AB123199.NT2", (root / "notes/AC010101.NT1").c_str()), 0);
        // A dangling link: its name fits "***.NT*", yet no search may list it.
        ASSERT_EQ(symlink("missing", (root / "notes/AD010101.NT1").c_str()), 0);
    }
};

TEST_F(FindTest, PatternsListRegular83FilesInCapitalsInNameOrder) {
    EXPECT_EQ(find_all("C:\\NOTES\\AA*.NT*"), (std::vector<std::string>{"AA010595.NT1", "AA010595.NT3"}));
    EXPECT_EQ(find_all("\\notes\\***.NT*"), (std::vector<std::string>{"AA010595.NT1", "AA010595.NT3", "AB010100.NT5",
                                                                      "AB123199.NT2", "AC010101.NT1", "IA010595.NT3"}));
    EXPECT_EQ(find_all("\\NOTES\\AB*.NT*"), (std::vector<std::string>{"AB010100.NT5", "AB123199.NT2"}));
    EXPECT_EQ(find_all("\\NOTES\\AA010595.NT?"), (std::vector<std::string>{"AA010595.NT1", "AA010595.NT3"}));
    // From here on, patterns without a leading backslash are taken from \NOTES, including
    // "C:IA*.*", which names a drive but no root.
    ASSERT_EQ(dos::change_dir("\\NOTES"), 0);
    EXPECT_EQ(find_all("*.TXT"), (std::vector<std::string>{"AA010595.TXT"}));
    EXPECT_EQ(find_all("C:IA*.*"), (std::vector<std::string>{"IA010595.NT3"}));
}

TEST_F(FindTest, NoMatchOrMissingDirectoryEndsAtOnce) {
    // In order: nothing fits, no such directory, a file used as a directory, a drive letter with
    // no root, and a path with no name part.
    for (const char* p : {"\\NOTES\\ZZ*.NT*", "\\MISSING\\*.*", "\\NOTES\\AA010595.NT1\\*.*", "Q:\\*.*", "\\NOTES\\"}) {
        dos::FindState st;
        std::string name = "stale";
        EXPECT_EQ(dos::find_first(p, st, name), -1) << p;
        EXPECT_TRUE(st.names.empty()) << p;
        // A caller may ask for the next name even after a failed first search; it gets -1 again.
        EXPECT_EQ(dos::find_next(st, name), -1) << p;
    }
}

TEST_F(FindTest, NamesDifferingOnlyInCaseAreOneName) {
    // Sits beside aa010595.nt1 from SetUp; both fold to the same capitals, so the list must hold
    // that name once.
    write("notes/AA010595.nt1", "y");
    EXPECT_EQ(find_all("\\NOTES\\AA*.NT1"), (std::vector<std::string>{"AA010595.NT1"}));
}

TEST_F(FindTest, FoundNamesOpenThroughTheirDosSpelling) {
    // What the search hands back must name the host file it came from.
    for (const auto& n : find_all("\\NOTES\\AB*.NT*")) {
        EXPECT_TRUE(dos::file_exists("\\NOTES\\" + n)) << n;
    }
    EXPECT_EQ(*dos::host_path("\\NOTES\\AB010100.NT5"), (root / "notes/ab010100.Nt5").string());
}

TEST_F(FindTest, AFileIsKnownHoweverItIsSpeltOrLinked) {
    // Needs a host file system that tells case apart; otherwise this overwrites the first file and
    // only one id comes back.
    write("notes/AA010595.NT1", "twin");  // beside aa010595.nt1
    // The two links lead to different twins: the hard link to the small-letter file, the symbolic
    // one to the capital one.
    fs::create_hard_link(root / "notes/aa010595.nt1", root / "hard.txt");
    fs::create_symlink(root / "notes/AA010595.NT1", root / "soft.txt");
    const auto ids = dos::file_ids("\\NOTES\\AA010595.NT1");  // both spellings
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_NE(ids[0], ids[1]);
    for (const char* name : {"\\NOTES\\AA010595.NT1", "c:/notes/../notes/aa010595.NT1", "hard.txt", "soft.txt"}) {
        const auto id = dos::file_id(name);
        ASSERT_TRUE(id.has_value()) << name;
        // Either twin is accepted, since a DOS spelling does not say which of the two is meant.
        EXPECT_NE(std::find(ids.begin(), ids.end(), *id), ids.end()) << name;
    }
    EXPECT_FALSE(dos::file_id("\\NOTES\\NEW.TXT").has_value());
    EXPECT_TRUE(dos::file_ids("\\NO\\*.*").empty());
}

}  // namespace
