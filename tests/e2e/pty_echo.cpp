// A small terminal program the harness tests drive: shows every read from the
// terminal as hex, the terminal size after each SIGWINCH, and ends on 'q'.
//   --alt    enter the alternate screen and mouse reporting, leave both on 'q'
//   --dirty  with --alt: end without leaving them
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Carries a resize from the signal handler to the poll loop: on_winch writes a byte to wake[1],
// and main reads wake[0] and redraws there, outside signal context.
int wake[2] = {-1, -1};

void on_winch(int) {
    const char b = 1;
    [[maybe_unused]] ssize_t n = write(wake[1], &b, 1);
}

// A write may take only part of the string, so the rest is sent from done onwards; an interrupted
// write is retried, any other failure drops the remainder.
void out(const std::string& s) {
    size_t done = 0;
    while (done < s.size()) {
        ssize_t n = write(STDOUT_FILENO, s.data() + done, s.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

void show_size() {
    winsize ws{};
    ioctl(STDIN_FILENO, TIOCGWINSZ, &ws);
    char buf[64];
    std::snprintf(buf, sizeof buf, "\x1b[3;1H\x1b[KSIZE %d %d", ws.ws_row, ws.ws_col);
    out(buf);
}

}  // namespace

int main(int argc, char** argv) {
    bool alt = false, dirty = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--alt") == 0) alt = true;
        if (std::strcmp(argv[i], "--dirty") == 0) dirty = true;
    }
    // The pipe must exist before the handler is installed, or an early SIGWINCH would write to
    // descriptor -1.
    if (pipe(wake) != 0) return 2;
    struct sigaction sa {};
    sa.sa_handler = on_winch;
    sigaction(SIGWINCH, &sa, nullptr);

    termios saved{}, raw{};
    tcgetattr(STDIN_FILENO, &saved);
    raw = saved;
    // Raw mode delivers each key at once and unechoed, and Ctrl-C arrives as byte 03 instead of a
    // signal.
    cfmakeraw(&raw);
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);

    if (alt) out("\x1b[?1049h\x1b[?1003h\x1b[?1006h");
    out("\x1b[H\x1b[2JREADY");
    show_size();

    for (;;) {
        pollfd p[2] = {{STDIN_FILENO, POLLIN, 0}, {wake[0], POLLIN, 0}};
        if (poll(p, 2, -1) < 0) {
            // SIGWINCH itself interrupts poll; the next round finds its byte in the pipe.
            if (errno == EINTR) continue;
            break;
        }
        if (p[1].revents & POLLIN) {
            char b[16];
            // Takes up to 16 waiting bytes, so a burst of resizes can end in one redraw with the
            // current size.
            [[maybe_unused]] ssize_t n = read(wake[0], b, sizeof b);
            show_size();
        }
        if (p[0].revents & (POLLIN | POLLHUP)) {
            unsigned char b[256];
            ssize_t n = read(STDIN_FILENO, b, sizeof b);
            if (n <= 0) break;
            std::string line = "\x1b[2;1H\x1b[KIN";
            bool quit = false;
            for (ssize_t i = 0; i < n; ++i) {
                char h[8];
                std::snprintf(h, sizeof h, " %02x", b[i]);
                line += h;
                if (b[i] == 'q') quit = true;
            }
            // The whole read is shown before quitting: "aq" gives "IN 61 71", then the loop ends.
            out(line);
            if (quit) break;
        }
    }
    if (alt && !dirty) out("\x1b[?1006l\x1b[?1003l\x1b[?1049l");
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    return 3;
}
