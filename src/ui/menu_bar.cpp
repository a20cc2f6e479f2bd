// The pull-down menu bar: a one-line bar of titles, a hand-drawn list of
// items under the current title, first-letter jumps, arrow keys (also from
// the mouse through the idle callback) and a help window for every item.

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kit/kit.h"
#include "ui/ui.h"
#include "ui/ui_internal.h"

namespace ui {

namespace {

constexpr int HELP_ATTR = ATTR_HELP;
constexpr int HELP_MAX_LINES = 16;

// The bar's titles, in the order of their first items, and the items of
// each as their numbers in the item list.
struct Bar {
    std::vector<std::string_view> titles;
    std::vector<std::vector<std::size_t>> items;
};

Bar lay_out(std::span<const MenuItem> items) {
    Bar bar;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto t = std::find(bar.titles.begin(), bar.titles.end(), items[i].title);
        if (t == bar.titles.end()) {
            bar.titles.push_back(items[i].title);
            bar.items.push_back({i});
        } else {
            bar.items[static_cast<std::size_t>(t - bar.titles.begin())].push_back(i);
        }
    }
    return bar;
}

// The number of an item of a title's pull-down in the item list, from 0.
std::size_t entry_of(const Bar& bar, int title, int item) {
    return bar.items[static_cast<std::size_t>(title)][static_cast<std::size_t>(item)];
}

// First entry from start on, round the list, whose first letter is key.
// Only typed characters can match; other key codes never do.
int match_letter(const std::vector<std::string_view>& texts, int key, int start) {
    if (texts.empty() || key <= ' ' || key > '~') return -1;
    const int count = static_cast<int>(texts.size());
    return kit::find_by_letter(texts, key, count - 1, ((start % count) + count) % count);
}

struct PullDownEnd {
    int result;  // 0, or a negative kit error
    int item;    // the current item when it ended
    int key;     // the key that ended it: Enter, Esc, Left, Right or a title's letter
};

// The rows of a pull-down whose bar is next to row: texts is cut to the
// items that fit and top is its first row; false when it does not fit
// over the bar.
bool fit_pull_down(int row, int direction, std::vector<std::string_view>& texts, int& top) {
    int count = static_cast<int>(texts.size());
    top = row;
    if (direction == 1) {
        // The bottom line must stay above screen row 24.
        count = std::max(0, std::min(count, 23 - row));
    } else {
        top = row - count;
        if (top < 1) return false;
    }
    texts.resize(count);
    return true;
}

// The pull-down's window, shown: the items between side lines and the open
// edge away from the bar. The handle, or a negative kit error.
int draw_pull_down(int top, int direction, int col, int normal_attr, const std::vector<std::string_view>& texts,
                   int longest) {
    const int count = static_cast<int>(texts.size());
    // The pull-down draws its own open edge instead of a frame.
    const int handle = open_framed_window({count + 1, longest + 2, normal_attr, top, col, {}, {}, 0, false});
    if (handle < 0) return handle;
    const int first_item_row = direction == 1 ? 0 : 1;
    std::string line;
    for (int i = 0; i < longest; ++i) line += "─";
    const int edge_row = direction == 1 ? count : 0;
    kit::print_at(handle, edge_row, 0, (direction == 1 ? "└" : "┌") + line + (direction == 1 ? "┘" : "┐"));
    for (int i = 0; i < count; ++i) {
        kit::print_at(handle, first_item_row + i, 0, "│");
        kit::print_at(handle, first_item_row + i, 1, texts[i]);
        kit::print_at(handle, first_item_row + i, longest + 1, "│");
    }
    kit::show_window(handle, 1);
    return handle;
}

// F1 on an item: its help, or the box that says it has none.
void show_item_help(const MenuItem& entry, int item) {
    if (!entry.help.empty())
        show_help(HELP_BOX, entry.help);
    else
        show_error(HELP_BOX, "No HELP is available for this item.", item);
}

// One pull-down of a bar: the title it is under, the bar's neighbouring
// row it grows from and its first column.
struct PullDown {
    const MenuBarSetup& bar;
    const Bar& layout;
    int title;
    int row;
    int col;
};

constexpr int PULL_DOWN_ENDS = -1;

// The item a key moves to from item, item itself for a key that does
// nothing there (F1 shows the item's help), or PULL_DOWN_ENDS.
int pull_down_step(const PullDown& p, const std::vector<std::string_view>& texts, int item, int key) {
    const int count = static_cast<int>(texts.size());
    if (key == kit::KEY_ESC || key == kit::KEY_LEFT || key == kit::KEY_RIGHT) return PULL_DOWN_ENDS;
    if (key == kit::KEY_F1 || key == kit::KEY_ENTER || key == kit::KEY_UP || key == kit::KEY_DOWN) {
        if (count == 0) return item;  // nothing to show, choose or move to
        if (key == kit::KEY_ENTER) return PULL_DOWN_ENDS;
        if (key == kit::KEY_UP) return item == 0 ? count - 1 : item - 1;
        if (key == kit::KEY_DOWN) return item == count - 1 ? 0 : item + 1;
        show_item_help(p.bar.items[entry_of(p.layout, p.title, item)], item);
        return item;
    }
    const int found = match_letter(texts, key, item + 1);
    if (found >= 0) return found;
    // Another title's letter leaves for that title; anything else is ignored.
    const int other = match_letter(p.layout.titles, key, p.title + 1);
    return other >= 0 && other != p.title ? PULL_DOWN_ENDS : item;
}

// One pull-down under (direction 1) or over (direction 0) the bar; the
// list grows away from the bar.
PullDownEnd run_pull_down(const PullDown& p, int start_item) {
    std::vector<std::string_view> texts;
    for (std::size_t i : p.layout.items[static_cast<std::size_t>(p.title)]) texts.push_back(p.bar.items[i].label);
    int top = p.row;
    if (!fit_pull_down(p.row, p.bar.direction, texts, top)) return {kit::ERR_RANGE, 0, 0};
    const int count = static_cast<int>(texts.size());
    int longest = 0;
    for (std::string_view t : texts) longest = std::max(longest, static_cast<int>(t.size()));
    const int handle = draw_pull_down(top, p.bar.direction, p.col, p.bar.normal_attr, texts, longest);
    if (handle < 0) return {handle, 0, 0};
    WindowGuard guard(handle);
    const int first_item_row = p.bar.direction == 1 ? 0 : 1;

    int item = (start_item >= 0 && start_item < count) ? start_item : 0;
    for (;;) {
        if (count > 0) kit::paint_cells(handle, first_item_row + item, 1, longest, p.bar.highlight_attr);
        const int key = kit::get_key(p.bar.idle);
        const int next = pull_down_step(p, texts, item, key);
        if (next == PULL_DOWN_ENDS) return {0, item, key};
        if (next != item) {
            kit::paint_cells(handle, first_item_row + item, 1, longest, p.bar.normal_attr);
            item = next;
        }
    }
}

// The bar's line: its titles two blanks apart, and the column of each.
std::string bar_line(const std::vector<std::string_view>& titles, std::vector<int>& first_col) {
    std::string joined;
    for (std::string_view title : titles) {
        first_col.push_back(static_cast<int>(joined.size()));
        joined += title;
        joined += "  ";
    }
    return joined;
}

// The title and item the bar opens at.
MenuPlace opening_place(const MenuBarSetup& bar, const std::vector<std::string_view>& titles) {
    const int count = static_cast<int>(titles.size());
    if (bar.letter != 0) return {std::max(0, match_letter(titles, bar.letter, 0)), 0};
    // One past the items starts at the first.
    if (bar.place != nullptr && bar.place->title >= 0 && bar.place->title < count) return *bar.place;
    return {};
}

}  // namespace

