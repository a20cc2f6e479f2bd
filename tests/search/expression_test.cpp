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
        {"  Smith ", RELATION_SOLO, "SOLO", "  SMITH ", ""},   // a single term is not trimmed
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
        {"aab", {"xaAaB"}, true},   // a near miss just before the match
        {"h", {"smitH"}, true},     // the last place a term can start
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
        // and as UTF-8 (a note written by a Linux editor), both cases apart.
        {"caf\x82", {"Caf\x82 au lait"}, true},
        {"caf\x82", {"Caf\u00e9 au lait"}, true},
        {"caf\x82", {"Caf\u00c9 au lait", "Cafe"}, false},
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
        {"smith", "xxxxxxxSmith", 7},   // across two words of eight bytes
        {"h", "abcdefgh", 7},
        {"i", "abcdefghi", 8},
        {"ab", "aaaaaaaaaAb", 9},
        {"aab", "xaAaB", 2},
        {"zz", "zZzz", 0},
        {"@x", "`x @x", 3},
        {"[a", "{a [a", 3},
        {"\x82t\x82", "\x90t\x82 \x82t\x82", 4},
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

TEST(SearchExpression, PlacesInAWholeBufferAcrossTheStretchesItIsSearchedIn) {
    // A long text is searched a stretch of some thousand bytes at a time:
    // a term across the edge of one, the other case in a later one, a
    // false start before the edge.
    const struct {
        std::vector<std::pair<std::size_t, std::string>> put;   // where, what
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
    const std::string typed[] = {"a",         "ab",          "@`",           "a[b{",         "abcdefgh",
                                 "abcdefghi", "aBcDeFgHiJkLmNoPq", "\x82t",   "x .or. yz",    "ab .and. c",
                                 "a .not. b", "q .xor. ab",  ".or.b",        "  a  "};
    const std::string alphabet[] = {"a", "A", "b", "B", "c", "@", "`", "[", "{", "t", "T", "x", "y", "z", "q", " ",
                                    "1", "\x82", "\xc3\xa9", "\xff", "i", "h", "g"};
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
                text.replace(round % 2 == 0 ? text.size() - put.size() : (text.size() - put.size()) / 2, put.size(), put);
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
