// The main menu: the bar shown from the command table and the dispatcher
// that runs it once and calls the chosen row's command; the Info window.
#include "frame/frame.h"
#include "core/core.h"
#include "kit/kit.h"
#include "ui/ui.h"

namespace {

// Without categories the bar has no Categories title.
std::vector<const Command*> shown_rows() {
    std::vector<const Command*> rows;
    for (const Command& row : command_table)
        if (param_categories() != 0 || row.title != CATEGORIES_TITLE) rows.push_back(&row);
    return rows;
}

std::vector<MenuItem> items_of(const std::vector<const Command*>& rows) {
    std::vector<MenuItem> items;
    for (const Command* row : rows) items.push_back({row->title, row->label, row->help});
    return items;
}

}  // namespace

MenuPlace menu_place;

std::vector<MenuItem> shown_menu() { return items_of(shown_rows()); }

int confirm_exit() {
    if (exit_confirm == 0) return COMMAND_LEAVE;
    return ask_yes_no(8, 14, "Do you wish to Exit KIVEL?") == 1 ? COMMAND_LEAVE : COMMAND_STAY;
}

void show_info_window() {
    WindowGuard info{open_framed_window({12, 40, ATTR_NOTICE, 6, 0, kit::BORDER_DOUBLE, "KIVEL Info", ATTR_PROMPT})};
    const int w = info.handle;
    if (w < 0) return;
    kit::print_at(w, 1, 5, "KIVEL is published by:");
    kit::print_at(w, 2, 10, "The KIVEL project");
    kit::print_at(w, 3, 10, "Daily reminders for");
    kit::print_at(w, 4, 10, "text terminals");
    kit::print_at(w, 5, 10, "Free to use, copy and");
    kit::print_at(w, 6, 10, "share");
    kit::print_at(w, 8, 5, "Comments are always welcome.");
    kit::print_at_attr(w, 11, 2, ATTR_NOTE, "PRESS ANY KEY TO CONTINUE");
    kit::read_key();
}

int dispatch() {
    if (mouse_state < 0) start_mouse();
    const std::vector<const Command*> rows = shown_rows();
    const std::vector<MenuItem> items = items_of(rows);
    const int c = run_menu_bar(0, 1, 0, ATTR_BAR, ATTR_HIGHLIGHT, items, &menu_place, 0, mouse_key);
    // A failing bar leaves as Esc would, so the loop never spins on it.
    if (c <= 0) return confirm_exit();
    return rows[static_cast<std::size_t>(c - 1)]->run();
}
