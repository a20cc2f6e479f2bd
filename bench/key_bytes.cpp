// Bytes the program writes to the terminal for one key, against the cells
// that key changes on the screen (character, colours or boldness, as a
// libvterm screen shows them) and their bytes (the changed characters in
// UTF-8), for four keys: Down in a pull-down, Down in the Select Note list,
// Next Note (Enter on it; through notes unlike and alike) and Right across
// the titles. Each key is pressed several times; the worst press is shown. The goal for each key is at most
// 1.5 x the bytes of its changed cells + 16 bytes. KIVEL_KEY_BYTES_DUMP=1
// shows the bytes of every press.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bench_common.h"

namespace {

constexpr int PRESSES = 5;

struct Cell {
    std::string text;
    int fg, bg;
    bool bold;
    bool operator==(const Cell&) const = default;
};

std::vector<Cell> cells(const e2e::Terminal& t) {
    std::vector<Cell> out;
    for (int r = 0; r < t.rows(); ++r)
        for (int c = 0; c < t.cols(); ++c)
            out.push_back({t.cell_text(r, c), t.cell_fg(r, c), t.cell_bg(r, c), t.cell_bold(r, c)});
    return out;
}

struct Press {
    unsigned long long bytes = 0;
    int changed = 0;
    std::size_t cell_bytes = 0;
    double limit() const { return 1.5 * static_cast<double>(cell_bytes) + 16; }
};

// With KIVEL_KEY_BYTES_DUMP set, the bytes of each press go to stderr,
// control characters as ^X, to see what goes out beyond the changed cells.
void dump(const e2e::Terminal& t, unsigned long long bytes) {
    if (std::getenv("KIVEL_KEY_BYTES_DUMP") == nullptr) return;
    const std::string& all = t.output();
    std::string shown = std::to_string(bytes) + " B: ";
    for (const char ch : std::string_view(all).substr(all.size() - std::min<std::size_t>(bytes, all.size()))) {
        const auto u = static_cast<unsigned char>(ch);
        if (u < 32 || u == 127) {
            shown += '^';
            shown += static_cast<char>(u ^ 0x40);
        } else {
            shown += ch;
        }
    }
    std::fprintf(stderr, "%s\n", shown.c_str());
}

Press press(e2e::Terminal& t, e2e::Key key) {
    t.settle(150, 3000);
    const std::vector<Cell> before = cells(t);
    t.mark_bytes();
    t.send_key(key);
    t.settle(150, 3000);
    const std::vector<Cell> after = cells(t);
    Press p;
    p.bytes = t.bytes_since_mark();
    dump(t, p.bytes);
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i] == after[i]) continue;
        ++p.changed;
        p.cell_bytes += after[i].text.size();
    }
    return p;
}

void require(bool ok, const e2e::Terminal& t, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "no %s:\n%s\n", what, t.screen_text().c_str());
    std::exit(1);
}

void report(const char* what, const std::vector<Press>& presses) {
    const Press worst = *std::max_element(presses.begin(), presses.end(), [](const Press& a, const Press& b) {
        return a.bytes / a.limit() < b.bytes / b.limit();
    });
    std::printf("  %-30s %5llu B for %4d cells of %4zu B   limit %6.1f B   ratio %5.2f\n", what, worst.bytes,
                worst.changed, worst.cell_bytes, worst.limit(), static_cast<double>(worst.bytes) / worst.limit());
}

// Notes of the days after today: six with texts as people write them
// (17 to 22 March), then six that differ only in a few characters (1 to 6
// April), so that Next Note is seen changing much and little.
void write_notes(const bench::fs::path& dir) {
    const char* texts[] = {
        "Dentist at nine\r\nbring the insurance card\r\n",
        "Call the plumber about the sink\r\n",
        "Budget review with Ann and Joe\r\nroom 4\r\nslides from last year\r\n",
        "Car to the garage\r\n",
        "Pay the rent\r\nand the phone bill\r\n",
        "Lunch with the new project team at the Italian place\r\n",
    };
    char name[16];
    for (int i = 0; i < 6; ++i) {
        std::snprintf(name, sizeof name, "A%c03%02d94.NT%d", 'A' + i % 3, 17 + i, i % 5 + 1);
        bench::write_file(dir / name, std::string(texts[i]) + "...\r\n");
        std::snprintf(name, sizeof name, "AA04%02d94.NT%d", 1 + i, i % 5 + 1);
        bench::write_file(dir / name, "Note line one of " + std::string(name) + "\r\nline two\r\n...\r\n");
    }
}

}  // namespace

int main() {
    bench::Setup s;
    bench::configure(s);
    write_notes(s.notes);
    e2e::Terminal t(bench::start(s));
    require(t.wait_until([&] { return bench::full_screen(t) && t.find_text("Choose new category"); }, 10000), t,
            "main screen");

    std::printf("bytes written for one key against its changed cells (worst of %d presses)\n", PRESSES);
    std::vector<Press> down_menu, right_titles, down_list;
    // The Categories pull-down has three items: Down wraps round them.
    for (int i = 0; i < PRESSES; ++i) down_menu.push_back(press(t, e2e::Key::Down));
    report("Down in a pull-down", down_menu);

    // Right from Categories through Read, Write, Search, Phone and Other.
    t.send_key(e2e::Key::Up);
    for (int i = 0; i < PRESSES; ++i) right_titles.push_back(press(t, e2e::Key::Right));
    report("Right across the titles", right_titles);

    // Back on Read, its first item Next Note: Enter shows the next note.
    for (int i = 0; i < PRESSES - 1; ++i) t.send_key(e2e::Key::Left);
    require(t.wait_for_text("Previous Note", 3000), t, "Read menu");
    const auto next_note = [&](int presses) {
        std::vector<Press> out;
        for (int i = 0; i < presses; ++i) {
            out.push_back(press(t, e2e::Key::Enter));
            require(t.wait_for_text("Previous Note", 3000), t, "Read menu after Next Note");
        }
        return out;
    };
    report("Next Note, notes unlike", next_note(5));  // 17 to 21 March
    next_note(2);                                     // to 1 April
    report("Next Note, notes alike", next_note(5));   // 2 to 6 April

    // Read > Select Note, then Down through the list.
    t.send_key(e2e::Key::Down);
    t.send_key(e2e::Key::Down);
    t.send_key(e2e::Key::Enter);
    require(t.wait_for_text("Choose a note to read", 3000), t, "note list");
    for (int i = 0; i < PRESSES; ++i) down_list.push_back(press(t, e2e::Key::Down));
    report("Down in the Select Note list", down_list);
    return 0;
}
