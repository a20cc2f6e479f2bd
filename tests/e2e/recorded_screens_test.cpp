// Every window a menu item opens (its first screen) and the boxes of the
// main error paths, cell by cell: each cell's character and colours must be
// those of the copy recorded in screens/NAME.txt. A change to the program's
// inside must leave what the user sees as it was.
//
// To record the screens afresh (after a change meant to alter them), run
//
//   KIVEL_RECORD_SCREENS=1 ctest --test-dir build -R RecordedScreens
//
// and look at the difference in screens/ before committing it. A recorded
// file holds the 25 text rows, then the foreground and the background
// colour of every cell as a PC colour number in hex ('.' the terminal's
// default colour), each row between bars.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/small_file_system.h"
#include "kivel_fixture.h"

#ifndef KIVEL_SCREENS_DIR
#error "KIVEL_SCREENS_DIR names the folder of the recorded screens"
#endif

namespace {

namespace fs = std::filesystem;
using e2e::Terminal;

// How a run starts.
enum class Start {
    Menu,             // the configured copy on the fixed note directory
    Unconfigured,     // the distributed program as it is
    NoDirectory,      // a copy whose note directory is missing
    FullCategories,   // kivel.cat with every slot used
    FullDisk,         // the note directory on a file system that fills up once the menu is open
    NoteIsDirectory,  // the note file to be written is a directory
};

// Waits for a text (none: nullptr), then sends bytes.
struct Step {
    const char* wait;
    std::string keys;
};

struct ScreenCase {
    const char* name;
    Start start;
    std::vector<Step> steps;
    const char* shown;  // a text that tells the screen is there (for recording)
};

const std::string ENTER = "\r";
const std::string RIGHT = e2e::key_bytes(e2e::Key::Right);
const std::string DOWN = e2e::key_bytes(e2e::Key::Down);

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// From the bar opened on "Categories ": `title` titles to the right,
// `item` items down, and Enter once the item's pull-down is there.
std::vector<Step> pick(int title, int item, const char* label) {
    return {{nullptr, repeat(RIGHT, title) + repeat(DOWN, item)}, {label, ENTER}};
}

// Write -> Select Date for 17 March, one line of text, the default priority.
std::vector<Step> write_for_march_17() {
    std::vector<Step> steps = pick(2, 0, "Select Date");
    steps.insert(steps.end(), {{"New Note Date", "3/17" + ENTER},
                               {"Enter note until empty line", "more text" + ENTER},
                               {"  more text", ENTER},
                               {"Enter priority (A,B,C,D, or E)", ENTER}});
    return steps;
}

const ScreenCase cases[] = {
    {"main_screen", Start::Menu, {}, "Note Files"},
    {"menu_help",
     Start::Menu,
     {{"Choose new category", e2e::key_bytes(e2e::Key::F1)}},
     "This selection allows you to pick a new"},
    // Categories
    {"choose_new_category", Start::Menu, pick(0, 0, "Choose new category"), "AB:Work"},
    {"add_a_category", Start::Menu, pick(0, 1, "Add a category"), "Enter category description."},
    {"delete_a_category", Start::Menu, pick(0, 2, "Delete a category"), "Choose category to delete"},
    // Read
    {"next_note", Start::Menu, pick(1, 0, "Next Note"), "Sunday  03/20/1994  pri=B"},
    {"previous_note", Start::Menu, pick(1, 1, "Previous Note"), "Wednesday  03/16/1994  pri=A"},
    {"select_note", Start::Menu, pick(1, 2, "Select Note"), "Choose a note to read"},
    // Write
    {"select_date", Start::Menu, pick(2, 0, "Select Date"), "New Note Date"},
    {"range_of_dates", Start::Menu, pick(2, 1, "Range of Dates"), "First Note Date"},
    {"copy_a_note", Start::Menu, pick(2, 2, "Copy a Note"), "Choose a note to copy"},
    // Search
    {"note_search", Start::Menu, pick(3, 0, "Note Search"), "Enter search string"},
    {"phone_list_search", Start::Menu, pick(3, 1, "Phone List Search"), "Enter search string"},
    // Phone
    {"search_phone_list", Start::Menu, pick(4, 0, "Search Phone List"), "Enter search string"},
    {"name_search", Start::Menu, pick(4, 1, "Name Search"), "Enter search string"},
    {"info_search", Start::Menu, pick(4, 2, "Info Search"), "Enter search string"},
    {"browse_phone_list", Start::Menu, pick(4, 3, "Browse Phone List"), "ANY OTHER KEY TO CONTINUE"},
    {"add_to_phone_list", Start::Menu, pick(4, 4, "Add to Phone List"), "Add Phone List Entry"},
    {"edit_phone_list", Start::Menu, pick(4, 5, "Edit Phone List"), "Enter the path to your editor."},
    // Other
    {"delete_a_note", Start::Menu, pick(5, 0, "Delete a Note"), "Choose a note to delete"},
    {"edit_a_note", Start::Menu, pick(5, 1, "Edit a Note"), "Enter the path to your editor."},
    {"text_editor", Start::Menu, pick(5, 2, "Text Editor"), "Enter the path to your editor."},
    {"print_notes", Start::Menu, pick(5, 3, "Print Notes"), "Note Date for printing"},
    {"calendar_display", Start::Menu, pick(5, 4, "Calendar Display"), "Enter Month - MM or MM/YY for calendar."},
    {"system_access", Start::Menu, pick(5, 5, "System Access"), "$ "},
    // Quit KIVEL
    {"quit", Start::Menu, pick(6, 0, "Quit"), "Do you wish to Exit KIVEL?"},
    {"info", Start::Menu, pick(6, 1, "Info"), "PRESS ANY KEY TO CONTINUE"},
    // The main error paths
    {"unconfigured_copy", Start::Unconfigured, {}, "PRESS ANY KEY TO TERMINATE"},
    {"missing_note_directory", Start::NoDirectory, {}, "Disk full or base directory error."},
    {"full_category_list", Start::FullCategories, pick(0, 1, "Add a category"), "The category list is full."},
    {"note_write_fails", Start::FullDisk, write_for_march_17(), "Can not write note file"},
    {"note_open_fails", Start::NoteIsDirectory, write_for_march_17(), "Can not open note file"},
};

void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

// kivel.cat with the given texts in its first slots.
std::string category_file(const std::vector<std::string>& slots) {
    std::string table(400, '\0'), pool(8000, '\0');
    for (std::size_t n = 0; n < slots.size(); ++n) {
        const unsigned offset = static_cast<unsigned>(n * 40 + 1);
        table[2 * n] = static_cast<char>(offset & 0xFF);
        table[2 * n + 1] = static_cast<char>(offset >> 8);
        pool.replace(offset, slots[n].size(), slots[n]);
    }
    return table + pool;
}

// One screen as a recorded file holds it.
struct Cells {
    std::vector<std::string> text, fg, bg;  // a row of cells each
    bool operator==(const Cells&) const = default;
};

char colour_digit(int ansi) {
    if (ansi == e2e::ansi::Default) return '.';
    for (int pc = 0; pc < 16; ++pc)
        if (e2e::pc_to_ansi(pc) == ansi) return "0123456789abcdef"[pc];
    return '?';
}

Cells cells_of(const Terminal& t) {
    Cells c;
    for (int r = 0; r < t.rows(); ++r) {
        std::string fg, bg;
        for (int col = 0; col < t.cols(); ++col) {
            fg += colour_digit(t.cell_fg(r, col));
            bg += colour_digit(t.cell_bg(r, col));
        }
        c.text.push_back(t.row_text(r));
        c.fg.push_back(fg);
        c.bg.push_back(bg);
    }
    return c;
}

std::string file_text(const std::string& name, const Cells& c) {
    std::string out = "# " + name + ": text, foreground, background (PC colours in hex, . default)\n";
    for (const auto* block : {&c.text, &c.fg, &c.bg}) {
        for (const auto& row : *block) out += "|" + row + "|\n";
        out += "#\n";
    }
    return out;
}

std::optional<Cells> read_cells(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::string> rows;
    for (std::string line; std::getline(in, line);)
        if (line.size() >= 2 && line.front() == '|' && line.back() == '|')
            rows.push_back(line.substr(1, line.size() - 2));
    if (rows.size() != 75) return std::nullopt;
    Cells c;
    c.text.assign(rows.begin(), rows.begin() + 25);
    c.fg.assign(rows.begin() + 25, rows.begin() + 50);
    c.bg.assign(rows.begin() + 50, rows.end());
    return c;
}

// The cells of one text row, each as the UTF-8 of its character.
std::vector<std::string> split_cells(const std::string& row) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < row.size();) {
        std::size_t n = 1;
        while (i + n < row.size() && (static_cast<unsigned char>(row[i + n]) & 0xC0) == 0x80) ++n;
        out.push_back(row.substr(i, n));
        i += n;
    }
    return out;
}

