// Typed text: the one kind of field (a marker and a row of underscores that
// fill with the typed characters), the prompt window around one field, and
// the multi-line note entry, whose lines may come from a text file named on
// a line "@file".
#include <algorithm>
#include <string>

#include "ui/ui.h"
#include "ui/ui_internal.h"

namespace ui {

namespace {

constexpr int PROMPT_ATTR = ATTR_PROMPT;
constexpr int NOTE_READ_LIMIT = 277;

void draw_field(int window, int row, int col, std::string_view marker, int field_col, int width) {
    kit::print_at(window, row, col, marker);
    if (width > 0) kit::print_at(window, row, field_col, std::string(static_cast<std::size_t>(width), '_'));
    kit::set_cursor(window, row, field_col);
}

// A byte of 128 or more shows as its CP437 character, as in a note file.
void show_typed(int window, int row, int field_col, std::string& buffer, char ch) {
    kit::print_at(window, row, field_col + static_cast<int>(buffer.size()), std::string(1, ch));
    buffer.push_back(ch);
    kit::set_cursor(window, row, field_col + static_cast<int>(buffer.size()));
}

void erase_typed(int window, int row, int field_col, std::string& buffer) {
    buffer.pop_back();
    kit::put_char_at(window, row, field_col + static_cast<int>(buffer.size()), U'_');
    kit::set_cursor(window, row, field_col + static_cast<int>(buffer.size()));
}

enum class FieldEnd { FULL, ENTER, ESC };

// Keys into the field until it is full, Enter, or Esc (which empties it).
template <class NextKey>
FieldEnd type_into(State& ui, int window, int row, int field_col, int width, std::string& buffer, NextKey next_key) {
    while (static_cast<int>(buffer.size()) < width) {
        const int key = next_key();
        if (const int byte = kit::text_byte(key); byte >= 0) {
            show_typed(window, row, field_col, buffer, static_cast<char>(byte));
        } else if (kit::refused_character(key)) {
            kit::beep();  // a character no DOS text can hold: said, not dropped
        } else if (key == kit::KEY_BACKSPACE) {
            if (!buffer.empty()) erase_typed(window, row, field_col, buffer);
        } else if (key == kit::KEY_ESC) {
            buffer.clear();
            return FieldEnd::ESC;
        } else if (key == kit::KEY_F1) {
            // A copy: the help may change the hook while it runs.
            if (const auto help = ui.input_help_hook) help();
        } else if (key == kit::KEY_ENTER) {
            return FieldEnd::ENTER;
        }
    }
    return FieldEnd::FULL;
}

// Stops the entry's file however the entry is left.
struct AlternateInputGuard {
    State& ui;
    ~AlternateInputGuard() {
        if (ui.alternate_input) dos::close_file(std::move(ui.alternate_input));
    }
};

// The next line of the alternate input file, without its line break; false
// (and the file closed) at its end.
bool next_file_line(State& ui, int read_limit, std::string& buffer) {
    std::string line;
    if (!dos::read_line(*ui.alternate_input, line, static_cast<std::size_t>(std::max(2, read_limit)))) {
        dos::close_file(std::move(ui.alternate_input));
        return false;
    }
    if (!line.empty() && line.back() == '\n') line.pop_back();
    // An empty line of the file would end the note: it becomes two blanks.
    buffer = line.empty() ? std::string("  ") : line;
    return true;
}

}  // namespace

std::string typed_path(std::string_view typed) {
    return dos::is_host_path(typed) ? kit::text_as_utf8(typed) : std::string(typed);
}

std::string typed_file_name(std::string_view typed) { return dos::in_start_folder(typed_path(typed)); }

int input_field(State& ui, int window, int row, int col, std::string_view marker, int field_col, int max_length,
                std::string& buffer) {
    ui.input_cancelled = false;
    buffer.clear();
    draw_field(window, row, col, marker, field_col, max_length);

    const FieldEnd end = type_into(ui, window, row, field_col, max_length, buffer, [] { return kit::read_key(); });
    if (end == FieldEnd::ESC) {
        ui.input_cancelled = true;
        return 0;
    }
    if (end == FieldEnd::ENTER) return static_cast<int>(buffer.size());

    // The field filled up: the unfinished last word is dropped, and the bell
    // says so, as for a character the field refuses.
    const auto blank = buffer.rfind(' ');
    if (blank != std::string::npos) {
        if (blank + 1 < buffer.size()) kit::beep();
        buffer.resize(blank);
    }
    return static_cast<int>(buffer.size());
}

int ask_line(State& ui, int row, int col, std::string_view prompt, std::string& buffer, int max_length) {
    constexpr int field_col = 8;
    int right = col + field_col + max_length + 2;
    if (right > 79) {
        right = 79;
        col = std::max(0, 71 - max_length);
    }
    const int width = std::max(right - col, static_cast<int>(prompt.size()) + 4);

    WindowGuard win{open_framed_window({5, width, PROMPT_ATTR, row, col, kit::BORDER_SINGLE})};
    kit::print_at(win.handle, 1, 3, prompt);
    return input_field(ui, win.handle, 3, 3, ">", field_col, max_length, buffer);
}

int input_note_line(State& ui, int window, int row, int col, std::string_view marker, int field_col, int read_limit,
                    std::string& carry, std::string& buffer, int width) {
    for (;;) {
        buffer.clear();
        if (ui.alternate_input && next_file_line(ui, read_limit, buffer)) return static_cast<int>(buffer.size());

        draw_field(window, row, col, marker, field_col, width);
        // The carried word is typed again before any new key.
        const auto next_key = [&carry] {
            if (carry.empty()) return kit::read_key();
            const int key = kit::byte_key(static_cast<unsigned char>(carry.front()));
            carry.erase(0, 1);
            return key;
        };
        if (type_into(ui, window, row, field_col, width, buffer, next_key) == FieldEnd::FULL) {
            // The unfinished word starts the next line. A blank only in the
            // first place would leave an empty line, which ends the note and
            // loses the word: such a line stays whole.
            const auto blank = buffer.rfind(' ');
            if (blank != std::string::npos && blank > 0) {
                carry = buffer.substr(blank + 1) + carry;
                buffer.resize(blank);
            }
        }

        if (ui.alternate_input || buffer.empty() || buffer.front() != '@') return static_cast<int>(buffer.size());

        ui.alternate_input = dos::open_file(typed_file_name(std::string_view(buffer).substr(1)), dos::Mode::READ);
        if (!ui.alternate_input) show_error(ERROR_BOX, "Alternate input file not found.", 0);
        // Either way the same line is asked again: from the file or the keyboard.
    }
}

int read_note_text(State& ui, int row, int col, std::string_view title, std::string& buffer, int limit) {
    constexpr int field_col = 6;
    const int field_width = 72 - col;
    const int width = 78 - col;
    buffer.clear();

    AlternateInputGuard file_guard{ui};
    WindowGuard output{open_framed_window({6, width, PROMPT_ATTR, row, col, kit::BORDER_SINGLE, title})};
    WindowGuard input{open_framed_window({1, width, PROMPT_ATTR, row + 5, col, {}})};

    std::string carry;
    std::string line;
    int count = 0;
    while (count < limit - 80) {
        // A file line can be longer than a typed one: near the end it is read
        // only as far as the buffer still holds it with its break and zero.
        const int read_limit = std::min(NOTE_READ_LIMIT, limit - count - 1);
        input_note_line(ui, input.handle, 0, 3, ">", field_col, read_limit, carry, line, field_width);
        if (line.empty()) break;
        kit::scroll_up(output.handle, 1);
        kit::print_at(output.handle, 4, field_col, line);
        buffer += line;
        buffer += '\n';
        buffer += '\0';
        count += static_cast<int>(line.size()) + 2;
    }
    return count;
}

}  // namespace ui