int run_menu_bar(const MenuBarSetup& bar) {
    const Bar layout = lay_out(bar.items);
    const std::vector<std::string_view>& titles = layout.titles;
    const int count = static_cast<int>(titles.size());
    if (count == 0) return kit::ERR_RANGE;

    std::vector<int> first_col;
    const std::string joined = bar_line(titles, first_col);
    const int total = static_cast<int>(joined.size());
    if (total + 2 > kit::SCREEN_COLS) return ERR_MENU_TOO_WIDE;

    const int handle = open_framed_window({1, total - 1, bar.normal_attr, bar.row, bar.col, {}});
    if (handle < 0) return handle;
    WindowGuard guard(handle);
    kit::print_at(handle, 0, 0, joined);

    const MenuPlace start = opening_place(bar, titles);
    int title = start.title;
    int item = start.item;
    const int list_row = bar.direction == 1 ? bar.row + 1 : bar.row - 1;
    for (;;) {
        kit::paint_cells(handle, 0, 0, -1, bar.normal_attr);
        kit::paint_cells(handle, 0, first_col[title], static_cast<int>(titles[title].size()), bar.highlight_attr);
        const PullDownEnd end = run_pull_down({bar, layout, title, list_row, bar.col + first_col[title]}, item);
        item = 0;  // only the first pull-down starts at the given item
        if (end.result < 0) {
            if (bar.place != nullptr) *bar.place = MenuPlace{title, 0};
            return end.result;
        }
        if (end.key == kit::KEY_ENTER || end.key == kit::KEY_ESC) {
            const bool chosen = end.key == kit::KEY_ENTER;
            if (bar.place != nullptr) *bar.place = MenuPlace{title, chosen ? end.item : 0};
            return chosen ? static_cast<int>(entry_of(layout, title, end.item)) + 1 : 0;
        }
        if (end.key == kit::KEY_LEFT) {
            title = title == 0 ? count - 1 : title - 1;
        } else if (end.key == kit::KEY_RIGHT) {
            title = title == count - 1 ? 0 : title + 1;
        } else {
            const int found = match_letter(titles, end.key, title + 1);
            if (found >= 0) title = found;
        }
    }
}

int show_help(BoxPlace place, std::string_view text) {
    int row = place.row;
    const int col = place.col;
    const int max_width = std::max(1, 78 - col);
    const std::vector<std::string> lines = kit::wrapped_lines(text, max_width, HELP_MAX_LINES);
    int longest = 0;
    for (const std::string& l : lines) longest = std::max(longest, static_cast<int>(l.size()));
    const int width = std::min(longest + 4, max_width);

    // A long text moves up so that its last line and bottom border stay on
    // the screen.
    const int rows = static_cast<int>(lines.size());
    if (row + rows > kit::SCREEN_ROWS - 1) row = std::max(1, kit::SCREEN_ROWS - 1 - rows);
    const int handle = open_framed_window({rows, width, HELP_ATTR, row, col, kit::BORDER_DOUBLE, " Help "});
    if (handle < 0) return handle;
    for (std::size_t i = 0; i < lines.size(); ++i) kit::print_at(handle, static_cast<int>(i), 2, lines[i]);
    kit::wait_any_key();
    kit::close_window(handle);
    return 0;
}

}  // namespace ui
