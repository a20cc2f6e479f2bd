// The note search: every note of a list that matches the expression, with
// its heading and category, gathered into one text for the note window.
#include <new>
#include <string>

#include "category/category.h"
#include "core/core.h"
#include "kit/kit.h"
#include "notes/notes.h"
#include "search/search.h"
#include "ui/ui.h"

namespace search {

namespace {

constexpr int TEXT_WIDTH = 44;

struct OutOfRoom {};

// What one search gathers, within its memory bound.
struct Collected {
    std::string text;
    std::size_t limit;
};

// Appends one piece and its terminator to `to`, within the memory bound.
void add_piece(const Collected& result, std::string& to, std::string_view piece) {
    if (result.text.size() + to.size() + piece.size() + 1 > result.limit) throw OutOfRoom{};
    to.append(piece);
    to.push_back('\0');
}

// Only as far as what a note may hold, as everywhere a note is read.
bool note_matches(const core::State& state, const SearchExpr& expr, const core::NoteName& name) {
    notes::NoteReader note = notes::open_note_reader(state, name, false);
    if (!note.file) return false;
    MatchFlags flags;
    std::string line;
    while (note.next(line))
        if (text_matches(expr, line, flags)) return true;   // the rest need not be read
    return unit_matches(expr, flags);
}

// The pieces of a matching note, read again from its start: its heading,
// its category and each line after a blank. false when it cannot be read.
bool collect_note(const core::Session& s, const core::NoteName& name, const Collected& result, std::string& out) {
    notes::NoteReader note = notes::open_note_reader(s.core, name, true);
    if (!note.file) return false;
    out.clear();
    const std::string code{name.letter1, name.letter2};
    add_piece(result, out, "Note for " + notes::note_title(name) + ".\n");
    add_piece(result, out, "Category " + category::category_description(s.category, code) + "\n");
    std::string line;
    while (note.next(line)) {
        line.insert(0, 1, ' ');
        add_piece(result, out, line);
    }
    if (note.cut) add_piece(result, out, " " + std::string(notes::REST_NOT_SHOWN) + "\n");
    return true;
}

}  // namespace

int search_notes(core::Session& s, const notes::NoteIndex& note_names, int window) {
    const std::optional<SearchExpr> expr = read_search_expr(s.ui);
    if (!expr) return 0;
    notes::forget_shown_notes(s);
    kit::clear_window(window);
    Collected result{{}, s.search.search_memory_limit};
    std::string note;
    try {
        result.text.reserve(255);
        for (const core::NoteName& name : note_names)
            if (note_matches(s.core, *expr, name) && collect_note(s, name, result, note)) result.text += note;
    } catch (const OutOfRoom&) {
        ui::show_error(11, 11, "Insufficient memory for KIVEL.", static_cast<int>(result.text.size()));
        return -1;
    } catch (const std::bad_alloc&) {
        ui::show_error(11, 11, "Insufficient memory for KIVEL.", static_cast<int>(result.text.size()));
        return -1;
    }

    if (!result.text.empty()) {
        notes::show_text(s, window, result.text, result.text.size(), TEXT_WIDTH, nullptr);
        return 0;
    }
    kit::print_at(window, 2, 1, "* No Notes Match *");
    kit::print_at(window, 3, 3, expr->typed_text);
    kit::set_viewport(window, 6, TEXT_WIDTH);
    kit::set_title(window, ui::ATTR_NOTE, " SEARCH Results ");
    kit::show_window(window, 1);
    return 0;
}

int note_search_command(core::Session& s) {
    search_notes(s, s.notes.note_index, s.core.note_window);
    return core::COMMAND_STAY;
}

}  // namespace search
