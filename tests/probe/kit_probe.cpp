// A small program on the terminal backend for the end-to-end tests: shows a
// bordered window and echoes each key code it reads.
//
//   kit_probe [--idle-test]
//
// Row 1 of the window: "KEY n" of the last key; row 2: "LAST" and the codes
// so far. 'x' toggles the character at row 5, column 1 between A and B and
// changes nothing else; 'q' ends. --idle-test first waits 2 s in get_key
// with an idle callback and reports the CPU time used and the callback count.

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "kit/kit.h"

namespace {

using Clock = std::chrono::steady_clock;
Clock::time_point idle_start;
bool idle_started = false;
int idle_calls = 0;

int no_key(int) { return -1; }

int two_seconds_then_z(int) {
    ++idle_calls;
    if (!idle_started) {
        idle_started = true;
        idle_start = Clock::now();
    }
    return Clock::now() - idle_start >= std::chrono::seconds(2) ? 'z' : -1;
}

long cpu_us() {
    struct rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    return (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1000000L + ru.ru_utime.tv_usec +
           ru.ru_stime.tv_usec;
}

}  // namespace

int main(int argc, char** argv) {
    bool idle_test = argc > 1 && std::strcmp(argv[1], "--idle-test") == 0;
    kit::start_terminal();
    int probe = kit::open_window(1, 1, 1);   // the palette takes values once a window exists
    kit::close_window(probe);
    kit::set_palette(13, 0x1E);
    int w = kit::open_window(10, 40, 13);
    kit::place_window(w, 3, 5);
    kit::set_border(w, 13, kit::BORDER_DOUBLE);
    kit::set_title(w, 13, " Probe ");
    kit::show_window(w, 1);
    kit::print_at(w, 0, 1, "READY");
    kit::put_char_at(w, 5, 1, U'A');

    if (idle_test) {
        long before = cpu_us();
        kit::get_key(two_seconds_then_z);
        long used = cpu_us() - before;
        kit::printf_at(w, 3, 1, "IDLE CPU %ld US", used);
        kit::printf_at(w, 4, 1, "IDLE CALLS %d", idle_calls);
    }

    std::string history = "LAST";
    bool toggled = false;
    for (;;) {
        int key = kit::get_key(no_key);
        if (key == 'q') kit::kit_exit(0);
        if (key == 'x') {
            toggled = !toggled;
            kit::put_char_at(w, 5, 1, toggled ? U'B' : U'A');
            continue;
        }
        kit::printf_at(w, 1, 1, "%-20s", ("KEY " + std::to_string(key)).c_str());
        history += " " + std::to_string(key);
        kit::print_at(w, 2, 1, history);   // cut at the row's end
    }
}
