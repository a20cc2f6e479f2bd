// Search expressions as a user may type them, and the matching rule over
// any texts. The first line of the input is the expression, every further
// line a text of one unit. The terms must keep their limits and shape, and
// the flags must say exactly what a plain case-blind substring test says
// (every letter with two cases, in CP437 bytes or UTF-8),
// of a term as it is or, for one with bytes above 127, in its UTF-8 form.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dos/dos.h"
#include "kit/kit.h"
#include "search/search.h"

using namespace search;

namespace {

// The capitals a search compares, the plain way: every byte as CP437, or
// each two-byte UTF-8 letter as its capital and any other byte as ASCII.
std::string cp437_folded(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(kit::cp437_upper(static_cast<unsigned char>(c)));
    return out;
}
std::string utf8_folded(std::string_view text) {
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto lead = static_cast<unsigned char>(out[i]);
        const auto next = i + 1 < out.size() ? static_cast<unsigned char>(out[i + 1]) : 0u;
        if (lead >= 0xC2 && lead <= 0xDF && (next & 0xC0) == 0x80) {
            const char32_t u = kit::letter_upper(static_cast<char32_t>((lead & 0x1F) << 6 | (next & 0x3F)));
            if (u >= 0x80 && u < 0x800) {
                out[i] = static_cast<char>(0xC0 | (u >> 6));
                out[i + 1] = static_cast<char>(0x80 | (u & 0x3F));
            }
            ++i;
        } else {
            out[i] = dos::to_upper(out[i]);
        }
    }
    return out;
}

bool trimmed(const std::string& s) {
    return s.empty() || (s.front() != ' ' && s.front() != '\t' && s.back() != ' ' && s.back() != '\t');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t end = input.find('\n');
    const std::string_view typed = input.substr(0, end);
    std::vector<std::string_view> texts;
    for (std::size_t pos = end; pos != std::string_view::npos && pos < input.size();) {
        const std::size_t next = input.find('\n', pos + 1);
        texts.push_back(input.substr(pos + 1, next == std::string_view::npos ? next : next - pos - 1));
        pos = next;
    }

    SearchExpr e;
    const int code = parse_search_expr(typed, e);
    if (typed.empty()) {
        if (code != -1) __builtin_trap();
        return 0;
    }
    static const char* const names[] = {"SOLO", "OR", "AND", "NOT", "XOR"};
    if (code < 0 || code > 4 || e.relation != code || e.relation_name != names[code]) __builtin_trap();
    if (e.typed_text != typed.substr(0, SEARCH_TYPED_MAX)) __builtin_trap();
    if (dos::upper_case(e.term1) != e.term1 || dos::upper_case(e.term2) != e.term2) __builtin_trap();
    if (code == RELATION_SOLO) {
        if (e.term1.size() > SEARCH_TYPED_MAX || !e.term2.empty()) __builtin_trap();
        if (dos::upper_case(typed).find(".OR.") != std::string::npos) __builtin_trap();
    } else {
        if (e.term1.size() > SEARCH_TERM_MAX || e.term2.size() > SEARCH_TERM_MAX) __builtin_trap();
        if (!trimmed(e.term1) || !trimmed(e.term2)) __builtin_trap();
    }

    for (const auto& [term, utf8] : {std::pair{e.term1, e.term1_utf8}, std::pair{e.term2, e.term2_utf8}}) {
        const bool high = std::any_of(term.begin(), term.end(), [](char c) { return (c & 0x80) != 0; });
        if (!utf8.empty() && (!high || utf8 == term)) __builtin_trap();
    }
    const auto in = [](std::string_view text, const std::string& term, const std::string& utf8) {
        return cp437_folded(text).find(term) != std::string::npos ||
               (!utf8.empty() && utf8_folded(text).find(utf8) != std::string::npos);
    };
    MatchFlags flags;
    bool seen1 = false, seen2 = false, early = false;
    for (std::string_view text : texts) {
        seen1 = seen1 || in(text, e.term1, e.term1_utf8);
        seen2 = seen2 || (code != RELATION_SOLO && !e.term2.empty() && in(text, e.term2, e.term2_utf8));
        early = text_matches(e, text, flags);
        if (flags.term1_seen != seen1 || flags.term2_seen != seen2) __builtin_trap();
        if (early) break;
    }
    // An early decision is never undone by the final one.
    if (early && !unit_matches(e, flags)) __builtin_trap();
    if ((code == RELATION_NOT || code == RELATION_XOR) && early) __builtin_trap();
    return 0;
}
