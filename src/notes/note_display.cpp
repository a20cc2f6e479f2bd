// The note window: today's notes, one note file, or a search result, shown
// page by page.
#include <cstdio>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "category/category.h"
#include "dos/dos.h"
#include "core/core.h"
#include "kit/kit.h"
#include "notes/notes_internal.h"
#include "notes/notes.h"
#include "ui/ui.h"

namespace notes {

namespace {

constexpr int PAGE_ROWS = 17;         // text rows of the first page
constexpr int PROMPT_ROW = 17;        // the row below them
constexpr int MORE_LINES = 15;        // lines brought in per further page
constexpr int NOTE_FIRST_WIDTH = 42;  // what the window shows from column 1
constexpr int NOTE_LATER_WIDTH = 37;
// Cuts one piece into display lines of at most width characters; a line
// break at the end of a display line is dropped.
void wrap_piece(std::vector<std::string>& out, std::string_view piece, int width) {
    std::string_view rest = piece;
    while (!rest.empty()) {
        std::string line;
        // Each call takes at least one character, so the loop ends.
        const auto next = kit::next_wrapped_line(line, rest, width);
        if (!line.empty() && line.back() == '\n') line.pop_back();
        out.push_back(std::move(line));
        if (!next) break;
        rest = *next;
    }
}

// Gives the next display line for the page being filled, the first or a
// later one. false when the text is used up.
enum class Page { FIRST, LATER };
using LineSource = std::function<bool(std::string&, Page)>;
// How an empty text is told: an error box or a warning.
enum class EmptyText { ERROR, WARNING };

void page_text(ui::State& ui, int window, int width, const LineSource& source, std::string_view title,
               std::string_view null_message, EmptyText empty) {
    std::string line;
    int printed = 0;
    while (printed < PAGE_ROWS && source(line, Page::FIRST)) {
        kit::print_at(window, printed, 1, line);
        ++printed;
    }
    std::string pending;
    bool more = printed == PAGE_ROWS && source(pending, Page::LATER);
    if (printed == 0) {
        if (empty == EmptyText::ERROR)
            ui::show_error(ui::ERROR_BOX, null_message, 1);
        else
            ui::show_warning(ui::ERROR_BOX, null_message, 1);
        printed = 1;
    }
    if (!more) kit::set_viewport(window, printed, width);
    kit::set_title(window, ui::ATTR_NOTE, title);
    kit::set_border(window, ui::ATTR_NOTE, kit::BORDER_DOUBLE);
    kit::show_window(window, 1);

    while (more) {
        kit::print_at_attr(window, PROMPT_ROW, 1, ui::ATTR_HIGHLIGHT, "**** PRESS ANY KEY FOR MORE ****");
        const int key = kit::get_key(ui::mouse_idle(ui));
        kit::print_at_attr(window, PROMPT_ROW, 1, ui::ATTR_NOTE, std::string(34, ' '));
        // A display of thousands of lines can be left: the rest is not shown.
        if (key == kit::KEY_ESC) break;
        for (int n = 0; n < MORE_LINES && more; ++n) {
            kit::print_at(window, PROMPT_ROW, 1, pending);
            kit::scroll_up(window, 1);
            more = source(pending, Page::LATER);
        }
    }
}

// "%s  %02d/%02d/%d": the weekday name and the date as the installation
// shows it: how the date and the note titles of the window begin.
std::string weekday_and_date(const core::Settings& settings, const dos::Date& date) {
    return std::string(weekday_name(date)) + "  " + shown_date(settings, date);
}

// A note file as the window shows it: its pieces as far as a note may
// hold, then REST_NOT_SHOWN once when more is left.
struct ShownNote {
    NoteReader reader;
    bool rest_told = false;

