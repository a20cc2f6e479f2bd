// The note search over 99 notes of 1,000 lines each and the phone list
// search over a PHONE.KVL of 100,000 lines, the whole program in a
// pseudo-terminal, against `grep -ci` of the same term over the same files
// in the same run: once for a term on every line ("plumber"), once for one
// on a few ("zebra"). Each search runs in a fresh program and is timed from
// the Enter on the term to its first page on the screen, and grep after
// the same idle; the program's peak resident memory (VmHWM) is read then. Goals: every line matching at
// most 5 x grep and 12 MB, a few matching at most 1.5 x grep.
#include <sys/types.h>

#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_common.h"

namespace {

constexpr int NOTES = 99;
constexpr int NOTE_LINES = 1000;
constexpr int PHONE_LINES = 100000;
constexpr int RUNS = 15;     // the ratios move by tenths between runs on a busy machine
constexpr int IDLE_MS = 50;  // idle before each timed start: the program's Enter, grep

std::vector<std::string> make_notes(const bench::fs::path& dir) {
    std::vector<std::string> paths;
    char name[16];
    for (int i = 0; i < NOTES; ++i) {
        std::snprintf(name, sizeof name, "AA%02d%02d94.NT%d", i % 12 + 1, i % 28 + 1, i / 28 % 5 + 1);
        std::ofstream out(dir / name, std::ios::binary);
        for (int l = 0; l < NOTE_LINES; ++l) {
            out << "Line " << l << " of note " << i << ": call the plumber about the sink, budget review";
            // Within what a note may hold (64 KB, some 930 of these lines).
            if (i % 33 == 0 && l == NOTE_LINES - 200) out << " and the Zebra";
            out << "\r\n";
        }
        paths.push_back((dir / name).string());
    }
    return paths;
}

std::string make_phone_list(const bench::fs::path& dir) {
    const bench::fs::path path = dir / "PHONE.KVL";
    std::ofstream out(path, std::ios::binary);
    for (int l = 0; l < PHONE_LINES; ++l) {
        out << "Person " << l << " Surname " << 5550000 + l % 10000 << " plumber, evenings |  street " << l;
        if (l % 1000 == 999) out << " zebra crossing";
        out << "\r\n";
    }
    return path.string();
}

long peak_kb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:")) return std::atol(line.c_str() + 6);
    return -1;
}

void fail(const e2e::Terminal& t, const char* what) {
    std::fprintf(stderr, "%s:\n%s\n", what, t.screen_text().c_str());
    std::exit(1);
}

struct Search {
    const char* item;        // in the pull-down
    int rights;              // titles from Categories to its menu
    const char* first_page;  // on the screen with the first page of results
};
const Search NOTE_SEARCH{"Note Search", 3, "**** PRESS ANY KEY FOR MORE ****"};
const Search PHONE_SEARCH{"Search Phone List", 4, "Select a Phone Entry or Press ESC"};

struct Sample {
    double ms;
    long kb;
};

Sample search_once(const bench::Setup& s, const Search& what, const char* term) {
    e2e::Terminal t(bench::start(s));
    if (!t.wait_until([&] { return bench::full_screen(t); }, 20000)) fail(t, "no main screen");
    for (int i = 0; i < what.rights; ++i) t.send_key(e2e::Key::Right);
    if (!t.wait_for_text(what.item, 5000)) fail(t, what.item);
    t.send_key(e2e::Key::Enter);
    if (!t.wait_for_text("Enter search string", 5000)) fail(t, "no search prompt");
    t.send_text(term);
    if (!t.wait_for_text(term, 5000)) fail(t, "the term is not shown");
    t.settle(IDLE_MS, 1000);
    const double t0 = e2e::now_ms();
    t.send_key(e2e::Key::Enter);
    if (!t.wait_for_text(what.first_page, 20000)) fail(t, "no first page");
    const double ms = e2e::now_ms() - t0;
    return {ms, peak_kb(t.pid())};
}

}  // namespace

int main() {
    bench::Setup s;
    bench::configure(s);
    const std::vector<std::string> notes = make_notes(s.notes);
    const std::vector<std::string> phone = {make_phone_list(s.notes)};
    bench::start_once(s, "Note Files");  // the first start writes kivel.cat

    std::printf("the Enter on the term to the first page, median of %d runs; grep -ci the same\n", RUNS);
    for (const char* term : {"plumber", "zebra"}) {
        for (const Search* what : {&NOTE_SEARCH, &PHONE_SEARCH}) {
            std::vector<double> ms, grep_ms;
            long kb = 0;
            for (int r = 0; r < RUNS; ++r) {
                const Sample one = search_once(s, *what, term);
                ms.push_back(one.ms);
                kb = std::max(kb, one.kb);
                std::vector<std::string> args = {"grep", "-ci", term};
                args.insert(args.end(), (what == &NOTE_SEARCH ? notes : phone).begin(),
                            (what == &NOTE_SEARCH ? notes : phone).end());
                // grep starts after the same idle as the program had before
                // its Enter, as a command typed at a shell does: not on the
                // heels of the program's run, while the processor is still
                // running at speed.
                std::this_thread::sleep_for(std::chrono::milliseconds(IDLE_MS));
                grep_ms.push_back(bench::command_ms(args));
            }
            const double m = bench::median(ms), g = bench::median(grep_ms);
            std::printf("  %-17s %-8s %8.2f ms   grep -ci %7.2f ms   ratio %6.2f   peak RSS %6.1f MB\n", what->item,
                        term, m, g, m / g, static_cast<double>(kb) / 1024.0);
        }
    }
    std::printf("goals: plumber (every line) at most 5.00 and 12 MB; zebra (a few lines) at most 1.50\n");
    return 0;
}
