// The entry form that appends one line to the phone list, or the lines of
// a text file named "@file" in its NAME field.
#include <string>

#include "dos/dos.h"
#include "kit/kit.h"
#include "phone/phone.h"
#include "ui/ui.h"

namespace phone {

namespace {

constexpr std::size_t COPY_PIECE = 128;  // pieces of at most 127 characters

// Appends text to the phone list (created when missing); reports a write
// that did not reach the file, which is then left as it was.
bool append_to_list(const core::State& state, std::string_view text) {
    auto list = dos::open_file(phone_list_path(state), dos::Mode::APPEND);
    const bool written = list && dos::write_text(*list, text) && dos::close_file(std::move(list));
    if (!written) ui::show_error(ui::ERROR_BOX, "Phone list file could not be written.", 0);
    return written;
}

// The lines of the file named after "@", as they stand. The whole file is
// read before anything is appended, so that naming the phone list itself
// doubles it once instead of for ever.
int append_file(const core::State& state, std::string_view name) {
    auto from = dos::open_file(ui::typed_file_name(name), dos::Mode::READ);
    if (!from) {
        ui::show_error(ui::ERROR_BOX, "Alternate input file not found.", 0);
        return -1;
    }
    std::string text, piece;
    while (dos::read_line(*from, piece, COPY_PIECE)) text += piece;
    dos::close_file(std::move(from));
    return append_to_list(state, text) ? 0 : -1;
}

// Prints the label and reads one field of the form; empty: nothing typed.
std::string ask(ui::State& ui, int window, int row, std::string_view label, int length) {
    kit::print_at(window, row, 3, label);
    std::string text;
    ui::input_field(ui, window, row, 13, ">", 16, length, text);
    return text;
}

}  // namespace

int add_phone_entry(core::Session& s) {
    ui::WindowGuard win{ui::open_framed_window(
        {5, 60, ui::ATTR_PROMPT, 4, 10, kit::BORDER_SINGLE, " Add Phone List Entry ", ui::ATTR_PROMPT})};
    const std::string name = ask(s.ui, win.handle, 1, "NAME: ", 25);
    if (name.empty()) return -1;
    if (name.front() == '@') return append_file(s.core, std::string_view(name).substr(1));

    const std::string number = ask(s.ui, win.handle, 2, "NUMBER: ", 20);
    if (number.empty()) return -1;
    std::string info = ask(s.ui, win.handle, 3, "INFO: ", 40);
    if (info.empty()) return -1;  // an entry needs a first line of information
    if (const std::string more = ask(s.ui, win.handle, 4, "INFO: ", 40); !more.empty()) info += " |  " + more;

    return append_to_list(s.core, name + " " + number + " " + info + "\n") ? 0 : -1;
}

}  // namespace phone
