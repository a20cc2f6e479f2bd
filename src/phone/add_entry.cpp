// The entry form that appends one line to the phone list, or the lines of
// a text file named "@file" in its NAME field.
#include <string>

#include "dos/dos.h"
#include "kit/kit.h"
#include "phone/phone.h"
#include "ui/ui.h"

namespace {

constexpr std::size_t COPY_PIECE = 128;   // pieces of at most 127 characters

// Appends text to the phone list (created when missing); reports a write
// that did not reach the file, which is then left as it was.
bool append_to_list(std::string_view text) {
    auto list = dos::open_file(phone_list_path(), dos::Mode::APPEND);
    const bool written = list && dos::write_text(*list, text) && dos::close_file(std::move(list));
    if (!written) show_error(12, 12, "Phone list file could not be written.", 0);
    return written;
}

// The lines of the file named after "@", as they stand. The whole file is
// read before anything is appended, so that naming the phone list itself
// doubles it once instead of for ever.
int append_file(std::string_view name) {
    auto from = dos::open_file(typed_path(name), dos::Mode::READ);
    if (!from) {
        show_error(12, 12, "Alternate input file not found.", 0);
        return -1;
    }
    std::string text, piece;
    while (dos::read_line(*from, piece, COPY_PIECE)) text += piece;
    dos::close_file(std::move(from));
    return append_to_list(text) ? 0 : -1;
}

// Prints the label and reads one field of the form; empty: nothing typed.
std::string ask(int window, int row, std::string_view label, int length) {
    kit::print_at(window, row, 3, label);
    std::string text;
    input_field(window, row, 13, ">", 16, length, text);
    return text;
}

}  // namespace

int add_phone_entry() {
    WindowGuard win{open_framed_window(
        {5, 60, ATTR_PROMPT, 4, 10, kit::BORDER_SINGLE, " Add Phone List Entry ", ATTR_PROMPT})};
    const std::string name = ask(win.handle, 1, "NAME: ", 25);
    if (name.empty()) return -1;
    if (name.front() == '@') return append_file(std::string_view(name).substr(1));

    const std::string number = ask(win.handle, 2, "NUMBER: ", 20);
    if (number.empty()) return -1;
    std::string info = ask(win.handle, 3, "INFO: ", 40);
    if (info.empty()) return -1;   // an entry needs a first line of information
    if (const std::string more = ask(win.handle, 4, "INFO: ", 40); !more.empty()) info += " |  " + more;

    return append_to_list(name + " " + number + " " + info + "\n") ? 0 : -1;
}
