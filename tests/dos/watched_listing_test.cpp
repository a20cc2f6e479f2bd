// Directory searches answered from what the watch saw: the listing after
// changes made behind the program's back equals a fresh read, and whatever
// makes the watch untrustworthy brings a read back.
#include "dos/fixture.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr const char* PATTERN = "\\NOTES\\*.NT*";

// The parameter: whether the directory was first read to look up a new
// note's name (as the first start does) rather than by a search.
class WatchedListingTest : public DosTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        DosTest::SetUp();
        for (const char* n : {"AA010195.NT1", "AB020295.NT2", "other.txt", "long host name.nt1"})
            write(std::string("notes/") + n, "x");
        const std::size_t reads = dos::detail::directory_reads(), scans = dos::detail::directory_scans();
        if (GetParam()) {
            // The lookup's read answers the first search too.
            EXPECT_FALSE(dos::file_exists("C:\\NOTES\\ZZ010195.NT1"));
            EXPECT_EQ(dos::detail::directory_reads(), reads + 1);
            first = find_all(PATTERN);
            EXPECT_EQ(dos::detail::directory_scans(), scans);
        } else {
            // The first search reads and starts the listing; the second is answered from it.
            first = find_all(PATTERN);
            EXPECT_EQ(dos::detail::directory_scans(), scans + 1);
            EXPECT_EQ(find_all(PATTERN), first);
            EXPECT_EQ(dos::detail::directory_scans(), scans + 1);
        }
    }
    fs::path notes() { return root / "notes"; }

    // The listing as the program gives it, and whether it took a read.
    std::vector<std::string> listed(bool& scanned) {
        const std::size_t before = dos::detail::directory_scans();
        auto names = find_all(PATTERN);
        scanned = dos::detail::directory_scans() != before;
        return names;
    }
    // What a fresh read finds, read here: the regular files the pattern
    // matches, in capitals, in name order, one per name.
    std::vector<std::string> fresh() {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(notes())) {
            const std::string n = e.path().filename().string();
            if (!fs::is_regular_file(e.path()) || !dos::wildcard_match("*.NT*", n)) continue;
            std::string upper = n;
            for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            names.push_back(upper);
        }
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        return names;
    }

    std::vector<std::string> first;
};

TEST_P(WatchedListingTest, ChangesByAnotherProgramShowWithoutARead) {
    EXPECT_EQ(first, (std::vector<std::string>{"AA010195.NT1", "AB020295.NT2"}));
    struct Step {
        const char* what;
        std::function<void(const fs::path&)> change;
    };
    const std::vector<Step> steps = {
        {"added", [](const fs::path& d) { std::ofstream(d / "AC030395.NT3") << "y"; }},
        {"added in small letters beside a capital twin",
         [](const fs::path& d) { std::ofstream(d / "aa010195.nt1") << "y"; }},
        {"one twin deleted", [](const fs::path& d) { fs::remove(d / "AA010195.NT1"); }},
        {"deleted", [](const fs::path& d) { fs::remove(d / "AB020295.NT2"); }},
        {"renamed into the pattern", [](const fs::path& d) { fs::rename(d / "other.txt", d / "AD040495.NT4"); }},
        {"renamed out of it", [](const fs::path& d) { fs::rename(d / "AC030395.NT3", d / "AC030395.OLD"); }},
        {"renamed over another",
         [](const fs::path& d) {
             std::ofstream(d / "AE050595.TMP") << "z";
             fs::rename(d / "AE050595.TMP", d / "AD040495.NT4");
         }},
        {"a directory of a note's name", [](const fs::path& d) { fs::create_directory(d / "AF060695.NT1"); }},
        {"a link to a note", [](const fs::path& d) { fs::create_symlink("AD040495.NT4", d / "AG070795.NT1"); }},
        {"the link's target gone", [](const fs::path& d) { fs::rename(d / "AD040495.NT4", d / "AD040495.NT5"); }},
        {"created and deleted at once",
         [](const fs::path& d) {
             std::ofstream(d / "AH080895.NT1") << "y";
             fs::remove(d / "AH080895.NT1");
         }},
    };
    for (const Step& step : steps) {
        step.change(notes());
        bool scanned = true;
        const auto names = listed(scanned);
        EXPECT_FALSE(scanned) << step.what;
        EXPECT_EQ(names, fresh()) << step.what;
    }
    EXPECT_EQ(fresh(), (std::vector<std::string>{"AA010195.NT1", "AD040495.NT5"}));
}

