// Names the program looks up in another case than they are spelled on the
// host, against their exact spelling, in one run:
//   "kv --today" with the category file spelled KIVEL.CAT (as a DOS copy
//   leaves it) against kivel.cat, in note directories of 10,000 and
//   100,000 files;
//   start-up to the first full screen with the note directory spelled
//   "Notes" against "notes", under a drive root of 10,000 entries.
// The goal is at most 1.1 for each.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_common.h"

namespace {

constexpr int RUNS = 15;

void fill(const bench::fs::path& dir, int files) {
    char name[40];
    for (int i = 0; i < files; ++i) {
        std::snprintf(name, sizeof name, i % 2 ? "F%07d.DAT" : "other file %06d.text", i);
        bench::write_file(dir / name, "x");
    }
}

// A configured copy whose note directory holds 99 notes among `files` others.
void notes_among(bench::Setup& s, int files) {
    bench::configure(s);
    bench::write_notes(s.notes);
    fill(s.notes, files);
}

// kv --today on the setup: milliseconds for the whole run.
double today_once(const bench::Setup& s) {
    setenv("KIVEL_DRIVE_C", s.drives.drive('C').c_str(), 1);
    return bench::command_ms({s.program, "--today"});
}

void rename_or_exit(const bench::fs::path& from, const bench::fs::path& to) {
    std::error_code ec;
    bench::fs::rename(from, to, ec);
    if (ec) {
        std::fprintf(stderr, "cannot rename %s: %s\n", from.c_str(), ec.message().c_str());
        std::exit(1);
    }
}

void compare_category_file(int files) {
    bench::Setup exact, capitals;
    notes_among(exact, files);
    notes_among(capitals, files);
    bench::start_once(exact, "Note Files");  // the first start writes kivel.cat
    bench::start_once(capitals, "Note Files");
    rename_or_exit(capitals.notes / "kivel.cat", capitals.notes / "KIVEL.CAT");
    std::vector<double> e, c;
    for (int i = 0; i < RUNS; ++i) {
        e.push_back(today_once(exact));
        c.push_back(today_once(capitals));
    }
    if (bench::fs::exists(capitals.notes / "kivel.cat")) {
        std::fprintf(stderr, "a second spelling of KIVEL.CAT was made\n");
        std::exit(1);
    }
    const double me = bench::median(e), mc = bench::median(c);
    std::printf("kv --today, 99 notes among %d files, median of %d runs each\n", files, RUNS);
    std::printf("  kivel.cat:   %8.2f ms\n", me);
    std::printf("  KIVEL.CAT:   %8.2f ms   ratio %5.2f   (goal: at most 1.10)\n", mc, mc / me);
}

void compare_note_directory() {
    constexpr int ROOT = 10000;
    bench::Setup exact, capital;
    for (bench::Setup* s : {&exact, &capital}) {
        bench::configure(*s);
        bench::write_notes(s->notes);
        fill(s->drives.drive('C'), ROOT - 1);
    }
    const bench::fs::path renamed = capital.drives.drive('C') / "Notes";
    rename_or_exit(capital.notes, renamed);
    capital.notes = renamed;
    const char* today = "Category AA:General Notes, priority A";
    const auto [me, mc] = bench::alternated_starts(exact, today, capital, today, RUNS);
    std::printf("start-up with 99 notes, drive root of %d entries, median of %d runs each\n", ROOT, RUNS);
    std::printf("  C:\\NOTES\\ as notes:   %8.1f ms\n", me);
    std::printf("  C:\\NOTES\\ as Notes:   %8.1f ms   ratio %5.2f   (goal: at most 1.10)\n", mc, mc / me);
}

}  // namespace

int main() {
    compare_category_file(10000);
    compare_category_file(100000);
    compare_note_directory();
    return 0;
}
