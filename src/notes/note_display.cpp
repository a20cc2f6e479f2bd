// The note window: today's notes, one note file, or a search result, shown
// page by page.
#include <cstdio>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "category/category.h"
#include "dates/dates.h"
#include "dos/dos.h"
#include "core/core.h"
#include "kit/kit.h"
#include "notes/notes_internal.h"
#include "notes/notes.h"
#include "ui/ui.h"

namespace {

constexpr int PAGE_ROWS = 17;       // text rows of the first page
constexpr int PROMPT_ROW = 17;      // the row below them
constexpr int MORE_LINES = 15;      // lines brought in per further page
constexpr int NOTE_FIRST_WIDTH = 42;     // what the window shows from column 1
constexpr int NOTE_LATER_WIDTH = 37;
// Bytes of one note file that a display reads: far more than anyone writes
// (some 1,600 lines of 40 characters), far less than memory. A FIFO or a
// device never gets here (only regular files open), but a file of gigabytes
// could.
constexpr std::size_t NOTE_SHOWN_MAX = 64 * 1024;
constexpr std::string_view REST_NOT_SHOWN = "** The rest is not shown **";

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

// Gives the next display line; the flag tells whether the first page is
// still being filled. false when the text is used up.
using LineSource = std::function<bool(std::string&, bool)>;

void page_text(int window, int width, const LineSource& source, std::string_view title,
               std::string_view null_message, bool null_is_error) {
    std::string line;
    int printed = 0;
    while (printed < PAGE_ROWS && source(line, true)) {
        kit::print_at(window, printed, 1, line);
        ++printed;
    }
    std::string pending;
    bool more = printed == PAGE_ROWS && source(pending, false);
    if (printed == 0) {
        if (null_is_error)
            show_error(12, 12, null_message, 1);
        else
            show_warning(12, 12, null_message, 1);
        printed = 1;
    }
    if (!more) kit::set_viewport(window, printed, width);
    kit::set_title(window, 13, title);
    kit::set_border(window, 13, kit::BORDER_DOUBLE);
    kit::show_window(window, 1);

    while (more) {
        kit::print_at_attr(window, PROMPT_ROW, 1, 25, "**** PRESS ANY KEY FOR MORE ****");
        kit::get_key(mouse_key);
        kit::print_at_attr(window, PROMPT_ROW, 1, 13, std::string(34, ' '));
        for (int n = 0; n < MORE_LINES && more; ++n) {
            kit::print_at(window, PROMPT_ROW, 1, pending);
            kit::scroll_up(window, 1);
            more = source(pending, false);
        }
    }
}

// "%s  %02d/%02d/%d": the weekday name and the date as the installation
// shows it: how the date and the note titles of the window begin.
std::string weekday_and_date(int year, int month, int day) {
    return std::string(note_weekday(year, month, day)) + "  " + shown_date(month, day, year);
}

// A note file as the window shows it: its pieces up to NOTE_SHOWN_MAX
// bytes, then REST_NOT_SHOWN once when more is left.
struct ShownNote {
    dos::FileHandle file;
    std::size_t taken = 0;
    bool done = false;

    bool next(std::string& piece) {
        if (done) return false;
        if (taken >= NOTE_SHOWN_MAX) {
            done = true;
            if (dos::at_end(*file)) return false;
            piece = REST_NOT_SHOWN;
            return true;
        }
        if (!read_shown_piece(*file, piece)) {
            done = true;
            return false;
        }
        taken += piece.size();
        return true;
    }
};

}  // namespace

std::string category_heading(std::string_view category, std::string_view name) {
    return "Category " + std::string(category) + ", priority " + priority_letter(name.back() - '0');
}

std::string date_title(std::string_view date_text) {
    const std::string text(date_text);
    int month = 0, day = 0, year = 0;
    std::sscanf(text.c_str(), "%02d/%02d/%d", &month, &day, &year);
    if (year < 1000) year += 1900;
    return weekday_and_date(year, month, day);
}

