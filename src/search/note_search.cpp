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

std::size_t search_memory_limit = std::size_t{64} << 20;

namespace {

constexpr int TEXT_WIDTH = 44;

// The first two pieces of a matching note.
std::string heading(std::string_view name) { return "Note for " + note_title(name) + ".\n"; }
std::string category_line(std::string_view name) {
    return "Category " + category_description(name.substr(0, 2)) + "\n";
}

// Reads a note once: whether it matches, and the bytes of its lines as
// shown (each with its leading blank and terminator).
bool note_matches(std::string_view name, std::string& line, std::size_t& line_bytes) {
    auto file = open_note(name);
    if (!file) return false;
    MatchFlags flags;
    bool matched = false;
    line_bytes = 0;
    while (read_note_piece(*file, line)) {
        if (!matched && text_matches(line, flags)) matched = true;   // the rest is only counted
        line_bytes += line.size() + 2;
    }
    return matched || unit_matches(search_expr, flags);
}

// The pieces of the matching notes in turn: the heading, the category and
// each line after a blank, read when the pages come to them. A note that
// can no longer be read is passed over.
struct MatchedPieces {
    explicit MatchedPieces(const std::vector<std::string_view>& matched) : names(matched) {}
    const std::vector<std::string_view>& names;
    std::size_t next = 0;
    int stage = 0;   // 0 the heading comes next, 1 the category, 2 the lines
    dos::FileHandle file;
    std::string piece, line;

    bool operator()(std::string_view& out) {
        for (;;) {
            if (stage == 2) {
                if (read_shown_piece(*file, line)) {
                    piece.assign(1, ' ');
                    piece += line;
                    out = piece;
                    return true;
                }
                file.reset();
                ++next;
                stage = 0;
            }
            if (next >= names.size()) return false;
            if (stage == 0) {
                file = open_note(names[next]);
                if (!file) {
                    ++next;
                    continue;
                }
                piece = heading(names[next]);
            } else {
                piece = category_line(names[next]);
            }
            ++stage;
            out = piece;
            return true;
        }
    }
};

}  // namespace

int search_notes(const char* const* note_names, int window) {
    if (read_search_expr() < 0) return 0;
    kit::clear_window(window);
    // Each note is read once to find the matching ones. What their pieces
    // would take gathered whole (each with its terminator) is counted, not
    // kept, so the memory bound holds where it did; the pieces are read
    // again as the pages need them.
    std::vector<std::string_view> matched;
    std::size_t collected = 0;
    try {
        std::string line;
        for (std::size_t i = 0; note_names[i] != nullptr && note_names[i][0] != '\0'; ++i) {
            const std::string_view name = note_names[i];
            std::size_t line_bytes = 0;
            if (!note_matches(name, line, line_bytes)) continue;
            const std::size_t bytes = heading(name).size() + 1 + category_line(name).size() + 1 + line_bytes;
            if (collected + bytes > search_memory_limit) {
                show_error(11, 11, "Insufficient memory for KIVEL.", static_cast<int>(collected));
                return -1;
            }
            collected += bytes;
            matched.push_back(name);
        }
    } catch (const std::bad_alloc&) {
        show_error(11, 11, "Insufficient memory for KIVEL.", static_cast<int>(collected));
        return -1;
    }

    if (!matched.empty()) {
        MatchedPieces pieces{matched};
        show_pieces(window, std::ref(pieces), TEXT_WIDTH, nullptr);
        return 0;
    }
    kit::print_at(window, 2, 1, "* No Notes Match *");
    kit::print_at(window, 3, 3, search_expr.typed_text);
    kit::set_viewport(window, 6, TEXT_WIDTH);
    kit::set_title(window, ATTR_NOTE, " SEARCH Results ");
    kit::show_window(window, 1);
    return 0;
}

int note_search_command() {
    search_notes(note_index.entries.data(), note_window);
    return COMMAND_STAY;
}
