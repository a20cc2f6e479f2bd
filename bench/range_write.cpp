// Write > Range of Dates of 31 days, the whole program in a pseudo-terminal,
// into note directories of 1, 10,000 and 100,000 files: the time from the
// Enter on the priority to the settled screen, that is the last output byte
// once the 31st note file is on disk under its name (closed, or renamed
// into place; seen through inotify) and the program has been quiet for a
// while. The floor is a plain loop of the same 31 open/write/fsync/close
// calls in the same directory; the program's CPU time for the range tells
// its own work from the file system's. The goal is at most 1.5 times the
// floor for each crowded directory.
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench_common.h"

namespace {

constexpr int RUNS = 9;
constexpr int DAYS = 31;  // 1 April to 1 May

// Each run writes notes of its own (no file is removed between runs: the
// file system would spend its time passing over the freed inodes): run r
// has the priority letter r % 5 and the year 1994 + r / 5.
char priority(int run) { return static_cast<char>('a' + run % 5); }
int year(int run) { return 1994 + run / 5; }

// The note directory holds `files` files: up to 99 notes of other months,
// the rest 8.3 names that are no notes and long host names.
void fill(const bench::fs::path& dir, int files) {
    bench::write_notes(dir, std::min(files, 99));
    char name[40];
    for (int i = 99; i < files; ++i) {
        std::snprintf(name, sizeof name, i % 2 ? "F%07d.DAT" : "other file %06d.text", i);
        bench::write_file(dir / name, "x");
    }
}

// The 31 names a run writes, in category cat.
std::vector<std::string> range_names(int run, const char* cat = "AA") {
    std::vector<std::string> names;
    char name[16];
    for (int d = 1; d <= DAYS; ++d) {
        std::snprintf(name, sizeof name, "%s%02d%02d%02d.NT%d", cat, d <= 30 ? 4 : 5, d <= 30 ? d : 1, year(run) % 100,
                      run % 5 + 1);
        names.emplace_back(name);
    }
    return names;
}

void fail(const e2e::Terminal& t, const char* what) {
    std::fprintf(stderr, "%s:\n%s\n", what, t.screen_text().c_str());
    std::exit(1);
}

void answer(e2e::Terminal& t, const char* prompt, const char* text) {
    if (!t.wait_for_text(prompt, 10000)) fail(t, prompt);
    t.send_text(text);
    t.send_key(e2e::Key::Enter);
}

// Time a process has run on a CPU so far, in milliseconds (schedstat's
// nanoseconds: CPU ticks would be too coarse for a range).
double cpu_ms(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/schedstat");
    double ns = 0;
    stat >> ns;
    return ns / 1e6;
}

struct Sample {
    double ms;      // the Enter on the priority to the settled screen
    double closed;  // the Enter to the last note closed
    double cpu;     // the program's CPU time meanwhile
};

// The screen is settled once the program has written nothing for this long.
constexpr double QUIET_MS = 300;

// One range in a fresh program.
Sample range_once(const bench::Setup& s, int run) {
    const std::vector<std::string> names = range_names(run);
    e2e::Terminal t(bench::start(s));
    if (!t.wait_until([&] { return bench::full_screen(t); }, 60000)) fail(t, "no main screen");
    for (auto k : {e2e::Key::Right, e2e::Key::Right, e2e::Key::Down}) t.send_key(k);
    if (!t.wait_for_text("Range of Dates", 5000)) fail(t, "no Write menu");
    t.settle(50, 1000);
    t.send_key(e2e::Key::Enter);
    const std::string first = "4/1/" + std::to_string(year(run)), last = "5/1/" + std::to_string(year(run));
    answer(t, "First Note Date", first.c_str());
    answer(t, "Last Note Date", last.c_str());
    answer(t, "Enter note until empty line", "Away on a course");
    if (!t.wait_for_text("Away on a course", 5000)) fail(t, "no note text");
    t.send_key(e2e::Key::Enter);
    if (!t.wait_for_text("Enter priority (A,B,C,D, or E)", 5000)) fail(t, "no priority prompt");
    t.send_text(std::string(1, priority(run)));
    t.settle(50, 1000);

    const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watch < 0 || inotify_add_watch(watch, s.notes.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO) < 0) {
        std::perror("inotify");
        std::exit(1);
    }
    const double cpu0 = cpu_ms(t.pid());
    const double t0 = e2e::now_ms();
    t.send_key(e2e::Key::Enter);
    // The terminal and the watch are read in turn, a millisecond each at
    // most, so that both times are seen as they happen.
    double done = -1, last_output = t0;
    alignas(inotify_event) std::array<char, 8192> buf;
    for (;;) {
        const double now = e2e::now_ms();
        if (done >= 0 && now - last_output >= QUIET_MS && now - (t0 + done) >= QUIET_MS) break;
        if (now - t0 > 60000) fail(t, "the last note was not written or the screen never settled");
        const uint64_t before = t.bytes_total();
        if (!t.pump(1)) fail(t, "the program ended");
        if (t.bytes_total() != before) last_output = e2e::now_ms();
        if (done >= 0) continue;
        const ssize_t n = read(watch, buf.data(), buf.size());
        for (ssize_t off = 0; off < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buf.data() + off);
            if (e->len > 0 && e->name == names.back()) done = e2e::now_ms() - t0;
            off += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
    }
    const double settled = std::max(last_output, t0 + done) - t0;
    const double cpu = cpu_ms(t.pid()) - cpu0;
    close(watch);
    for (const auto& n : names)
        if (!bench::fs::exists(s.notes / n)) fail(t, "a note of the range is missing");
    return {settled, done, cpu};
}

// The floor: 31 new files of the same text, as plain system calls.
double floor_once(const bench::fs::path& dir, int run) {
    const std::string text = "Away on a course\r\n...\r\n";
    const double t0 = e2e::now_ms();
    for (const auto& n : range_names(run, "ZZ")) {
        const int fd = ::open((dir / n).c_str(), O_RDWR | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0666);
        if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) || fsync(fd) != 0 ||
            close(fd) != 0) {
            std::perror("floor");
            std::exit(1);
        }
    }
    return e2e::now_ms() - t0;
}

}  // namespace

int main() {
    const std::array<int, 3> sizes = {1, 10000, 100000};
    std::array<std::unique_ptr<bench::Setup>, 3> setups;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        setups[i] = std::make_unique<bench::Setup>();
        bench::configure(*setups[i]);
        fill(setups[i]->notes, sizes[i]);
    }
    std::array<std::vector<double>, 3> ms, closed, cpu, floor_ms;
    for (int r = 0; r < RUNS; ++r) {
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            const Sample one = range_once(*setups[i], r);
            ms[i].push_back(one.ms);
            closed[i].push_back(one.closed);
            cpu[i].push_back(one.cpu);
            floor_ms[i].push_back(floor_once(setups[i]->notes, r));
        }
    }
    std::printf("Range of Dates, %d new notes: Enter on the priority to the settled screen\n"
                "(the last note on disk in brackets), median of %d runs each; the floor is\n"
                "31 x open/write/fsync/close in the same directory\n",
                DAYS, RUNS);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const double m = bench::median(ms[i]), f = bench::median(floor_ms[i]);
        std::printf("  %6d files: %7.1f ms (on disk %5.1f, CPU %5.1f ms, floor %5.1f ms)   ratio %5.2f", sizes[i], m,
                    bench::median(closed[i]), bench::median(cpu[i]), f, m / f);
        std::printf(i == 0 ? "\n" : "   (goal: at most 1.50)\n");
    }
    return 0;
}