    bool next(std::string& piece) {
        if (reader.next(piece)) return true;
        if (!reader.cut || rest_told) return false;
        rest_told = true;
        piece = REST_NOT_SHOWN;
        return true;
    }
};

// The names and bytes of the index's notes of that date, as far as a
// display reads them.
std::string notes_of_date(const core::Session& s, const dos::Date& date) {
    std::string out;
    for (const core::NoteName& name : s.notes.note_index) {
        if (!(name.date == date)) continue;
        out.append(core::note_file_name(name));
        out.push_back('\0');
        ShownNote note{open_note_reader(s.core, name, NoteRead::SHOWN)};
        if (!note.reader.file) continue;
        std::string piece;
        while (note.next(piece)) out += piece;
        dos::close_file(std::move(note.reader.file));
        out.push_back('\0');
    }
    return out;
}

// date as note names hold it; title as the window's title shows it.
void remember_date(core::Session& s, const dos::Date& date, const dos::Date& title) {
    core::ShownDate& shown = s.notes.shown;
    shown.any = true;
    shown.date = date;
    shown.title = title;
    shown.notes = notes_of_date(s, date);
}

// The text of today's display for a date: each note's heading and its
// lines; position ends on the last note before the date's, or on the
// index's end when every note is of that date or earlier. false when the
// date has no note.
bool collect_date_notes(const core::Session& s, const dos::Date& date, std::string& text, int& position) {
    const NoteIndex& index = s.notes.note_index;
    bool found = false;
    text.reserve(255);
    for (int i = 0;; ++i) {
        position = i;
        if (i >= static_cast<int>(index.size())) break;
        const core::NoteName& name = index[static_cast<std::size_t>(i)];
        if (name.date == date) {
            found = true;
            const char code[2] = {name.letter1, name.letter2};
            text.append(category_heading(category::category_text(s.category, std::string_view(code, 2)), name) + "\n");
            text.push_back('\0');
            // A note that cannot be read still shows its header line.
            ShownNote note{open_note_reader(s.core, name, NoteRead::SHOWN)};
            if (!note.reader.file) continue;
            std::string line;
            while (note.next(line)) {
                text.append("  ");
                text.append(line);
                text.push_back('\0');
            }
            dos::close_file(std::move(note.reader.file));
        } else if (name.date > date) {
            position = i - 1;
            break;
        }
    }
    return found;
}

// The notes of a date in the window, or "** NO NOTES FOR %s **" under the
// date's title; false when memory ran out.
bool show_date_notes(core::Session& s, int window, const dos::Date& date, const dos::Date& title, bool& found,
                     int& position) {
    kit::clear_window(window);
    std::string text;
    try {
        found = collect_date_notes(s, date, text, position);
    } catch (const std::bad_alloc&) {
        ui::show_error(ui::MEMORY_BOX, "Insufficient memory for KIVEL.", static_cast<int>(text.size()));
        return false;
    }
    if (found) {
        show_text(s, window, text, text.size(), 44, &title);
        return true;
    }
    char message[64];
    std::snprintf(message, sizeof message, "** NO NOTES FOR %s **", core::date_text(title).c_str());
    kit::print_at(window, 2, 5, message);
    kit::set_viewport(window, 6, 44);
    kit::set_title(window, ui::ATTR_NOTE, date_title(s.settings, title));
    kit::show_window(window, 1);
    return true;
}

}  // namespace

std::string category_heading(std::string_view category, const core::NoteName& name) {
    return "Category " + std::string(category) + ", priority " + core::priority_letter(name.priority);
}

std::string date_title(const core::Settings& settings, const dos::Date& date) {
    return weekday_and_date(settings, date);
}

std::string note_title(const core::Settings& settings, const core::NoteName& name) {
    return weekday_and_date(settings, name.date) + "  pri=" + core::priority_letter(name.priority);
}

void show_pieces(core::Session& s, int window, const PieceSource& next_piece, int width, const dos::Date* date) {
    s.notes.shown.any = false;  // a date's display says so after this
    kit::set_viewport(window, 18, width);
    kit::show_window(window, 0);
    const std::string title = date != nullptr ? date_title(s.settings, *date) : " SEARCH Results ";
    kit::clear_window(window);

    // Display lines are cut from one piece at a time, as the pages need
    // them; a line break at the end of a display line is dropped.
    std::string_view piece;
    std::optional<std::string_view> rest;
    const LineSource source = [&](std::string& line, Page) {
        while (!rest || rest->empty()) {
            if (!next_piece(piece)) return false;
            rest = piece;
        }
        // Each call takes at least one character, so the pieces get used up.
        rest = kit::next_wrapped_line(line, *rest, width - 4);
        if (!line.empty() && line.back() == '\n') line.pop_back();
        return true;
    };
    page_text(s.ui, window, width, source, title, "Null message encountered,  Press return", EmptyText::WARNING);
}

void show_text(core::Session& s, int window, const std::string& text, std::size_t length, int width,
               const dos::Date* date) {
    const std::size_t used = std::min(text.size(), length);
    std::size_t pos = 0;
    const PieceSource pieces = [&](std::string_view& piece) {
        if (pos >= used) return false;
        std::size_t end = text.find('\0', pos);
        if (end == std::string::npos || end > used) end = used;
        piece = std::string_view(text).substr(pos, end - pos);
        pos = end + 1;
        return true;
    };
    show_pieces(s, window, pieces, width, date);
}

int show_note(core::Session& s, int window, const core::NoteName& name) {
    kit::show_window(window, 0);
    const std::string title = note_title(s.settings, name);
    kit::clear_window(window);
    s.notes.shown.any = false;
    ShownNote note{open_note_reader(s.core, name, NoteRead::SHOWN)};
    if (!note.reader.file) return 0;
    remember_date(s, name.date, name.date);
    kit::set_viewport(window, 18, 44);

    // Lines are read as they are needed; the pieces of a line that do not
    // fit on the first page keep their first-page width.
    std::vector<std::string> queue;
    std::size_t head = 0;
    std::string raw;
    const LineSource source = [&](std::string& line, Page page) {
        while (head >= queue.size()) {
            if (!note.next(raw)) return false;
            queue.clear();
            head = 0;
            wrap_piece(queue, raw, page == Page::FIRST ? NOTE_FIRST_WIDTH : NOTE_LATER_WIDTH);
        }
        line = queue[head++];
        return true;
    };
    page_text(s.ui, window, 44, source, title, "Null message encountered, Press return", EmptyText::ERROR);
    dos::close_file(std::move(note.reader.file));
    return 0;
}

int show_today_notes(core::Session& s, int window) {
    int& current_note = s.notes.current_note;
    const dos::Date today = core::note_date(s.core.today_date);
    s.core.due_today = false;
    current_note = 0;
    bool found = false;
    int position = 0;
    if (!show_date_notes(s, window, today, s.core.today_date, found, position)) return -1;
    remember_date(s, today, s.core.today_date);
    current_note = position;
    if (found) {
        s.core.due_today = true;
        s.core.only_if_due = false;
    }
    return 0;
}

void forget_shown_notes(core::Session& s) { s.notes.shown.any = false; }

bool show_changed_notes(core::Session& s, int window) {
    const core::ShownDate was = s.notes.shown;
    if (!was.any || notes_of_date(s, was.date) == was.notes) return false;
    bool found = false;
    int position = 0;
    if (!show_date_notes(s, window, was.date, was.title, found, position)) return true;
    remember_date(s, was.date, was.title);
    return true;
}

}  // namespace notes
