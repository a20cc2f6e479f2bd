// Calendar dates: leap years, month lengths, the weekday, day arithmetic
// and the order of dates.
#include <gtest/gtest.h>

#include <ctime>
#include <vector>

#include "dos/dos.h"
#include "dos/dos_internal.h"

namespace {

using dos::Date;

// Weekdays count from 0 for Sunday to 6 for Saturday. The cases take in both ends of the years 1
// to 9999 and 1 March 1900, a Thursday because that year had no 29 February.
TEST(Date, WeekdaysAndLeapYears) {
    struct Case {
        int y, m, d, wd;
    };
    const std::vector<Case> cases = {
        {1994, 3, 16, 3}, {1994, 3, 1, 2},   {2005, 1, 5, 3}, {2000, 2, 29, 2}, {1996, 2, 29, 4},
        {1, 1, 1, 1},     {9999, 12, 31, 5}, {1900, 3, 1, 4}, {2024, 1, 1, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(dos::weekday({c.y, c.m, c.d}), c.wd) << c.y << '-' << c.m << '-' << c.d;
    // A date that is not a plausible one has no weekday.
    for (const Date& d : {Date{1994, 0, 1}, Date{1994, 13, 1}, Date{1994, 3, 0}, Date{1994, 3, 32}})
        EXPECT_EQ(dos::weekday(d), -1) << d.year << '-' << d.month << '-' << d.day;
    EXPECT_EQ(dos::weekday_name(0), "Sunday");
    EXPECT_EQ(dos::weekday_name(3), "Wednesday");
    EXPECT_EQ(dos::weekday_name(6), "Saturday");
    // Numbers outside 0 to 6 have an empty name, so the -1 that weekday gives for an implausible
    // date can be passed straight on.
    EXPECT_EQ(dos::weekday_name(7), "");
    EXPECT_EQ(dos::weekday_name(-1), "");
    EXPECT_TRUE(dos::is_leap_year(1996));
    EXPECT_TRUE(dos::is_leap_year(2000));
    // A century year is a leap year only when 400 divides it: 2000 is one, 1900 is not.
    EXPECT_FALSE(dos::is_leap_year(1900));
    EXPECT_FALSE(dos::is_leap_year(1995));
    EXPECT_EQ(dos::month_length(1996, 2), 29);
    EXPECT_EQ(dos::month_length(1900, 2), 28);
    EXPECT_EQ(dos::month_length(1994, 4), 30);
    // A month outside 1 to 12 has length 0 rather than that of a neighbouring month.
    EXPECT_EQ(dos::month_length(1994, 0), 0);
    EXPECT_EQ(dos::month_length(1994, 13), 0);
}

TEST(Date, TodayFollowsTheClock) {
    dos::set_test_date(1994, 3, 16);
    const Date d = dos::get_date_time().date;
    // The test date is shared by the whole program, so it is cleared as soon as the date is read,
    // before anything is checked.
    dos::clear_test_date();
    EXPECT_EQ(d, (Date{1994, 3, 16}));
    EXPECT_EQ(dos::weekday_name(dos::weekday(d)), "Wednesday");
}

TEST(Date, AddDaysAcrossLeapDays) {
    struct Case {
        Date from;
        int n;
        Date to;
    };
    // From 1 March 1995, 366 days reach 1 March 1996 because 29 February lies between; the same
    // count from 1 March 1996 passes no leap day and ends on 2 March. Out of range input is
    // clamped even when nothing is added: month 13 becomes 12, then day 40 becomes 31.
    const Case cases[] = {
        {{1996, 2, 20}, 10, {1996, 3, 1}},   {{1995, 3, 1}, 366, {1996, 3, 1}},
        {{1996, 3, 1}, 366, {1997, 3, 2}},   {{1900, 2, 28}, 1, {1900, 3, 1}},  // no leap day in 1900
        {{2000, 2, 28}, 1, {2000, 2, 29}},   {{1999, 12, 31}, 1, {2000, 1, 1}},
        {{1994, 3, 16}, 0, {1994, 3, 16}},   {{1994, 3, 16}, -5, {1994, 3, 16}},   // no way back
        {{1994, 4, 31}, 1, {1994, 5, 1}},                                          // brought into range first
        {{1994, 13, 40}, 0, {1994, 12, 31}}, {{9999, 12, 30}, 5, {9999, 12, 31}},  // the years end at 9999
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.year << "-" << c.from.month << "-" << c.from.day << " + " << c.n);
        EXPECT_EQ(dos::add_days(c.from, c.n), c.to);
    }
}

// Every day from 1987 to 2099 against the C library's own calendar.
TEST(Date, WeekdayAndAddDaysAgreeWithTheCLibrary) {
    std::tm start{};
    start.tm_year = 87;
    start.tm_mon = 0;
    start.tm_mday = 1;
    // timegm reads the fields as UTC, so each day is exactly 86400 seconds and no clock change
    // shifts the steps below.
    const std::time_t t0 = timegm(&start);
    Date stepped{1987, 1, 1};
    int failures = 0;
    // The loop has no bound of its own; the year check inside ends it once 2099 is over.
    for (long k = 0;; ++k) {
        const std::time_t t = t0 + k * 86400;
        std::tm tm{};
        gmtime_r(&t, &tm);
        const Date want{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
        if (want.year > 2099) break;

        // The bulk date is one jump from the start, the stepped one comes from adding single days.
        // Both must meet the library's date, so an error in long jumps and one that builds up over
        // steps both show.
        const Date bulk = dos::add_days({1987, 1, 1}, static_cast<int>(k));
        const bool ok = dos::weekday(want) == tm.tm_wday && bulk == want && stepped == want;
        // Each bad day is counted but only the first five are printed; the check after the loop
        // gives the total.
        if (!ok && ++failures <= 5)
            ADD_FAILURE() << want.year << "-" << want.month << "-" << want.day << ": weekday " << dos::weekday(want)
                          << " bulk " << bulk.year << "-" << bulk.month << "-" << bulk.day << " stepped "
                          << stepped.year << "-" << stepped.month << "-" << stepped.day;
        // Stepping comes last, so that at the top of the next round the stepped date belongs to
        // the new k.
        stepped = dos::add_days(stepped, 1);
    }
    EXPECT_EQ(failures, 0);
}

// The year outweighs the month and the month the day: 1 January 1995 is later than 16 March 1994,
// and 28 February comes before 16 March although 28 is more than 16.
TEST(Date, OrderByYearMonthDay) {
    const Date a{1994, 3, 16};
    EXPECT_TRUE(a == a);
    EXPECT_GT((Date{1995, 1, 1}), a);
    EXPECT_LT((Date{1994, 2, 28}), a);
    EXPECT_LT(a, (Date{1994, 3, 17}));
}

}  // namespace
