// The note search: every note of a list that matches the expression, with
// its heading and category, shown in the note window page by page.
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "category/category.h"
#include "core/core.h"
#include "dos/dos.h"
#include "kit/kit.h"
#include "notes/notes.h"
#include "search/search.h"
#include "ui/ui.h"

namespace search {

namespace {

constexpr int TEXT_WIDTH = 44;

// The first two pieces of a matching note.
std::string heading(const core::Settings& settings, const core::NoteName& name) {
    return "Note for " + notes::note_title(settings, name) + ".\n";
}
std::string category_line(const core::Session& s, const core::NoteName& name) {
    const std::string code{name.letter1, name.letter2};
    return "Category " + category::category_description(s.category, code) + "\n";
}
// After the lines of a note cut at what a note may hold.
std::string rest_line() { return " " + std::string(notes::REST_NOT_SHOWN) + "\n"; }

// Reads a note once, only as far as what a note may hold, as everywhere a
// note is read: whether it matches, and the bytes of its lines as shown
// (each with its leading blank and terminator, and the line that tells of
// the rest left out).
bool note_matches(const core::State& state, const SearchExpr& expr, const TextTest& test, const core::NoteName& name,
                  std::string& line, std::size_t& line_bytes) {
    notes::NoteReader note = notes::open_note_reader(state, name, notes::NoteRead::TEXT);
    if (!note.file) return false;
    MatchFlags flags;
    bool matched = false;
    line_bytes = 0;
    while (note.next(line)) {
        if (!matched && test.matches(line, flags)) matched = true;  // the rest is only counted
        line_bytes += line.size() + 2;
    }
    if (note.cut) line_bytes += rest_line().size() + 1;
    return matched || unit_matches(expr, flags);
}

// The pieces of the matching notes in turn: the heading, the category and
// each line after a blank, read when the pages come to them. A note that
// can no longer be read is passed over.
struct MatchedPieces {
    MatchedPieces(const core::Session& session, const std::vector<core::NoteName>& matched)
        : s(session), names(matched) {}
    const core::Session& s;
    const std::vector<core::NoteName>& names;
    std::size_t next = 0;
    int stage = 0;  // 0 the heading comes next, 1 the category, 2 the lines
    notes::NoteReader note;
    bool rest_told = false;
    std::string piece, line;

    bool operator()(std::string_view& out) {
        for (;;) {
            if (stage == 2) {
                if (note.next(line)) {
                    piece.assign(1, ' ');
                    piece += line;
                    out = piece;
                    return true;
                }
                if (note.cut && !rest_told) {
                    rest_told = true;
                    piece = rest_line();
                    out = piece;
                    return true;
                }
                note = {};
                ++next;
                stage = 0;
            }
            if (next >= names.size()) return false;
            if (stage == 0) {
                note = notes::open_note_reader(s.core, names[next], notes::NoteRead::SHOWN);
                rest_told = false;
                if (!note.file) {
                    ++next;
                    continue;
                }
                piece = heading(s.settings, names[next]);
            } else {
                piece = category_line(s, names[next]);
            }
            ++stage;
            out = piece;
            return true;
        }
    }
};

}  // namespace

int search_notes(core::Session& s, const notes::NoteIndex& note_names, int window) {
    const std::optional<SearchExpr> expr = read_search_expr(s.ui);
    if (!expr) return 0;
    notes::forget_shown_notes(s);
    kit::clear_window(window);
    // Each note is read once to find the matching ones. What their pieces
    // would take gathered whole (each with its terminator) is counted, not
    // kept, so the memory bound holds where it did; the pieces are read
    // again as the pages need them.
    std::vector<core::NoteName> matched;
    std::size_t collected = 0;
    try {
        std::string line;
        const TextTest test(*expr);
        for (const core::NoteName& name : note_names) {
            std::size_t line_bytes = 0;
            if (!note_matches(s.core, *expr, test, name, line, line_bytes)) continue;
            const std::size_t bytes =
                heading(s.settings, name).size() + 1 + category_line(s, name).size() + 1 + line_bytes;
            if (collected + bytes > s.search.search_memory_limit) {
                ui::show_error(ui::MEMORY_BOX, "Insufficient memory for KIVEL.", static_cast<int>(collected));
                return -1;
            }
            collected += bytes;
            matched.push_back(name);
        }
    } catch (const std::bad_alloc&) {
        ui::show_error(ui::MEMORY_BOX, "Insufficient memory for KIVEL.", static_cast<int>(collected));
        return -1;
    }

    if (!matched.empty()) {
        MatchedPieces pieces{s, matched};
        notes::show_pieces(s, window, std::ref(pieces), TEXT_WIDTH, nullptr);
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
