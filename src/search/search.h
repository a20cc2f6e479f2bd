// Search expressions of one or two terms joined by a relation (".OR.",
// ".AND.", ".NOT.", ".XOR."), the rule by which a text matches one, and the
// note search, which gathers every matching note of the current category
// into the note window. The phone list search reads the same expression.
//
// Errors: an expression cannot be wrong, only empty; a search that runs out
// of memory says so in an error box.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/core.h"
#include "notes/notes.h"

namespace search {

constexpr int16_t RELATION_SOLO = 0;
constexpr int16_t RELATION_OR = 1;
constexpr int16_t RELATION_AND = 2;
constexpr int16_t RELATION_NOT = 3;
constexpr int16_t RELATION_XOR = 4;

constexpr std::size_t SEARCH_TYPED_MAX = 45;   // what the prompt takes
constexpr std::size_t SEARCH_TERM_MAX = 48;

struct SearchExpr {
    int16_t relation = RELATION_SOLO;
    std::string relation_name = "SOLO";
    std::string term1;       // upper case, trimmed (a SOLO term is not trimmed)
    std::string term2;       // upper case, trimmed; empty for SOLO
    std::string typed_text;  // as typed, case kept
    // A term typed with letters such as é (CP437 bytes) is also looked for
    // as UTF-8, as a Linux editor writes notes; empty when it has none.
    std::string term1_utf8, term2_utf8;
};
// Asks "Enter search string": the expression, or nullopt when nothing was
// entered.
std::optional<SearchExpr> read_search_expr(ui::State& ui);
// The expression of a typed text into expr (no prompt); the relation code,
// or -1 for an empty text.
int parse_search_expr(std::string_view typed, SearchExpr& expr);

// What a unit (a note, a phone entry) has shown so far; the caller resets
// it for every unit.
struct MatchFlags {
    bool term1_seen = false;
    bool term2_seen = false;
};
// Tests one text of a unit (case is ignored) and records the terms seen.
// true when the unit matches already and the rest of it need not be read.
bool text_matches(const SearchExpr& expr, std::string_view text, MatchFlags& flags);
// The decision once the whole unit has been read.
bool unit_matches(const SearchExpr& expr, const MatchFlags& flags);
// An expression made ready to test many short texts (the lines of a long
// list) as text_matches tests them: each term's first two characters are
// looked for sixteen bytes at a time where the processor has it, and a
// place is checked eight bytes at a time. It keeps a reference to expr.
class TextTest {
public:
    explicit TextTest(const SearchExpr& expr);
    bool matches(std::string_view text, MatchFlags& flags) const;

    // A term as it is looked for: its bytes in words of eight with the bit
    // that makes a letter's two cases alike set, and that bit alone (a
    // word past the term's end masks its bytes off).
    struct Needle {
        struct Word {
            uint64_t folded, folds, mask;
        };
        std::string_view term;
        std::vector<Word> words;
        // The first two characters with that bit set, and the bit.
        unsigned char first = 0, first_fold = 0, second = 0, second_fold = 0;
        std::size_t find(std::string_view text) const;   // the first place, or npos
    };

private:
    const SearchExpr& expr_;
    Needle term1_, term1_utf8_, term2_, term2_utf8_;
};
// The first place in a long text (many units) where a term stands that
// every matching unit holds one of, found as text_matches finds it; npos
// when there is none, and no unit in the text matches. A unit made of
// more than its own text (a fixed text in place of a missing part) is not
// covered. longest_needed_term: the most bytes such a term takes.
std::size_t first_needed_term(const SearchExpr& expr, std::string_view text);
std::size_t longest_needed_term(const SearchExpr& expr);

// Asks for an expression and shows every note of the list that matches it
// in window, or "* No Notes Match *"; it collects at most
// search_memory_limit bytes. 0 when done (also when nothing was entered),
// -1 when memory ran out.
int search_notes(core::Session& s, const notes::NoteIndex& note_names, int window);
// The menu's note search: the notes of the note index, in the note window.
int note_search_command(core::Session& s);

}  // namespace search
