// The terminal backend: ncursesw for output, our own byte reader and
// decoder for input (keys and xterm SGR mouse reports).
//
// Output: the composed frame is compared with the last one sent and only the
// changed cells are written. On a UTF-8 terminal with 16 colours the kit
// writes them itself with the terminal's own control strings, keeping the
// colours in effect from one update to the next (ncurses would end every
// update by resetting them, two dozen bytes each time); elsewhere ncurses
// sends them. Signals only write to a pipe that the key wait watches.

// The kit's own headers come first: curses defines KEY_* macros of its own,
// and nothing below uses the kit's key names.
#include "kit/kit_internal.h"
#include "kit/painter.h"
#include "dos/dos.h"

#define NCURSES_WIDECHAR 1
#if __has_include(<ncursesw/curses.h>)
#include <ncursesw/curses.h>
#else
#include <curses.h>
#endif

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kit {
namespace detail {

namespace {

struct Terminal {
    bool active = false;  // curses mode on (not suspended)
    bool utf8 = true;
    bool too_small = false;
    bool last_valid = false;  // last_sent holds what the terminal shows
    bool mouse_on = false;
    int rows = 0, cols = 0;
    int off_row = 0, off_col = 0;
    int esc_delay_ms = 25;
    int colours = 0;  // 0 none, 8 or 16
    Frame last_sent{};
    std::string input;           // bytes not yet decoded
    std::map<int, short> pairs;  // (fg << 8 | bg) in curses colours -> pair
    short next_pair = 1;
};

Terminal term;

// The cells written by the kit itself.
Painter painter;

int sig_pipe[2] = {-1, -1};
volatile sig_atomic_t term_signal = 0;
volatile sig_atomic_t suspended = 0;

// Signals whose default is to end the process. Those sent from outside
// only raise a flag and wake the key wait: the program ends where it can
// restore the terminal and leave no file half-written. A fault cannot be
// returned to; its handler puts the terminal back itself.
constexpr int ENDING_SIGNALS[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGUSR1,   SIGUSR2, SIGPIPE, SIGALRM,
    SIGTERM,   SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};
constexpr int FAULT_SIGNALS[] = {SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGSYS};

// What a fault handler writes and sets to give the terminal back: made
// while the terminal is set up, since a handler may not build anything.
struct EmergencyRestore {
    volatile sig_atomic_t armed = 0;
    std::array<char, 256> bytes{};
    std::size_t size = 0;
    struct termios shell_mode {};
    bool have_mode = false;
};
EmergencyRestore emergency;
std::array<struct sigaction, NSIG> previous_fault_actions{};

extern "C" void on_signal(int sig) {
    int saved = errno;
    // Ctrl-C or Ctrl-\ typed at a child program is the child's business.
    const bool keyboard = sig == SIGINT || sig == SIGQUIT;
    // A stop and a continue are job control, answered at the key wait.
    const bool job_control = sig == SIGTSTP || sig == SIGCONT;
    if (sig != SIGWINCH && !job_control && !(keyboard && suspended)) {
        term_signal = sig;
        // While a child has the terminal the program waits for it; otherwise
        // a call under way gives up so that the end comes soon.
        if (!suspended) dos::request_stop(sig);
    }
    char b = static_cast<char>(sig);
    if (sig_pipe[1] >= 0) {
        ssize_t r = write(sig_pipe[1], &b, 1);
        (void)r;
    }
    errno = saved;
}

extern "C" void on_fault(int sig, siginfo_t* info, void*) {
    if (emergency.armed) {
        emergency.armed = 0;
        std::size_t done = 0;
        while (done < emergency.size) {
            const ssize_t w = write(STDOUT_FILENO, emergency.bytes.data() + done, emergency.size - done);
            if (w <= 0) break;
            done += static_cast<std::size_t>(w);
        }
        if (emergency.have_mode) tcsetattr(STDIN_FILENO, TCSANOW, &emergency.shell_mode);
    }
    // The action there was before (the default, or a sanitizer's report).
    // A real fault happens again when the handler returns; one sent with
    // kill is sent again.
    if (sig > 0 && static_cast<std::size_t>(sig) < previous_fault_actions.size())
        sigaction(sig, &previous_fault_actions[static_cast<std::size_t>(sig)], nullptr);
    else
        std::signal(sig, SIG_DFL);
    if (info == nullptr || info->si_code <= 0) raise(sig);
}

// The bytes that leave the full screen: mouse reports off, plain
// attributes, the cursor shown, the alternate screen left.
void arm_emergency_restore() {
    std::string out = "\x1b[?1006l\x1b[?1003l";
    for (const char* cap : {"sgr0", "cnorm", "rmcup"}) {
        const char* s = tigetstr(cap);
        if (s != nullptr && s != reinterpret_cast<char*>(-1)) out += s;
    }
    emergency.armed = 0;
    emergency.size = std::min(out.size(), emergency.bytes.size());
    std::copy_n(out.data(), emergency.size, emergency.bytes.data());
    emergency.armed = 1;
}

void install_signal_handlers() {
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGWINCH, &sa, nullptr);
    sigaction(SIGTSTP, &sa, nullptr);
    sigaction(SIGCONT, &sa, nullptr);
    for (int sig : ENDING_SIGNALS) sigaction(sig, &sa, nullptr);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaction(sig, &sa, nullptr);

    struct sigaction fault {};
    fault.sa_sigaction = on_fault;
    fault.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&fault.sa_mask);
    for (int sig : FAULT_SIGNALS) {
        struct sigaction old {};
        sigaction(sig, &fault, &old);
        // Installed twice (a second start): the first previous action stays.
        if (old.sa_sigaction != on_fault) previous_fault_actions[static_cast<std::size_t>(sig)] = old;
    }
}

void write_all(std::string_view s) {
    while (!s.empty()) {
        ssize_t w = write(STDOUT_FILENO, s.data(), s.size());
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        s.remove_prefix(static_cast<std::size_t>(w));
    }
}

void send_mouse_mode(bool on) { write_all(on ? "\x1b[?1003h\x1b[?1006h" : "\x1b[?1006l\x1b[?1003l"); }

// How light a PC colour looks, for a terminal without colours.
int brightness(int pc_colour) {
    static constexpr int order[16] = {0, 1, 4, 5, 2, 3, 6, 7, 8, 9, 12, 13, 10, 11, 14, 15};
    return order[pc_colour & 15];
}

short pair_for(uint8_t attr, attr_t& extra) {
    static constexpr int pc_to_curses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                            COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
    int fg = attr & 0x0F, bg = (attr >> 4) & 0x0F;
    extra = A_NORMAL;
    if (term.colours == 0) {
        // Without colours a cell is reverse video when its background is the
        // lighter of the two, as dark text on a light bar; so a highlight
        // (dark on grey) stands out from white on blue, not just by bold.
        if (brightness(bg) > brightness(fg)) {
            extra |= A_REVERSE;
        } else if (fg & 8) {
            extra |= A_BOLD;
        }
        return 0;
    }
    int cf = pc_to_curses[fg & 7], cb = pc_to_curses[bg & 7];
    if (term.colours >= 16) {
        if (fg & 8) cf += 8;
        if (bg & 8) cb += 8;
    } else if (fg & 8) {
        extra |= A_BOLD;
    }
    int k = cf << 8 | cb;
    auto it = term.pairs.find(k);
    if (it != term.pairs.end()) return it->second;
    int limit = COLOR_PAIRS < 32767 ? COLOR_PAIRS : 32767;
    if (term.next_pair >= limit) return 0;
    short p = term.next_pair++;
    init_pair(p, static_cast<short>(cf), static_cast<short>(cb));
    term.pairs[k] = p;
    return p;
}

// The terminal's line-drawing set for a box character, or 0.
chtype acs_for(char32_t ch) {
    switch (ch) {
        case U'─':
        case U'═': return ACS_HLINE;
        case U'│':
        case U'║': return ACS_VLINE;
        case U'┌':
        case U'╔': return ACS_ULCORNER;
        case U'┐':
        case U'╗': return ACS_URCORNER;
        case U'┘':
        case U'╝': return ACS_LRCORNER;
        case U'└':
        case U'╚': return ACS_LLCORNER;
        case U'↑': return ACS_UARROW;
        case U'↓': return ACS_DARROW;
        case U'█': return ACS_BLOCK;
        case U'░':
        case U'▒':
        case U'▓': return ACS_CKBOARD;
        default: return 0;
    }
}

void draw_cell(int r, int c, const Cell& cell) {
    attr_t extra;
    short pair = pair_for(cell.attr, extra);
    int y = term.off_row + r, x = term.off_col + c;
    char32_t ch = cell.ch;
    if (term.utf8) {
        if (ch < 32 || wcwidth(static_cast<wchar_t>(ch)) != 1) ch = U'?';
        wchar_t wc[2] = {static_cast<wchar_t>(ch), 0};
        cchar_t cc;
        setcchar(&cc, wc, extra, pair, nullptr);
        mvadd_wch(y, x, &cc);
        return;
    }
    attr_set(extra, pair, nullptr);
    chtype out = ch >= 32 && ch < 127 ? static_cast<chtype>(ch) : acs_for(ch);
    mvaddch(y, x, out ? out : static_cast<chtype>('?'));
    attr_set(A_NORMAL, 0, nullptr);
}

// A capability string, "" when the terminal has none.
std::string capability(const char* name) {
    const char* s = tigetstr(name);
    return s != nullptr && s != reinterpret_cast<char*>(-1) ? s : "";
}

// The kit writes the cells itself where every string it needs is there
// without padding, and where writing the last column of a row does not wrap
// at once (xenl), as ncurses would have to take care of.
void set_up_painter() {
    Painter& p = painter;
    p = Painter{};
    if (!term.utf8 || term.colours < 16 || tigetflag("xenl") <= 0) return;
    PaintStrings& s = p.caps;
    const std::pair<std::string*, const char*> wanted[] = {
        {&s.cup, "cup"},     {&s.setaf, "setaf"},   {&s.setab, "setab"}, {&s.sgr0, "sgr0"}, {&s.op, "op"},
        {&s.cr, "cr"},       {&s.down, "cud1"},     {&s.left, "cub1"},   {&s.up, "cuu1"},   {&s.right_by, "cuf"},
        {&s.left_by, "cub"}, {&s.to_column, "hpa"}, {&s.to_row, "vpa"},
    };
    for (const auto& [field, name] : wanted)
        if ((*field = capability(name)).find("$<") != std::string::npos) return;  // padding: left to curses
    // Tab stops are used as curses uses them: where the terminal starts
    // with one every 8 columns.
    if (tigetnum("it") == 8) s.tab = capability("ht");
    p.scroll_region = capability("csr");
    for (std::string* optional : {&s.tab, &p.scroll_region})
        if (optional->find("$<") != std::string::npos) optional->clear();
    // Steps the terminal driver would turn into others are not taken: a line
    // feed that also returns the carriage, a carriage return that feeds a
    // line, a tab written out as blanks.
    struct termios mode {};
    const bool known = tcgetattr(STDOUT_FILENO, &mode) == 0;
    const bool post = !known || (mode.c_oflag & OPOST);
    if (s.down.find('\n') != std::string::npos && post && (!known || (mode.c_oflag & ONLCR))) s.down.clear();
    if (s.cr.find('\r') != std::string::npos && post && (!known || (mode.c_oflag & OCRNL))) s.cr.clear();
    if (s.tab.find('\t') != std::string::npos && post && (!known || (mode.c_oflag & TABDLY) == TAB3)) s.tab.clear();
    p.on = !s.cup.empty() && !s.setaf.empty() && !s.setab.empty() && !s.sgr0.empty();
}

// Puts the terminal where ncurses left it (plain colours, its cursor
// position) before ncurses writes again or ends.
void hand_back_to_curses() {
    Painter& p = painter;
    if (!p.on || (p.attr < 0 && p.row < 0)) return;
    int y = 0, x = 0;
    getyx(curscr, y, x);
    write_all(p.caps.sgr0 + p.caps.op + with_parms(p.caps.cup, y, x));
    p.row = p.col = p.attr = -1;
}

void show_size_message() {
    erase();
    const std::vector<std::string> lines = size_message(term.cols, term.rows);
    const int top = (term.rows - static_cast<int>(lines.size())) / 2;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int len = static_cast<int>(lines[i].size());
        mvaddnstr(top + static_cast<int>(i), (term.cols - len) / 2, lines[i].c_str(), len);
    }
    refresh();
}

