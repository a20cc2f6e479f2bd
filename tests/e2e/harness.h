// Terminal end-to-end harness: runs a program in a pseudo-terminal and reads
// its screen through libvterm, as a user at an xterm would see it.
//
// Typical use:
//
//   e2e::Options opt;
//   opt.argv = {e2e::build_path("kit_probe")};
//   e2e::Terminal t(opt);                       // 80x25, TERM=xterm-256color
//   ASSERT_TRUE(t.wait_for_text("READY", 3000));
//   t.send_key(e2e::Key::F1);
//   ASSERT_TRUE(t.wait_for_text("KEY 128", 1000));
//   t.send_text("q");
//   EXPECT_EQ(t.wait_for_exit(3000).code, 0);
//   EXPECT_TRUE(t.terminal_restored());
//
// Everything is single-threaded: the program's output is read only while the
// test waits (wait_* and pump/settle), so a test never races the reader. The
// output is read into libvterm as it arrives, and every byte is counted.
//
// Tests wait for a text through screen_wait.h, which shows the screen when
// the wait fails.
//
// Rows and columns are 0-based throughout; mouse reports are converted to the
// 1-based coordinates xterm sends.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace e2e {

// Path of a target built next to the tests ("kit_probe", "kv", ...).
std::string build_path(std::string_view target);

// Runs a program (argv[0] its path) to its end with its standard output
// discarded; its exit code, or -1 when it did not exit normally.
// Every child the harness starts, here and below, has a HOME, a HISTFILE and
// a TMPDIR of its own in a temporary folder (a test may name its own HOME),
// so no test reaches the files of the user who runs it.
int run_quiet(std::vector<std::string> argv);

// Path of libfaketime for LD_PRELOAD; empty when it is not installed.
std::string faketime_library();

// A fresh temporary directory, removed with everything in it on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    // Writes a file (creating parent directories), bytes exactly as given.
    void write_file(const std::filesystem::path& relative, std::string_view bytes) const;
    // Whole contents of a file; std::nullopt when it cannot be read.
    std::optional<std::string> read_file(const std::filesystem::path& relative) const;

private:
    std::filesystem::path path_;
};

// A drive map for the program's DOS layer: one host directory per drive
// letter, <tmp>/c for C: and so on, each created empty.
class DriveMap {
public:
    // Letters such as "C" or "CD"; lower case is accepted.
    explicit DriveMap(std::string_view letters = "C");
    // Host directory of a drive letter (created by the constructor).
    std::filesystem::path drive(char letter) const;
    const TempDir& temp() const { return temp_; }
    // KIVEL_DRIVE_<L>=<dir> for every mapped letter.
    std::vector<std::pair<std::string, std::string>> env() const;

private:
    TempDir temp_;
    std::string letters_;
};

struct Options {
    std::vector<std::string> argv;                         // argv[0] is the program path
    std::filesystem::path cwd;                             // empty: the harness's own
    std::vector<std::pair<std::string, std::string>> env;  // added or overriding
    int rows = 25;
    int cols = 80;
    // "1994-03-16 10:00:00" (YYYY-MM-DD hh:mm:ss): the wall clock starts
    // there and runs on at its normal rate, also in the program's children;
    // monotonic clocks and timeouts stay real (libfaketime, start-at time).
    // Empty: the real clock. A program with a static sanitizer runtime
    // (clang's default) hangs under libfaketime and is refused with an
    // exception; build such a program with a shared runtime.
    std::string fake_time;
};

// A run without a terminal: standard input from the text, standard output
// and error into files, no controlling terminal. Exit code -1 when the
// program did not exit normally.
struct Captured {
    int code = -1;
    std::string out;
    std::string err;
    long max_rss_kb = 0;  // the most memory the program held at once
};
Captured run_captured(const Options& options, std::string_view input = {});

// Keys as xterm (normal cursor-key mode) sends them.
enum class Key {
    F1,
    Up,
    Down,
    Right,
    Left,
    Home,
    End,
    PgUp,
    PgDn,
    Enter,
    Esc,
    Backspace,
    Tab,
};

// The bytes xterm sends for a key.
std::string key_bytes(Key key);

// SGR mouse buttons (0 left, 1 middle, 2 right).
enum class Button { Left = 0, Middle = 1, Right = 2 };

// ANSI colour indexes as seen on the terminal (0..15; -1 the default colour).
namespace ansi {
inline constexpr int Default = -1;
inline constexpr int Black = 0, Red = 1, Green = 2, Yellow = 3, Blue = 4, Magenta = 5, Cyan = 6, White = 7;
inline constexpr int BrightBlack = 8, BrightRed = 9, BrightGreen = 10, BrightYellow = 11, BrightBlue = 12,
                     BrightMagenta = 13, BrightCyan = 14, BrightWhite = 15;
}  // namespace ansi

// PC colour number (0..15: black, blue, green, cyan, red, magenta, brown,
// light grey, then the bright eight) to the ANSI index a terminal shows.
int pc_to_ansi(int pc_colour);

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

struct Pos {
    int row = 0;
    int col = 0;
    bool operator==(const Pos&) const = default;
};

