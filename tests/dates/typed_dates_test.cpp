// Typed dates in every form, both day orders and both ranges, as the note
// names they are filed under, with today Wednesday 16 March 1994. The
// names were recorded from the parser as it read text before; an empty
// name is a refusal.
#include <gtest/gtest.h>

#include <string>

#include "core/core.h"
#include "dates/dates.h"

namespace {

using namespace dates;

// One row holds a typed text and the name expected from each of the four calls in the test below.
// The fields keep the order of those calls, since the table fills them by position.
struct Filed {
    const char* text;
    const char* month_first_from_today;
    const char* month_first_any;
    const char* day_first_from_today;
    const char* day_first_any;
};

// A part in the wrong place is not swapped: 13/11 is refused month first and is 13 November day
// first. A day gone by is taken only by the ANY range, so 15 gives 15 March there, while We, typed
// on a Wednesday, means the next one, the 23rd. An offset or weekday in the month's place settles
// the whole date: 5/+3 day first is 16 + 3, the 19th of March, but month first the +3 is just day
// 3 of May. Offsets reach years that a typed year may not: +20000 lands in 2048, while 1/1/05 is
// refused.
const Filed filed[] = {
    {"12/4/1994", "AA120494.NT1", "AA120494.NT1", "AA041294.NT1", "AA041294.NT1"},
    {"3/16/94", "AA031694.NT1", "AA031694.NT1", "", ""},
    {"11/13", "AA111394.NT1", "AA111394.NT1", "", ""},
    {"23", "AA032394.NT1", "AA032394.NT1", "AA032394.NT1", "AA032394.NT1"},
    {"15", "", "AA031594.NT1", "", "AA031594.NT1"},
    {"Tu", "AA032294.NT1", "AA032294.NT1", "AA032294.NT1", "AA032294.NT1"},
    {"tuesday", "AA032294.NT1", "AA032294.NT1", "AA032294.NT1", "AA032294.NT1"},
    {"We", "AA032394.NT1", "AA032394.NT1", "AA032394.NT1", "AA032394.NT1"},
    {"sa", "AA031994.NT1", "AA031994.NT1", "AA031994.NT1", "AA031994.NT1"},
    {"T", "", "", "", ""},
    {"April 17", "AA041794.NT1", "AA041794.NT1", "AA041794.NT1", "AA041794.NT1"},
    {"April 17, 93", "", "AA041793.NT1", "", "AA041793.NT1"},
    {"17 April 93", "", "AA041793.NT1", "", "AA041793.NT1"},
    {"apr", "", "", "", ""},
    {"April", "", "", "", ""},
    {"Apr 17", "AA041794.NT1", "AA041794.NT1", "AA041794.NT1", "AA041794.NT1"},
    {"Dec 25", "AA122594.NT1", "AA122594.NT1", "AA122594.NT1", "AA122594.NT1"},
    {"93", "", "", "", ""},
    {"+7", "AA032394.NT1", "AA032394.NT1", "AA032394.NT1", "AA032394.NT1"},
    {"+0", "AA031694.NT1", "AA031694.NT1", "AA031694.NT1", "AA031694.NT1"},
    {"+20000", "AA121748.NT1", "AA121748.NT1", "AA121748.NT1", "AA121748.NT1"},
    {"+32768", "", "", "", ""},
    {"+7/3", "AA032394.NT1", "AA032394.NT1", "", "AA030794.NT1"},
    {"5/+3", "AA050394.NT1", "AA050394.NT1", "AA031994.NT1", "AA031994.NT1"},
    {"-5", "", "", "", ""},
    {"+-5", "", "", "", ""},
    {"4/12/1994", "AA041294.NT1", "AA041294.NT1", "AA120494.NT1", "AA120494.NT1"},
    {"13/11", "", "", "AA111394.NT1", "AA111394.NT1"},
    {"4/13", "AA041394.NT1", "AA041394.NT1", "", ""},
    {"2/29/96", "AA022996.NT1", "AA022996.NT1", "", ""},
    {"2/29/95", "", "", "", ""},
    {"4/31/94", "", "", "", ""},
    {"13/1/94", "", "", "", "AA011394.NT1"},
    {"0/5/94", "", "", "", ""},
    {"1/1/04", "AA010104.NT1", "AA010104.NT1", "AA010104.NT1", "AA010104.NT1"},
    {"1/1/05", "", "", "", ""},
    {"1/1/2005", "", "", "", ""},
    {"1/1/88", "", "AA010188.NT1", "", "AA010188.NT1"},
    {"1/1/1000", "", "", "", ""},
    {"1/2/3/4", "", "", "", ""},
    {"x5", "", "", "", ""},
    {"", "", "", "", ""},
    {"5/tu", "", "", "AA032294.NT1", "AA032294.NT1"},
    {"tu/5", "AA032294.NT1", "AA032294.NT1", "", ""},
    {"apr/tu", "", "", "AA032294.NT1", "AA032294.NT1"},
    {"tu 5 mar", "", "AA030594.NT1", "", "AA030594.NT1"},
    {"+7 jan", "", "AA010794.NT1", "", "AA010794.NT1"},
    {"x mar feb 3", "", "AA020394.NT1", "", "AA020394.NT1"},
    {"DEC 25 1999 7", "AA122599.NT1", "AA122599.NT1", "AA122599.NT1", "AA122599.NT1"},
    {"11/ 13", "AA111394.NT1", "AA111394.NT1", "", ""},
    {"13/ 11", "", "", "", ""},
    {" 23", "", "", "", ""},
    {"23 ", "", "", "", ""},
    {"11/+13", "AA111394.NT1", "AA111394.NT1", "AA032994.NT1", "AA032994.NT1"},
    {"3/16/ 94xyz", "AA031694.NT1", "AA031694.NT1", "", ""},
    {"3/16/", "", "", "", ""},
    {"3/16/x", "", "", "", ""},
    {"/5", "", "", "", ""},
    {"5/", "", "", "", ""},
    {"12 /4/94", "", "", "", ""},
    {"3/x/94", "", "", "", ""},
    {"17/4/1994", "", "", "AA041794.NT1", "AA041794.NT1"},
    {"feb 30", "", "", "", ""},
    {"march 3 2090", "", "", "", ""},
    {"9/1/-3", "AA090197.NT1", "AA090197.NT1", "AA010997.NT1", "AA010997.NT1"},
    {"4/99999999999/94", "", "", "", ""},
    {"99999999999", "", "", "", ""},
};

// Turns a parse into something a row can state as plain text: the note name of the date found, or
// an empty string where parse_date gives no date.
std::string filed_as(std::string_view text, DayOrder order, DateRange range) {
    // Today is handed in as an argument, so the results do not hang on the clock or on a test date
    // set elsewhere.
    const std::optional<dos::Date> date = parse_date({1994, 3, 16}, range, order, text);
    // AA and 1 are fixed for the whole table and give the names their start and their NT1 ending.
    // The name carries two digits of the year, 1994 as 94, so a row does not show the century.
    return date ? core::format_note_name("AA", date->month, date->day, date->year, 1) : "";
}

TEST(TypedDates, FiledUnderTheSameNames) {
    constexpr DayOrder md = DayOrder::MONTH_FIRST, dm = DayOrder::DAY_FIRST;
    constexpr DateRange from_today = DateRange::FROM_TODAY, any = DateRange::ANY;
    for (const Filed& f : filed) {
        // The quotes make the empty text and the texts with a blank at either end, such as " 23"
        // and "23 ", readable in a failure.
        SCOPED_TRACE(testing::Message() << '"' << f.text << '"');
        // The order and range given here must match the column compared. EXPECT lets the loop go
        // on after a mismatch, so one run shows all the rows that differ.
        EXPECT_EQ(filed_as(f.text, md, from_today), f.month_first_from_today);
        EXPECT_EQ(filed_as(f.text, md, any), f.month_first_any);
        EXPECT_EQ(filed_as(f.text, dm, from_today), f.day_first_from_today);
        EXPECT_EQ(filed_as(f.text, dm, any), f.day_first_any);
    }
}

}  // namespace
