// The title window, the note windows, the colours and the date check.
#include "frame_fixture.h"

namespace frame_test {
namespace {

class StartupScreenTest : public FrameTest {};

TEST_F(StartupScreenTest, TitleWindowTextsInLightGreyOnRed) {
    apply_colours(s.settings);  // as at start-up: the palette is ready
    const int w = show_title_window(s.core);
    ASSERT_GT(w, 0);
    const auto info = kit::headless::window_info(w);
    EXPECT_TRUE(info.shown);
    EXPECT_EQ(info.rows, 10);
    EXPECT_EQ(info.cols, 34);
    // Row and column give the first cell inside the frame, counted from 0; the corner of the frame
    // is checked below at 12, 43.
    EXPECT_EQ(info.row, 13);
    EXPECT_EQ(info.col, 44);
    EXPECT_EQ(info.title, " KIVEL ");
    // The high digit is the background and the low digit the foreground: 4 is red and 7 light
    // grey.
    EXPECT_EQ(kit::palette_value(61), 0x47);

    // From here on s is the grabbed picture and hides the fixture's s.
    const Screen s = grab_screen();
    struct {
        int row, col;
        const char* text;
    } texts[] = {
        {4, 1, "KIVEL"},
        {4, 15, "Version 5.15"},
        {6, 1, "Daily Reminder System"},
        {8, 1, "F1 = HELP"},
    };
    for (const auto& t : texts) {
        SCOPED_TRACE(t.text);
        // The table counts from the window's first inner cell, so KIVEL at 4, 1 is looked for at
        // screen row 17, column 45.
        EXPECT_EQ(s[13 + t.row].substr(44 + t.col, std::strlen(t.text)), t.text);
        EXPECT_EQ(kit::headless::cell_attr(13 + t.row, 44 + t.col), 0x47);
    }
    EXPECT_EQ(kit::headless::cell_char(12, 43), U'╔');
    EXPECT_EQ(kit::headless::cell_attr(12, 43), 0x47);
    EXPECT_NE(s[13].find("KIVEL project"), std::string::npos);  // the notice lines
}

TEST_F(StartupScreenTest, NoteWindows) {
    open_note_windows(s.core);
    const auto list = kit::headless::window_info(s.core.note_list_window);
    EXPECT_TRUE(list.shown);
    EXPECT_EQ(list.rows, 18);
    EXPECT_EQ(list.cols, 40);
    EXPECT_EQ(list.row, 6);
    EXPECT_EQ(list.col, 0);
    EXPECT_EQ(list.title, "Note Files");

    const auto note = kit::headless::window_info(s.core.note_window);
    EXPECT_TRUE(note.shown);
    EXPECT_EQ(note.rows, 100);
    EXPECT_EQ(note.cols, 44);
    // The window holds 100 rows but shows 18 of them at a time.
    EXPECT_EQ(note.view_rows, 18);
    EXPECT_EQ(note.view_cols, 44);
    EXPECT_EQ(note.row, 6);
    EXPECT_EQ(note.col, 35);
    EXPECT_GT(note.z, list.z);
    // The list's cells reach to column 39, so the two windows overlap. This corner lies on the
    // list's top edge and shows that the note window is drawn over it.
    EXPECT_EQ(kit::headless::cell_char(5, 34), U'╔');
}

TEST_F(StartupScreenTest, DistributedColours) {
    EXPECT_EQ(apply_colours(s.settings), 0);
    // Eleven pairs from the settings, then number 63, which holds the background.
    const std::pair<int, int> pairs[] = {{1, 113}, {13, 30}, {9, 23}, {17, 31}, {25, 116}, {7, 14},
                                         {15, 79}, {29, 47}, {2, 15}, {45, 31}, {37, 79},  {63, 113}};
    for (auto [number, value] : pairs) EXPECT_EQ(kit::palette_value(number), value) << number;
    EXPECT_EQ(kit::headless::cell_attr(0, 0), 113);  // the background
}

TEST_F(StartupScreenTest, RefusedColourNumberIsReportedAndSkipped) {
    for (const int bad : {0, 65}) {
        SCOPED_TRACE(bad);
        s.settings.colours[2].number = bad;  // was 9
        // One Enter more than the three boxes expected: a fourth box would be answered and counted
        // instead of leaving the test without input.
        for (int i = 0; i < 4; ++i) look_then_key(kit::KEY_ENTER);
        EXPECT_EQ(apply_colours(s.settings), 0);  // the last pair went through
        ASSERT_EQ(screens.size(), 3u);
        EXPECT_EQ(box_text(screens[0], 12, 15),
                  "Error return setting display parameters   " + std::to_string(kit::ERR_RANGE));
        // A zero is not printed after the text, so the box for number 0 ends at the words.
        EXPECT_EQ(box_text(screens[1], 12, 15),
                  bad == 0 ? std::string("Color number") : "Color number   " + std::to_string(bad));
        // The value 23 is the one paired with number 9 before the change.
        EXPECT_EQ(box_text(screens[2], 12, 15), "Color value   23");
        // Numbers 13, 17 and 37 belong to the pairs before, right after and last after the refused
        // one, so one bad pair does not stop the others.
        EXPECT_EQ(kit::palette_value(13), 30);
        EXPECT_EQ(kit::palette_value(17), 31);
        EXPECT_EQ(kit::palette_value(37), 79);
        // Starts the next round with fresh screens and settings. The SetUp here is matched by the
        // TearDown that the framework runs at the end.
        TearDown();
        SetUp();
    }
}

TEST_F(StartupScreenTest, LaterPairForTheSameNumberWins) {
    // Pair 2 first gives number 13 the value 30, then pair 5 replaces it with its own 116, as the
    // pairs are applied in order.
    s.settings.colours[4].number = 13;  // pair 5 now also names 13
    apply_colours(s.settings);
    EXPECT_EQ(kit::palette_value(13), 116);
}

TEST_F(StartupScreenTest, InstalledBackground) {
    s.settings.background_attr = 0x1e;
    apply_colours(s.settings);
    EXPECT_EQ(kit::palette_value(63), 0x1e);
    EXPECT_EQ(kit::headless::cell_attr(3, 3), 0x1e);
}

// The first three numbers are the date as the system reports it, where the year may have two
// digits; year4 and year2 are the years expected after the check.
struct DateCase {
    int year, month, day;
    const char* text;
    const char* key;
    int year4, year2;
};

TEST_F(StartupScreenTest, SystemDate) {
    // The last two digits decide the century: 87 and above fall in the 1900s, 86 and below in the
    // 2000s. So 1987 stays as it is, while 1986 and plain 86 both become 2086.
    const DateCase cases[] = {
        {1994, 3, 16, "03/16/1994", "AA031694", 1994, 94}, {1987, 1, 1, "01/01/1987", "AA010187", 1987, 87},
        {2000, 1, 1, "01/01/2000", "AA010100", 2000, 0},   {1986, 12, 31, "12/31/2086", "AA123186", 2086, 86},
        {86, 5, 4, "05/04/2086", "AA050486", 2086, 86},    {99, 7, 9, "07/09/1999", "AA070999", 1999, 99},
        {2024, 2, 29, "02/29/2024", "AA022924", 2024, 24},
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(c.text);
        dos::set_test_date(c.year, c.month, c.day);
        EXPECT_EQ(dates::check_system_date(s.core), c.text);
        EXPECT_EQ(date_text(s.core.today_date), c.text);
        EXPECT_EQ(s.core.today_key, c.key);
        EXPECT_EQ(s.core.today_date.year, c.year4);
        EXPECT_EQ(two_digit_year(s.core.today_date.year), c.year2);
        EXPECT_EQ(s.core.today_date.month, c.month);
        EXPECT_EQ(s.core.today_date.day, c.day);
    }
}

}  // namespace
}  // namespace frame_test