TEST_P(WatchedListingTest, NamesAnotherProgramAddsAreFoundInAnyCase) {
    // A name the watch has not seen in any case is known missing without
    // trying its spellings; one it has seen is looked for in all of them.
    EXPECT_FALSE(dos::file_exists("C:\\NOTES\\AI090995.NT1"));
    std::ofstream(notes() / "ai090995.nt1") << "y";
    EXPECT_EQ(dos::host_path("C:\\NOTES\\AI090995.NT1"), (notes() / "ai090995.nt1").string());
    std::ofstream(notes() / "Aj101095.Nt1") << "y";
    EXPECT_EQ(dos::host_path("C:\\NOTES\\AJ101095.NT1"), (notes() / "Aj101095.Nt1").string());
    fs::create_symlink("gone", notes() / "AK111195.NT1");
    EXPECT_FALSE(dos::file_exists("C:\\NOTES\\AK111195.NT1"));
    EXPECT_TRUE(dos::name_exists("C:\\NOTES\\ak111195.nt1"));
    fs::remove(notes() / "ai090995.nt1");
    EXPECT_FALSE(dos::file_exists("C:\\NOTES\\AI090995.NT1"));
    EXPECT_EQ(find_all(PATTERN), fresh());
}

TEST_P(WatchedListingTest, AForkedChildLeavesTheParentsEventsToIt) {
    // The watch queue is shared with a forked child: what the child looks
    // up must not take in the events the parent's listing waits for.
    std::ofstream(notes() / "AL121295.NT1") << "y";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const bool seen = dos::file_exists("C:\\NOTES\\AL121295.NT1") && find_all(PATTERN).size() == 3;
        std::ofstream(notes() / "AM010196.NT1") << "z";
        _exit(seen && dos::file_exists("C:\\NOTES\\AM010196.NT1") ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(dos::file_exists("C:\\NOTES\\AM010196.NT1"));
    bool scanned = true;
    EXPECT_EQ(listed(scanned), fresh());
    EXPECT_FALSE(scanned);
    EXPECT_EQ(fresh().size(), 4u);
}

TEST_P(WatchedListingTest, ALostWatchOrAFullQueueBringsARead) {
    // The directory moved away and another put in its place.
    fs::rename(notes(), root / "moved");
    make_dir("notes");
    write("notes/BA010195.NT1", "x");
    bool scanned = false;
    EXPECT_EQ(listed(scanned), (std::vector<std::string>{"BA010195.NT1"}));
    EXPECT_TRUE(scanned);

    // The directory removed and made again.
    fs::remove_all(notes());
    write("notes/BB010195.NT1", "x");
    EXPECT_EQ(listed(scanned), (std::vector<std::string>{"BB010195.NT1"}));
    EXPECT_TRUE(scanned);
    EXPECT_EQ(listed(scanned), (std::vector<std::string>{"BB010195.NT1"}));
    EXPECT_FALSE(scanned);

    // More events than the queue holds: each rename is two of them.
    unsigned long queued = 16384;
    std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> queued;
    fs::path a = notes() / "BC010195.TMP", b = notes() / "BC010195.NT1";
    std::ofstream(a) << "y";
    for (unsigned long i = 0; i < queued / 2 + 8; ++i) {
        fs::rename(a, b);
        std::swap(a, b);
    }
    EXPECT_EQ(listed(scanned), fresh());
    EXPECT_TRUE(scanned);
}

INSTANTIATE_TEST_SUITE_P(FirstReadBy, WatchedListingTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "NameLookup" : "Search"; });

}  // namespace
