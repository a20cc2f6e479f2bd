// A note directory another program holds: what the user is told while it
// is waited for, and the question whether to wait again. The holder is
// named when the system tells who it is.
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "kit/kit.h"
#include "ui/ui.h"

namespace ui {

std::string held_directory_text(std::string_view dir) {
    std::string text = "Another program";
    if (const auto holder = dos::lock_holder(dir)) {
        text += " (";
        if (!holder->name.empty()) text += holder->name + ", ";
        text += "process " + std::to_string(holder->pid) + ")";
    }
    return text + " holds the note directory " + std::string(dir) + ".";
}

std::unique_ptr<WindowGuard> show_wait_if_held(std::string_view dir) {
    {
        const auto probe = dos::lock_directory(dir, 0);
        if (probe || errno != EWOULDBLOCK) return nullptr;
    }
    const std::vector<std::string> lines = kit::wrapped_lines(held_directory_text(dir), 60, 3);
    auto win = std::make_unique<WindowGuard>(
        open_framed_window({static_cast<int>(lines.size()) + 2, 64, ATTR_NOTE, HELD_DIR_BOX.row, HELD_DIR_BOX.col,
                            kit::BORDER_SINGLE, "WAIT:"}));
    for (std::size_t i = 0; i < lines.size(); ++i) kit::print_at(win->handle, static_cast<int>(i), 2, lines[i]);
    kit::print_at(win->handle, static_cast<int>(lines.size()) + 1, 2,
                  "Waiting " + std::to_string(dos::LOCK_WAIT_MS / 1000) + " seconds for it to let go...");
    kit::flush();
    return win;
}

bool ask_try_again_held(std::string_view dir, std::string_view after_no) {
    std::string question = held_directory_text(dir) + " Try again?";
    if (!after_no.empty()) question += " " + std::string(after_no);
    return ask_yes_no(HELD_DIR_BOX, question);
}

}  // namespace ui
