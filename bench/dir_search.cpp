// Times the directory search over a large note directory against `ls -f`
// of the same directory: 10,000 files, of which 99 are note files.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "timing.h"

namespace fs = std::filesystem;
using bench::Clock;
using bench::median;

namespace {

constexpr int FILES = 10000;
constexpr int NOTES = 99;
constexpr int REPEATS = 21;

void make_files(const fs::path& dir) {
    char name[64];
    for (int i = 0; i < FILES; ++i) {
        if (i < NOTES) {
            // Month and day together repeat after 84 files, but by then the last digit differs, so
            // no name overwrites another and main can expect exactly NOTES matches; i = 98 gives
            // CU031595.NT4.
            std::snprintf(name, sizeof name, "%c%c%02d%02d95.NT%d", 'A' + i % 8, 'A' + i % 26, i % 12 + 1, i % 28 + 1,
                          i % 5 + 1);
        } else if (i % 10 == 0) {
            std::snprintf(name, sizeof name, "a longer host name %05d.txt", i);  // not 8.3
        } else if (i % 10 == 1) {
            std::snprintf(name, sizeof name, "X%07d.NXT", i);  // 8.3, a near miss
        } else {
            std::snprintf(name, sizeof name, "F%07d.TXT", i);
        }
        std::ofstream(dir / name) << "x\r\n";
    }
}

double time_find(int& found) {
    auto start = Clock::now();
    dos::FindState st;
    std::string name;
    found = 0;
    // Any nonzero result ends the loop, an error as well as the end of the matches, so only the
    // count in found can tell a search that stopped early.
    for (int r = dos::find_first("C:\\***.NT*", st, name); r == 0; r = dos::find_next(st, name)) ++found;
    return bench::ms_since(start);
}

// The -f option leaves the listing unsorted, so the yardstick holds no sorting time.
double time_ls(const fs::path& dir) { return bench::command_ms({"ls", "-f", dir.string()}); }

}  // namespace

int main() {
    std::string tmpl = (fs::temp_directory_path() / "dir_search_XXXXXX").string();
    // mkdtemp replaces the XXXXXX in tmpl itself, so dir may be taken from it only afterwards.
    if (mkdtemp(tmpl.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path dir = tmpl;
    make_files(dir);
    for (int d = 0; d < 26; ++d) dos::set_drive_root(d, std::nullopt);
    // Drives count from A = 0, so 2 is the C: that the pattern in time_find names.
    dos::set_drive_root(2, dir.string());
    dos::select_drive(2);

    std::vector<double> find_ms, ls_ms;
    int found = 0;
    // The two are timed in turn, so that a change in machine load falls on both medians.
    for (int i = 0; i < REPEATS; ++i) {
        find_ms.push_back(time_find(found));
        ls_ms.push_back(time_ls(dir));
    }
    fs::remove_all(dir);

    const double f = median(find_ms), l = median(ls_ms);
    std::printf("files in directory:      %d\n", FILES);
    std::printf("matches of ***.NT*:      %d\n", found);
    std::printf("find_first/find_next:    %.3f ms (median of %d)\n", f, REPEATS);
    std::printf("ls -f:                   %.3f ms (median of %d)\n", l, REPEATS);
    std::printf("ratio search / ls -f:    %.2f\n", f / l);
    // The exit status judges the count of the last pass, not the speed: a slow search still
    // returns 0.
    return found == NOTES ? 0 : 1;
}