// Every cell that differs, as row, column, recorded and shown. A blank
// shows no foreground (the program need not send one for it), so a blank's
// foreground is no difference.
std::string differences(const Cells& want, const Cells& got) {
    std::ostringstream out;
    int listed = 0;
    if (want.text.size() != got.text.size())
        out << "recorded " << want.text.size() << " rows, shown " << got.text.size() << "\n";
    for (std::size_t r = 0; r < want.text.size() && r < got.text.size(); ++r) {
        const auto wt = split_cells(want.text[r]), gt = split_cells(got.text[r]);
        const std::size_t cols = std::max({wt.size(), gt.size(), want.fg[r].size(), got.fg[r].size()});
        for (std::size_t col = 0; col < cols; ++col) {
            const auto at = [col](const auto& v, auto none) { return col < v.size() ? v[col] : none; };
            const std::string w = at(wt, std::string("?")), g = at(gt, std::string("?"));
            const char wf = at(want.fg[r], '?'), gf = at(got.fg[r], '?');
            const char wb = at(want.bg[r], '?'), gb = at(got.bg[r], '?');
            if (w == g && (wf == gf || w == " ") && wb == gb) continue;
            if (++listed > 40) continue;
            out << "row " << r << " col " << col << ": recorded '" << w << "' " << wf << " on " << wb << ", shown '"
                << g << "' " << gf << " on " << gb << "\n";
        }
    }
    if (listed > 40) out << "... " << listed - 40 << " more cells\n";
    return out.str();
}

