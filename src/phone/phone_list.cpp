// Finding a person in the phone list: the search by expression, which
// lists the matching entries and dials the one picked, and the browse,
// which shows the entries one at a time.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <new>
#include <optional>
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
constexpr std::size_t DOTS_TO = 32;  // the number starts after this many characters
constexpr std::string_view NO_FILE = "No phone list file has been created, use ADD.";

dos::FileHandle open_phone_list(const core::State& state) {
    auto file = dos::open_file(phone_list_path(state), dos::Mode::READ);
    if (!file) ui::show_warning(ui::PHONE_FILE_BOX, NO_FILE, 0);
    return file;
}

bool next_line(dos::File& file, std::string& line) { return dos::read_line(file, line, PHONE_LINE_MAX + 1); }

// The name filled with dots, then the number. A tab in the name is one
// blank, as the entry's rule counts it, so every number lines up; the
// width counts characters, as the entries are cut. shown: the name's
// characters.
std::size_t display_bytes(std::string_view name, std::size_t shown, std::string_view number) {
    return name.size() + (shown < DOTS_TO ? DOTS_TO - shown : 0) + number.size();
}
std::string display_line(std::string_view name, std::string_view number) {
    const std::size_t shown = kit::text_length(name);
    std::string line(name);
    std::replace(line.begin(), line.end(), '\t', ' ');
    line.append(shown < DOTS_TO ? DOTS_TO - shown : 0, '.');
    line += number;
    return line;
}

// The characters the display line takes, for the pick list's width (a
// number is ASCII: a character a byte).
std::size_t display_chars(const PhoneEntryParts& entry) {
    return std::max(entry.name_chars, DOTS_TO) + shown_number(entry.number).size();
}

std::string help_tag(int number) {
    char tag[24];
    std::snprintf(tag, sizeof tag, "[* %3d *]", number);
    return tag;
}
constexpr std::size_t TAG_BYTES = 16;  // what the memory bound counts for a tag
// What the bound counts for an entry's help: its tag, " " and the information.
std::size_t help_bytes(const PhoneEntryParts& entry) { return TAG_BYTES + 1 + entry.info.size(); }

// The matching entries, kept as where their lines begin in the file: the
// list shows a page at a time, so the lines are read again when shown.
// bytes counts what the display lines and their help would take, as the
// memory bound has always counted them. A search of whole lines finds
// many: until they could come near the bound, each is counted by what it
// can take at most (most), found without splitting it; from there on they
// are counted as they are, the first ones read again.
struct Results {
    std::size_t limit;  // most bytes the results may take
    std::vector<uint64_t> at;
    std::size_t bytes = 0;
    int longest = 0;
    bool counted = true;   // bytes holds what the entries take
    std::size_t most = 0;  // what they take at most, while not counted
};

// Which of the result tables could not grow, as the error box shows it.
struct OutOfRoom {
    int which;
};

void add_result(Results& r, const PhoneEntryParts& entry, uint64_t at) {
    const std::size_t line = display_bytes(entry.name, entry.name_chars, shown_number(entry.number));
    try {
        if (r.bytes + line > r.limit) throw OutOfRoom{1};
        r.at.push_back(at);
        r.bytes += line;
        r.longest = std::max(r.longest, static_cast<int>(std::min<std::size_t>(display_chars(entry), INT32_MAX)));
    } catch (const std::bad_alloc&) {
        throw OutOfRoom{1};
    }
    const std::size_t help = help_bytes(entry);
    if (r.bytes + help > r.limit) throw OutOfRoom{2};
    r.bytes += help;
}

// What an entry of this line can take at most: its name, number and
// information are pieces of the line, or fixed texts where it has none.
// The line may come without its line end.
std::size_t most_bytes(std::string_view line) {
    return line.size() + 1 + NO_NAME.size() + NO_NUMBER.size() + NO_INFO.size() + DOTS_TO + TAG_BYTES + 1;
}

// Keeps an entry counted at most; false when that could pass the bound.
bool keep_uncounted(Results& r, std::string_view line, uint64_t at) {
    if (r.counted || r.most + most_bytes(line) > r.limit) return false;
    // A name is at most PHONE_NAME_MAX characters: the dots take it to DOTS_TO.
    static_assert(PHONE_NAME_MAX <= DOTS_TO);
    try {
        r.at.push_back(at);
    } catch (const std::bad_alloc&) {
        throw OutOfRoom{1};
    }
    r.most += most_bytes(line);
    r.longest = std::max(r.longest, static_cast<int>(DOTS_TO + number_length(line)));
    return true;
}

