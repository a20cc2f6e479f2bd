// Finding a person in the phone list: the search by expression, which
// lists the matching entries and dials the one picked, and the browse,
// which shows the entries one at a time.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "kit/kit.h"
#include "phone/phone.h"
#include "search/search.h"
#include "ui/ui.h"

namespace {

constexpr int PHONE_ATTR = ATTR_CATEGORY;
constexpr int KEY_LINE_ATTR = 37;
constexpr std::size_t DOTS_TO = 32;   // the number starts after this many characters
constexpr std::string_view NO_FILE = "No phone list file has been created, use ADD.";

dos::FileHandle open_phone_list() {
    auto file = dos::open_file(phone_list_path(), dos::Mode::READ);
    if (!file) show_warning(13, 4, NO_FILE, 0);
    return file;
}

bool next_line(dos::File& file, std::string& line) { return dos::read_line(file, line, PHONE_LINE_MAX + 1); }

// The name filled with dots, then the number.
std::size_t display_bytes(std::string_view name, std::string_view number) {
    const std::size_t shown = kit::text_chars(name);
    return name.size() + (shown < DOTS_TO ? DOTS_TO - shown : 0) + number.size();
}
std::string display_line(std::string_view name, std::string_view number) {
    const std::size_t shown = kit::text_chars(name);
    std::string line(name);
    line.append(shown < DOTS_TO ? DOTS_TO - shown : 0, '.');
    line += number;
    return line;
}

std::string help_tag(int number) {
    char tag[24];
    std::snprintf(tag, sizeof tag, "[* %3d *]", number);
    return tag;
}
constexpr std::size_t TAG_BYTES = 16;   // what the memory bound counts for a tag

// The matching entries, kept as where their lines begin in the file: the
// list shows a page at a time, so the lines are read again when shown.
// bytes counts what the display lines and their help would take, as the
// memory bound has always counted them.
struct Results {
    std::vector<uint64_t> at;
    std::size_t bytes = 0;
    int longest = 0;
};

// Which of the result tables could not grow, as the error box shows it.
struct OutOfRoom {
    int which;
};

void add_result(Results& r, const PhoneEntryParts& entry, uint64_t at) {
    const std::size_t line = display_bytes(entry.name, entry.number);
    try {
        if (r.bytes + line > search_memory_limit) throw OutOfRoom{1};
        r.at.push_back(at);
        r.bytes += line;
        r.longest = std::max(r.longest, static_cast<int>(std::min<std::size_t>(line, INT32_MAX)));
    } catch (const std::bad_alloc&) {
        throw OutOfRoom{1};
    }
    const std::size_t help = 1 + entry.info.size();   // " " and the information
    if (r.bytes + TAG_BYTES + help > search_memory_limit) throw OutOfRoom{2};
    r.bytes += TAG_BYTES + help;
}

// The entries of the results read again from the file, one at a time.
struct ResultLines {
    dos::File& file;
    const std::vector<uint64_t>& at;
    std::string line;
    HelpLines help;

    bool read(int index) {
        line.clear();
        return index >= 0 && static_cast<std::size_t>(index) < at.size() &&
               dos::seek_to(file, at[static_cast<std::size_t>(index)]) && next_line(file, line);
    }
    std::string display(int index) {
        if (!read(index)) return {};
        const PhoneEntryParts entry = split_entry_parts(line);
        return display_line(entry.name, entry.number);
    }
    const HelpLines* help_of(int number) {
        help.clear();
        if (read(number - 1)) {
            help.push_back(help_tag(number));
            help.push_back(" " + split_entry(line).info);
        }
        return &help;
    }
};

// A picked entry is dialled; one without a number is not.
void dial_picked(std::string_view line) {
    const std::size_t dot = line.rfind('.');
    const std::string_view number = dot == std::string_view::npos ? line : line.substr(dot + 1);
    if (number == "(none)") {
        show_warning(13, 5, "This entry has no number to dial.", 0);
        return;
    }
    dial_number(number);
}

bool no_number(std::string_view number) { return dos::same_ignoring_case(number, "(NONE)"); }

}  // namespace

