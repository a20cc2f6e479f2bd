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

namespace notes {

namespace {

// The calendar behind F1 only while the note is typed, however that ends.
struct CalendarHelp {
    ui::State& ui;
    CalendarHelp(core::Session& s) : ui(s.ui) { ui.input_help_hook = [&s] { dates::ask_calendar_month(s); }; }
    ~CalendarHelp() { ui.input_help_hook = nullptr; }
    CalendarHelp(const CalendarHelp&) = delete;
    CalendarHelp& operator=(const CalendarHelp&) = delete;
};

int ask_priority(ui::State& ui) {
    std::string answer;
    for (;;) {
        ui::ask_line(ui, 7, 33, "Enter priority (A,B,C,D, or E)", answer, 2);
        const char letter =
            answer.empty() ? 'C' : static_cast<char>(std::toupper(static_cast<unsigned char>(answer[0])));
        if (letter >= 'A' && letter <= 'E') return letter - 'A' + 1;
    }
}

}  // namespace

std::string write_category(const core::State& state) {
    return state.current_category == core::ALL_CATEGORIES ? "AA" : state.current_category;
}

int enter_note(core::Session& s) {
    std::string& note_text = s.notes.note_text;
    try {
        note_text.clear();
        note_text.reserve(NOTE_TEXT_MAX);
    } catch (const std::bad_alloc&) {
        ui::show_error(12, 12, "Insufficient memory", 0);
        return 0;
    }
    int length = 0;
    {
        CalendarHelp help(s);
        length = ui::read_note_text(s.ui, 4, 33, "Enter note until empty line", note_text, NOTE_TEXT_MAX);
    }
    if (length <= 0) return 0;
    s.notes.note_priority = ask_priority(s.ui);
    return length;
}

int write_note_file(core::Session& s, const dos::Date& date, int length) {
    // A year outside the two-digit rule would be filed under another century.
    if (!core::note_can_carry(date.year)) return -1;
    const int priority = s.notes.note_priority;
    const std::string path =
        s.core.base_dir + core::format_note_name(write_category(s.core), date.month, date.day, date.year, priority);
    auto file = dos::open_file(path, dos::Mode::APPEND);
    if (!file) {
        ui::show_error(12, 12, "Can not open note file " + path, priority);
        return 0;
    }
    const std::string_view text =
        std::string_view(s.notes.note_text).substr(0, static_cast<std::size_t>(std::max(length, 0)));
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
        ui::show_error(12, 12, "Can not write note file " + path, priority);
        return 0;
    }
    s.core.redisplay_requested = true;
    return 0;
}

void free_note_text(core::Session& s) { std::string().swap(s.notes.note_text); }

int write_note(core::Session& s, const dos::Date& date) {
    const int length = enter_note(s);
    if (length > 0) write_note_file(s, date, length);
    free_note_text(s);
    return 0;
}

int write_note_range(core::Session& s, const dos::Date& first, const dos::Date& last) {
    if (first > last) return -1;
    const int length = enter_note(s);
    if (length > 0) {
        dos::Date d = first;
        for (int n = 0; n < 31; ++n) {
            write_note_file(s, d, length);   // a date that fails is skipped
            if (d == last) break;
            d = dos::add_days(d, 1);
        }
    }
    free_note_text(s);
    return 0;
}

void write_for_selected_date(core::Session& s) {
    if (const auto date = dates::ask_date(s, true, "New Note Date")) write_note(s, *date);
}

void write_for_range_of_dates(core::Session& s) {
    const auto first = dates::ask_date(s, true, "First Note Date");
    if (!first) return;
    if (const auto last = dates::ask_date(s, true, "Last Note Date")) write_note_range(s, *first, *last);
}

}  // namespace notes