struct Exit {
    enum class Kind { Running, Exited, Signaled };
    Kind kind = Kind::Running;
    int code = -1;   // exit code when Exited
    int signal = 0;  // signal number when Signaled
    bool exited_with(int c) const { return kind == Kind::Exited && code == c; }
};

class Terminal {
public:
    // Starts the program; throws std::runtime_error when the pty cannot be made.
    // A program that cannot be executed exits with code 127.
    explicit Terminal(const Options& options);
    // Kills a still running program and its process group (SIGKILL), reaps it.
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    pid_t pid() const { return pid_; }

    // --- input ---------------------------------------------------------
    void send_raw(std::string_view bytes);
    void send_text(std::string_view text) { send_raw(text); }
    void send_key(Key key) { send_raw(key_bytes(key)); }
    // xterm SGR reports: ESC [ < b ; col+1 ; row+1 M (press, motion) or m (release).
    void mouse_press(Button button, int row, int col);
    void mouse_release(Button button, int row, int col);
    // Motion with a button held, or with none (std::nullopt).
    void mouse_move(int row, int col, std::optional<Button> held = std::nullopt);

    // --- reading the program's output ------------------------------------
    // Reads whatever output arrives within timeout_ms (returns at the first
    // chunk or at the timeout). Returns false when the output has ended.
    bool pump(int timeout_ms);
    // Reads until the program has been quiet for quiet_ms (at most max_ms).
    void settle(int quiet_ms = 100, int max_ms = 3000);
    // Waits until pred() holds, reading output meanwhile.
    bool wait_until(const std::function<bool()>& pred, int timeout_ms);
    // Text anywhere on the screen (within one row).
    bool wait_for_text(std::string_view text, int timeout_ms);
    // Text starting exactly at row, col.
    bool wait_for_text_at(int row, int col, std::string_view text, int timeout_ms);
    // Waits for the program to end, reading its output; Kind::Running on timeout.
    Exit wait_for_exit(int timeout_ms);
    void kill_child(int signal);

    // --- the screen ----------------------------------------------------
    int rows() const { return rows_; }
    int cols() const { return cols_; }
    // One row as UTF-8, every cell (blank cells as spaces), trailing blanks kept.
    std::string row_text(int row) const;
    // A row from a cell column to its end, as UTF-8.
    std::string text_from(int row, int col) const;
    // All rows joined by '\n' (for failure messages).
    std::string screen_text() const;
    std::optional<Pos> find_text(std::string_view text) const;
    bool text_at(int row, int col, std::string_view text) const;
    char32_t cell_char(int row, int col) const;     // U+0020 for an empty cell
    std::string cell_text(int row, int col) const;  // the cell as UTF-8
    // Colours as ANSI indexes 0..15 (-1 default); a 256-colour index above 15
    // is returned as it is; a direct RGB colour that equals one of the 16
    // gives that index, otherwise -2. Reverse video is applied (the colours
    // are those the user sees).
    int cell_fg(int row, int col) const;
    int cell_bg(int row, int col) const;
    Rgb cell_fg_rgb(int row, int col) const;
    Rgb cell_bg_rgb(int row, int col) const;
    bool cell_bold(int row, int col) const;
    Pos cursor() const;
    bool cursor_visible() const { return cursor_visible_; }

    // Changes the pty's size (the program gets SIGWINCH) and libvterm's.
    void resize(int rows, int cols);

    // The pty's settings as `stty -a` prints them (also once the program
    // has ended), and whether they are the cooked ones a shell expects:
    // icanon echo isig icrnl opost onlcr ixon all on.
    std::string stty_all() const;
    bool tty_cooked() const;

    // --- bytes and terminal modes --------------------------------------
    uint64_t bytes_total() const { return bytes_total_; }
    void mark_bytes() { mark_ = bytes_total_; }
    uint64_t bytes_since_mark() const { return bytes_total_ - mark_; }
    // Raw output since start (for failure messages and sequence checks).
    const std::string& output() const { return output_; }

    // DEC private modes (CSI ? n h / l) seen in the output; nullopt never set.
    std::optional<bool> dec_mode(int mode) const;
    bool alt_screen_entered() const { return alt_entered_; }
    // The terminal is as the program found it: the alternate screen (if it
    // was entered) has been left and no mouse reporting mode is still on.
    bool terminal_restored() const;

private:
    void feed(const char* data, size_t n);
    void scan_modes(std::string_view chunk);
    void reap(int options);

    TempDir own_;  // the child's HOME and TMPDIR
    pid_t pid_ = -1;
    int master_ = -1;
    int rows_ = 25, cols_ = 80;
    struct VTermHolder;
    std::unique_ptr<VTermHolder> vt_;
    bool eof_ = false;
    Exit exit_;
    uint64_t bytes_total_ = 0, mark_ = 0;
    std::string output_;
    int scan_state_ = 0;  // escape parser state across reads
    std::string scan_params_;
    std::map<int, bool> modes_;
    bool alt_entered_ = false;
    bool cursor_visible_ = true;
    friend struct TerminalCallbacks;
};

// Milliseconds since an arbitrary start, steady.
inline double now_ms() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace e2e
