// The date parser, with the clock set to Wednesday 16 March 1994.
#include <gtest/gtest.h>

#include <string>

#include "dates/dates.h"
#include "dos/dos.h"
#include "core/core.h"
#include "kit/kit.h"

namespace {

using namespace dates;

class DatesTest : public ::testing::Test {
protected:
    void SetUp() override { dos::set_test_date(1994, 3, 16); }
    void TearDown() override { dos::clear_test_date(); }

    // The parser with today from the clock, in the test's day order: 1 and
    // the date in out, or 0.
    int parse(int future_only, std::string_view text, dos::Date& out) {
        const std::optional<dos::Date> today = core::read_today();
        EXPECT_TRUE(today);
        const std::optional<dos::Date> date =
            parse_date(*today, future_only ? DateRange::FROM_TODAY : DateRange::ANY, day_order(day_first), text);
        if (date) out = *date;
        return date ? 1 : 0;
    }

    bool day_first = false;
};

struct ParseCase {
    const char* text;
    int day_first;         // the day-before-month option
    int future_ok;         // accepted with future_only
    int past_ok;           // accepted without it
    int year, month, day;  // when accepted
};

const ParseCase parse_cases[] = {
    {"12/4/1994", 0, 1, 1, 1994, 12, 4},
    {"3/16/94", 0, 1, 1, 1994, 3, 16},  // today itself
    {"11/13", 0, 1, 1, 1994, 11, 13},
    {"23", 0, 1, 1, 1994, 3, 23},
    {"15", 0, 0, 1, 1994, 3, 15},    // yesterday
    {"2/28", 0, 0, 1, 1994, 2, 28},  // earlier month this year
    {"Tu", 0, 1, 1, 1994, 3, 22},
    {"tuesday", 0, 1, 1, 1994, 3, 22},
    {"We", 0, 1, 1, 1994, 3, 23},  // a week on, never today
    {"sa", 0, 1, 1, 1994, 3, 19},
    {"MON", 0, 1, 1, 1994, 3, 21},  // wraps into next week
    {"T", 0, 0, 0, 0, 0, 0},        // one letter is no weekday
    {"April 17, 93", 0, 0, 1, 1993, 4, 17},
    {"Apr 17", 0, 1, 1, 1994, 4, 17},
    {"Dec 25", 0, 1, 1, 1994, 12, 25},
    {"17 April", 0, 1, 1, 1994, 4, 17},
    {"April", 0, 0, 0, 0, 0, 0},
    {"+7", 0, 1, 1, 1994, 3, 23},
    {"+0", 0, 1, 1, 1994, 3, 16},
    {"+20000", 0, 1, 1, 2048, 12, 17},  // no ten-year limit here
    {"+32767", 0, 1, 1, 2083, 12, 1},
    {"+32768", 0, 0, 0, 0, 0, 0},  // does not fit 16 bits
    {"+99999999999", 0, 0, 0, 0, 0, 0},
    {"+-5", 0, 0, 0, 0, 0, 0},
    {"-5", 0, 0, 0, 0, 0, 0},
    {"2/29/96", 0, 1, 1, 1996, 2, 29},
    {"2/29/95", 0, 0, 0, 0, 0, 0},
    {"2/29/00", 0, 1, 1, 2000, 2, 29},  // 2000 is a leap year
    {"2/29/1900", 0, 0, 0, 0, 0, 0},    // 1900 is not
    {"4/31/94", 0, 0, 0, 0, 0, 0},
    {"13/1/94", 0, 0, 0, 0, 0, 0},
    {"0/5/94", 0, 0, 0, 0, 0, 0},
    {"5/0/94", 0, 0, 0, 0, 0, 0},
    {"1/1/04", 0, 1, 1, 2004, 1, 1},  // ten years ahead
    {"12/31/2004", 0, 1, 1, 2004, 12, 31},
    {"1/1/05", 0, 0, 0, 0, 0, 0},
    {"1/1/2005", 0, 0, 0, 0, 0, 0},
    {"1/1/88", 0, 0, 1, 1988, 1, 1},
    {"1/1/1000", 0, 0, 0, 0, 0, 0},   // 87..1899 take 1900: 2900
    {"1/1/-2000", 0, 0, 0, 0, 0, 0},  // no year 0 or before
    {"1/2/3/4", 0, 0, 0, 0, 0, 0},
    {"x5", 0, 0, 0, 0, 0, 0},
    {"", 0, 0, 0, 0, 0, 0},
    {"3/x/94", 0, 0, 0, 0, 0, 0},
    {"12 /4/94", 0, 0, 0, 0, 0, 0},
    {"4/99999999999/94", 0, 0, 0, 0, 0, 0},
    {"13/11", 1, 1, 1, 1994, 11, 13},
    {"4/12/1994", 1, 1, 1, 1994, 12, 4},
    {"17 April 93", 1, 0, 1, 1993, 4, 17},
    {"Apr 17", 1, 1, 1, 1994, 4, 17},
    {"23", 1, 1, 1, 1994, 3, 23},
    {"Tu", 1, 1, 1, 1994, 3, 22},
    {"11/13", 1, 0, 0, 0, 0, 0},  // month 13
    {"1/2/3/4", 1, 0, 0, 0, 0, 0},
};

TEST_F(DatesTest, ParseDateTable) {
    for (const ParseCase& c : parse_cases) {
        for (int future_only : {1, 0}) {
            SCOPED_TRACE(testing::Message()
                         << '"' << c.text << "\" day_first=" << c.day_first << " future_only=" << future_only);
            day_first = c.day_first != 0;
            dos::Date out{-1, -1, -1};
            const int expected = future_only ? c.future_ok : c.past_ok;
            ASSERT_EQ(parse(future_only, c.text, out), expected);
            if (expected) {
                EXPECT_EQ(out.year, c.year);
                EXPECT_EQ(out.month, c.month);
                EXPECT_EQ(out.day, c.day);
            }
        }
    }
}

TEST_F(DatesTest, ThePromptReadsTheClockAfreshEachTime) {
    kit::start_headless();
    core::Session s;
    const auto ask = [&s](const char* typed) {
        kit::headless::push_text(typed);
        kit::headless::push_key(kit::KEY_ENTER);
        return ask_date(s, DateRange::FROM_TODAY, "New Note Date");
    };
    EXPECT_EQ(ask("+1"), (dos::Date{1994, 3, 17}));
    dos::set_test_date(2003, 12, 31);
    EXPECT_EQ(ask("+1"), (dos::Date{2004, 1, 1}));
    EXPECT_EQ(s.core.today_date, (dos::Date{2003, 12, 31}));
    EXPECT_EQ(s.core.today_key, "AA123103");
    EXPECT_EQ(ask("1/1/13"), (dos::Date{2013, 1, 1}));  // ten years on from 2003
    kit::headless::push_text("1/1/14\r");               // refused: asked again
    kit::headless::push_key(kit::KEY_ENTER);
    EXPECT_EQ(ask_date(s, DateRange::FROM_TODAY, "New Note Date"), std::nullopt);
    EXPECT_EQ(kit::headless::keys_left(), 0u);
}

// The parser counts from the today it is given, whatever the clock says.
TEST_F(DatesTest, TheParserTakesTodayAsGiven) {
    constexpr DayOrder md = DayOrder::MONTH_FIRST;
    EXPECT_EQ(parse_date({2003, 12, 31}, DateRange::FROM_TODAY, md, "+1"), (dos::Date{2004, 1, 1}));
    EXPECT_EQ(parse_date({2003, 12, 31}, DateRange::ANY, md, "15"), (dos::Date{2003, 12, 15}));
    EXPECT_EQ(parse_date({2003, 12, 31}, DateRange::FROM_TODAY, md, "15"), std::nullopt);
}

// A note name keeps two digits of year, 87..99 and 00..86: a date outside
// 1987..2086 would be filed under another century (and a far one deleted as
// past at the end of the run), so the parser refuses it on every path.
TEST_F(DatesTest, OnlyDatesANoteNameCanCarry) {
    struct Case {
        int y, m, d;  // today
        const char* text;
        int future_only;
        int expected;
    };
    const Case cases[] = {
        {2025, 6, 1, "+22493", 1, 1},  // 31 December 2086
        {2025, 6, 1, "+22494", 1, 0},  // 1 January 2087
        {2025, 6, 1, "+32767", 0, 0},      {2080, 6, 1, "12/31/2086", 1, 1},
        {2080, 6, 1, "1/1/2087", 1, 0},  // within ten years, yet unfileable
        {2080, 6, 1, "1/1/87", 0, 1},    // two digits: 1987
        {2086, 12, 30, "Tu", 1, 1},      // a Monday: Tuesday is the 31st
        {2086, 12, 30, "We", 1, 0},      // Wednesday is in 2087
        {1994, 3, 16, "12/31/1986", 0, 0}, {1994, 3, 16, "1/1/1987", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d << " \"" << c.text << '"');
        dos::set_test_date(c.y, c.m, c.d);
        dos::Date out;
        EXPECT_EQ(parse(c.future_only, c.text, out), c.expected);
    }
}

// What a text says is read before any today: only the fields it gives.
TEST_F(DatesTest, ReadTypedDate) {
    using F = TypedDate::Form;
    constexpr DayOrder md = DayOrder::MONTH_FIRST, dm = DayOrder::DAY_FIRST;
    struct Case {
        const char* text;
        DayOrder order;
        TypedDate typed;
    };
    const Case cases[] = {
        {"April", md, {}},  // a name needs a digit
        {"12/4/94", md, {.form = F::CALENDAR, .month = 12, .day = 4, .year = 94}},
        {"apr 17", md, {.form = F::CALENDAR, .month = 4, .day = 17}},
        {"17 April", md, {.form = F::CALENDAR, .month = 4, .day = 17}},
        {"April 17, 93", md, {.form = F::CALENDAR, .month = 4, .day = 17, .year = 93}},
        {"DEC 25 1999 7", md, {.form = F::CALENDAR, .month = 12, .day = 25, .year = 1999}},
        {"x mar feb 3", md, {.form = F::CALENDAR, .month = 2, .day = 3}},  // the table's order
        {"17 April 93", dm, {.form = F::CALENDAR, .month = 4, .day = 17, .year = 93}},
        {"13/11", dm, {.form = F::CALENDAR, .month = 11, .day = 13}},
        {"4/12/1994", dm, {.form = F::CALENDAR, .month = 12, .day = 4, .year = 1994}},
        {"23", dm, {.form = F::CALENDAR, .day = 23}},
        {"3/16/ 94xyz", md, {.form = F::CALENDAR, .month = 3, .day = 16, .year = 94}},
        {"11/ +13", md, {.form = F::CALENDAR, .month = 11, .day = 13}},
        {"Tu", md, {.form = F::WEEKDAY, .weekday = 2}},
        {"5/tu", dm, {.form = F::WEEKDAY, .weekday = 2}},  // the month's place leads
        {"5/tu", md, {}},
        {"+7", md, {.form = F::DAYS_ON, .days = 7}},
        {"5/+3", dm, {.form = F::DAYS_ON, .days = 3}},
        {"+32768", md, {}},
        {"12 /4/94", md, {}},
        {"1/2/3/4", dm, {}},
        {"23 ", md, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << '"' << (c.order == dm ? " day first" : ""));
        const TypedDate got = read_typed_date(c.text, c.order);
        EXPECT_EQ(got.form, c.typed.form);
        EXPECT_EQ(got.month, c.typed.month);
        EXPECT_EQ(got.day, c.typed.day);
        EXPECT_EQ(got.year, c.typed.year);
        EXPECT_EQ(got.weekday, c.typed.weekday);
        EXPECT_EQ(got.days, c.typed.days);
    }
}

}  // namespace
