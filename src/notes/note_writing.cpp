// Writing notes: the note entry with its priority, and appending the text
// to the note file of one date or of each date of a range.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "category/category.h"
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
    CalendarHelp(core::Session& s) : ui(s.ui) {
        ui.input_help_hook = [&s] { dates::ask_calendar_month(s); };
    }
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
    return state.current_category == core::ALL_CATEGORIES ? std::string(category::GENERAL_CODE)
                                                          : state.current_category;
}

core::NoteName filed_name(const core::State& state, const dos::Date& date, int priority) {
    const std::string code = write_category(state) + std::string(2, '\0');  // no code: a name nothing opens
    return {code[0], code[1], core::note_date(date), priority};
}

namespace {

// The entry's text, lines each ending in "\n" and a zero byte, as lines.
// A zero byte read from a file within a line is dropped, as it always was.
std::vector<std::string> entered_lines(std::string_view text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\n')
            lines.push_back(std::exchange(line, {}));
        else if (c != '\0')
            line.push_back(c);
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

}  // namespace

std::optional<NewNote> enter_note(core::Session& s) {
    std::string text;
    try {
        text.reserve(NOTE_TEXT_MAX);
    } catch (const std::bad_alloc&) {
        ui::show_error(ui::ERROR_BOX, "Insufficient memory", 0);
        return std::nullopt;
    }
    if (!s.notes.kept_note.empty()) {
        NewNote kept{std::exchange(s.notes.kept_note, {}), s.notes.kept_note_priority};
        if (ui::ask_yes_no(ui::HELD_DIR_BOX,
                           "A note typed before could not be written. Write it now? (No gives it up.)"))
            return kept;
    }
    int length = 0;
    {
        CalendarHelp help(s);
        length = ui::read_note_text(s.ui, 4, 33, "Enter note until empty line", text, NOTE_TEXT_MAX);
    }
    if (length <= 0) return std::nullopt;
    text.resize(std::min(text.size(), static_cast<std::size_t>(length)));
    NewNote note{entered_lines(text), 0};
    note.priority = ask_priority(s.ui);
    return note;
}

int write_note_file(core::Session& s, const dos::Date& date, const NewNote& note) {
    // A year outside the two-digit rule would be filed under another century.
    if (!core::note_can_carry(date.year)) return -1;
    const core::NoteName name = filed_name(s.core, date, note.priority);
    const std::string path = note_path(note_store(s.core), name);
    Appended appended = Appended::NOT_OPENED;
    const bool came_through = ui::try_while_held(
        s.core.base_dir,
        [&](int wait_ms) {
            appended = append_note(note_store(s.core), name, note.lines, wait_ms);
            return appended == Appended::NOT_OPENED && errno == EWOULDBLOCK;
        },
        "(No keeps the note for the next Write.)");
    if (!came_through) {
        // Another program kept the directory: the note is not lost.
        s.notes.kept_note = note.lines;
        s.notes.kept_note_priority = note.priority;
        return 0;
    }
    switch (appended) {
        case Appended::NOT_OPENED:
            ui::show_error(ui::ERROR_BOX, "Can not open note file " + path, note.priority);
            return 0;
        case Appended::NOT_WRITTEN:
            ui::show_error(ui::ERROR_BOX, "Can not write note file " + path, note.priority);
            return 0;
        default: s.core.redisplay_requested = true; return 0;
    }
}

int write_note(core::Session& s, const dos::Date& date) {
    if (const auto note = enter_note(s)) write_note_file(s, date, *note);
    return 0;
}

int write_note_range(core::Session& s, const dos::Date& first, const dos::Date& last) {
    if (first > last) return -1;
    const auto note = enter_note(s);
    if (!note) return 0;
    dos::Date d = first;
    for (int n = 0; n < 31; ++n) {
        write_note_file(s, d, *note);           // a date that fails is skipped
        if (!s.notes.kept_note.empty()) break;  // the note waits for the directory
        if (d == last) break;
        d = dos::add_days(d, 1);
    }
    return 0;
}

void write_for_selected_date(core::Session& s) {
    if (const auto date = dates::ask_date(s, dates::DateRange::FROM_TODAY, "New Note Date")) write_note(s, *date);
}

void write_for_range_of_dates(core::Session& s) {
    const auto first = dates::ask_date(s, dates::DateRange::FROM_TODAY, "First Note Date");
    if (!first) return;
    if (const auto last = dates::ask_date(s, dates::DateRange::FROM_TODAY, "Last Note Date"))
        write_note_range(s, *first, *last);
}

}  // namespace notes
