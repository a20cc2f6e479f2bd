// What the start-up and idle benchmarks share: configured copies of the
// program on a temporary drive C: (note directory C:\NOTES\, "notes" on the
// host, so every path under it is matched ignoring case), started in a
// pseudo-terminal under a fixed date.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "harness.h"
#include "timing.h"

namespace bench {

namespace fs = std::filesystem;

inline constexpr const char* TODAY = "1994-03-16 10:00:00";

inline void write_file(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// 99 notes: a few of today, the rest spread over the next two years.
inline void write_notes(const fs::path& dir, int count = 99) {
    char name[32];
    for (int i = 0; i < count; ++i) {
        const int month = i < 3 ? 3 : i % 12 + 1;
        const int day = i < 3 ? 16 : i % 28 + 1;
        std::snprintf(name, sizeof name, "%c%c%02d%02d%02d.NT%d", 'A' + i % 8, 'A' + i % 26, month, day,
                      i < 3 ? 94 : 95 + i % 2, i % 5 + 1);
        write_file(dir / name, "Note line one of " + std::string(name) + "\r\nline two\r\n...\r\n");
    }
}

struct Setup {
    e2e::DriveMap drives{"C"};
    fs::path notes = drives.drive('C') / "notes";
    std::string program;
};

// Makes the note directory and a copy of the program configured for it
// (with further setopt options); exits on failure.
inline void configure(Setup& s, std::vector<std::string> options = {}) {
    const std::string kivel = e2e::build_path("kivel");
    const std::string setopt = e2e::build_path("setopt");
    if (!fs::exists(kivel) || !fs::exists(setopt)) {
        std::fprintf(stderr, "kivel and setopt must be built first\n");
        std::exit(1);
    }
    fs::create_directories(s.notes);
    s.program = (s.drives.temp().path() / "kv").string();
    std::vector<std::string> args = {setopt, kivel, s.program, "--note-dir", "C:\\NOTES\\"};
    args.insert(args.end(), options.begin(), options.end());
    if (e2e::run_quiet(args) != 0) {
        std::fprintf(stderr, "setopt failed\n");
        std::exit(1);
    }
}

inline e2e::Options start(const Setup& s) {
    e2e::Options o;
    o.argv = {s.program};
    o.env = s.drives.env();
    o.env.emplace_back("ESCDELAY", "25");
    o.cwd = s.drives.drive('C');
    o.fake_time = TODAY;
    return o;
}

inline bool full_screen(const e2e::Terminal& t) {
    return t.text_at(0, 0, "Categories ") && t.find_text("Note Files") &&
           t.text_at(24, 0, "**:Intermingled Note Categories");
}

// Milliseconds from the start of the process to the first full screen.
// expect: a text the first screen must hold, so that each case is what it claims.
inline double start_once(const Setup& s, const char* expect) {
    const double t0 = e2e::now_ms();
    e2e::Terminal t(start(s));
    const bool full = t.wait_until([&] { return full_screen(t); }, 20000);
    const double ms = e2e::now_ms() - t0;
    if (!full || !t.find_text(expect)) {
        std::fprintf(stderr, "no full screen:\n%s\n", t.screen_text().c_str());
        std::exit(1);
    }
    return ms;  // the program is killed with the terminal
}

// Median start-ups of two set-ups, started in turn `runs` times each after
// one start of each that is not timed (it writes kivel.cat).
struct TwoMedians {
    double first, second;
};
inline TwoMedians alternated_starts(const Setup& a, const char* expect_a, const Setup& b, const char* expect_b,
                                    int runs) {
    start_once(a, expect_a);
    start_once(b, expect_b);
    std::vector<double> ta, tb;
    for (int i = 0; i < runs; ++i) {
        ta.push_back(start_once(a, expect_a));
        tb.push_back(start_once(b, expect_b));
    }
    return {median(ta), median(tb)};
}

}  // namespace bench
