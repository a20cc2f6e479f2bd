// Start-up of the configured program to its first full screen, whole
// process in a pseudo-terminal, with 99 notes in C:\NOTES\ ("notes" on the
// host): the drive root holding 10,000 entries against the same root with
// 10. Each path under C:\NOTES\ is matched ignoring case, so a lookup that
// read the root again for each file would cost in proportion to it.
// Prints both medians and their ratio; the goal is at most 1.2.
#include <cstdio>
#include <string>
#include <vector>

#include "bench_common.h"

namespace {

constexpr int RUNS = 15;

// The drive root: the note directory and entries-1 others, one in ten of
// them a directory, the rest files with short and long names.
void fill_root(const bench::fs::path& root, int entries) {
    char name[32];
    for (int i = 1; i < entries; ++i) {
        if (i % 10 == 0) {
            std::snprintf(name, sizeof name, "folder%05d", i);
            bench::fs::create_directory(root / name);
        } else {
            std::snprintf(name, sizeof name, i % 2 ? "F%07d.DAT" : "a file in the root %05d.txt", i);
            bench::write_file(root / name, "x");
        }
    }
}

}  // namespace

int main() {
    constexpr int SMALL = 10, LARGE = 10000;
    bench::Setup small, large;
    for (bench::Setup* s : {&small, &large}) {
        bench::configure(*s);
        bench::write_notes(s->notes);
    }
    fill_root(small.drives.drive('C'), SMALL);
    fill_root(large.drives.drive('C'), LARGE);

    const char* today = "Category AA:General Notes, priority A";
    const auto [s, l] = bench::alternated_starts(small, today, large, today, RUNS);
    std::printf("start-up with 99 notes to the first full screen, median of %d runs each\n", RUNS);
    std::printf("  drive root of %5d entries:   %8.1f ms\n", SMALL, s);
    std::printf("  drive root of %5d entries:   %8.1f ms\n", LARGE, l);
    std::printf("  ratio:                        %8.2f   (goal: at most 1.20)\n", l / s);
    return 0;
}
