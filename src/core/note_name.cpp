#include "core/note_name.h"

#include <cstdio>

#include "core/core.h"

namespace core {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Up to `width` decimal digits at pos; false when there is none.
bool read_number(std::string_view text, std::size_t& pos, int& out, std::size_t width) {
    const std::size_t start = pos;
    int value = 0;
    while (pos < text.size() && pos - start < width && is_digit(text[pos])) value = value * 10 + (text[pos++] - '0');
    if (pos == start) return false;
    out = value;
    return true;
}

}  // namespace

bool parse_note_name(std::string_view name, NoteName& out) {
    out = NoteName{};
    if (name.size() < 8) return false;
    for (std::size_t i = 2; i < 8; ++i)
        if (!is_digit(name[i])) return false;
    out.letter1 = name[0];
    out.letter2 = name[1];
    out.date.month = (name[2] - '0') * 10 + (name[3] - '0');
    out.date.day = (name[4] - '0') * 10 + (name[5] - '0');
    out.date.year = full_year((name[6] - '0') * 10 + (name[7] - '0'));
    const std::string_view ext = name.substr(8);
    if (ext.size() != 4 || ext.substr(0, 3) != ".NT" || !is_digit(ext[3])) return false;
    out.priority = ext[3] - '0';
    return true;
}

std::string note_key(std::string_view category, int month, int day, int year) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d%02d%02d", month % 100, day % 100, two_digit_year(year));
    return std::string(category.substr(0, 2)) + text;
}

std::string format_note_name(std::string_view category, int month, int day, int year, int priority) {
    return note_key(category, month, day, year) + ".NT" + std::to_string(priority % 10);
}

std::string note_file_name(const NoteName& name) {
    const char code[2] = {name.letter1, name.letter2};
    return format_note_name(std::string_view(code, 2), name.date.month, name.date.day, name.date.year, name.priority);
}

bool note_before(const NoteName& a, const NoteName& b) {
    if (a.date != b.date) return a.date < b.date;
    return a.priority < b.priority;
}

int compare_note_names(std::string_view a, std::string_view b) {
    if (a.empty() || b.empty()) {
        if (a.empty() && b.empty()) return 0;
        return a.empty() ? 1 : -1;
    }
    struct Fields {
        int month = 0, day = 0, year = 0, number = 0;
    };
    // The name's fields in order; those it lacks stay 0.
    auto read = [](std::string_view name) {
        Fields f;
        std::size_t pos = 2;
        if (name.size() >= 2 && read_number(name, pos, f.month, 2) && read_number(name, pos, f.day, 2) &&
            read_number(name, pos, f.year, 2) && name.substr(pos, 3) == ".NT") {
            pos += 3;
            read_number(name, pos, f.number, 9);
        }
        f.year = full_year(f.year);
        return f;
    };
    const Fields fa = read(a);
    const Fields fb = read(b);
    if (fa.year != fb.year) return fa.year - fb.year;
    if (fa.month != fb.month) return fa.month - fb.month;
    if (fa.day != fb.day) return fa.day - fb.day;
    if (fa.number != fb.number) return fa.number < fb.number ? -PRIORITY_ORDER : PRIORITY_ORDER;
    return 0;
}

bool same_date(std::string_view a, std::string_view b) {
    const int r = compare_note_names(a, b);
    return r <= -PRIORITY_ORDER || r >= PRIORITY_ORDER || r == 0;
}

// Beside the note names, as plain text: the iCalendar module takes it
// without the clock and the drives.
std::string date_text(const dos::Date& date) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", date.month, date.day, date.year);
    return text;
}

}  // namespace core
