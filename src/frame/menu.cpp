// The main menu: the bar shown from the command table and the dispatcher
// that runs it once and calls the chosen row's command; the Info window.
#include "frame/frame.h"
#include "core/core.h"
#include "kit/kit.h"
#include "ui/ui.h"

namespace frame {

namespace {

// Without categories the bar has no Categories title.
std::vector<const Command*> shown_rows(const core::Settings& settings, std::span<const Command> commands) {
    std::vector<const Command*> rows;
    for (const Command& row : commands)
        if (settings.categories || row.title != CATEGORIES_TITLE) rows.push_back(&row);
    return rows;
}

std::vector<ui::MenuItem> items_of(const std::vector<const Command*>& rows) {
    std::vector<ui::MenuItem> items;
    for (const Command* row : rows) items.push_back({row->title, row->label, row->help});
    return items;
}

}  // namespace

std::vector<ui::MenuItem> shown_menu(const core::Settings& settings, std::span<const Command> commands) {
    return items_of(shown_rows(settings, commands));
}

int confirm_exit(core::Session& s) {
    if (!s.settings.exit_confirm) return core::COMMAND_LEAVE;
    return ui::ask_yes_no(ui::EXIT_QUESTION, "Do you wish to Exit KIVEL?") ? core::COMMAND_LEAVE : core::COMMAND_STAY;
}

void show_info_window() {
    ui::WindowGuard info{
        ui::open_framed_window({12, 40, ui::ATTR_NOTICE, 6, 0, kit::BORDER_DOUBLE, "KIVEL Info", ui::ATTR_PROMPT})};
    const int w = info.handle;
    if (w < 0) return;
    kit::print_at(w, 1, 5, "KIVEL is published by:");
    kit::print_at(w, 2, 10, "The KIVEL project");
    kit::print_at(w, 3, 10, "Daily reminders for");
    kit::print_at(w, 4, 10, "text terminals");
    kit::print_at(w, 5, 10, "Free to use, copy and");
    kit::print_at(w, 6, 10, "share");
    kit::print_at(w, 8, 5, "Comments are always welcome.");
    kit::print_at_attr(w, 11, 2, ui::ATTR_NOTE, "PRESS ANY KEY TO CONTINUE");
    kit::read_key();
}

int dispatch(core::Session& s, std::span<const Command> commands) {
    if (s.ui.mouse_state < 0) ui::start_mouse(s.ui);
    const std::vector<const Command*> rows = shown_rows(s.settings, commands);
    const std::vector<ui::MenuItem> items = items_of(rows);
    const int c = ui::run_menu_bar({.items = items, .place = &s.menu.menu_place, .idle = ui::mouse_idle(s.ui)});
    // A failing bar leaves as Esc would, so the loop never spins on it.
    if (c <= 0) return confirm_exit(s);
    return rows[static_cast<std::size_t>(c - 1)]->run(s);
}

}  // namespace frame