std::string note_title(std::string_view name) {
    NoteName n;
    parse_note_name(name, n);
    return weekday_and_date(n.year, n.month, n.day) + "  pri=" + priority_letter(n.priority);
}

void show_pieces(int window, const PieceSource& next_piece, int width, const char* date_text) {
    kit::set_viewport(window, 18, width);
    kit::show_window(window, 0);
    const std::string title =
        date_text != nullptr && date_text[0] != '\0' ? date_title(date_text) : " SEARCH Results ";
    kit::clear_window(window);

    // Display lines are cut from one piece at a time, as the pages need
    // them; a line break at the end of a display line is dropped.
    std::string_view piece;
    std::optional<std::string_view> rest;
    const LineSource source = [&](std::string& line, bool) {
        while (!rest || rest->empty()) {
            if (!next_piece(piece)) return false;
            rest = piece;
        }
        // Each call takes at least one character, so the pieces get used up.
        rest = kit::next_wrapped_line(line, *rest, width - 4);
        if (!line.empty() && line.back() == '\n') line.pop_back();
        return true;
    };
    page_text(window, width, source, title, "Null message encountered,  Press return", false);
}

void show_text(int window, const std::string& text, std::size_t length, int width, const char* date_text) {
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
    show_pieces(window, pieces, width, date_text);
}

int show_note(int window, std::string_view name) {
    kit::show_window(window, 0);
    const std::string title = note_title(name);
    kit::clear_window(window);
    ShownNote note{open_note(name)};
    if (!note.file) return 0;
    kit::set_viewport(window, 18, 44);

    // Lines are read as they are needed; the pieces of a line that do not
    // fit on the first page keep their first-page width.
    std::vector<std::string> queue;
    std::size_t head = 0;
    std::string raw;
    const LineSource source = [&](std::string& line, bool first_page) {
        while (head >= queue.size()) {
            if (!note.next(raw)) return false;
            queue.clear();
            head = 0;
            wrap_piece(queue, raw, first_page ? NOTE_FIRST_WIDTH : NOTE_LATER_WIDTH);
        }
        line = queue[head++];
        return true;
    };
    page_text(window, 44, source, title, "Null message encountered, Press return", true);
    dos::close_file(std::move(note.file));
    return 0;
}

int show_today_notes(NoteIndex& index, int window) {
    due_today = 0;
    current_note = 0;
    kit::clear_window(window);
    std::string text;
    bool found = false;
    try {
        text.reserve(255);
        // entries always ends with the empty entry; the bound is for safety only.
        for (int i = 0; i < static_cast<int>(index.entries.size()); ++i) {
            const char* entry = index.entries[i];
            current_note = static_cast<int16_t>(i);
            if (entry == nullptr || entry[0] == '\0') break;
            const std::string_view name(entry);
            if (same_date(name, today_key)) {
                found = true;
                due_today = 1;
                text.append(category_heading(category_text(name.substr(0, 2)), name) + "\n");
                text.push_back('\0');
                // A note that cannot be read still shows its header line.
                ShownNote note{open_note(name)};
                if (!note.file) continue;
                std::string line;
                while (note.next(line)) {
                    text.append("  ");
                    text.append(line);
                    text.push_back('\0');
                }
                dos::close_file(std::move(note.file));
            } else if (compare_note_names(name, today_key) > 0) {
                current_note = static_cast<int16_t>(i - 1);
                break;
            }
        }
    } catch (const std::bad_alloc&) {
        show_error(11, 11, "Insufficient memory for KIVEL.", static_cast<int>(text.size()));
        return -1;
    }

    if (found) {
        show_text(window, text, text.size(), 44, today_date.text.c_str());
        only_if_due = 0;
        return 0;
    }
    char message[64];
    std::snprintf(message, sizeof message, "** NO NOTES FOR %s **", today_date.text.c_str());
    kit::print_at(window, 2, 5, message);
    kit::set_viewport(window, 6, 44);
    kit::set_title(window, 13, date_title(today_date.text));
    kit::show_window(window, 1);
    return 0;
}
