// The scrolling pick list: a bordered, titled page of entries with a
// highlight bar, paging, first-letter choice, mouse movement through the
// idle callback, and a help window looked up in tagged help lines.

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "kit/kit.h"
#include "ui/ui.h"
#include "ui/ui_internal.h"

namespace ui {

namespace {

constexpr int LIST_ATTR = ATTR_BAR;
constexpr int HIGHLIGHT_ATTR = ATTR_HIGHLIGHT;
constexpr int HELP_ATTR = ATTR_HELP;
constexpr int MAX_LIST_ROW = 14;
constexpr std::size_t SHOWN_CHARS = 60;
constexpr int MAX_TEXT_WIDTH = 74;
constexpr std::string_view UP_MARK = "↑ PgUp ↑";
constexpr std::string_view DOWN_MARK = "↓ PgDn ↓";
constexpr std::string_view NO_MARK = "        ";
constexpr std::string_view HELP_TITLE = "  HELP ";

// Entries or help lines up to the end or the first empty one.
int count_until_empty(const std::vector<std::string>& lines) {
    int n = 0;
    while (static_cast<std::size_t>(n) < lines.size() && !lines[n].empty()) ++n;
    return n;
}

bool is_tag(std::string_view line) { return line.size() >= 2 && line[0] == '[' && line[1] == '*'; }

// Whether a tag line names entry number (from 1): "D" names every entry,
// numbers name themselves; only the part before the closing "*" or "]"
// within the first 10 characters counts.
bool tag_names(std::string_view tag, int number) {
    std::string_view body = tag.substr(2, std::min<std::size_t>(tag.size(), 10) - 2);
    body = body.substr(0, std::min(body.find('*'), body.find(']')));
    std::size_t i = 0;
    while (i < body.size()) {
        const char c = body[i];
        if (c == 'D') return true;
        if (std::isdigit(static_cast<unsigned char>(c))) {
            int value = 0;
            while (i < body.size() && std::isdigit(static_cast<unsigned char>(body[i]))) {
                value = value * 10 + (body[i] - '0');
                ++i;
            }
            if (value == number) return true;
            continue;
        }
        ++i;
    }
    return false;
}

// The first non-blank character within the first 8, or 0.
int leading_char(std::string_view entry) {
    for (std::size_t i = 0; i < entry.size() && i < 8; ++i)
        if (entry[i] != ' ') return static_cast<unsigned char>(entry[i]);
    return 0;
}

int fold(int c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; }

struct ListView {
    int handle;
    int width;
    int page;
    int count;
    int first;      // index of the first entry shown
    int highlight;  // row of the page, from 0
};

void paint_highlight(const ListView& v, int attr) { kit::paint_cells(v.handle, 4 + v.highlight, 1, -1, attr); }

void draw_page(const ListView& v, const PickSource& source, std::string_view title) {
    kit::print_at_attr(v.handle, 1, 1, LIST_ATTR, title);
    kit::print_at_attr(v.handle, 3, 1, LIST_ATTR, v.first > 0 ? UP_MARK : NO_MARK);
    kit::print_at_attr(v.handle, v.page + 4, 1, LIST_ATTR, v.first + v.page < v.count ? DOWN_MARK : NO_MARK);
    // A text of several bytes per cell (UTF-8) covers fewer cells than its
    // length, so the row is blanked first rather than padded by bytes.
    const std::string blanks(static_cast<std::size_t>(v.width), ' ');
    for (int r = 0; r < v.page; ++r) {
        kit::print_at_attr(v.handle, 4 + r, 1, LIST_ATTR, blanks);
        const std::string entry = source.entry(v.first + r);
        kit::print_at_attr(v.handle, 4 + r, 1, LIST_ATTR,
                           std::string_view(entry).substr(0, kit::text_prefix_bytes(entry, SHOWN_CHARS)));
    }
    paint_highlight(v, HIGHLIGHT_ATTR);
}

// The highlight one row on (forward) or back, round the page.
void step_highlight(ListView& v, bool forward) {
    paint_highlight(v, LIST_ATTR);
    if (forward)
        v.highlight = v.highlight + 1 == v.page ? 0 : v.highlight + 1;
    else
        v.highlight = v.highlight == 0 ? v.page - 1 : v.highlight - 1;
    paint_highlight(v, HIGHLIGHT_ATTR);
}

// PgUp and PgDn turn the page, Home and End go to the first and last
// entry; false for any other key.
bool turn_page(ListView& v, int key, const PickSource& source, std::string_view title) {
    if (key == kit::KEY_PGUP) {
        v.first = std::max(0, v.first - v.page);
    } else if (key == kit::KEY_PGDN) {
        v.first = std::min(v.first + v.page, v.count - v.page);
    } else if (key == kit::KEY_HOME || key == kit::KEY_END) {
        const bool home = key == kit::KEY_HOME;
        v.first = home ? 0 : v.count - v.page;
        paint_highlight(v, LIST_ATTR);
        v.highlight = home ? 0 : v.page - 1;
    } else {
        return false;
    }
    draw_page(v, source, title);
    return true;
}

// The row of the page, from the highlight on and round, whose entry begins
// with the typed letter; -1 when none does.
int row_by_letter(const ListView& v, const PickSource& source, int key) {
    if (key <= ' ' || key > '~') return -1;
    for (int step = 0; step < v.page; ++step) {
        const int r = (v.highlight + step) % v.page;
        if (fold(leading_char(source.entry(v.first + r))) == fold(key)) return r;
    }
    return -1;
}

}  // namespace

int pick_from_list(State& ui, int row, int col, const std::vector<std::string>& entries, std::string_view title,
                   const HelpLines* help) {
    PickSource source;
    source.count = count_until_empty(entries);
    // In characters, as the entries are cut: a UTF-8 letter takes one cell.
    for (int i = 0; i < source.count; ++i)
        source.longest = std::max(source.longest, static_cast<int>(kit::text_length(entries[i])));
    source.entry = [&entries](int i) { return entries[static_cast<std::size_t>(i)]; };
    source.help = [help](int) { return help; };
    return pick_from_source(ui, row, col, source, title);
}

int pick_from_source(State& ui, int row, int col, const PickSource& source, std::string_view title) {
    if (ui.mouse_state == -1) start_mouse(ui);
    if (row > MAX_LIST_ROW) return PICK_NONE;
    const int count = source.count;
    if (count <= 0) return PICK_NONE;  // nothing to choose from

    const int longest = std::max(static_cast<int>(kit::text_length(title)), source.longest);
    const int width = std::min(longest, MAX_TEXT_WIDTH) + 4;
    const int page = (22 - row < count + 5) ? 17 - row : count;

    ListView v{0, width, page, count, 0, 0};
    v.handle = open_framed_window({page + 5, width, LIST_ATTR, row, col, kit::BORDER_DOUBLE, {}, 0, false});
    if (v.handle < 0) return PICK_NONE;
    WindowGuard guard(v.handle);
    kit::print_at_attr(v.handle, 2, 0, LIST_ATTR, std::string(width, '_'));
    draw_page(v, source, title);
    kit::show_window(v.handle, 1);

    for (;;) {
        const int key = kit::get_key(mouse_idle(ui));
        if (key == kit::KEY_ESC) return PICK_NONE;
        if (key == kit::KEY_ENTER) return v.first + v.highlight + 1;
        if (key == kit::KEY_DOWN || key == kit::KEY_RIGHT || key == kit::KEY_UP || key == kit::KEY_LEFT) {
            step_highlight(v, key == kit::KEY_DOWN || key == kit::KEY_RIGHT);
            continue;
        }
        if (turn_page(v, key, source, title)) continue;
        if (key == kit::KEY_F1) {
            const HelpLines* help = source.help ? source.help(v.first + v.highlight + 1) : nullptr;
            show_list_help(row, col, v.highlight, v.first, help);
            continue;
        }
        const int chosen = row_by_letter(v, source, key);
        if (chosen >= 0) return v.first + chosen + 1;
    }
}

int show_list_help(int row, int col, int highlighted_row, int first_shown, const HelpLines* help) {
    const int number = first_shown + highlighted_row + 1;
    const int help_row = row + highlighted_row;
    const int help_col = col + 12;

    std::vector<std::string_view> lines;
    if (help != nullptr) {
        const int n = count_until_empty(*help);
        int start = -1;
        for (int i = 0; i < n && start < 0; ++i)
            if (is_tag((*help)[i]) && tag_names((*help)[i], number)) start = i + 1;
        if (start >= 0) {
            const int limit = 17 - row;
            for (int i = start; i < n && !is_tag((*help)[i]) && static_cast<int>(lines.size()) < limit; ++i)
                lines.emplace_back((*help)[i]);
        }
    }

    int handle;
    if (!lines.empty()) {
        int longest = 0;
        int height = 0;
        for (std::string_view l : lines) {
            longest = std::max(longest, static_cast<int>(l.size()));
            const int breaks = static_cast<int>(std::count(l.begin(), l.end(), '\n'));
            height += 1 + (breaks > 0 ? breaks : static_cast<int>(l.size()) / 60);
        }
        const int width = longest + 7;
        const int win_row = help_row + height + 6 > 22 ? 1 : help_row + 6;
        const int win_col = help_col + width > 76 ? 0 : help_col;
        handle = open_framed_window(
            {height + 2, width, HELP_ATTR, win_row, win_col, kit::BORDER_SINGLE, HELP_TITLE, 0, false});
        if (handle < 0) return handle;
        kit::set_word_wrap(handle, 1);
        // Line j goes on row j + 1; a line with its own breaks pushes the
        // next one down so that nothing is written over.
        int next_row = 1;
        for (std::size_t j = 0; j < lines.size(); ++j) {
            const int r = std::max(static_cast<int>(j) + 1, next_row);
            if (r >= height + 2) break;
            kit::set_cursor(handle, r, 1);
            kit::print_wrapped(handle, lines[j]);
            int cur_row = r, cur_col = 0;
            kit::get_cursor(handle, cur_row, cur_col);
            next_row = cur_row + 1;
        }
    } else {
        handle =
            open_framed_window({3, 40, HELP_ATTR, help_row + 5, help_col, kit::BORDER_SINGLE, HELP_TITLE, 0, false});
        if (handle < 0) return handle;
        kit::print_at(handle, 1, 1, " No HELP is available for this item.");
    }
    kit::show_window(handle, 1);
    kit::wait_any_key();
    kit::close_window(handle);
    return 0;
}

}  // namespace ui
