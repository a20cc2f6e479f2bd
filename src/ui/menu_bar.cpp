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

namespace ui {

namespace {

constexpr int HELP_ROW = 15;
constexpr int HELP_COL = 2;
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

// First entry from start on, round the list, whose first letter is key.
// Only typed characters can match; other key codes never do.
int match_letter(const std::vector<std::string_view>& texts, int key, int start) {
    if (texts.empty() || key <= ' ' || key > '~') return -1;
    const int count = static_cast<int>(texts.size());
    return kit::find_by_letter(texts, key, count - 1, ((start % count) + count) % count);
}

struct PullDownEnd {
    int result;   // 0, or a negative kit error
    int item;     // the current item when it ended
    int key;      // the key that ended it: Enter, Esc, Left, Right or a title's letter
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
int draw_pull_down(int top, int direction, int col, int normal_attr,
                   const std::vector<std::string_view>& texts, int longest) {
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
        show_help(HELP_ROW, HELP_COL, entry.help);
    else
        show_error(HELP_ROW, HELP_COL, "No HELP is available for this item.", item);
}

// One pull-down under (direction 1) or over (direction 0) the bar. row is
// the bar's neighbouring row; the list grows away from the bar.
PullDownEnd run_pull_down(int row, int direction, int col, int normal_attr, int highlight_attr,
                          std::span<const MenuItem> all, const std::vector<std::size_t>& items,
                          int start_item, const std::vector<std::string_view>& titles, int title,
                          const kit::IdleCallback& idle) {
    std::vector<std::string_view> texts;
    for (std::size_t i : items) texts.push_back(all[i].label);
    int top = row;
    if (!fit_pull_down(row, direction, texts, top)) return {kit::ERR_RANGE, 0, 0};
    const int count = static_cast<int>(texts.size());
    int longest = 0;
    for (std::string_view t : texts) longest = std::max(longest, static_cast<int>(t.size()));
    const int handle = draw_pull_down(top, direction, col, normal_attr, texts, longest);
    if (handle < 0) return {handle, 0, 0};
    const int first_item_row = direction == 1 ? 0 : 1;

    int item = (start_item >= 0 && start_item < count) ? start_item : 0;
    PullDownEnd end{0, item, 0};
    for (;;) {
        if (count > 0) kit::paint_cells(handle, first_item_row + item, 1, longest, highlight_attr);
        const int key = kit::get_key(idle);
        int next = item;
        if (key == kit::KEY_F1) {
            if (count == 0) continue;
            show_item_help(all[items[static_cast<std::size_t>(item)]], item);
            continue;
        }
        if (key == kit::KEY_ENTER) {
            if (count == 0) continue;   // nothing to choose
            end = {0, item, key};
            break;
        }
        if (key == kit::KEY_ESC || key == kit::KEY_LEFT || key == kit::KEY_RIGHT) {
            end = {0, item, key};
            break;
        }
        if (key == kit::KEY_UP) {
            if (count == 0) continue;
            next = item == 0 ? count - 1 : item - 1;
        } else if (key == kit::KEY_DOWN) {
            if (count == 0) continue;
            next = item == count - 1 ? 0 : item + 1;
        } else {
            const int found = match_letter(texts, key, item + 1);
            if (found >= 0) {
                next = found;
            } else {
                const int other = match_letter(titles, key, title + 1);
                if (other >= 0 && other != title) {
                    end = {0, item, key};
                    break;
                }
                continue;   // ignored
            }
        }
        if (next != item) {
            kit::paint_cells(handle, first_item_row + item, 1, longest, normal_attr);
            item = next;
        }
    }
    kit::close_window(handle);
    return end;
}

}  // namespace

int run_menu_bar(int row, int direction, int col, int normal_attr, int highlight_attr,
                 std::span<const MenuItem> items, MenuPlace* place, int letter,
                 const kit::IdleCallback& idle) {
    const Bar layout = lay_out(items);
    const std::vector<std::string_view>& titles = layout.titles;
    const int count = static_cast<int>(titles.size());
    if (count == 0) return kit::ERR_RANGE;

    std::string joined;
    std::vector<int> first_col(count);
    for (int t = 0; t < count; ++t) {
        first_col[t] = static_cast<int>(joined.size());
        joined += titles[t];
        joined += "  ";
    }
    const int total = static_cast<int>(joined.size());
    if (total + 2 > kit::SCREEN_COLS) return ERR_MENU_TOO_WIDE;

    const int bar = open_framed_window({1, total - 1, normal_attr, row, col, {}});
    if (bar < 0) return bar;
    kit::print_at(bar, 0, 0, joined);

    int title = 0;
    int item = 0;
    if (letter != 0) {
        title = std::max(0, match_letter(titles, letter, 0));
    } else if (place != nullptr && place->title >= 0 && place->title < count) {
        title = place->title;
        item = place->item;   // one past the items starts at the first
    }

    int result = 0;
    int chosen = 0;
    for (;;) {
        kit::paint_cells(bar, 0, 0, -1, normal_attr);
        kit::paint_cells(bar, 0, first_col[title], static_cast<int>(titles[title].size()),
                         highlight_attr);
        const std::vector<std::size_t>& list = layout.items[static_cast<std::size_t>(title)];
        const int list_row = direction == 1 ? row + 1 : row - 1;
        const PullDownEnd end = run_pull_down(list_row, direction, col + first_col[title],
                                              normal_attr, highlight_attr, items, list, item, titles,
                                              title, idle);
        item = 0;   // only the first pull-down starts at the given item
        if (end.result < 0) {
            result = end.result;
            break;
        }
        if (end.key == kit::KEY_ENTER) {
            chosen = end.item;
            result = static_cast<int>(list[static_cast<std::size_t>(end.item)]) + 1;
            break;
        }
        if (end.key == kit::KEY_ESC) {
            result = 0;
            break;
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
    if (place != nullptr) *place = MenuPlace{title, chosen};
    kit::close_window(bar);
    return result;
}

int show_help(int row, int col, std::string_view text) {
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
    for (std::size_t i = 0; i < lines.size(); ++i)
        kit::print_at(handle, static_cast<int>(i), 2, lines[i]);
    kit::wait_any_key();
    kit::close_window(handle);
    return 0;
}

}  // namespace ui