void take_size() {
    struct winsize ws {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) resizeterm(ws.ws_row, ws.ws_col);
    getmaxyx(stdscr, term.rows, term.cols);
    term.too_small = term.rows < SCREEN_ROWS || term.cols < SCREEN_COLS;
    term.off_row = term.too_small ? 0 : (term.rows - SCREEN_ROWS) / 2;
    term.off_col = term.too_small ? 0 : (term.cols - SCREEN_COLS) / 2;
    term.last_valid = false;
}

void redraw_all() {
    hand_back_to_curses();
    take_size();
    clearok(curscr, TRUE);
    erase();
    if (term.too_small) {
        show_size_message();
        return;
    }
    // ncurses clears the screen (and comes back from a suspended screen);
    // the kit then writes every cell.
    if (painter.on) {
        refresh();
        // A region ncurses set for a size it first took (from terminfo, say)
        // would scroll a step down from its last row: the whole screen it is.
        if (!painter.scroll_region.empty()) {
            write_all(with_parms(painter.scroll_region, 0, term.rows - 1));
            painter.row = painter.col = painter.attr = -1;
        }
    }
    terminal_flush();
}

[[noreturn]] void end_by_signal(int sig) {
    terminal_exit_cleanup();
    std::signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    std::raise(sig);
    _exit(128 + sig);
}

