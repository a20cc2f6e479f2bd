// The month calendar reached through the program's own menus: from the date
// prompt's F1 and from Other -> Calendar Display.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kivel_fixture.h"

namespace {

namespace fs = std::filesystem;
using e2e::Key;
using e2e::Terminal;

// The calendar's inside starts at screen row 17, column 52; day d of a week
// row stands at column 3 * weekday + 1 of it.
constexpr int CAL_ROW = 17;
constexpr int CAL_COL = 52;
constexpr int day_col(int weekday) { return CAL_COL + 3 * weekday + 1; }

class CalendarE2E : public e2e::KivelE2E {
protected:
    void SetUp() override {
        KivelE2E::SetUp();
        if (IsSkipped()) return;
        opts = start(copy());
    }

    e2e::Options opts;
};

TEST_F(CalendarE2E, DatePromptOffersTheCalendarAndTakesADate) {
    Terminal t(opts);
    ASSERT_TRUE(main_menu(t));
    t.send_key(Key::Right);
    t.send_key(Key::Right);
    ASSERT_TRUE(shows(t, "Select Date"));
    t.send_key(Key::Enter);
    ASSERT_TRUE(shows(t, "New Note Date"));

    // A date before today is not taken for a new note: the prompt stays.
    t.send_text("3/15");
    t.send_key(Key::Enter);
    t.settle();
    ASSERT_TRUE(t.find_text("New Note Date")) << t.screen_text();

    t.send_key(Key::F1);
    ASSERT_TRUE(shows(t, "Enter Month - MM or MM/YY for calendar."));
    t.send_text("3");
    t.send_key(Key::Enter);
    ASSERT_TRUE(shows_at(t, CAL_ROW - 1, CAL_COL + 7, "  3/1994 "));
    ASSERT_TRUE(shows_at(t, CAL_ROW, CAL_COL + 1, " Su Mo Tu We Th Fr Sa "));
    // March 1994 begins on a Tuesday; the 16th is the Wednesday of row 3.
    const struct {
        int row, weekday;
        const char* day;
    } days[] = {{1, 2, " 1"}, {1, 6, " 5"}, {3, 2, "15"}, {3, 3, "16"}, {5, 4, "31"}};
    for (const auto& d : days) EXPECT_TRUE(shows_at(t, CAL_ROW + d.row, day_col(d.weekday), d.day));
    ASSERT_TRUE(gone(t, "Enter Month - MM or MM/YY"));
    t.settle();
    EXPECT_TRUE(t.text_at(CAL_ROW + 5, day_col(5), "  ")) << t.screen_text();
    EXPECT_TRUE(t.text_at(CAL_ROW + 6, CAL_COL, std::string(24, ' '))) << t.screen_text();
    EXPECT_TRUE(t.text_at(CAL_ROW - 1, CAL_COL - 1, "╔")) << t.screen_text();
    EXPECT_TRUE(t.text_at(CAL_ROW + 7, CAL_COL - 1, "╚")) << t.screen_text();

    // Today in light grey on blue, the other days not.
    for (int c : {day_col(3), day_col(3) + 1}) {
        EXPECT_EQ(t.cell_fg(CAL_ROW + 3, c), e2e::pc_to_ansi(7)) << c;
        EXPECT_EQ(t.cell_bg(CAL_ROW + 3, c), e2e::pc_to_ansi(1)) << c;
    }
    const int other_fg = t.cell_fg(CAL_ROW + 3, day_col(2) + 1);
    const int other_bg = t.cell_bg(CAL_ROW + 3, day_col(2) + 1);
    EXPECT_FALSE(other_fg == e2e::pc_to_ansi(7) && other_bg == e2e::pc_to_ansi(1));
    EXPECT_EQ(t.cell_bg(CAL_ROW + 2, day_col(3) + 1), other_bg);

    // Back at the date prompt, which takes "+7" and closes; the note entry
    // left empty writes nothing.
    ASSERT_TRUE(shows(t, "New Note Date"));
    t.send_text("+7");
    t.send_key(Key::Enter);
    ASSERT_TRUE(gone(t, "New Note Date"));
    ASSERT_TRUE(shows(t, "Enter note until empty line"));
    t.send_key(Key::Enter);
    ASSERT_TRUE(shows(t, "Select Date"));
    quit(t);
    EXPECT_FALSE(fs::exists(notes / "AA032394.NT3"));
}

TEST_F(CalendarE2E, CalendarDisplayShowsTheMonthAskedForAndClosesOnNoMonth) {
    Terminal t(opts);
    ASSERT_TRUE(main_menu(t));
    auto ask = [&](std::string_view text) {
        ASSERT_TRUE(shows(t, "Calendar Display"));
        t.send_key(Key::Enter);
        ASSERT_TRUE(shows(t, "Enter Month - MM or MM/YY for calendar."));
        t.send_text(text);
        t.send_key(Key::Enter);
        ASSERT_TRUE(gone(t, "Enter Month - MM or MM/YY"));
    };
    for (int i = 0; i < 5; ++i) t.send_key(Key::Right);
    ASSERT_TRUE(shows(t, "Delete a Note"));
    for (int i = 0; i < 4; ++i) t.send_key(Key::Down);

    // February 1996 has 29 days and begins on a Thursday, as the 29th falls.
    ask("2/96");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(shows_at(t, CAL_ROW - 1, CAL_COL + 7, "  2/1996 "));
    EXPECT_TRUE(shows_at(t, CAL_ROW + 1, day_col(4), " 1"));
    EXPECT_TRUE(shows_at(t, CAL_ROW + 5, day_col(4), "29"));
    EXPECT_TRUE(shows_at(t, CAL_ROW + 5, day_col(5), "    "));
    // Not this month: the 16th is not highlighted.
    t.settle();
    EXPECT_EQ(t.cell_bg(CAL_ROW + 3, day_col(5)), t.cell_bg(CAL_ROW + 3, day_col(4)));
    EXPECT_EQ(t.cell_fg(CAL_ROW + 3, day_col(5)), t.cell_fg(CAL_ROW + 3, day_col(4)));

    // A text that names no month takes the calendar away.
    ask("x");
    if (HasFatalFailure()) return;
    EXPECT_TRUE(gone(t, "Su Mo Tu We Th Fr Sa"));
    EXPECT_TRUE(gone(t, "2/1996"));
    quit(t);
}

}  // namespace
