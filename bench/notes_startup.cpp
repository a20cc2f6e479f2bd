// Start-up of the configured program to its first full screen, whole
// process in a pseudo-terminal: a note directory holding 99 note files among
// 10,000 other files, against the same start on an empty note directory.
// Prints both medians and their ratio.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "harness.h"

namespace fs = std::filesystem;

namespace {

constexpr int OTHER_FILES = 10000;
constexpr int NOTES = 99;
constexpr int RUNS = 15;
constexpr const char* TODAY = "1994-03-16 10:00:00";

void write_file(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

void fill_big(const fs::path& dir) {
    char name[32];
    for (int i = 0; i < NOTES; ++i) {
        // A few notes of today, the rest spread over the next two years.
        const int month = i < 3 ? 3 : i % 12 + 1;
        const int day = i < 3 ? 16 : i % 28 + 1;
        std::snprintf(name, sizeof name, "%c%c%02d%02d%02d.NT%d", 'A' + i % 8, 'A' + i % 26, month,
                      day, i < 3 ? 94 : 95 + i % 2, i % 5 + 1);
        write_file(dir / name, "Note line one of " + std::string(name) + "\r\nline two\r\n...\r\n");
    }
    for (int i = 0; i < OTHER_FILES; ++i) {
        // 8.3 names the note search has to look at and pass over, and long ones.
        if (i % 2 == 0)
            std::snprintf(name, sizeof name, "F%07d.DAT", i);
        else
            std::snprintf(name, sizeof name, "other file %05d.text", i);
        write_file(dir / name, "x");
    }
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Setup {
    e2e::DriveMap drives{"C"};
    fs::path notes = drives.drive('C') / "notes";
    std::string program;
};

// Milliseconds from the start of the process to the first full screen.
// expect: a text the first screen must hold, so that each case is what it claims.
double start_once(const Setup& s, const char* expect) {
    e2e::Options o;
    o.argv = {s.program};
    o.env = s.drives.env();
    o.env.emplace_back("ESCDELAY", "25");
    o.cwd = s.drives.drive('C');
    o.fake_time = TODAY;
    const double t0 = e2e::now_ms();
    e2e::Terminal t(o);
    const bool full = t.wait_until(
        [&] {
            return t.text_at(0, 0, "Categories ") && t.find_text("Note Files") &&
                   t.text_at(24, 0, "**:Intermingled Note Categories");
        },
        20000);
    const double ms = e2e::now_ms() - t0;
    if (!full || !t.find_text(expect)) {
        std::fprintf(stderr, "no full screen:\n%s\n", t.screen_text().c_str());
        std::exit(1);
    }
    return ms;   // the program is killed with the terminal
}

}  // namespace

int main() {
    const std::string kivel = e2e::build_path("kivel");
    const std::string setopt = e2e::build_path("setopt");
    if (!fs::exists(kivel) || !fs::exists(setopt)) {
        std::fprintf(stderr, "kivel and setopt must be built first\n");
        return 1;
    }
    Setup empty, big;
    for (Setup* s : {&empty, &big}) {
        fs::create_directories(s->notes);
        s->program = (s->drives.temp().path() / "kv").string();
        if (e2e::run_quiet({setopt, kivel, s->program, "--note-dir", "C:\\NOTES\\"}) != 0) {
            std::fprintf(stderr, "setopt failed\n");
            return 1;
        }
    }
    fill_big(big.notes);

    // The first start writes kivel.cat; it is not timed.
    const char* none = "*** No reminder notes found ***";
    const char* today = "Category AA:General Notes, priority A";
    start_once(empty, none);
    start_once(big, today);
    std::vector<double> t_empty, t_big;
    for (int i = 0; i < RUNS; ++i) {
        t_empty.push_back(start_once(empty, none));
        t_big.push_back(start_once(big, today));
    }
    const double e = median(t_empty), b = median(t_big);
    std::printf("start-up to the first full screen, median of %d runs each\n", RUNS);
    std::printf("  empty note directory:                 %8.1f ms\n", e);
    std::printf("  %d notes among %d other files:     %8.1f ms\n", NOTES, OTHER_FILES, b);
    std::printf("  ratio:                                %8.2f\n", b / e);
    return 0;
}
