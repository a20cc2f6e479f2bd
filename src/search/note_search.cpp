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

std::size_t search_memory_limit = std::size_t{64} << 20;

namespace {

constexpr int TEXT_WIDTH = 44;

struct OutOfRoom {};

// Appends one piece and its terminator, within the memory bound.
void add_piece(std::string& to, std::string_view piece, std::size_t already) {
    if (already + to.size() + piece.size() + 1 > search_memory_limit) throw OutOfRoom{};
    to.append(piece);
    to.push_back('\0');
}

bool note_matches(std::string_view name) {
    auto file = open_note(name);
    if (!file) return false;
    MatchFlags flags;
    std::string line;
    while (read_note_piece(*file, line))
        if (text_matches(line, flags)) return true;   // the rest need not be read
    return unit_matches(search_expr, flags);
}

// The pieces of a matching note, read again from its start: its heading,
// its category and each line after a blank. false when it cannot be read.
bool collect_note(std::string_view name, std::string& out, std::size_t already) {
    auto file = open_note(name);
    if (!file) return false;
    out.clear();
    add_piece(out, "Note for " + note_title(name) + ".\n", already);
    add_piece(out, "Category " + category_description(name.substr(0, 2)) + "\n", already);
    std::string line;
    while (read_shown_piece(*file, line)) {
        line.insert(0, 1, ' ');
        add_piece(out, line, already);
    }
    return true;
}

}  // namespace

int search_notes(const char* const* note_names, int window) {
    if (read_search_expr() < 0) return 0;
    forget_shown_notes();
    kit::clear_window(window);
    std::string result;
    std::string note;
    try {
        result.reserve(255);
        for (std::size_t i = 0; note_names[i] != nullptr && note_names[i][0] != '\0'; ++i) {
            const std::string_view name = note_names[i];
            if (note_matches(name) && collect_note(name, note, result.size())) result += note;
        }
    } catch (const OutOfRoom&) {
        show_error(11, 11, "Insufficient memory for KIVEL.", static_cast<int>(result.size()));
        return -1;
    } catch (const std::bad_alloc&) {
        show_error(11, 11, "Insufficient memory for KIVEL.", static_cast<int>(result.size()));
        return -1;
    }

    if (!result.empty()) {
        show_text(window, result, static_cast<int>(result.size()), TEXT_WIDTH, nullptr);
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
