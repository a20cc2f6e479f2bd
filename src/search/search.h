// Search expressions of one or two terms joined by a relation (".OR.",
// ".AND.", ".NOT.", ".XOR."), the rule by which a text matches one, and the
// note search, which gathers every matching note of the current category
// into the note window. The phone list search reads the same expression.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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
// The expression both searches read; filled by read_search_expr.
extern SearchExpr search_expr;

// Asks "Enter search string" and fills search_expr: the relation code, or -1
// when nothing was entered.
int read_search_expr();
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
bool text_matches(std::string_view text, MatchFlags& flags);   // search_expr
// The decision once the whole unit has been read.
bool unit_matches(const SearchExpr& expr, const MatchFlags& flags);

// Most bytes a search collects before it reports that memory ran out
// (tests lower it).
extern std::size_t search_memory_limit;

// Asks for an expression and shows every note of note_names (ended by an
// empty name) that matches it in window, or "* No Notes Match *". 0 when
// done (also when nothing was entered), -1 when memory ran out.
int search_notes(const char* const* note_names, int window);
// The menu's note search: the notes of the note index, in the note window.
int note_search_command();