class RecordedScreens : public e2e::KivelE2E, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(RecordedScreens, LookAsRecorded) {
    const ScreenCase& c = GetParam();
    std::unique_ptr<test_files::SmallFileSystem> disk;
    if (c.start == Start::FullDisk) {
        disk = std::make_unique<test_files::SmallFileSystem>(notes, 64 * 1024);
        if (!disk->mounted()) GTEST_SKIP() << disk->refusal();
    }

    // The fixed note directory: two categories, notes before, on and after
    // today, and a phone list.
    note("kivel.cat",
         category_file(c.start == Start::FullCategories ? std::vector<std::string>(200, "XX:A category")
                                                        : std::vector<std::string>{"AA:General Notes", "AB:Work"}));
    note("AA031094.NT1", "Pay the rent\r\n");
    note("AA031694.NT1", "Call the plumber\r\nabout the sink\r\n");
    note("AB031694.NT3", "Team meeting at ten\r\n");
    note("AA032094.NT2", "Mother's birthday\r\nbuy flowers\r\n");
    note("PHONE.KVL", "Ann Smith 555-1212  plumber, evenings only\r\nBob Jones (612) 555-3434  dentist\r\n");
    if (c.start == Start::NoteIsDirectory) fs::create_directory(notes / "AA031794.NT3");

    std::string program = c.start == Start::Unconfigured ? e2e::build_path("kivel") : copy({"--exit-confirm", "1"});
    if (c.start == Start::NoDirectory) fs::remove_all(notes);
    e2e::Options o = start(program);
    // The DOS shell: a plain sh with nothing of the user's own.
    o.env.insert(o.env.end(), {{"SHELL", "/bin/sh"},
                               {"COMSPEC", ""},
                               {"PS1", "$ "},
                               {"ENV", ""},
                               {"HOME", drives.drive('C').string()},
                               {"PROMPT", ""}});
    Terminal t(o);

    if (c.start != Start::Unconfigured && c.start != Start::NoDirectory) {
        ASSERT_TRUE(main_menu(t));
        ASSERT_TRUE(shows(t, "  Team meeting at ten"));
    }
    if (disk) disk->fill();
    for (const Step& s : c.steps) {
        if (s.wait) {
            ASSERT_TRUE(shows(t, s.wait));
        }
        t.send_raw(s.keys);
    }

    const fs::path file = fs::path(KIVEL_SCREENS_DIR) / (std::string(c.name) + ".txt");
    const char* record = std::getenv("KIVEL_RECORD_SCREENS");
    if (record && std::string(record) == "1") {
        ASSERT_TRUE(shows(t, c.shown, 5000));
        t.settle(300, 3000);
        std::ofstream(file, std::ios::binary) << file_text(c.name, cells_of(t));
        return;
    }
    const auto want = read_cells(file);
    ASSERT_TRUE(want) << file << " is missing or damaged; record it with KIVEL_RECORD_SCREENS=1";
    // The screen arrives in pieces: it must come to match.
    if (t.wait_until([&] { return differences(*want, cells_of(t)).empty(); }, 5000)) return;
    t.settle(300, 3000);
    const Cells got = cells_of(t);
    ADD_FAILURE() << c.name << " differs from " << file << ":\n"
                  << differences(*want, got) << "shown:\n"
                  << file_text(c.name, got);
}

INSTANTIATE_TEST_SUITE_P(, RecordedScreens, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.name); });

}  // namespace
