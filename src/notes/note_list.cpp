// The "Note Files" list beside the note window.
#include <algorithm>
#include <cstdio>
#include <string>

#include "dos/dos.h"
#include "core/core.h"
#include "kit/kit.h"
#include "notes/notes_internal.h"
#include "notes/notes.h"

namespace {

constexpr int LIST_ROWS = 17;
constexpr std::size_t FIRST_LINE_CHARS = 22;

// At most n characters of the first line of a note file, without its line break.
std::string first_line(std::string_view name) {
    auto file = open_note(name);
    if (!file) return "";
    std::string line;
    if (!read_note_piece(*file, line)) line.clear();
    dos::close_file(std::move(file));
    const std::size_t end = line.find_first_of(std::string_view("\r\n\0", 3));
    if (end != std::string::npos) line.resize(end);
    line.resize(kit::text_prefix_bytes(line, FIRST_LINE_CHARS));
    return line;
}

}  // namespace

std::string shown_date(const dos::Date& date) {
    const bool swap = param_day_before_month() != 0;
    char text[48];
    std::snprintf(text, sizeof text, "%02d/%02d/%d", swap ? date.day : date.month, swap ? date.month : date.day,
                  date.year);
    return text;
}

int note_list_date(std::string_view name, std::string& out) {
    NoteName n;
    if (!parse_note_name(name, n)) return -1;
    out = shown_date(n.date);
    return 0;
}

void list_notes(const NoteIndex& index) {
    const int w = note_list_window;
    kit::clear_window(w);
    kit::show_window(w, 0);
    const int count = note_count(index);
    if (count == 0) {
        kit::print_at(w, 5, 2, "*** No reminder notes found ***");
        kit::set_viewport(w, 9, 40);
        kit::set_border(w, 1, kit::BORDER_DOUBLE);
        kit::show_window(w, 1);
        return;
    }
    const int rows = std::min(count, LIST_ROWS);
    for (int row = 0; row < rows; ++row) {
        const std::string_view name(index.entries[row]);
        NoteName n;
        parse_note_name(name, n);
        if (param_categories() != 0)
            kit::print_at(w, row, 1, name.substr(0, 2));
        else
            kit::print_at(w, row, 1, dos::weekday_name(dos::weekday(n.date)).substr(0, 2));
        std::string date;
        if (note_list_date(name, date) == 0) kit::print_at(w, row, 4, date);
        const char letter[2] = {priority_letter(name.back() - '0'), '\0'};
        kit::print_at(w, row, 15, letter);
        kit::print_at(w, row, 18, first_line(name));
    }
    kit::set_viewport(w, rows + 1, 40);
    kit::set_border(w, 1, kit::BORDER_DOUBLE);
    kit::show_window(w, 1);
}
