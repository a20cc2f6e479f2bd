// Wake-ups of the waiting program: voluntary context switches, read from
// /proc for every thread of the process, and its CPU time over 20 s of idle
// in three places: the note display waiting for a key for more, the main
// menu, and the category pick list. The mouse is on, as for a user with
// one. The goal is at most 2 wake-ups in 20 s in each place.
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "bench_common.h"

namespace {

constexpr int IDLE_SECONDS = 20;

struct Sample {
    long switches = 0;   // voluntary context switches, all threads
    long cpu_ticks = 0;  // user and system time
};

Sample sample(pid_t pid) {
    Sample s;
    const bench::fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : bench::fs::directory_iterator(tasks)) {
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);)
            if (line.starts_with("voluntary_ctxt_switches:")) s.switches += std::atol(line.c_str() + 24);
        std::ifstream stat(task.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // Fields after the command name (which may hold blanks): utime is the 12th, stime the 13th.
        std::istringstream rest(text.substr(text.rfind(')') + 2));
        std::string field;
        for (int i = 1; i <= 13 && rest >> field; ++i)
            if (i == 12 || i == 13) s.cpu_ticks += std::atol(field.c_str());
    }
    return s;
}

// Lets the screen settle, then leaves the program alone for IDLE_SECONDS.
void measure(e2e::Terminal& t, const char* where) {
    t.settle(300, 3000);
    const Sample before = sample(t.pid());
    t.mark_bytes();
    std::this_thread::sleep_for(std::chrono::seconds(IDLE_SECONDS));
    const Sample after = sample(t.pid());
    t.settle(100, 500);
    const double cpu_ms =
        1000.0 * static_cast<double>(after.cpu_ticks - before.cpu_ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
    std::printf("  %-34s %4ld wake-ups, %6.1f ms CPU, %llu bytes written\n", where, after.switches - before.switches,
                cpu_ms, static_cast<unsigned long long>(t.bytes_since_mark()));
    std::fflush(stdout);
}

void require(bool ok, const e2e::Terminal& t, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "no %s:\n%s\n", what, t.screen_text().c_str());
    std::exit(1);
}

}  // namespace

int main() {
    bench::Setup s;
    bench::configure(s, {"--mouse", "1"});
    // A note of today longer than a page, so that its display waits for a key.
    std::string text;
    for (int i = 1; i <= 40; ++i) text += "line " + std::to_string(i) + " of a long note\r\n";
    bench::write_notes(s.notes, 20);
    bench::write_file(s.notes / "AA031694.NT5", text);

    std::printf("idle for %d s in each place: voluntary context switches of the process\n", IDLE_SECONDS);
    std::fflush(stdout);
    e2e::Terminal t(bench::start(s));
    require(t.wait_for_text("**** PRESS ANY KEY FOR MORE ****", 10000), t, "note display");
    measure(t, "note display (key for more)");

    for (int i = 0; i < 10 && !t.find_text("Choose new category"); ++i) {
        t.send_text(" ");
        t.wait_for_text("Choose new category", 1000);
    }
    require(t.wait_until([&] { return bench::full_screen(t) && t.find_text("Choose new category"); }, 5000), t,
            "main menu");
    measure(t, "main menu (Categories pull-down)");

    t.send_key(e2e::Key::Enter);
    require(t.wait_for_text(" Intermingled", 5000), t, "category pick list");
    measure(t, "category pick list");
    return 0;
}
