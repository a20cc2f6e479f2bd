// A small program on the terminal backend for the end-to-end tests: shows a
// bordered window and echoes each key code it reads.
//
//   kit_probe [--idle-test]
//
// Row 1 of the window: "KEY n" of the last key; row 2: "LAST" and the codes
// so far. 'x' toggles the character at row 5, column 1 between A and B and
// changes nothing else; 'q' ends. --idle-test first shows "IDLE WAIT" and
// waits in get_key with an idle callback for a key, then reports the CPU
// time used, the callback count and the times the process went to sleep
// (voluntary context switches) meanwhile.

#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "kit/kit.h"

namespace {

int idle_calls = 0;

int no_key(int) { return -1; }

int count_calls(int) {
    ++idle_calls;
    return -1;
}

struct Usage {
    long cpu_us, sleeps;
};
Usage usage() {
    struct rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    return {(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1000000L + ru.ru_utime.tv_usec + ru.ru_stime.tv_usec,
            ru.ru_nvcsw};
}

}  // namespace

int main(int argc, char** argv) {
    bool idle_test = argc > 1 && std::strcmp(argv[1], "--idle-test") == 0;
    kit::start_terminal();
    int probe = kit::open_window(1, 1, 1);  // the palette takes values once a window exists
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
        kit::print_at(w, 3, 1, "IDLE WAIT");
        kit::flush();
        const Usage before = usage();
        kit::get_key(count_calls);
        const Usage after = usage();
        kit::printf_at(w, 3, 1, "IDLE CPU %ld US", after.cpu_us - before.cpu_us);
        kit::printf_at(w, 4, 1, "IDLE CALLS %d", idle_calls);
        kit::printf_at(w, 6, 1, "IDLE SLEEPS %ld", after.sleeps - before.sleeps);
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
        kit::print_at(w, 2, 1, history);  // cut at the row's end
    }
}
