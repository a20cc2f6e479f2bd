// The search expression: how a typed text becomes one or two terms and a
// relation, and how a text is tested against it.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "dos/dos.h"
#include "kit/kit.h"
#include "search/search.h"
#include "ui/ui.h"

namespace search {

namespace {

struct Relation {
    std::string_view marker;
    int16_t code;
    std::string_view name;  // the marker without its dots
};
// Looked for in this order; the first one found wins wherever it stands.
constexpr std::array<Relation, 4> relations = {{
    {".OR.", RELATION_OR, "OR"},
    {".AND.", RELATION_AND, "AND"},
    {".NOT.", RELATION_NOT, "NOT"},
    {".XOR.", RELATION_XOR, "XOR"},
}};

const char* find_byte(const char* from, const char* end, char c) {
    return static_cast<const char*>(std::memchr(from, c, static_cast<std::size_t>(end - from)));
}

// A text up to this long is searched in one pass of its own (a line);
// a longer one (a stretch of a file) with memchr.
constexpr std::size_t SHORT_TEXT = 256;
constexpr std::size_t LONG_STEP = 4096;

constexpr unsigned char letter_fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? 0x20 : 0; }

using Form = TextTest::Form;

constexpr unsigned char utf8_lead(char32_t cp) { return static_cast<unsigned char>(0xC0 | (cp >> 6)); }
constexpr unsigned char utf8_second(char32_t cp) { return static_cast<unsigned char>(0x80 | (cp & 0x3F)); }
// The code point of a two-byte UTF-8 sequence at p (end is past the text), or 0.
char32_t two_byte_letter(const char* p, const char* end) {
    if (end - p < 2) return 0;
    const auto lead = static_cast<unsigned char>(p[0]), second = static_cast<unsigned char>(p[1]);
    if (lead < 0xC2 || lead > 0xDF || (second & 0xC0) != 0x80) return 0;
    return static_cast<char32_t>((lead & 0x1F) << 6 | (second & 0x3F));
}

// For each capital, the bits in which its other forms differ from it, and
// the first bytes they begin with: for CP437 bytes and for the letters of
// two UTF-8 bytes (every letter kit folds is one).
struct CaseForms {
    std::array<unsigned char, 256> bits{}, other{};
    struct Pair {
        unsigned char lead_bits = 0, second_bits = 0;
        std::array<unsigned char, 2> leads{};
    };
    std::array<Pair, 0x800> utf8{};
};
const CaseForms& case_forms() {
    static const CaseForms forms = [] {
        CaseForms f;
        for (int b = 0; b < 256; ++b) f.other[b] = static_cast<unsigned char>(b);
        for (int b = 0; b < 256; ++b) {
            const unsigned char u = kit::cp437_upper(static_cast<unsigned char>(b));
            if (u == b) continue;
            f.bits[u] |= static_cast<unsigned char>(b ^ u);
            f.other[u] = static_cast<unsigned char>(b);
        }
        for (char32_t cp = 0x80; cp < 0x800; ++cp) f.utf8[cp].leads = {utf8_lead(cp), utf8_lead(cp)};
        for (char32_t cp = 0x80; cp < 0x800; ++cp) {
            const char32_t u = kit::letter_upper(cp);
            if (u == cp || u < 0x80 || u >= 0x800) continue;
            CaseForms::Pair& p = f.utf8[u];
            p.lead_bits |= static_cast<unsigned char>(utf8_lead(cp) ^ utf8_lead(u));
            p.second_bits |= static_cast<unsigned char>(utf8_second(cp) ^ utf8_second(u));
            if (utf8_lead(cp) != p.leads[0]) p.leads[1] = utf8_lead(cp);
        }
        return f;
    }();
    return forms;
}

// Whether the capitals of term (in its form) stand at `at`, every letter
// compared without case; the text holds term.size() bytes from there.
bool same_letters_at(const char* at, const char* end, std::string_view term, Form form) {
    for (std::size_t i = 0; i < term.size();) {
        const auto want = static_cast<unsigned char>(term[i]);
        if (want < 0x80) {
            if (dos::to_upper(at[i]) != term[i]) return false;
            ++i;
        } else if (form == Form::CP437) {
            if (kit::cp437_upper(static_cast<unsigned char>(at[i])) != want) return false;
            ++i;
        } else if (const char32_t letter = two_byte_letter(term.data() + i, term.data() + term.size())) {
            const char32_t seen = two_byte_letter(at + i, end);
            if (seen == 0 || kit::letter_upper(seen) != letter) return false;
            i += 2;
        } else {
            if (at[i] != term[i]) return false;
            ++i;
        }
    }
    return true;
}

// A term made ready (TextTest::Needle says how); it looks at term itself.
TextTest::Needle needle_of(std::string_view term, Form form) {
    TextTest::Needle needle{term, {}};
    needle.form = form;
    const CaseForms& forms = case_forms();
    std::vector<unsigned char> bits(term.size());
    for (std::size_t i = 0; i < term.size(); ++i) {
        const auto c = static_cast<unsigned char>(term[i]);
        if (c < 0x80) {
            bits[i] = letter_fold(c);
            continue;
        }
        needle.ascii = false;
        if (form == Form::CP437) {
            bits[i] = forms.bits[c];
        } else if (const char32_t letter = two_byte_letter(term.data() + i, term.data() + term.size())) {
            bits[i] = forms.utf8[letter].lead_bits;
            bits[i + 1] = forms.utf8[letter].second_bits;
            ++i;
        }
    }
    const auto word = [](const std::array<unsigned char, 8>& bytes) {
        uint64_t w;
        std::memcpy(&w, bytes.data(), 8);
        return w;
    };
    for (std::size_t from = 0; from < term.size(); from += 8) {
        std::array<unsigned char, 8> folded{}, folds{}, masks{};
        for (std::size_t i = 0; i < 8 && from + i < term.size(); ++i) {
            const auto c = static_cast<unsigned char>(term[from + i]);
            folds[i] = bits[from + i];
            folded[i] = static_cast<unsigned char>(c | folds[i]);
            masks[i] = 0xFF;
        }
        needle.words.push_back({word(folded), word(folds), word(masks)});
    }
    const auto at = [&term](std::size_t i) { return static_cast<unsigned char>(i < term.size() ? term[i] : 0); };
    const auto bits_at = [&bits](std::size_t i) { return i < bits.size() ? bits[i] : static_cast<unsigned char>(0); };
    needle.first_fold = bits_at(0);
    needle.first = static_cast<unsigned char>(at(0) | needle.first_fold);
    needle.second_fold = bits_at(1);
    needle.second = static_cast<unsigned char>(at(1) | needle.second_fold);
    return needle;
}

// The bytes a place where term stands may begin with: its first byte in
// each case (the same twice when it has one).
std::array<char, 2> first_bytes(std::string_view term, Form form) {
    const auto c = static_cast<unsigned char>(term.front());
    if (c < 0x80) return {term.front(), c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : term.front()};
    if (form == Form::CP437) return {term.front(), static_cast<char>(case_forms().other[c])};
    if (const char32_t letter = two_byte_letter(term.data(), term.data() + term.size())) {
        const auto& leads = case_forms().utf8[letter].leads;
        return {static_cast<char>(leads[0]), static_cast<char>(leads[1])};
    }
    return {term.front(), term.front()};
}

// Where the term (in capitals) first occurs in text, letters compared
// without case; npos when it does not. A short text is searched as a term
// made ready searches it; in a long one the places where the term's first
// character stands (in either case) are found with memchr: a search tests
// many thousands of lines, or a whole file at once.
std::size_t find_ignoring_case(std::string_view text, std::string_view term, Form form) {
    if (term.empty()) return 0;
    if (text.size() < term.size()) return std::string_view::npos;
    if (text.size() <= SHORT_TEXT) return needle_of(term, form).find(text);
    const auto [first, other] = first_bytes(term, form);
    const bool ascii =
        std::all_of(term.begin(), term.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    const char* const text_end = text.data() + text.size();
    const char* const end = text.data() + (text.size() - term.size()) + 1;  // past the last start
    // A stretch at a time, so that the search for one case does not run on
    // to the end of the text past a place the other case found.
    for (const char* from = text.data(); from < end; from += std::min<std::size_t>(LONG_STEP, end - from)) {
        const char* const last = from + std::min<std::size_t>(LONG_STEP, end - from);
        const char* next_first = find_byte(from, last, first);
        const char* next_other = other != first ? find_byte(from, last, other) : nullptr;
        while (next_first || next_other) {
            const bool take_first = next_first && (!next_other || next_first < next_other);
            const char* at = take_first ? next_first : next_other;
            if (ascii) {
                std::size_t i = 1;
                while (i < term.size() && dos::to_upper(at[i]) == term[i]) ++i;
                if (i == term.size()) return static_cast<std::size_t>(at - text.data());
            } else if (same_letters_at(at, text_end, term, form)) {
                return static_cast<std::size_t>(at - text.data());
            }
            if (take_first)
                next_first = find_byte(at + 1, last, first);
            else
                next_other = find_byte(at + 1, last, other);
        }
    }
    return std::string_view::npos;
}

bool contains_ignoring_case(std::string_view text, std::string_view term, Form form) {
    return find_ignoring_case(text, term, form) != std::string_view::npos;
}

// Capitals as the searches compare CP437 bytes.
std::string cp437_capitals(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(kit::cp437_upper(static_cast<unsigned char>(c)));
    return out;
}
// The term in UTF-8 when it holds bytes that are not (typed CP437
// letters): each run of bytes above 127 as the screen shows it, the rest
// as it is; empty when that changes nothing.
std::string utf8_form(const std::string& term) {
    std::string out;
    bool changed = false;
    for (std::size_t i = 0; i < term.size();) {
        if (static_cast<unsigned char>(term[i]) < 0x80) {
            out.push_back(term[i++]);
            continue;
        }
        std::size_t j = i;
        while (j < term.size() && static_cast<unsigned char>(term[j]) >= 0x80) ++j;
        const std::string_view run = std::string_view(term).substr(i, j - i);
        const std::string shown = kit::text_as_utf8(run);
        changed = changed || shown != run;
        out += shown;
        i = j;
    }
    return changed ? kit::utf8_capitals(out) : std::string();
}

bool term_in(std::string_view text, const std::string& term, const std::string& utf8) {
    return contains_ignoring_case(text, term, Form::CP437) ||
           (!utf8.empty() && contains_ignoring_case(text, utf8, Form::UTF8));
}

// The terms a matching unit holds one of: the first term for every
// relation, the second too where it alone can make a match (one that is
// empty is never seen).
struct NeededTerm {
    std::string_view term;
    Form form;
};
struct NeededTerms {
    std::array<NeededTerm, 4> terms;
    std::size_t count = 0;
    void add(std::string_view term, Form form) { terms[count++] = {term, form}; }
    const NeededTerm* begin() const { return terms.data(); }
    const NeededTerm* end() const { return terms.data() + count; }
};
NeededTerms needed_terms(const SearchExpr& expr) {
    NeededTerms needed;
    needed.add(expr.term1, Form::CP437);
    if (!expr.term1_utf8.empty()) needed.add(expr.term1_utf8, Form::UTF8);
    if ((expr.relation == RELATION_OR || expr.relation == RELATION_XOR) && !expr.term2.empty()) {
        needed.add(expr.term2, Form::CP437);
        if (!expr.term2_utf8.empty()) needed.add(expr.term2_utf8, Form::UTF8);
    }
    return needed;
}

}  // namespace

int parse_search_expr(std::string_view typed, SearchExpr& expr) {
    if (typed.empty()) return -1;
    expr = SearchExpr{};
    expr.typed_text = std::string(typed.substr(0, SEARCH_TYPED_MAX));
    const std::string upper = cp437_capitals(typed);

    for (const Relation& r : relations) {
        const std::size_t p = upper.find(r.marker);
        if (p == std::string::npos) continue;
        expr.relation = r.code;
        expr.relation_name = std::string(r.name);
        expr.term1 = kit::copy_trimmed(std::string_view(upper).substr(0, p), SEARCH_TERM_MAX);
        expr.term2 = kit::copy_trimmed(std::string_view(upper).substr(p + r.marker.size()), SEARCH_TERM_MAX);
        expr.term1_utf8 = utf8_form(expr.term1);
        expr.term2_utf8 = utf8_form(expr.term2);
        return expr.relation;
    }
    expr.term1 = upper.substr(0, SEARCH_TYPED_MAX);
    expr.term1_utf8 = utf8_form(expr.term1);
    return RELATION_SOLO;
}

std::optional<SearchExpr> read_search_expr(ui::State& ui) {
    std::string text;
    ui::ask_line(ui, 7, 7, "Enter search string", text, static_cast<int>(SEARCH_TYPED_MAX));
    SearchExpr expr;
    if (parse_search_expr(text, expr) < 0) return std::nullopt;
    return expr;
}

namespace {

// Records the terms a text holds (holds(1), holds(2)) and tells whether
// the unit matches already.
template <class Holds>
bool record_terms(const SearchExpr& expr, MatchFlags& flags, const Holds& holds) {
    if (!flags.term1_seen && holds(1)) flags.term1_seen = true;
    if (expr.relation != RELATION_SOLO && !expr.term2.empty() && !flags.term2_seen && holds(2)) flags.term2_seen = true;
    switch (expr.relation) {
        case RELATION_SOLO: return flags.term1_seen;
        case RELATION_OR: return flags.term1_seen || flags.term2_seen;
        case RELATION_AND: return flags.term1_seen && flags.term2_seen;
        default: return false;  // NOT and XOR need the whole unit
    }
}

}  // namespace

bool text_matches(const SearchExpr& expr, std::string_view text, MatchFlags& flags) {
    return record_terms(expr, flags, [&](int term) {
        return term == 1 ? term_in(text, expr.term1, expr.term1_utf8) : term_in(text, expr.term2, expr.term2_utf8);
    });
}

TextTest::TextTest(const SearchExpr& expr)
    : expr_(expr),
      term1_(needle_of(expr.term1, Form::CP437)),
      term1_utf8_(needle_of(expr.term1_utf8, Form::UTF8)),
      term2_(needle_of(expr.term2, Form::CP437)),
      term2_utf8_(needle_of(expr.term2_utf8, Form::UTF8)) {}

bool TextTest::matches(std::string_view text, MatchFlags& flags) const {
    return record_terms(expr_, flags, [&](int term) {
        const Needle& plain = term == 1 ? term1_ : term2_;
        const Needle& utf8 = term == 1 ? term1_utf8_ : term2_utf8_;
        return plain.find(text) != std::string_view::npos ||
               (!utf8.term.empty() && utf8.find(text) != std::string_view::npos);
    });
}

std::size_t TextTest::Needle::find(std::string_view text) const {
    const std::size_t n = term.size();
    if (text.size() < n || n == 0 || text.size() > SHORT_TEXT) return find_ignoring_case(text, term, form);
    // Where the words let a place pass, a term with letters beyond ASCII
    // is compared letter by letter; an ASCII one is decided by them alone.
    if (ascii) return find_in(text, [](std::size_t) { return true; });
    return find_in(
        text, [&](std::size_t at) { return same_letters_at(text.data() + at, text.data() + text.size(), term, form); });
}

template <class SameAt>
std::size_t TextTest::Needle::find_in(std::string_view text, const SameAt& same_at) const {
    const std::size_t n = term.size();
    // The term's bytes from at, a word at a time; the text's last word is
    // taken as far as it goes (the term ends before it does).
    const auto place_at = [&](std::size_t at) {
        for (const Word& w : words) {
            uint64_t bytes = 0;
            if (text.size() - at >= 8) {
                std::memcpy(&bytes, text.data() + at, 8);
            } else {
                std::array<char, 8> rest{};
                std::copy(text.begin() + static_cast<std::ptrdiff_t>(at), text.end(), rest.begin());
                std::memcpy(&bytes, rest.data(), 8);
            }
            if (((bytes | w.folds) ^ w.folded) & w.mask) return false;
            at += 8;
        }
        return true;
    };
    const std::size_t starts = text.size() - n + 1;
    std::size_t at = 0;
#if defined(__SSE2__)
    // A place starts where the term's first character stands and its
    // second follows; both are looked for at once.
    const __m128i folds0 = _mm_set1_epi8(static_cast<char>(first_fold)),
                  want0 = _mm_set1_epi8(static_cast<char>(first)),
                  folds1 = _mm_set1_epi8(static_cast<char>(second_fold)),
                  want1 = _mm_set1_epi8(static_cast<char>(second));
    const auto is = [](const char* at_byte, __m128i fold, __m128i want) {
        return _mm_cmpeq_epi8(_mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at_byte)), fold), want);
    };
    // With two characters, the last of the 17 bytes read is within the text.
    for (; n >= 2 && at + 16 <= starts; at += 16) {
        const char* block = text.data() + at;
        for (auto places = static_cast<unsigned>(
                 _mm_movemask_epi8(_mm_and_si128(is(block, folds0, want0), is(block + 1, folds1, want1))));
             places != 0; places &= places - 1)
            if (const std::size_t place = at + static_cast<std::size_t>(std::countr_zero(places));
                place_at(place) && same_at(place))
                return place;
    }
