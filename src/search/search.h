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

constexpr std::size_t SEARCH_TYPED_MAX = 45;  // what the prompt takes
constexpr std::size_t SEARCH_TERM_MAX = 48;

struct SearchExpr {
    int16_t relation = RELATION_SOLO;
    std::string relation_name = "SOLO";
    std::string term1;       // capitals (CP437's), trimmed (a SOLO term is not trimmed)
    std::string term2;       // capitals, trimmed; empty for SOLO
    std::string typed_text;  // as typed, case kept
    // A term typed with letters such as é (CP437 bytes) is also looked for
    // as UTF-8 (in capitals), as a Linux editor writes notes; empty when it
    // has none.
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
// Tests one text of a unit and records the terms seen. Case is ignored for
// every letter that has two: in CP437 bytes those CP437 holds both cases
// of, in UTF-8 the ones kit::letter_upper knows.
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

    // How a term's letters other than ASCII ones are compared: as CP437
    // bytes, or as UTF-8 (the term's own form tells).
    enum class Form : unsigned char { CP437, UTF8 };
    // A term as it is looked for: its bytes in words of eight with the bits
    // in which a letter's two cases differ set, and those bits alone (a
    // word past the term's end masks its bytes off). For ASCII letters that
    // is one bit and the words decide; a term with other letters is checked
    // letter by letter where the words let a place pass.
    struct Needle {
        struct Word {
            uint64_t folded, folds, mask;
        };
        std::string_view term;
        std::vector<Word> words;
        // The first two bytes with those bits set, and the bits.
        unsigned char first = 0, first_fold = 0, second = 0, second_fold = 0;
        Form form = Form::CP437;
        bool ascii = true;                              // the words decide alone
        std::size_t find(std::string_view text) const;  // the first place, or npos
        template <class SameAt>
        std::size_t find_in(std::string_view text, const SameAt& same_at) const;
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
