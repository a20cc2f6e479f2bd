#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dos/dos.h"
#include "kit/kit.h"

using namespace kit;

namespace {

struct WrapCase {
    const char* text;
    int width;
    const char* line;
    std::optional<std::string> rest;
};

TEST(NextWrappedLine, Table) {
    const std::vector<WrapCase> cases = {
        {"short", 10, "short", std::nullopt},
        {"", 10, "", std::nullopt},
        {"one\ntwo", 10, "one\n", "two"},
        {"one\n", 10, "one\n", std::nullopt},
        {"one#two", 10, "one", "two"},
        {"one#", 10, "one", std::nullopt},
        {"#two", 10, "", "two"},
        {"hello big world", 10, "hello big ", "world"},
        {"hello world", 11, "hello world", std::nullopt},  // exactly the width
        {"hello world!", 11, "hello ", "world!"},
        {"abcdefghijkl", 5, "abcde", "fghijkl"},      // no blank: hard cut
        {"ab cdefgh\nx", 5, "ab ", "cdefgh\nx"},      // break too far away
        {"abc de#fg", 6, "abc de", "fg"},             // "#" within the width
        {"aaaa bbbb cccc", 9, "aaaa bbbb ", "cccc"},  // words that fill the width
        {"a b", 0, "a ", "b"},                        // width clamped to 1
        {"ab c", -3, "a", "b c"},
        {"é è ê ë ï", 5, "é è ê ", "ë ï"},  // characters, not bytes
        {"é èêë ï", 4, "é ", "èêë ï"},
    };
    for (const WrapCase& c : cases) {
        std::string line = "old";
        auto rest = next_wrapped_line(line, c.text, c.width);
        EXPECT_EQ(line, c.line) << '"' << c.text << "\" " << c.width;
        EXPECT_EQ(rest ? std::optional<std::string>(std::string(*rest)) : std::nullopt, c.rest)
            << '"' << c.text << "\" " << c.width;
    }
}

TEST(WrappedLines, AtLeastOneAtMostMaxBreaksBecomeBlanks) {
    using Lines = std::vector<std::string>;
    EXPECT_EQ(wrapped_lines("", 10, 5), Lines{""});
    EXPECT_EQ(wrapped_lines("Exit?\n", 10, 5), Lines{"Exit? "});
    EXPECT_EQ(wrapped_lines("one\ntwo#three", 10, 5), (Lines{"one ", "two", "three"}));
    EXPECT_EQ(wrapped_lines("hello big world", 10, 5), (Lines{"hello big ", "world"}));
    EXPECT_EQ(wrapped_lines("a#b#c#d", 10, 2), (Lines{"a", "b"}));
}

TEST(NextWrappedLine, WidthAtMost80AndWholeTextComesBack) {
    std::string text(200, 'x');
    text[100] = ' ';
    std::string line, joined;
    std::optional<std::string_view> rest = text;
    int lines = 0;
    while (rest) {
        rest = next_wrapped_line(line, *rest, 500);
        EXPECT_LE(line.size(), 80u);
        joined += line;
        ++lines;
    }
    EXPECT_EQ(joined, text);
    EXPECT_EQ(lines, 4);  // 80, 21 (up to the blank), 80, 19
}

TEST(CopyTrimmed, Table) {
    EXPECT_EQ(copy_trimmed("  abc  ", 99), "abc");
    EXPECT_EQ(copy_trimmed("\t ab c \t", 99), "ab c");
    EXPECT_EQ(copy_trimmed("  abcdef", 5), "abc");
    EXPECT_EQ(copy_trimmed("ab   cd", 4), "ab");
    EXPECT_EQ(copy_trimmed("    ", 3), "");
    EXPECT_EQ(copy_trimmed("abc", 0), "");
}

TEST(TextPrefixBytes, CountsCharactersAsShown) {
    struct Case {
        std::string text;
        std::size_t n, bytes;
    };
    const std::vector<Case> cases = {
        {"abc", 2, 2},
        {"abc", 9, 3},
        {"\xC3\xA9t\xC3\xA9", 2, 3},  // é is one character
        {"\xE2\x95\x90x", 1, 3},
        {"\x82\x82x", 2, 2},      // CP437 bytes are one each
        {"\xED\xA0\x80x", 1, 1},  // a surrogate is no character: three glyphs
        {"\xC3", 1, 1},           // cut sequence at the end
        // Runs of plain characters longer than a word, cut inside and after one.
        {"abcdefghijkl\xC3\xA9mnopqrstuvwxyz", 11, 11},
        {"abcdefghijkl\xC3\xA9mnopqrstuvwxyz", 13, 14},
        {"abcdefghijkl\xC3\xA9mnopqrstuvwxyz\xE2\x95\x90", 26, 27},
        {"abcdefghijkl\xC3\xA9mnopqrstuvwxyz\xE2\x95\x90", 28, 31},
    };
    for (const Case& c : cases) EXPECT_EQ(text_prefix_bytes(c.text, c.n), c.bytes) << c.text;
    EXPECT_EQ(text_length("abcdefghijkl\xC3\xA9mnopqrstuvwxyz\xE2\x95\x90\x82"), 29u);
    EXPECT_EQ(text_length(std::string(17, 'a')), 17u);
}

// The edges of each sequence length, and every way a sequence fails.
// Letters as their capitals in the same bytes; what has none, and bytes
// that are not UTF-8, stay.
TEST(Utf8Capitals, Table) {
    const struct {
        std::string text, capitals;
    } cases[] = {
        {"caf\xc3\xa9 \xce\xb3\xcf\x82 \xd0\xb6", "CAF\xc3\x89 \xce\x93\xce\xa3 \xd0\x96"},  // é γς ж
        {"\xc3\xbf", "\xc5\xb8"},                                                // ÿ: Ÿ, from Latin Extended-A
        {"\xe2\x82\xac\xf0\x9f\x98\x80 ok", "\xe2\x82\xac\xf0\x9f\x98\x80 OK"},  // € and an emoji
        {"a\xe9"
         "b\xc3",
         "A\xe9"
         "B\xc3"},  // Latin-1 and a cut sequence
        {"\xc3\xa9\xe2\x82", "\xc3\x89\xe2\x82"},
    };
    for (const auto& c : cases) EXPECT_EQ(kit::utf8_capitals(c.text), c.capitals) << c.text;
}

TEST(Utf8Step, TakesValidUtf8AndNothingElse) {
    const struct {
        std::string bytes;
        char32_t code;  // 0: not valid here
        std::size_t length;
        bool cut_short;
    } cases[] = {
        {"a\xC3", U'a', 1, false},
        {"\x7F", 0x7F, 1, false},
        {"\xC2\x80", 0x80, 2, false},
        {"\xDF\xBFz", 0x7FF, 2, false},
        {"\xE0\xA0\x80", 0x800, 3, false},
        {"\xEF\xBF\xBF", 0xFFFF, 3, false},
        {"\xF0\x90\x80\x80", 0x10000, 4, false},
        {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4, false},
        {"\xC0\xAF", 0, 0, false},  // overlong: C0 and C1 begin nothing
        {"\xC1\xBF", 0, 0, false},
        {"\xE0\x9F\xBF", 0, 0, false},      // overlong three
        {"\xF0\x8F\xBF\xBF", 0, 0, false},  // overlong four
        {"\xED\xA0\x80", 0, 0, false},      // a surrogate
        {"\xF4\x90\x80\x80", 0, 0, false},  // past U+10FFFF
        {"\xF5\x80\x80\x80", 0, 0, false},
        {"\x80", 0, 0, false},  // a continuation byte alone
        {"\xC3(", 0, 0, false},
        {"\xE2\x95", 0, 0, true},  // more may follow
        {"\xF0", 0, 0, true},
        {"\xE2\x95(", 0, 0, false},
        {"", 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        const std::optional<Utf8Char> got = utf8_step(c.bytes);
        EXPECT_EQ(got.has_value(), c.length != 0);
        if (got) {
            EXPECT_EQ(static_cast<uint32_t>(got->code), static_cast<uint32_t>(c.code));
            EXPECT_EQ(got->length, c.length);
        }
        EXPECT_EQ(utf8_cut_short(c.bytes), c.cut_short);
    }
    EXPECT_TRUE(is_utf8(""));
    EXPECT_TRUE(is_utf8("\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80"));
    EXPECT_FALSE(is_utf8("\xC3\xA9t\xC3"));  // cut at the end
    EXPECT_FALSE(is_utf8("\x82t\x82"));      // CP437 bytes
}

TEST(Utf8AsCp437, KeepsCp437OnlyWhereItShowsTheSameText) {
    const struct {
        std::string utf8;
        std::optional<std::string> cp437;
    } cases[] = {
        {"plain ascii\tand a tab", "plain ascii\tand a tab"},
        {"\u00e9t\u00e9 \u00bd \u2554\u2550 \u2557 \u03c0", "\x82t\x82 \xab \xc9\xcd \xbb \xe3"},
        {"\u2550\u2557", std::nullopt},  // CD BB is UTF-8 for another character
        {"5 \u20ac", std::nullopt},      // no euro sign in CP437
        {"\u263a", std::nullopt},        // a control byte's glyph is no text byte
        {"bell \x07", std::nullopt},
        {"\u251c\u00fa", std::nullopt},  // so is C3 A3
        {"bad \xff utf-8", std::nullopt},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(utf8_as_cp437(c.utf8), c.cp437);
        if (c.cp437) {
            EXPECT_EQ(text_as_utf8(*c.cp437), c.utf8);
        }
    }
}

TEST(FindByLetter, Table) {
    const std::vector<std::string_view> e = {"Apple", "banana", "Avocado", "", "cherry", "apricot"};
    struct Case {
        int key, last, start, want;
    };
    const std::vector<Case> cases = {
        {'a', 5, 0, 0}, {'A', 5, 1, 2}, {'a', 5, 3, 5},  {'a', 4, 3, 0},                    // wraps to the start
        {'B', 5, 2, 1}, {'c', 5, 5, 4}, {'z', 5, 0, -1}, {'a', 99, 6, 0}, {'b', 0, 0, -1},  // only entry 0 looked at
        {0, 5, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(find_by_letter(e, c.key, c.last, c.start), c.want)
            << char(c.key) << " last " << c.last << " start " << c.start;
    EXPECT_EQ(find_by_letter({}, 'a', 0, 0), -1);
}

// A value echoed in an error line: controls spelt out, valid UTF-8 kept,
// a long one cut by characters.
TEST(EscapedValue, ControlsAreSpeltOutAndLongValuesCut) {
    const struct {
        std::string value;
        std::size_t max;
        std::string shown;
    } cases[] = {
        {"xterm-256color", 200, "xterm-256color"},
        {"a\x1b[31mb\tc\x7f", 200, "a\\x1b[31mb\\x09c\\x7f"},
        {"caf\xc3\xa9", 200, "caf\xc3\xa9"},  // UTF-8 stays
        {"\xc2\x9b"
         "2J",
         200, "\\xc2\\x9b2J"},  // C1 CSI in UTF-8
        {"\x9b"
         "2J\xff",
         200, "\\x9b2J\\xff"},  // bytes of no UTF-8
        {"\xc3\xa9\xc3\xa9\xc3\xa9", 2, "\xc3\xa9\xc3\xa9..."},
        {std::string(200, 'y'), 200, std::string(200, 'y')},
        {std::string(201, 'y'), 200, std::string(200, 'y') + "..."},
    };
    for (const auto& c : cases) EXPECT_EQ(escaped_value(c.value, c.max), c.shown) << c.value;
}

}  // namespace