// Ctrl-Z or a SIGTSTP: the terminal as the shell had it, the process
// stopped for job control; on "fg" the screen comes back whole.
void stop_for_job_control() {
    if (!term.active) return;
    // The kit's own cells leave colours and a cursor ncurses does not know of.
    hand_back_to_curses();
    if (term.mouse_on) send_mouse_mode(false);
    curs_set(1);
    endwin();
    emergency.armed = 0;
    struct sigaction stop {
    }, ours{};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTSTP, &stop, &ours);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    // The whole process group, as the terminal's own suspend key would have
    // it: a shell that started the program without job control stops too,
    // so the one above it sees the job stopped. Returns once continued.
    kill(0, SIGTSTP);
    sigaction(SIGTSTP, &ours, nullptr);
    reset_prog_mode();
    emergency.armed = 1;
    if (term.mouse_on) send_mouse_mode(true);
    redraw_all();
    // Hidden once the full screen is back: a terminal that keeps the cursor
    // with the screen it left would show it hidden at the shell otherwise.
    curs_set(0);
}

void check_signals() {
    char buf[64];
    bool resized = false, stop = false;
    while (true) {
        ssize_t n = read(sig_pipe[0], buf, sizeof buf);
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i) {
            // A continue after a stop from outside (SIGSTOP) finds the
            // screen as others left it.
            if (buf[i] == SIGWINCH || buf[i] == SIGCONT) resized = true;
            if (buf[i] == SIGTSTP) stop = true;
        }
    }
    if (term_signal) end_by_signal(term_signal);
    if (stop && term.active)
        stop_for_job_control();
    else if (resized && term.active)
        redraw_all();
}

