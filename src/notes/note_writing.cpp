// Writing notes: the note entry with its priority, and appending the text
// to the note file of one date or of each date of a range.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <new>
#include <string>

#include "core/core.h"
#include "dates/dates.h"
#include "dos/dos.h"
#include "notes/notes_internal.h"
#include "notes/notes.h"
#include "ui/ui.h"

std::string note_text;
int16_t note_priority = 0;

namespace {

// The calendar behind F1 only while the note is typed, however that ends.
struct CalendarHelp {
    CalendarHelp() { input_help_hook = ask_calendar_month; }
    ~CalendarHelp() { input_help_hook = nullptr; }
    CalendarHelp(const CalendarHelp&) = delete;
    CalendarHelp& operator=(const CalendarHelp&) = delete;
};

int ask_priority() {
    std::string answer;
    for (;;) {
        read_line(7, 33, "Enter priority (A,B,C,D, or E)", answer, 2);
        const char letter =
            answer.empty() ? 'C' : static_cast<char>(std::toupper(static_cast<unsigned char>(answer[0])));
        if (letter >= 'A' && letter <= 'E') return letter - 'A' + 1;
    }
}

}  // namespace

std::string write_category() { return current_category == "**" ? "AA" : current_category; }

int enter_note() {
    try {
        note_text.clear();
        note_text.reserve(NOTE_TEXT_MAX);
    } catch (const std::bad_alloc&) {
        show_error(12, 12, "Insufficient memory", 0);
        return 0;
    }
    int length = 0;
    {
        CalendarHelp help;
        length = read_note_text(4, 33, "Enter note until empty line", note_text, NOTE_TEXT_MAX);
    }
    if (length <= 0) return 0;
    note_priority = static_cast<int16_t>(ask_priority());
    return length;
}

int write_note_file(const dos::Date& date, int length) {
    // A year outside the two-digit rule would be filed under another century.
    if (!note_can_carry(date.year)) return -1;
    const std::string path =
        base_dir + format_note_name(write_category(), date.month, date.day, date.year, note_priority);
    auto file = dos::open_file(path, dos::Mode::APPEND);
    if (!file) {
        show_error(12, 12, "Can not open note file " + path, note_priority);
        return 0;
    }
    const std::string_view text =
        std::string_view(note_text).substr(0, static_cast<std::size_t>(std::max(length, 0)));
    bool ok = true;
    for (std::size_t pos = 0; ok && pos < text.size();) {
        const std::size_t end = std::min(text.find('\0', pos), text.size());
        ok = dos::write_text(*file, text.substr(pos, end - pos));
        pos = end + 1;
    }
    ok = ok && dos::write_text(*file, "...\n");
    // Closing a failed append puts the file back as it was before.
    ok = dos::close_file(std::move(file)) && ok;
    if (!ok) {
        show_error(12, 12, "Can not write note file " + path, note_priority);
        return 0;
    }
    redisplay_requested = 1;
    return 0;
}

void free_note_text() { std::string().swap(note_text); }

int write_note(const dos::Date& date) {
    const int length = enter_note();
    if (length > 0) write_note_file(date, length);
    free_note_text();
    return 0;
}

int write_note_range(const dos::Date& first, const dos::Date& last) {
    if (first > last) return -1;
    const int length = enter_note();
    if (length > 0) {
        dos::Date d = first;
        for (int n = 0; n < 31; ++n) {
            write_note_file(d, length);   // a date that fails is skipped
            if (d == last) break;
            d = dos::add_days(d, 1);
        }
    }
    free_note_text();
    return 0;
}

void write_for_selected_date() {
    dos::Date date;
    if (ask_date(1, "New Note Date", date) == 1) write_note(date);
}

void write_for_range_of_dates() {
    dos::Date first, last;
    if (ask_date(1, "First Note Date", first) == 1 && ask_date(1, "Last Note Date", last) == 1)
        write_note_range(first, last);
}
