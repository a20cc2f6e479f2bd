// Start-up of the configured program to its first full screen, whole
// process in a pseudo-terminal: a note directory holding 99 note files among
// 10,000 other files, against the same start on an empty note directory.
// Prints both medians and their ratio.
#include <cstdio>
#include <string>
#include <vector>

#include "bench_common.h"

namespace {

constexpr int OTHER_FILES = 10000;
constexpr int RUNS = 15;

void fill_big(const bench::fs::path& dir) {
    bench::write_notes(dir);
    char name[32];
    for (int i = 0; i < OTHER_FILES; ++i) {
        // 8.3 names the note search has to look at and pass over, and long ones.
        if (i % 2 == 0)
            std::snprintf(name, sizeof name, "F%07d.DAT", i);
        else
            std::snprintf(name, sizeof name, "other file %05d.text", i);
        bench::write_file(dir / name, "x");
    }
}

}  // namespace

int main() {
    bench::Setup empty, big;
    bench::configure(empty);
    bench::configure(big);
    fill_big(big.notes);

    // The first start writes kivel.cat; it is not timed.
    const char* none = "*** No reminder notes found ***";
    const char* today = "Category AA:General Notes, priority A";
    const auto [e, b] = bench::alternated_starts(empty, none, big, today, RUNS);
    std::printf("start-up to the first full screen, median of %d runs each\n", RUNS);
    std::printf("  empty note directory:                 %8.1f ms\n", e);
    std::printf("  99 notes among %d other files:     %8.1f ms\n", OTHER_FILES, b);
    std::printf("  ratio:                                %8.2f\n", b / e);
    return 0;
}