constexpr int CTRL_C = KEY_CONTROL_BASE + 3;
constexpr int CTRL_Z = KEY_CONTROL_BASE + 26;

void handle_event(const InputEvent& e) {
    State& s = state();
    if (e.kind == InputEvent::KEY) {
        // Raw mode takes the suspend key from the terminal: it is done here.
        if (e.key == CTRL_Z) {
            stop_for_job_control();
            return;
        }
        if (!term.too_small) {
            s.pending_keys.push_back(e.key);
            return;
        }
        // The only way on from the size message is to leave, as a signal
        // would end the program.
        if (e.key == KEY_ESC || e.key == 'q' || e.key == 'Q' || e.key == CTRL_C) {
            terminal_exit_cleanup();
            std::exit(1);
        }
        return;
    }
    if (e.kind != InputEvent::MOUSE || term.too_small) return;
    int buttons = s.mouse.buttons;
    if (e.mouse_button_event)
        buttons = e.mouse_press ? (buttons | e.mouse_button) : (buttons & ~e.mouse_button);
    else
        buttons = e.mouse_buttons;
    int row = e.mouse_row - term.off_row, col = e.mouse_col - term.off_col;
    row = row < 0 ? 0 : row >= SCREEN_ROWS ? SCREEN_ROWS - 1 : row;
    col = col < 0 ? 0 : col >= SCREEN_COLS ? SCREEN_COLS - 1 : col;
    mouse_report(buttons, row, col);
}