// The entries kept so far counted as they are; the file read on from
// where it was.
void count_kept(Results& r, dos::File& file) {
    if (r.counted) return;
    const uint64_t resume = dos::read_position(file);
    std::string line;
    r.bytes = 0;
    for (const uint64_t at : r.at) {
        line.clear();
        if (dos::seek_to(file, at)) next_line(file, line);
        const PhoneEntryParts entry = split_entry_parts(line);
        r.bytes += display_bytes(entry.name, entry.name_chars, shown_number(entry.number)) + help_bytes(entry);
    }
    dos::seek_to(file, resume);
    r.counted = true;
}

// The entries of the results read again from the file, one at a time.
struct ResultLines {
    dos::File& file;
    const std::vector<uint64_t>& at;
    std::string line;
    ui::HelpLines help;

    bool read(int index) {
        line.clear();
        return index >= 0 && static_cast<std::size_t>(index) < at.size() &&
               dos::seek_to(file, at[static_cast<std::size_t>(index)]) && next_line(file, line);
    }
    std::string display(int index) {
        if (!read(index)) return {};
        const PhoneEntryParts entry = split_entry_parts(line);
        return display_line(entry.name, shown_number(entry.number));
    }
    // Entry index, to dial; nullopt when it cannot be read.
    std::optional<PhoneEntry> entry(int index) {
        if (!read(index)) return std::nullopt;
        return split_entry(line);
    }
    const ui::HelpLines* help_of(int number) {
        help.clear();
        if (read(number - 1)) {
            help.push_back(help_tag(number));
            help.push_back(" " + split_entry(line).info);
        }
        return &help;
    }
};

// A picked entry is dialled; one without a number is not.
void dial_picked(const core::Settings& settings, const PhoneEntry& entry) {
    if (!entry.number) {
        ui::show_warning(ui::PHONE_BOX, "This entry has no number to dial.", 0);
        return;
    }
    dial_number(settings, *entry.number);
}

// Whether the list may be searched for the terms first, whole, and only the
// lines that hold one read: not when the text searched can be a fixed text
// that holds one, nor for a term with a line break (the file's CR LF is
// read as one).
bool terms_first(const search::SearchExpr& expr, int16_t mode) {
    const std::string_view fixed = mode == PHONE_SEARCH_NAME   ? NO_NAME
                                   : mode == PHONE_SEARCH_INFO ? NO_INFO
                                                               : std::string_view();
    return expr.term1.find('\n') == std::string::npos && expr.term2.find('\n') == std::string::npos &&
           search::first_needed_term(expr, fixed) == std::string_view::npos;
}

// Moves the file on to the next line that holds a term, where the terms
// can be looked for first. Where the lines hold them thickly, looking
// ahead gains nothing: the next lines are read as they come, twice as many
// each time it finds the line it stands on.
struct LineSkipper {
    const search::SearchExpr& expr;
    bool skip;
    std::size_t span = search::longest_needed_term(expr);
    std::size_t free_lines = 0, free_after = 1;

    // false at the end of the file.
    bool next(dos::File& file) {
        if (!skip) return true;
        if (free_lines > 0) {
            --free_lines;
            return true;
        }
        const dos::PlaceFinder find = [this](std::string_view text) { return search::first_needed_term(expr, text); };
        const uint64_t from = dos::read_position(file);
        if (!dos::skip_to_line_with(file, find, span)) return false;
        const bool stayed = dos::read_position(file) == from;
        free_after = stayed ? std::min<std::size_t>(free_after * 2, 4096) : 1;
        free_lines = stayed ? free_after : 0;
        return true;
    }
};

// The text of an entry that the mode searches: the whole line, the name,
// or the information as it is shown ("|" as line breaks, kept in info).
std::string_view searched_text(int16_t mode, std::string_view line, const PhoneEntryParts& entry, std::string& info) {
    if (mode == PHONE_SEARCH_NAME) return entry.name;
    if (mode != PHONE_SEARCH_INFO) return line;
    info.assign(entry.info);
    std::replace(info.begin(), info.end(), '|', '\n');
    return info;
}

// Every entry of the file that matches, into results; OutOfRoom when they
// pass its bound.
void find_matches(dos::File& file, const search::SearchExpr& expr, int16_t mode, Results& results) {
    const bool skip = terms_first(expr, mode);
    // A whole line is searched where it was read, without its line end: no
    // term holds one. Its entry is split from the line as read.
    const bool in_place_lines = skip && mode == PHONE_SEARCH_LINE;
    LineSkipper skipper{expr, skip};
    const search::TextTest test(expr);
    std::string line, info;
    while (skipper.next(file)) {
        const uint64_t at = dos::read_position(file);
        const std::optional<std::string_view> in_place =
            in_place_lines ? dos::read_line_in_place(file, PHONE_LINE_MAX + 1) : std::nullopt;
        if (!in_place && !next_line(file, line)) break;
        // The whole line is tested before it is split: most lines do not match.
        PhoneEntryParts entry;
        if (mode != PHONE_SEARCH_LINE) entry = split_entry_parts(line);
        const std::string_view text = searched_text(mode, in_place ? *in_place : line, entry, info);
        search::MatchFlags flags;  // one entry, one text: both decisions on it
        if (!test.matches(text, flags) && !search::unit_matches(expr, flags)) continue;
        if (mode == PHONE_SEARCH_LINE) {
            if (keep_uncounted(results, text, at)) continue;
            if (in_place) line.assign(*in_place).push_back('\n');  // counting reads the file again
            count_kept(results, file);
            entry = split_entry_parts(line);
        }
        add_result(results, entry, at);
    }
}

