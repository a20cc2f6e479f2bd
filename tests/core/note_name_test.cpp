// Note file names: the year rule, reading, forming and ordering names.
#include <gtest/gtest.h>

#include "core/note_name.h"
#include "kit/kit.h"

namespace {

using namespace core;

// Checks how a note's category, date and priority travel through a file name and back, and how
// notes are ordered. The name holds only two year digits, so the year rule comes first and the
// later round trips and comparisons depend on it. Names are formed, compared with literal text and
// parsed again, then ordered both as text and as parsed values, which must agree. Apart from the
// check that comparing draws nothing, the tests need no screen and share no state.
TEST(NoteName, YearRule) {
    const struct { int year2, year; } cases[] = {{87, 1987}, {99, 1999}, {0, 2000}, {86, 2086}, {94, 1994}, {3, 2003}};
    for (const auto& c : cases) {
        EXPECT_EQ(full_year(c.year2), c.year) << c.year2;
        EXPECT_EQ(two_digit_year(c.year), c.year2) << c.year;
        EXPECT_TRUE(note_can_carry(c.year)) << c.year;
    }
    // Just outside the hundred years a name can carry: 1986 would be stored as 86 and read back as
    // 2086, 2087 as 87 and read back as 1987.
    EXPECT_FALSE(note_can_carry(1986));
    EXPECT_FALSE(note_can_carry(2087));
}

TEST(NoteName, FormedNamesReadBack) {
    const struct {
        const char* category;
        int month, day, year, priority;
        const char* name;
    } cases[] = {
        {"AB", 3, 16, 1994, 2, "AB031694.NT2"},
        {"AA", 1, 2, 2003, 1, "AA010203.NT1"},
        {"ZZ", 12, 31, 2086, 5, "ZZ123186.NT5"},
        {"AAxx", 2, 1, 1987, 3, "AA020187.NT3"},  // only the code's two letters
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = format_note_name(c.category, c.month, c.day, c.year, c.priority);
        EXPECT_EQ(name, c.name);
        // The key is the name without its extension, category letters then month, day and year:
        // AB031694 for AB031694.NT2. It therefore doesn't depend on the priority.
        EXPECT_EQ(note_key(c.category, c.month, c.day, c.year), name.substr(0, 8));
        NoteName n;
        ASSERT_TRUE(parse_note_name(name, n));
        EXPECT_EQ(n.letter1, name[0]);
        EXPECT_EQ(n.letter2, name[1]);
        EXPECT_EQ(n.date, (dos::Date{c.year, c.month, c.day}));
        EXPECT_EQ(n.priority, c.priority);
    }
}

TEST(NoteName, StrayNamesAreNotNotes) {
    // Each name breaks the pattern in one place: a short date, a blank or plus sign where a
    // lenient number reader would accept it, a priority that isn't one digit, a wrong extension, a
    // missing dot, no text.
    for (const char* name : {"AB0316.NT1", "AB 31694.NT1", "AB+31694.NT1", "AB031694.NTX", "AB031694.NT12",
                             "AB031694.TXT", "AB031694NT1", ""}) {
        NoteName n;
        EXPECT_FALSE(parse_note_name(name, n)) << name;
    }
}

TEST(NoteName, CompareOrdersByDateThenPriority) {
    struct Case {
        const char* a;
        const char* b;
        int expected;  // exact result
    };
    // The first differing part decides, in the order year, month, day, priority, and its size is
    // checked too: 05 against 99 gives 2005 - 1999 = 6, although month and day point the other
    // way.
    const Case cases[] = {
        {"AA031694.NT1", "AB031694.NT2", -100},  // same date: the number decides
        {"AA031694.NT3", "AB031694.NT2", 100},
        {"ZZ031694.NT3", "AA031694.NT3", 0},  // category letters play no part
        {"AA031694.NT1", "ZZ123193.NT1", 1},  // year difference
        {"AA010105.NT1", "AA123199.NT1", 6},  // 05 is 2005, after 1999
        {"AA051694.NT1", "AA031694.NT5", 2},  // month difference as it is
        {"AA031094.NT1", "AA031694.NT1", -6},
        {"", "AA031694.NT1", 1},  // empty names go last
        {"AA031694.NT1", "", -1},
        {"", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
        EXPECT_EQ(compare_note_names(c.a, c.b), c.expected);
    }
}

// Comparing names draws nothing, whatever window is open.
TEST(NoteName, CompareDrawsNothing) {
    kit::start_headless();
    const int w = kit::open_window(5, 30, 1);
    ASSERT_GT(w, 0);
    compare_note_names("AB031694.NT1", "AA031694.NT2");
    // Twelve cells is the length of one note name, so a name written at column 2 of this row would
    // show up.
    EXPECT_EQ(kit::headless::window_row_text(w, 3).substr(2, 12), std::string(12, ' '));
}

TEST(NoteName, ParsedNamesOrderAndReadBack) {
    // Plain text order would fail here: AB010100.NT1 precedes AA010100.NT3 by priority, and 1999
    // precedes 2000 although 99 is greater than 00.
    const char* sorted[] = {"AA123199.NT1", "AB010100.NT1", "AA010100.NT3", "ZZ020100.NT1"};
    for (std::size_t i = 0; i < std::size(sorted); ++i) {
        NoteName a;
        ASSERT_TRUE(parse_note_name(sorted[i], a));
        EXPECT_EQ(note_file_name(a), sorted[i]);
        // A note never comes before itself; standard sorting needs such a strict order.
        EXPECT_FALSE(note_before(a, a));
        for (std::size_t j = i + 1; j < std::size(sorted); ++j) {
            NoteName b;
            ASSERT_TRUE(parse_note_name(sorted[j], b));
            EXPECT_TRUE(note_before(a, b)) << sorted[i] << " before " << sorted[j];
            EXPECT_FALSE(note_before(b, a)) << sorted[j] << " not before " << sorted[i];
            EXPECT_LT(compare_note_names(sorted[i], sorted[j]), 0);  // the same order as the names'
        }
    }
    // Only the two-digit year is kept: a date is seen as its name carries it.
    EXPECT_EQ(note_date({2090, 3, 16}), (dos::Date{1990, 3, 16}));
    EXPECT_EQ(note_date({1994, 3, 16}), (dos::Date{1994, 3, 16}));
}

TEST(NoteName, CategoryCodes) {
    for (const char* code : {"AA", "HZ", "ZZ"}) EXPECT_TRUE(is_category_code(code)) << code;
    // A code is exactly two capital letters. Wildcards, dots and a backslash are refused, since in
    // a DOS path they would mean something other than a category.
    for (const char* code : {"**", "A", "AAA", "aa", "A1", "..", "A\\", "A?", ""})
        EXPECT_FALSE(is_category_code(code)) << code;
}

}  // namespace
