// A note directory another program holds: what the user is told while it
// is waited for, and the question whether to wait again. The holder is
// named when the system tells who it is.
#include <functional>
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

namespace {

// The window saying who holds the directory and that it is waited for.
int show_wait(std::string_view dir) {
    const std::vector<std::string> lines = kit::wrapped_lines(held_directory_text(dir), 60, 3);
    const int win = open_framed_window({static_cast<int>(lines.size()) + 2, 64, ATTR_NOTE, HELD_DIR_BOX.row,
                                        HELD_DIR_BOX.col, kit::BORDER_SINGLE, "WAIT:"});
    for (std::size_t i = 0; i < lines.size(); ++i) kit::print_at(win, static_cast<int>(i), 2, lines[i]);
    kit::print_at(win, static_cast<int>(lines.size()) + 1, 2,
                  "Waiting " + std::to_string(dos::LOCK_WAIT_MS / 1000) + " seconds for it to let go...");
    kit::flush();
    return win;
}

bool ask_try_again_held(std::string_view dir, std::string_view after_no) {
    std::string question = held_directory_text(dir) + " Try again?";
    if (!after_no.empty()) question += " " + std::string(after_no);
    return ask_yes_no(HELD_DIR_BOX, question);
}

}  // namespace

bool try_while_held(std::string_view dir, const std::function<bool(int wait_ms)>& attempt, std::string_view after_no) {
    // Most of the time nobody holds it: no window flashes up.
    if (!attempt(0)) return true;
    for (;;) {
        bool held = false;
        {
            const WindowGuard wait(show_wait(dir));
            held = attempt(dos::LOCK_WAIT_MS);
        }
        if (!held) return true;
        if (!ask_try_again_held(dir, after_no)) return false;
    }
}

}  // namespace ui
