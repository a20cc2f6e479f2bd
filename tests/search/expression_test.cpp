// Search expressions: how a typed text splits into terms and a relation,
// and which units (lists of texts) match.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "search/search.h"

namespace {

using namespace search;

struct ParseCase {
    std::string typed;
    int relation;
    std::string name, term1, term2;
};

TEST(SearchExpression, TermsAndRelation) {
    const ParseCase cases[] = {
        {"smith", RELATION_SOLO, "SOLO", "SMITH", ""},
        {"  Smith ", RELATION_SOLO, "SOLO", "  SMITH ", ""},  // a single term is not trimmed
        {"tom .and. budget", RELATION_AND, "AND", "TOM", "BUDGET"},
        {"Tom .Not. Budget", RELATION_NOT, "NOT", "TOM", "BUDGET"},
        {"tom .xor. budget", RELATION_XOR, "XOR", "TOM", "BUDGET"},
        {"tom.or.budget", RELATION_OR, "OR", "TOM", "BUDGET"},
        // The relation is found in the fixed order, wherever it stands.
        {"a .and. b .or. c", RELATION_OR, "OR", "A .AND. B", "C"},
        {"a .xor. b .not. c", RELATION_NOT, "NOT", "A .XOR. B", "C"},
        {"a .xor. b .and. c", RELATION_AND, "AND", "A .XOR. B", "C"},
        {".or. budget", RELATION_OR, "OR", "", "BUDGET"},
        {"x .and.", RELATION_AND, "AND", "X", ""},
        {"x .and", RELATION_SOLO, "SOLO", "X .AND", ""},
    };
    for (const auto& c : cases) {
        SearchExpr e;
        EXPECT_EQ(parse_search_expr(c.typed, e), c.relation) << c.typed;
        EXPECT_EQ(e.relation, c.relation) << c.typed;
        EXPECT_EQ(e.relation_name, c.name) << c.typed;
        EXPECT_EQ(e.term1, c.term1) << c.typed;
        EXPECT_EQ(e.term2, c.term2) << c.typed;
        EXPECT_EQ(e.typed_text, c.typed);
    }
    SearchExpr e;
    EXPECT_EQ(parse_search_expr("", e), -1);
}

TEST(SearchExpression, Limits) {
    SearchExpr e;
    const std::string long_text(60, 'q');
    parse_search_expr(long_text, e);
    EXPECT_EQ(e.typed_text, std::string(45, 'q'));
    EXPECT_EQ(e.term1, std::string(45, 'Q'));

    // Terms keep 48 characters, cut before the blanks are trimmed.
    parse_search_expr(std::string(50, 'a') + ".or." + std::string(50, 'b'), e);
    EXPECT_EQ(e.term1, std::string(48, 'A'));
    EXPECT_EQ(e.term2, std::string(48, 'B'));
    parse_search_expr("   " + std::string(47, 'a') + ".or.  " + std::string(47, 'b') + "  x", e);
    EXPECT_EQ(e.term1, std::string(45, 'A'));
    EXPECT_EQ(e.term2, std::string(46, 'B'));
}

// Each text of the unit in turn, as the searches do.
bool unit(const std::string& typed, const std::vector<std::string>& texts) {
    SearchExpr e;
    parse_search_expr(typed, e);
    MatchFlags flags;
    for (const auto& t : texts)
        if (text_matches(e, t, flags)) return true;
    return unit_matches(e, flags);
}

struct MatchCase {
    std::string typed;
    std::vector<std::string> texts;
    bool matches;
};

TEST(SearchExpression, Matching) {
    const MatchCase cases[] = {
        {"smith", {"Call Smith today"}, true},
        {"smith", {"SMITH"}, true},
        {"smith", {"the blacksmith"}, true},
        {"smith", {"Smyth", "smit h", "SMIT"}, false},
        {"aab", {"xaAaB"}, true},  // a near miss just before the match
        {"h", {"smitH"}, true},    // the last place a term can start
        {"-12", {"555-1212"}, true},
        {"tom .and. budget", {"Tom called", "about the budget"}, true},
        {"tom .and. budget", {"Tom called"}, false},
        {"tom .not. budget", {"Tom called", "later"}, true},
        {"tom .not. budget", {"Tom called", "about the budget"}, false},
        {"tom .not. budget", {"nobody"}, false},
        {"tom .xor. budget", {"Tom"}, true},
        {"tom .xor. budget", {"the budget"}, true},
        {"tom .xor. budget", {"Tom", "budget"}, false},
        {"tom .xor. budget", {"nobody"}, false},
        {"a .and. b .or. c", {"just c"}, true},
        {"a .and. b .or. c", {"a", "b"}, false},
        {"a .and. b .or. c", {"x a .and. b y"}, true},
        {".or. budget", {"anything"}, true},
        {".or. budget", {}, false},
        {"x .and.", {"x marks"}, false},
        {"x .not.", {"x marks"}, true},
        {"x .or.", {"y"}, false},
        {"x .xor.", {"x"}, true},
        // A typed é is its CP437 byte: found as that byte (an old DOS note)
        // and as UTF-8 (a note written by a Linux editor), in either case.
        {"caf\x82", {"Caf\x82 au lait"}, true},
        {"caf\x82", {"Caf\u00e9 au lait"}, true},
        {"caf\x82", {"CAF\u00c9 AU LAIT"}, true},
        {"caf\x82", {"Cafe", "caf\x8a", "caf\u00e8"}, false},
        {"th\x82 .and. z\x81rich", {"th\u00e9", "Z\x81rich"}, true},
        {"x .not. \x82t\x82", {"x", "\u00e9t\u00e9"}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(unit(c.typed, c.texts), c.matches) << c.typed;
}

TEST(SearchExpression, PlacesFoundInALineAreThoseFoundInALongText) {
    // A line is searched in a pass of its own, a long stretch of a file
    // with memchr: the same first place in both. The first character
    // matches as typed or as its ASCII small letter only ("@" is not "`").
    const struct {
        std::string typed, text;
        std::size_t at;
    } cases[] = {
        {"smith", "xxxxxxxSmith", 7},  // across two words of eight bytes
        {"h", "abcdefgh", 7},
        {"i", "abcdefghi", 8},
        {"ab", "aaaaaaaaaAb", 9},
        {"aab", "xaAaB", 2},
        {"zz", "zZzz", 0},
        {"@x", "`x @x", 3},
        {"[a", "{a [a", 3},
        {"\x82t\x82", "\x8at\x82 \x90T\x82", 4},  // è is not é; É is
        {"\x82t\x82", "\xc3\xa8t\xc3\xa9 \xc3\x89T\xc3\xa9", 6},
        {"smith", "smit", std::string_view::npos},
        {"smith", "Smyth smit h SMIT", std::string_view::npos},
    };
    for (const auto& c : cases) {
        SearchExpr e;
        parse_search_expr(c.typed, e);
        EXPECT_EQ(first_needed_term(e, c.text), c.at) << c.typed << " in " << c.text;
        EXPECT_EQ(first_needed_term(e, c.text + std::string(300, '.')), c.at) << c.typed << " in " << c.text;
    }
}

// Case is ignored for every letter with two cases, in a note of CP437
// bytes and in one of UTF-8, typed in either case (the prompt stores CP437
// bytes); a letter CP437 has no capital for matches itself there, and its
// capital in UTF-8. Each is found alike in a line and in a long text.
TEST(SearchExpression, LettersBeyondAsciiInBothCases) {
    const struct {
        std::string typed, text;
        bool matches;
    } cases[] = {
        {"CAF\x90", "un caf\x82", true},  // CAFÉ finds café (CP437)
        {"caf\x82", "UN CAF\x90", true},
        {"CAF\x90", "un caf\u00e9", true},        // and in UTF-8
        {"M\x9aLLER", "Herr M\u00fcller", true},  // MÜLLER: Müller
        {"m\x81ller", "HERR M\x9aLLER", true},
        {"m\x81ller", "Herr Muller", false},
        {"\xa4"
         "and\x85",
         "\xa5"
         "AND\x85",
         true},  // ñandà: Ñ, à has no capital
        {"\xa4"
         "and\x85",
         "\xa5"
         "AND\xb7",
         false},
        {"\xa5"
         "and\x85",
         "\u00d1and\u00c0", true},                               // à's capital in UTF-8
        {"\x86\x91\x87\x94\x84", "\x8f\x92\x80\x99\x8e", true},  // åæçöä: ÅÆÇÖÄ
        {"\x86\x91\x87\x94\x84", "\u00c5\u00c6\u00c7\u00d6\u00c4", true},
        {"\xa0", "\xa0", true},  // á stays itself in CP437
        {"\xa0", "A", false},
        {"\xa0", "\u00c1", true},  // and is Á in UTF-8
        {"\x98", "\u0178", true},  // ÿ: Ÿ (two other lead bytes)
        {"\xe5", "\xe4", true},    // σ: Σ
        {"\xe5", "\u03a3 \u03c2", true},
        {"\xe1", "SS", false},            // ß has no capital here
        {"ab\x82", "xyAB\u00c9", true},   // the letter last, after ASCII ones
        {"\x82", "\u00c3\u00a9", false},  // "Ã©" is not é
    };
    for (const auto& c : cases) {
        SearchExpr e;
        parse_search_expr(c.typed, e);
        MatchFlags line, padded;
        const TextTest test(e);
        const std::string long_text = std::string(300, '.') + c.text + std::string(300, '.');
        EXPECT_EQ(text_matches(e, c.text, line), c.matches) << c.typed << " in " << c.text;
        EXPECT_EQ(test.matches(std::string(17, ' ') + c.text, padded), c.matches) << c.typed << " in " << c.text;
        EXPECT_EQ(first_needed_term(e, long_text) != std::string_view::npos, c.matches) << c.typed << " in " << c.text;
    }
}

TEST(SearchExpression, PlacesInAWholeBufferAcrossTheStretchesItIsSearchedIn) {
    // A long text is searched a stretch of some thousand bytes at a time:
    // a term across the edge of one, the other case in a later one, a
    // false start before the edge.
    const struct {
        std::vector<std::pair<std::size_t, std::string>> put;  // where, what
        std::size_t at;
    } cases[] = {
        {{{4093, "Smith"}}, 4093},
        {{{4095, "sMITH"}}, 4095},
        {{{4095, "Smith"}}, 4095},
        {{{4096, "smith"}}, 4096},
        {{{9000, "SMITH"}, {5000, "smith"}}, 5000},
        {{{9000, "smith"}, {5000, "SMITH"}}, 5000},
        {{{4094, "Smit."}, {6000, "smith"}}, 6000},
        {{{9995, "smith"}}, 9995},
        {{{9996, "smit"}}, std::string_view::npos},
    };
    SearchExpr e;
    parse_search_expr("smith", e);
    for (const auto& c : cases) {
        std::string text(10000, '.');
        for (const auto& [where, what] : c.put) text.replace(where, what.size(), what);
        text.resize(10000);
        EXPECT_EQ(first_needed_term(e, text), c.at) << c.put.front().second << " at " << c.put.front().first;
    }
}

TEST(SearchExpression, EarlyDecisionOnlyWhereTheRestCannotMatter) {
    SearchExpr e;
    parse_search_expr("tom .and. budget", e);
    MatchFlags f;
    EXPECT_FALSE(text_matches(e, "Tom", f));
    EXPECT_TRUE(text_matches(e, "budget", f));

    // NOT and XOR wait for the end: a later text may still undo them.
    parse_search_expr("tom .not. budget", e);
    f = {};
    EXPECT_FALSE(text_matches(e, "Tom", f));
    EXPECT_TRUE(unit_matches(e, f));
    EXPECT_FALSE(text_matches(e, "budget", f));
    EXPECT_FALSE(unit_matches(e, f));
}

TEST(SearchExpression, TheTestMadeReadyDecidesEveryTextAsTextMatchesDoes) {
    // Texts of letters in both cases, the characters next to them ("@"
    // and "`", "[" and "{"), digits and bytes from 128 on, at every length
    // up to past the longest searched in one pass, the term near their
    // ends; terms of one, two, eight, nine and seventeen bytes, one typed
    // with a CP437 letter (also looked for as UTF-8), and every relation;
    // each text also made long, so that memchr searches it.
    const std::string typed[] = {
        "a",     "ab",        "@`",         "a[b{",      "abcdefgh",   "abcdefghi", "aBcDeFgHiJkLmNoPq",
        "\x82t", "x .or. yz", "ab .and. c", "a .not. b", "q .xor. ab", ".or.b",     "  a  "};
    const std::string alphabet[] = {"a", "A", "b", "B", "c", "@",    "`",        "[",    "{", "t", "T", "x",
                                    "y", "z", "q", " ", "1", "\x82", "\xc3\xa9", "\xff", "i", "h", "g"};
    std::mt19937 random(7);
    for (const std::string& t : typed) {
        SearchExpr e;
        parse_search_expr(t, e);
        const TextTest test(e);
        for (int round = 0; round < 600; ++round) {
            std::string text;
            const std::size_t length = round < 500 ? random() % 70 : 250 + random() % 20;
            while (text.size() < length) text += alphabet[random() % std::size(alphabet)];
            // The term, or all of it but its last byte, at the end or inside.
            std::string put = e.term1;
            if (round % 3 == 1 && !put.empty()) put.back() = put.back() == 'X' ? 'Y' : 'X';
            if (round % 3 != 2 && text.size() >= put.size())
                text.replace(round % 2 == 0 ? text.size() - put.size() : (text.size() - put.size()) / 2, put.size(),
                             put);
            for (const bool seen : {false, true}) {
                MatchFlags expected{seen, false}, got{seen, false};
                EXPECT_EQ(test.matches(text, got), text_matches(e, text, expected)) << t << " in " << text;
                EXPECT_EQ(got.term1_seen, expected.term1_seen) << t << " in " << text;
                EXPECT_EQ(got.term2_seen, expected.term2_seen) << t << " in " << text;
                // The same text made long, and so searched with memchr: dots hold no term.
                MatchFlags long_flags{seen, false};
                EXPECT_EQ(text_matches(e, text + std::string(300, '.'), long_flags), test.matches(text, got))
                    << t << " in " << text;
                EXPECT_EQ(long_flags.term1_seen, got.term1_seen) << t << " in " << text;
                EXPECT_EQ(long_flags.term2_seen, got.term2_seen) << t << " in " << text;
            }
        }
    }
}

}  // namespace