void decode_buffer(bool final) {
    while (!term.input.empty()) {
        InputEvent e;
        std::size_t n = decode_input(term.input, !final, e);
        if (n == 0) break;
        term.input.erase(0, n);
        handle_event(e);
    }
}

// Reads what stdin has now (poll said it is readable); false at end of input.
bool read_available() {
    char buf[512];
    while (true) {
        ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) return false;
        if (n < 0) return true;
        term.input.append(buf, static_cast<std::size_t>(n));
        if (static_cast<std::size_t>(n) < sizeof buf) return true;
        struct pollfd more = {STDIN_FILENO, POLLIN, 0};
        if (poll(&more, 1, 0) <= 0 || !(more.revents & POLLIN)) return true;
    }
}

// Polls stdin and the signal pipe; returns true when stdin is readable.
bool poll_input(int timeout_ms) {
    struct pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {sig_pipe[0], POLLIN, 0}};
    int r = poll(fds, 2, timeout_ms);
    if (r < 0) return false;  // EINTR: the pipe tells why
    if (fds[1].revents & POLLIN) check_signals();
    if (fds[0].revents & (POLLHUP | POLLERR) && !(fds[0].revents & POLLIN)) end_by_signal(SIGHUP);
    return (fds[0].revents & POLLIN) != 0;
}

// Takes in what is there; an incomplete sequence gets the Esc delay.
void take_input(bool readable) {
    if (readable && !read_available()) end_by_signal(SIGHUP);  // the terminal is gone
    decode_buffer(false);
    while (!term.input.empty()) {
        if (poll_input(term.esc_delay_ms)) {
            if (!read_available()) end_by_signal(SIGHUP);
            decode_buffer(false);
        } else {
            decode_buffer(true);
        }
    }
}

}  // namespace

void terminal_flush() {
    if (!term.active || term.too_small) return;
    Frame f;
    compose(f);
    if (painter.on) {
        place_frame(painter, term.off_row, term.off_col, term.cols);
        painter.out.clear();
        paint_frame(painter, f, term.last_valid ? &term.last_sent : nullptr);
        write_all(painter.out);
        term.last_sent = f;
        term.last_valid = true;
        return;
    }
    bool changed = false;
    for (int r = 0; r < SCREEN_ROWS; ++r)
        for (int c = 0; c < SCREEN_COLS; ++c) {
            auto i = static_cast<std::size_t>(r * SCREEN_COLS + c);
            if (term.last_valid && f[i] == term.last_sent[i]) continue;
            draw_cell(r, c, f[i]);
            changed = true;
        }
    term.last_sent = f;
    term.last_valid = true;
    if (changed) refresh();
}

void terminal_wait(int timeout_ms) {
    if (!term.active) {
        // Suspended: the terminal belongs to someone else; only signals count.
        struct pollfd p = {sig_pipe[0], POLLIN, 0};
        if (poll(&p, 1, timeout_ms < 0 ? 50 : timeout_ms) > 0) check_signals();
        return;
    }
    take_input(poll_input(timeout_ms));
}

void terminal_pump() {
    if (!term.active) return;
    take_input(poll_input(0));
}

void terminal_mouse(bool on) {
    if (!term.active || term.mouse_on == on) return;
    send_mouse_mode(on);
    term.mouse_on = on;
}

void terminal_beep() {
    if (term.active) ::beep();
}

void terminal_exit_cleanup() {
    emergency.armed = 0;
    if (!term.active) return;
    hand_back_to_curses();
    if (term.mouse_on) send_mouse_mode(false);
    term.mouse_on = false;
    curs_set(1);
    endwin();
    term.active = false;
}

}  // namespace detail

using namespace detail;

bool mouse_vector_present() {
    State& s = state();
    if (s.backend != Backend::TERMINAL) return s.mouse.present;
    const char* kmous = tigetstr("kmous");
    if (kmous != nullptr && kmous != reinterpret_cast<char*>(-1) && *kmous) return true;
    const char* t = std::getenv("TERM");
    return t != nullptr && std::strncmp(t, "xterm", 5) == 0;
}