// The matches in a pick list; the one picked is dialled.
void pick_and_dial(core::Session& s, dos::FileHandle file, const Results& results) {
    ResultLines lines{*file, results.at, {}, {}};
    ui::PickSource source;
    source.count = static_cast<int>(std::min<std::size_t>(results.at.size(), INT32_MAX));
    source.longest = results.longest;
    source.entry = [&lines](int i) { return lines.display(i); };
    source.help = [&lines](int number) { return lines.help_of(number); };
    const int picked = ui::pick_from_source(s.ui, 4, 5, source, "  Select a Phone Entry or Press ESC ");
    const std::optional<PhoneEntry> entry = picked >= 1 ? lines.entry(picked - 1) : std::nullopt;
    dos::close_file(std::move(file));
    if (entry) dial_picked(s.settings, *entry);
}

void show_no_match(core::Session& s, int window, const search::SearchExpr& expr) {
    kit::print_at(window, 2, 1, "* No Phone List Entries Match *");
    kit::print_at(window, 3, 3, expr.typed_text);
    kit::set_title(window, ui::ATTR_NOTE, " SEARCH Results ");
    kit::show_window(window, 1);
    kit::print_at_attr(window, 18, 8, KEY_LINE_ATTR, "**** PRESS ANY KEY TO CONTINUE ****     ");
    kit::get_key(ui::mouse_idle(s.ui));
}

}  // namespace

int search_phone_list(core::Session& s, int16_t mode) {
    const std::optional<search::SearchExpr> expr = search::read_search_expr(s.ui);
    if (!expr) return 0;
    auto file = open_phone_list(s.core);
    if (!file) return 0;
    ui::WindowGuard win{ui::open_framed_window(
        {19, 128, PHONE_ATTR, 4, 13, kit::BORDER_DOUBLE, "Phone List Search", PHONE_ATTR, false})};
    kit::set_viewport(win.handle, 19, 55);

    // Entries are counted at most only where the first ones can be read again.
    const bool count_later = mode == PHONE_SEARCH_LINE && dos::can_seek(*file);
    Results results{s.search.search_memory_limit, {}, 0, 0, !count_later, 0};
    try {
        find_matches(*file, *expr, mode, results);
    } catch (const OutOfRoom& full) {
        dos::close_file(std::move(file));
        ui::show_error(ui::MEMORY_BOX, "Insufficient Memory", full.which);
        return -1;
    }
    if (!results.at.empty()) {
        pick_and_dial(s, std::move(file), results);
        return 0;
    }
    dos::close_file(std::move(file));
    show_no_match(s, win.handle, *expr);
    return 0;
}

int browse_phone_list(core::Session& s) {
    auto file = open_phone_list(s.core);
    if (!file) return 0;
    ui::WindowGuard win{
        ui::open_framed_window({8, 55, PHONE_ATTR, 11, 13, kit::BORDER_DOUBLE, "Phone List Browse", PHONE_ATTR})};
    std::string line;
    while (next_line(*file, line)) {
        kit::clear_window(win.handle);
        const PhoneEntry entry = split_entry(line);
        if (entry.name.empty() || !entry.number) continue;
        kit::print_at(win.handle, 1, 2, entry.name);
        kit::print_at(win.handle, 1, 35, *entry.number);
        kit::set_cursor(win.handle, 3, 2);
        kit::set_word_wrap(win.handle, 1);
        kit::print_wrapped(win.handle, entry.info);
        kit::print_at_attr(win.handle, 6, 8, KEY_LINE_ATTR, "****  ESC to Quit, D to Dial   ****     ");
        kit::print_at_attr(win.handle, 7, 8, KEY_LINE_ATTR, "**** ANY OTHER KEY TO CONTINUE ****     ");
        const int key = kit::get_key(ui::mouse_idle(s.ui));
        if (key == kit::KEY_ESC) break;
        if (key == 'D' || key == 'd') {
            dial_number(s.settings, *entry.number);
            break;
        }
    }
    dos::close_file(std::move(file));
    return 0;
}

}  // namespace phone