#endif
    for (; at < starts; ++at)
        if ((static_cast<unsigned char>(text[at]) | first_fold) == first && place_at(at) && same_at(at)) return at;
    return std::string_view::npos;
}

bool unit_matches(const SearchExpr& expr, const MatchFlags& flags) {
    switch (expr.relation) {
        case RELATION_SOLO: return flags.term1_seen;
        case RELATION_OR: return flags.term1_seen || flags.term2_seen;
        case RELATION_AND: return flags.term1_seen && flags.term2_seen;
        case RELATION_NOT: return flags.term1_seen && !flags.term2_seen;
        case RELATION_XOR: return flags.term1_seen != flags.term2_seen;
        default: return false;
    }
}

std::size_t first_needed_term(const SearchExpr& expr, std::string_view text) {
    // Each further term is looked for only before the nearest place found
    // so far: a long text is not searched once per term to its end.
    std::size_t first = std::string_view::npos;
    for (const auto& [term, form] : needed_terms(expr)) {
        const std::size_t within = first == std::string_view::npos ? text.size() : first + term.size() - 1;
        first = std::min(first, find_ignoring_case(text.substr(0, std::min(within, text.size())), term, form));
    }
    return first;
}

std::size_t longest_needed_term(const SearchExpr& expr) {
    std::size_t longest = 0;
    for (const auto& needed : needed_terms(expr)) longest = std::max(longest, needed.term.size());
    return longest;
}

}  // namespace search