namespace {

// Checked before anything reaches the terminal: redirected, the program
// could only wait for keys that never come or draw into a file.
void require_terminal() {
    for (const auto& [fd, which] : {std::pair{0, "input"}, std::pair{1, "output"}}) {
        if (isatty(fd) == 0) {
            std::fprintf(stderr, "KIVEL needs a terminal: its standard %s is not one.\n", which);
            std::exit(1);
        }
    }
}

// The locale, the Esc delay and the pipe the signal handlers wake.
void take_settings() {
    std::setlocale(LC_ALL, "");
    term.utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    if (const char* d = std::getenv("ESCDELAY")) {
        int v = std::atoi(d);
        if (v >= 0 && v <= 10000) term.esc_delay_ms = v;
    }
    if (sig_pipe[0] < 0 && pipe(sig_pipe) == 0) {
        for (int fd : sig_pipe) {
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    }
}

// The curses screen, or the end of the program with a line that says why.
void open_screen() {
    SCREEN* screen = newterm(nullptr, stdout, stdin);
    if (screen == nullptr && (std::getenv("LINES") != nullptr || std::getenv("COLUMNS") != nullptr)) {
        // A size in LINES or COLUMNS that curses cannot hold (100000, say)
        // is no fault of the terminal: its own size is taken instead.
        use_env(FALSE);
        screen = newterm(nullptr, stdout, stdin);
    }
    // A terminal that cannot place the cursor (TERM=dumb) would only show a
    // heap of text while the program waits in raw mode.
    const char* cup = screen != nullptr ? tigetstr("cup") : nullptr;
    if (cup == nullptr || cup == reinterpret_cast<char*>(-1) || *cup == '\0') {
        if (screen != nullptr) {
            endwin();
            delscreen(screen);
        }
        std::fprintf(stderr, "KIVEL needs a terminal (TERM=%s is not usable).\n",
                     escaped_value(std::getenv("TERM") ? std::getenv("TERM") : "").c_str());
        std::exit(1);
    }
}

void set_curses_modes() {
    raw();
    noecho();
    nonl();
    keypad(stdscr, FALSE);
    intrflush(stdscr, FALSE);
    typeahead(-1);  // never break off an update to look at input
    curs_set(0);
    if (has_colors()) {
        start_color();
        term.colours = COLORS >= 16 ? 16 : 8;
    }
}

}  // namespace

void start_terminal() {
    State& s = state();
    if (s.backend == Backend::TERMINAL && term.active) return;
    require_terminal();
    reset_model();
    s.script.clear();
    s.pending_keys.clear();
    s.mouse = MouseState{};
    s.backend = Backend::TERMINAL;

    take_settings();
    // Ours before initscr, so that ncurses keeps its hands off them.
    install_signal_handlers();
    emergency.have_mode = tcgetattr(STDIN_FILENO, &emergency.shell_mode) == 0;
    open_screen();
    set_curses_modes();
    term.active = true;
    term.pairs.clear();
    term.next_pair = 1;
    term.input.clear();
    set_up_painter();
    arm_emergency_restore();
    redraw_all();
}

void suspend_screen() {
    if (state().backend != Backend::TERMINAL || !term.active) return;
    terminal_flush();
    hand_back_to_curses();
    if (term.mouse_on) send_mouse_mode(false);
    curs_set(1);
    endwin();
    // The child gets a line-editing terminal that echoes, whatever mode
    // the program was started in.
    struct termios mode {};
    if (tcgetattr(STDIN_FILENO, &mode) == 0) {
        mode.c_lflag |= ICANON | ECHO | ECHOE | ECHOK | ISIG | IEXTEN;
        mode.c_iflag |= ICRNL;
        mode.c_oflag |= OPOST | ONLCR;
        tcsetattr(STDIN_FILENO, TCSADRAIN, &mode);
    }
    term.active = false;
    emergency.armed = 0;
    suspended = 1;
    // A child stopped by Ctrl-Z stops the program with it, as system() has it.
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTSTP, &stop, nullptr);
}

void print_suspended(std::string_view text) {
    if (state().backend != Backend::TERMINAL || term.active) return;
    write_all(text);
}

void resume_screen() {
    if (state().backend != Backend::TERMINAL || term.active) return;
    suspended = 0;
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTSTP, &sa, nullptr);
    // What was typed for the child and left unread is not for the program.
    tcflush(STDIN_FILENO, TCIFLUSH);
    reset_prog_mode();
    curs_set(0);
    term.active = true;
    emergency.armed = 1;
    if (term.mouse_on) send_mouse_mode(true);
    term.input.clear();
    redraw_all();
}

}  // namespace kit