int search_phone_list(int16_t mode) {
    if (read_search_expr() < 0) return 0;
    auto file = open_phone_list();
    if (!file) return 0;
    WindowGuard win{open_framed_window(
        {19, 128, PHONE_ATTR, 4, 13, kit::BORDER_DOUBLE, "Phone List Search", PHONE_ATTR, false})};
    kit::set_viewport(win.handle, 19, 55);

    Results results;
    try {
        std::string line, info;
        for (;;) {
            const uint64_t at = dos::read_position(*file);
            if (!next_line(*file, line)) break;
            // The whole line is tested before it is split: most lines do not match.
            PhoneEntryParts entry;
            if (mode != PHONE_SEARCH_LINE) entry = split_entry_parts(line);
            std::string_view text = line;
            if (mode == PHONE_SEARCH_NAME) text = entry.name;
            if (mode == PHONE_SEARCH_INFO) {
                info.assign(entry.info);   // searched as it is shown, "|" as line breaks
                std::replace(info.begin(), info.end(), '|', '\n');
                text = info;
            }
            MatchFlags flags;   // one entry, one text: both decisions on it
            if (!text_matches(text, flags) && !unit_matches(search_expr, flags)) continue;
            if (mode == PHONE_SEARCH_LINE) entry = split_entry_parts(line);
            add_result(results, entry, at);
        }
    } catch (const OutOfRoom& full) {
        dos::close_file(std::move(file));
        show_error(11, 11, "Insufficient Memory", full.which);
        return -1;
    }

    if (!results.at.empty()) {
        ResultLines lines{*file, results.at, {}, {}};
        PickSource source;
        source.count = static_cast<int>(std::min<std::size_t>(results.at.size(), INT32_MAX));
        source.longest = results.longest;
        source.entry = [&lines](int i) { return lines.display(i); };
        source.help = [&lines](int number) { return lines.help_of(number); };
        const int picked = pick_from_source(4, 5, source, "  Select a Phone Entry or Press ESC ");
        const std::string chosen = picked >= 1 ? lines.display(picked - 1) : std::string();
        dos::close_file(std::move(file));
        if (picked >= 1) dial_picked(chosen);
        return 0;
    }
    dos::close_file(std::move(file));
    kit::print_at(win.handle, 2, 1, "* No Phone List Entries Match *");
    kit::print_at(win.handle, 3, 3, search_expr.typed_text);
    kit::set_title(win.handle, ATTR_NOTE, " SEARCH Results ");
    kit::show_window(win.handle, 1);
    kit::print_at_attr(win.handle, 18, 8, KEY_LINE_ATTR, "**** PRESS ANY KEY TO CONTINUE ****     ");
    kit::get_key(mouse_key);
    return 0;
}

int browse_phone_list() {
    auto file = open_phone_list();
    if (!file) return 0;
    WindowGuard win{open_framed_window({8, 55, PHONE_ATTR, 11, 13, kit::BORDER_DOUBLE, "Phone List Browse", PHONE_ATTR})};
    std::string line;
    while (next_line(*file, line)) {
        kit::clear_window(win.handle);
        const PhoneEntry entry = split_entry(line);
        if (entry.name.empty() || no_number(entry.number)) continue;
        kit::print_at(win.handle, 1, 2, entry.name);
        kit::print_at(win.handle, 1, 35, entry.number);
        kit::set_cursor(win.handle, 3, 2);
        kit::set_word_wrap(win.handle, 1);
        kit::write_text(win.handle, entry.info);
        kit::print_at_attr(win.handle, 6, 8, KEY_LINE_ATTR, "****  ESC to Quit, D to Dial   ****     ");
        kit::print_at_attr(win.handle, 7, 8, KEY_LINE_ATTR, "**** ANY OTHER KEY TO CONTINUE ****     ");
        const int key = kit::get_key(mouse_key);
        if (key == kit::KEY_ESC) break;
        if (key == 'D' || key == 'd') {
            dial_number(entry.number);
            break;
        }
    }
    dos::close_file(std::move(file));
    return 0;
}
