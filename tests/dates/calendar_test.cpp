// The month calendar and the date prompt on the headless kit, with the
// clock set to Wednesday 16 March 1994.
#include <gtest/gtest.h>

#include <string>

#include "dates/dates.h"
#include "dos/dos.h"
#include "core/core.h"
#include "kit/kit.h"
#include "ui/ui.h"

namespace {

namespace hl = kit::headless;
using namespace dates;

class CalendarTest : public ::testing::Test {
protected:
    void SetUp() override {
        dos::set_test_date(1994, 3, 16);
        kit::start_headless();
    }
    void TearDown() override {
        hl::clear_keys();
        dos::clear_test_date();
    }

    std::string row(int r) const { return hl::window_row_text(s.core.calendar_window, r); }
    std::string title() const { return hl::window_info(s.core.calendar_window).title; }
    // The date prompt: 1 and the date in out, or 0 when nothing was typed.
    int ask(bool future_only, std::string_view prompt, dos::Date& out) {
        const std::optional<dos::Date> date = ask_date(s, future_only ? DateRange::FROM_TODAY : DateRange::ANY, prompt);
        if (date) out = *date;
        return date ? 1 : 0;
    }

    core::Session s;  // fresh for every test
};

TEST_F(CalendarTest, MarchOf1994) {
    show_calendar(s, "3");
    ASSERT_NE(s.core.calendar_window, 0);
    const hl::WindowInfo info = hl::window_info(s.core.calendar_window);
    EXPECT_TRUE(info.shown);
    EXPECT_EQ(info.rows, 7);
    EXPECT_EQ(info.cols, 24);
    EXPECT_EQ(info.row, 17);
    EXPECT_EQ(info.col, 52);
    EXPECT_EQ(info.title, "  3/1994 ");

    const char* expected[7] = {
        "  Su Mo Tu We Th Fr Sa  ", "        1  2  3  4  5   ", "  6  7  8  9 10 11 12   ", " 13 14 15 16 17 18 19   ",
        " 20 21 22 23 24 25 26   ", " 27 28 29 30 31         ", "                        ",
    };
    for (int r = 0; r < 7; ++r) EXPECT_EQ(row(r), expected[r]) << "row " << r;

    // 16 is Wednesday of the third week, at column 10 of row 3.
    const uint8_t normal = kit::palette_value(1);
    const uint8_t today = kit::palette_value(9);
    ASSERT_NE(normal, today);
    EXPECT_EQ(hl::window_attr(s.core.calendar_window, 3, 10), today);
    EXPECT_EQ(hl::window_attr(s.core.calendar_window, 3, 11), today);
    EXPECT_EQ(hl::window_attr(s.core.calendar_window, 3, 7), normal);
    EXPECT_EQ(hl::window_attr(s.core.calendar_window, 3, 13), normal);
    EXPECT_EQ(hl::window_attr(s.core.calendar_window, 0, 1), normal);

    // On the screen: the inside from row 17, column 52, a double border round it.
    EXPECT_EQ(hl::cell_char(16, 51), U'╔');
    EXPECT_EQ(hl::cell_char(24, 76), U'╝');
    EXPECT_EQ(hl::cell_char(18, 59), U' ');
    EXPECT_EQ(hl::cell_char(18, 60), U'1');
    EXPECT_EQ(hl::cell_attr(20, 62), today);
}

TEST_F(CalendarTest, RedrawnInPlaceWithoutLeftovers) {
    show_calendar(s, "3");
    const int handle = s.core.calendar_window;
    const int windows = hl::open_window_count();

    show_calendar(s, "2");  // February has passed: next year's
    EXPECT_EQ(s.core.calendar_window, handle);
    EXPECT_EQ(hl::open_window_count(), windows);
    EXPECT_EQ(title(), "  2/1995 ");
    EXPECT_EQ(row(1), "           1  2  3  4   ");
    EXPECT_EQ(row(5), " 26 27 28               ");  // March's 29..31 are gone
    EXPECT_EQ(row(6), "                        ");
    // Not this month: nothing highlighted where 16 stood.
    EXPECT_EQ(hl::window_attr(s.core.calendar_window, 3, 10), kit::palette_value(1));

    show_calendar(s, "2/96");  // leap year: the 29th under Thursday
    EXPECT_EQ(title(), "  2/1996 ");
    EXPECT_EQ(row(1), "              1  2  3   ");
    EXPECT_EQ(row(5), " 25 26 27 28 29         ");
    EXPECT_EQ(row(5).substr(13, 2), "29");
    EXPECT_EQ(row(0).substr(14, 2), "Th");  // a label stands over a number's last digit

    show_calendar(s, "8/1992");  // six week rows
    EXPECT_EQ(row(6), " 30 31                  ");
}

TEST_F(CalendarTest, MonthTexts) {
    const std::pair<const char*, const char*> cases[] = {
        {"12", " 12/1994 "},     {"Dec", " 12/1994 "},    {"jan 96", "  1/1996 "}, {"May", "  5/1994 "},
        {"2/1996", "  2/1996 "}, {"apr 95", "  4/1995 "}, {"4/95", "  4/1995 "},   {"2/05", "  2/1905 "},
        {"2/2005", "  2/2005 "}, {"MARCH", "  3/1994 "},  {" 1", "  1/1995 "},     {"3/", "  3/1994 "},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        show_calendar(s, text);
        ASSERT_NE(s.core.calendar_window, 0);
        EXPECT_EQ(title(), expected);
    }
}

TEST_F(CalendarTest, ANonMonthClosesTheCalendar) {
    for (const char* text : {"13", "x", "0", "3/99999"}) {
        SCOPED_TRACE(text);
        const int before = hl::open_window_count();
        show_calendar(s, "3");
        ASSERT_NE(s.core.calendar_window, 0);
        EXPECT_EQ(show_calendar(s, text), 0);
        EXPECT_EQ(s.core.calendar_window, 0);
        EXPECT_EQ(hl::open_window_count(), before);
        EXPECT_EQ(hl::row_text(18).find(" 1  2  3"), std::string::npos);
    }
    // Closed already: still nothing.
    EXPECT_EQ(show_calendar(s, "x"), 0);
    EXPECT_EQ(s.core.calendar_window, 0);
}

TEST_F(CalendarTest, CalendarPrompt) {
    std::string prompt_screen;
    hl::push_action([&] { prompt_screen = hl::screen_text(); });
    hl::push_text("2/96\r");
    ask_calendar_month(s);
    EXPECT_NE(prompt_screen.find("Enter Month - MM or MM/YY for calendar."), std::string::npos);
    ASSERT_NE(s.core.calendar_window, 0);
    EXPECT_EQ(title(), "  2/1996 ");
    EXPECT_EQ(hl::keys_left(), 0u);

    // An empty answer (Enter or Esc) changes nothing.
    const std::string before = hl::screen_text();
    for (int key : {kit::KEY_ENTER, kit::KEY_ESC}) {
        hl::push_key(key);
        ask_calendar_month(s);
        EXPECT_NE(s.core.calendar_window, 0);
        EXPECT_EQ(title(), "  2/1996 ");
        EXPECT_EQ(hl::screen_text(), before);
    }
}

TEST_F(CalendarTest, F1InTheDateField) {
    // F1 opens the calendar prompt; once the calendar is drawn, a second F1
    // is ignored (were it not, "Tu" would go to another calendar prompt and
    // the script would run out of keys).
    hl::push_key(kit::KEY_F1);
    hl::push_text("4\r");
    hl::push_key(kit::KEY_F1);
    hl::push_text("Tu\r");
    dos::Date out;
    ASSERT_EQ(ask(true, "New Note Date", out), 1);
    EXPECT_EQ(out.year, 1994);
    EXPECT_EQ(out.month, 3);
    EXPECT_EQ(out.day, 22);
    EXPECT_EQ(s.ui.input_help_hook, nullptr);
    EXPECT_NE(s.core.calendar_window, 0);  // the calendar stays up
    EXPECT_EQ(title(), "  4/1994 ");

    // The next date prompt offers it again; an empty calendar prompt keeps it offered.
    hl::push_key(kit::KEY_F1);
    hl::push_key(kit::KEY_ENTER);
    hl::push_key(kit::KEY_F1);
    hl::push_text("5\r");
    hl::push_key(kit::KEY_ESC);
    EXPECT_EQ(ask(true, "Copy to Date", out), 0);
    EXPECT_EQ(title(), "  5/1994 ");
    EXPECT_EQ(s.ui.input_help_hook, nullptr);
}

TEST_F(CalendarTest, F1InTheCalendarPromptOpensNoSecondPrompt) {
    int windows_at_second_f1 = -1;
    hl::push_key(kit::KEY_F1);  // the calendar prompt over the date prompt
    hl::push_key(kit::KEY_F1);  // ignored there
    hl::push_action([&] { windows_at_second_f1 = hl::open_window_count(); });
    hl::push_key(kit::KEY_ESC);  // leaves the calendar prompt
    hl::push_key(kit::KEY_ESC);  // leaves the date prompt
    dos::Date out;
    EXPECT_EQ(ask(true, "New Note Date", out), 0);
    EXPECT_EQ(windows_at_second_f1, 2);
    EXPECT_EQ(hl::keys_left(), 0u);
}

TEST_F(CalendarTest, DatePromptAsksAgainUntilAcceptable) {
    std::string prompt_screen;
    hl::push_action([&] { prompt_screen = hl::screen_text(); });
    hl::push_text("15\r");  // past, refused without a message
    hl::push_text("2/30\r");
    hl::push_text("+7\r");
    dos::Date out;
    ASSERT_EQ(ask(true, "First Note Date", out), 1);
    EXPECT_NE(prompt_screen.find("First Note Date"), std::string::npos);
    EXPECT_EQ(out.day, 23);
    EXPECT_EQ(hl::keys_left(), 0u);
    EXPECT_EQ(hl::open_window_count(), 0);

    // Without future_only the past is fine.
    hl::push_text("15\r");
    ASSERT_EQ(ask(false, "Note Date for printing", out), 1);
    EXPECT_EQ(out.day, 15);

    hl::push_key(kit::KEY_ENTER);
    EXPECT_EQ(ask(true, "New Note Date", out), 0);
}

}  // namespace
