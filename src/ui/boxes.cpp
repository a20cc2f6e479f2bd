// Modal message boxes (error, warning, notice, or a caller's own title) that
// wait for one key, and the Yes/No question window. Both open over whatever
// is on the screen and close again before returning, so the screen is left
// as it was. Neither reports its own failures: when a window cannot be
// opened the kit calls that follow fail quietly and the box still waits.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "ui/ui.h"
#include "ui/ui_internal.h"

namespace ui {

namespace {

std::FILE* line_stream = nullptr;
std::string line_program;
int line_fatal_code = 1;

// The border must fit on the screen: an inside at row or column 0 moves to 1.
int at_least_one(int v) { return v == 0 ? 1 : v; }

constexpr int BOX_ATTR = ATTR_NOTE;
constexpr int QUESTION_ATTR = ATTR_QUESTION;
constexpr int ANSWER_ATTR = ATTR_ANSWER;
constexpr int QUESTION_LINES = 5;

}  // namespace

namespace {

int box(BoxPlace place, std::string_view message, int number, std::string_view title, std::string_view host_path) {
    if (line_stream) {
        std::fprintf(line_stream, "%s: %.*s %.*s", line_program.c_str(), static_cast<int>(title.size()), title.data(),
                     static_cast<int>(message.size()), message.data());
        if (number != 0) std::fprintf(line_stream, "  %d", number);
        if (!host_path.empty()) std::fprintf(line_stream, " (host path %s)", kit::escaped_value(host_path).c_str());
        std::fputc('\n', line_stream);
        return 0;
    }
    const int row = at_least_one(place.row);
    const int col = at_least_one(place.col);
    // The number always shows whole: the box widens for more than five
    // digits, and where the screen ends (the right border stays on it) the
    // message is cut instead.
    const std::string digits = number != 0 ? std::to_string(number) : std::string();
    const int number_room = std::max(5, static_cast<int>(digits.size()));
    const int screen_room = kit::SCREEN_COLS - 1 - col;
    std::size_t shown = std::min(message.size(), static_cast<std::size_t>(std::max(0, screen_room - 4 - number_room)));
    while (shown > 0 && shown < message.size() && (static_cast<unsigned char>(message[shown]) & 0xC0) == 0x80)
        --shown;  // not inside a UTF-8 character
    message = message.substr(0, shown);
    const int len = static_cast<int>(message.size());
    WindowGuard box{open_framed_window({5, len + 4 + number_room, BOX_ATTR, row, col})};

    const int title_col = len / 2 - static_cast<int>(title.size()) / 2 + 4;
    kit::print_at(box.handle, 1, std::max(0, title_col), title);
    kit::print_at(box.handle, 3, 2, message);
    kit::print_text(box.handle, "  ");
    if (number != 0) kit::print_text(box.handle, digits);

    return kit::get_key(nullptr);
}

}  // namespace

int show_box(BoxPlace place, std::string_view message, int number, std::string_view title) {
    return box(place, message, number, title, {});
}

int show_error(BoxPlace place, std::string_view message, int number) {
    return box(place, message, number, "ERROR:", {});
}

void fatal_error(BoxPlace place, std::string_view message, int number) { fatal_error_at(place, message, number, {}); }

void fatal_error_at(BoxPlace place, std::string_view message, int number, std::string_view host_path) {
    box(place, message, number, "ERROR:", host_path);
    if (line_stream) kit::kit_exit(line_fatal_code);
    // Once the screen is gone, the error stays in the terminal: the host
    // path and why the system refuses it, else the message itself.
    std::string line = std::string(program_invocation_short_name) + ": ";
    const int problem = host_path.empty() ? 0 : dos::host_dir_error(std::string(host_path));
    if (!host_path.empty()) line += kit::escaped_value(host_path) + ": ";
    if (problem != 0) {
        line += std::strerror(problem);
    } else {
        line += kit::escaped_value(message);
        if (number != 0) line += "  " + std::to_string(number);
    }
    kit::kit_exit(1, line);
}

void boxes_as_lines(std::FILE* stream, std::string_view program, int fatal_code) {
    line_stream = stream;
    line_program = program;
    line_fatal_code = fatal_code;
}

int show_warning(BoxPlace place, std::string_view message, int number) {
    return show_box(place, message, number, "WARNING:");
}

int show_notice(BoxPlace place, std::string_view message, int number) {
    return show_box(place, message, number, "NOTE:");
}

bool ask_yes_no(BoxPlace place, std::string_view question) {
    // A key typed ahead must not answer the question.
    while (kit::key_waiting()) kit::read_key();

    const int row = at_least_one(place.row);
    const int col = at_least_one(place.col);
    const int max_width = 78 - col;

    const std::vector<std::string> lines = kit::wrapped_lines(question, max_width, QUESTION_LINES);
    const int count = static_cast<int>(lines.size());
    int longest = 0;
    for (const std::string& line : lines) longest = std::max(longest, static_cast<int>(line.size()));

    const int width = std::min(std::max(17, longest + 4), max_width);
    WindowGuard win{open_framed_window({count + 1, width, QUESTION_ATTR, row, col, kit::BORDER_SINGLE})};
    for (int i = 0; i < count; ++i) kit::print_at(win.handle, i, 2, lines[static_cast<std::size_t>(i)]);

    int answer = 0;
    kit::yes_no_field(win.handle, count, 2, "Yes or No?", ANSWER_ATTR, answer);
    return answer == 1;
}

}  // namespace ui
