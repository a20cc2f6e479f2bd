// Times the note search over 99 notes of 1,000 lines each and the phone
// list search over a PHONE.KVL of 100,000 lines against `grep -ci` of the
// same term over the same files, all in one run, and prints the ratios.
// The searches run as the menu runs them, on the headless screen: the term
// is typed at the prompt, the results shown (paged through) or picked
// from (Esc).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "category/category.h"
#include "core/core.h"
#include "dos/dos.h"
#include "kit/kit.h"
#include "notes/notes.h"
#include "phone/phone.h"
#include "search/search.h"
#include "timing.h"

namespace fs = std::filesystem;
using bench::Clock;
using bench::median;
using bench::ms_since;

namespace {

constexpr int NOTES = 99;
constexpr int NOTE_LINES = 1000;
constexpr int PHONE_LINES = 100000;
constexpr int REPEATS = 11;
constexpr const char* TERM = "zebra";   // in 3 notes and 100 phone entries

std::vector<std::string> make_notes(const fs::path& dir) {
    std::vector<std::string> names;
    char name[16];
    for (int i = 0; i < NOTES; ++i) {
        std::snprintf(name, sizeof name, "AA%02d%02d94.NT%d", i % 12 + 1, i % 28 + 1, i / 28 % 5 + 1);
        std::ofstream out(dir / name, std::ios::binary);
        for (int l = 0; l < NOTE_LINES; ++l) {
            out << "Line " << l << " of note " << i << ": call the plumber about the sink, budget review";
            if (i % 33 == 0 && l == NOTE_LINES - 2) out << " and the Zebra";
            out << "\r\n";
        }
        names.emplace_back(name);
    }
    return names;
}

void make_phone_list(const fs::path& dir) {
    std::ofstream out(dir / "PHONE.KVL", std::ios::binary);
    for (int l = 0; l < PHONE_LINES; ++l) {
        out << "Person " << l << " Surname " << 5550000 + l % 10000 << " plumber, evenings |  street " << l;
        if (l % 1000 == 999) out << " zebra crossing";
        out << "\r\n";
    }
}

double time_grep(const std::vector<std::string>& files) {
    std::vector<std::string> args = {"grep", "-ci", TERM};
    args.insert(args.end(), files.begin(), files.end());
    return bench::command_ms(std::move(args));
}

void type_term() {
    kit::headless::clear_keys();
    kit::headless::push_text(TERM);
    kit::headless::push_key(kit::KEY_ENTER);
}

double time_note_search(core::Session& s) {
    type_term();
    for (int i = 0; i < 1000; ++i) kit::headless::push_key(' ');   // pages of the results
    const auto start = Clock::now();
    search::search_notes(s, s.notes.note_index, s.core.note_window);
    const double ms = ms_since(start);
    kit::headless::clear_keys();
    return ms;
}

double time_phone_search(core::Session& s) {
    type_term();
    kit::headless::push_key(kit::KEY_ESC);   // leave the pick list
    const auto start = Clock::now();
    phone::search_phone_list(s, phone::PHONE_SEARCH_LINE);
    return ms_since(start);
}

}  // namespace

int main() {
    std::string tmpl = (fs::temp_directory_path() / "search_bench_XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path root = tmpl, dir = root / "NOTES";
    fs::create_directories(dir);
    const std::vector<std::string> names = make_notes(dir);
    make_phone_list(dir);

    for (int d = 0; d < 26; ++d) dos::set_drive_root(d, std::nullopt);
    dos::set_drive_root(2, root.string());
    dos::select_drive(2);
    dos::change_dir("\\");
    kit::start_headless();
    core::Session s;
    s.core.base_dir = "C:\\NOTES\\";
    s.core.base_dir_len = static_cast<int>(s.core.base_dir.size());
    s.core.base_dir_path = "\\NOTES";
    category::load_categories(s.category, s.core.base_dir);
    const int note_window = kit::open_window(100, 44, 13);
    s.core.note_window = note_window;
    kit::set_viewport(note_window, 18, 44);
    kit::place_window(note_window, 6, 35);

    for (const auto& n : names) {
        core::NoteName parsed;
        if (core::parse_note_name(n, parsed)) s.notes.note_index.push_back(parsed);
    }
    std::vector<std::string> note_paths, phone_path = {(dir / "PHONE.KVL").string()};
    for (const auto& n : names) note_paths.push_back((dir / n).string());

    std::vector<double> notes_ms, notes_grep_ms, phone_ms, phone_grep_ms;
    for (int i = 0; i < REPEATS; ++i) {
        notes_ms.push_back(time_note_search(s));
        notes_grep_ms.push_back(time_grep(note_paths));
        phone_ms.push_back(time_phone_search(s));
        phone_grep_ms.push_back(time_grep(phone_path));
    }
    fs::remove_all(root);

    const double n = median(notes_ms), ng = median(notes_grep_ms);
    const double p = median(phone_ms), pg = median(phone_grep_ms);
    std::printf("term: %s (medians of %d runs)\n", TERM, REPEATS);
    std::printf("note search, %d notes x %d lines:  %8.2f ms   grep -ci %8.2f ms   ratio %.2f\n", NOTES,
                NOTE_LINES, n, ng, n / ng);
    std::printf("phone search, %d lines:         %8.2f ms   grep -ci %8.2f ms   ratio %.2f\n", PHONE_LINES, p,
                pg, p / pg);
    return 0;
}
