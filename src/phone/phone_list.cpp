// Finding a person in the phone list: the search by expression, which
// lists the matching entries and dials the one picked, and the browse,
// which shows the entries one at a time.
#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "kit/kit.h"
#include "phone/phone.h"
#include "search/search.h"
#include "ui/ui.h"

namespace phone {

namespace {

constexpr int PHONE_ATTR = ui::ATTR_CATEGORY;
constexpr int KEY_LINE_ATTR = 37;
constexpr std::size_t DOTS_TO = 32;   // the number starts after this many characters
constexpr std::string_view NO_FILE = "No phone list file has been created, use ADD.";

dos::FileHandle open_phone_list(const core::State& state) {
    auto file = dos::open_file(phone_list_path(state), dos::Mode::READ);
    if (!file) ui::show_warning(13, 4, NO_FILE, 0);
    return file;
}

bool next_line(dos::File& file, std::string& line) { return dos::read_line(file, line, PHONE_LINE_MAX + 1); }

// The name filled with dots, then the number. A tab in the name is one
// blank, as the entry's rule counts it, so every number lines up.
std::string display_line(const PhoneEntry& entry) {
    std::string name = entry.name;
    std::replace(name.begin(), name.end(), '\t', ' ');
    const std::size_t shown = kit::text_length(name);
    return name + std::string(shown < DOTS_TO ? DOTS_TO - shown : 0, '.') + entry.number;
}

std::string_view searched_text(int16_t mode, std::string_view line, const PhoneEntry& entry) {
    if (mode == PHONE_SEARCH_NAME) return entry.name;
    if (mode == PHONE_SEARCH_INFO) return entry.info;
    return line;
}

struct Results {
    std::size_t limit;   // most bytes the results may take
    std::vector<std::string> lines;
    std::vector<std::string> numbers;   // the number of each line, to dial
    ui::HelpLines help;
    std::size_t bytes = 0;
};

// Which of the result tables could not grow, as the error box shows it.
struct OutOfRoom {
    int which;
};

void add_result(Results& r, const PhoneEntry& entry) {
    std::string line = display_line(entry);
    try {
        if (r.bytes + line.size() > r.limit) throw OutOfRoom{1};
        r.lines.push_back(std::move(line));
        r.numbers.push_back(entry.number);
        r.bytes += r.lines.back().size();
    } catch (const std::bad_alloc&) {
        throw OutOfRoom{1};
    }
    try {
        char tag[16];
        std::snprintf(tag, sizeof tag, "[* %3d *]", static_cast<int>(r.lines.size()));
        const std::string text = " " + entry.info;
        if (r.bytes + sizeof tag + text.size() > r.limit) throw OutOfRoom{2};
        r.help.emplace_back(tag);
        r.help.push_back(text);
        r.bytes += sizeof tag + text.size();
    } catch (const std::bad_alloc&) {
        throw OutOfRoom{2};
    }
}

// A picked entry is dialled; one without a number is not.
void dial_picked(std::string_view number) {
    if (number == "(none)") {
        ui::show_warning(13, 5, "This entry has no number to dial.", 0);
        return;
    }
    dial_number(number);
}

bool no_number(std::string_view number) { return dos::same_ignoring_case(number, "(NONE)"); }

}  // namespace

int search_phone_list(core::Session& s, int16_t mode) {
    const std::optional<search::SearchExpr> expr = search::read_search_expr(s.ui);
    if (!expr) return 0;
    auto file = open_phone_list(s.core);
    if (!file) return 0;
    ui::WindowGuard win{ui::open_framed_window(
        {19, 128, PHONE_ATTR, 4, 13, kit::BORDER_DOUBLE, "Phone List Search", PHONE_ATTR, false})};
    kit::set_viewport(win.handle, 19, 55);

    Results results{s.search.search_memory_limit, {}, {}, {}, 0};
    try {
        std::string line;
        while (next_line(*file, line)) {
            // The whole line is tested before it is split: most lines do not match.
            PhoneEntry entry;
            if (mode != PHONE_SEARCH_LINE) entry = split_entry(line);
            search::MatchFlags flags;   // one entry, one text: both decisions on it
            const std::string_view text = searched_text(mode, line, entry);
            if (!search::text_matches(*expr, text, flags) && !search::unit_matches(*expr, flags)) continue;
            if (mode == PHONE_SEARCH_LINE) entry = split_entry(line);
            add_result(results, entry);
        }
    } catch (const OutOfRoom& full) {
        dos::close_file(std::move(file));
        ui::show_error(11, 11, "Insufficient Memory", full.which);
        return -1;
    }
    dos::close_file(std::move(file));

    if (!results.lines.empty()) {
        const int picked =
            ui::pick_from_list(s.ui, 4, 5, results.lines, "  Select a Phone Entry or Press ESC ", &results.help);
        if (picked >= 1) dial_picked(results.numbers[static_cast<std::size_t>(picked - 1)]);
        return 0;
    }
    kit::print_at(win.handle, 2, 1, "* No Phone List Entries Match *");
    kit::print_at(win.handle, 3, 3, expr->typed_text);
    kit::set_title(win.handle, ui::ATTR_NOTE, " SEARCH Results ");
    kit::show_window(win.handle, 1);
    kit::print_at_attr(win.handle, 18, 8, KEY_LINE_ATTR, "**** PRESS ANY KEY TO CONTINUE ****     ");
    kit::get_key(ui::mouse_idle(s.ui));
    return 0;
}

int browse_phone_list(core::Session& s) {
    auto file = open_phone_list(s.core);
    if (!file) return 0;
    ui::WindowGuard win{ui::open_framed_window({8, 55, PHONE_ATTR, 11, 13, kit::BORDER_DOUBLE, "Phone List Browse", PHONE_ATTR})};
    std::string line;
    while (next_line(*file, line)) {
        kit::clear_window(win.handle);
        const PhoneEntry entry = split_entry(line);
        if (entry.name.empty() || no_number(entry.number)) continue;
        kit::print_at(win.handle, 1, 2, entry.name);
        kit::print_at(win.handle, 1, 35, entry.number);
        kit::set_cursor(win.handle, 3, 2);
        kit::set_word_wrap(win.handle, 1);
        kit::print_wrapped(win.handle, entry.info);
        kit::print_at_attr(win.handle, 6, 8, KEY_LINE_ATTR, "****  ESC to Quit, D to Dial   ****     ");
        kit::print_at_attr(win.handle, 7, 8, KEY_LINE_ATTR, "**** ANY OTHER KEY TO CONTINUE ****     ");
        const int key = kit::get_key(ui::mouse_idle(s.ui));
        if (key == kit::KEY_ESC) break;
        if (key == 'D' || key == 'd') {
            dial_number(entry.number);
            break;
        }
    }
    dos::close_file(std::move(file));
    return 0;
}

}  // namespace phone
