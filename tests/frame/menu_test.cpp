// The main menu table and the dispatcher, driven through the real menu bar.
#include <algorithm>

#include "category/category.h"
#include "frame_fixture.h"

namespace frame_test {
namespace {

class MenuTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        start_main_screen();
    }
};

// Every title and item label, by command number.
TEST_F(MenuTest, TableLabels) {
    const std::vector<std::string> titles = {"Categories ", "Read ", "Write ", "Search ",
                                             "Phone ",      "Other ", "Quit KIVEL"};
    ASSERT_EQ(s.menu.menu_table.size(), titles.size() + 1);
    for (std::size_t t = 0; t < titles.size(); ++t) EXPECT_EQ(s.menu.menu_table[0][t].text, titles[t]);
    EXPECT_STREQ(s.menu.menu_table[0][titles.size()].text, "");

    const std::vector<std::pair<int, std::string>> items = {
        {101, "Choose new category"}, {102, "Add a category"},   {103, "Delete a category"},
        {201, "Next Note"},           {202, "Previous Note"},    {203, "Select Note"},
        {301, "Select Date"},         {302, "Range of Dates"},   {303, "Copy a Note"},
        {401, "Note Search"},         {402, "Phone List Search"},
        {501, "Search Phone List"},   {502, "Name Search"},      {503, "Info Search"},
        {504, "Browse Phone List"},   {505, "Add to Phone List"}, {506, "Edit Phone List"},
        {601, "Delete a Note"},       {602, "Edit a Note"},      {603, "Text Editor"},
        {604, "Print Notes"},         {605, "Calendar Display"}, {606, "System Access"},
        {701, "Quit"},                {702, "Info"},
    };
    std::array<int, 8> counts{};
    for (const auto& [number, label] : items) {
        const ui::MenuEntry& e = s.menu.menu_table[static_cast<std::size_t>(number / 100)][number % 100 - 1];
        EXPECT_EQ(e.text, label) << number;
        EXPECT_GT(std::strlen(e.help), 20u) << number;
        ++counts[static_cast<std::size_t>(number / 100)];
    }
    for (std::size_t t = 1; t <= titles.size(); ++t) {
        EXPECT_STREQ(s.menu.menu_table[t][static_cast<std::size_t>(counts[t])].text, "") << t;
    }
}

TEST_F(MenuTest, HelpTextsKeepTheirLineBreaksAndQuotes) {
    EXPECT_STREQ(s.menu.menu_table[7][0].help, "This selection terminates KIVEL and returns you to DOS");
    EXPECT_STREQ(s.menu.menu_table[2][2].help,
                 "KIVEL allows you to choose a note to read.\n"
                 "The dates of all existing notes are shown in a menu\n"
                 "for you to pick from.  The characters \"vvvv\" at the\n"
                 "bottom of the screen or \"^^^^\" at the top indicate\n"
                 "that there are more entries above or below those\n"
                 "currently displayed.  Use PgUp and PgDn to see the\n"
                 "additional entries.");
    EXPECT_NE(std::string(s.menu.menu_table[6][1].help).find("stored in file \\EDPARM.FIL."),
              std::string::npos);
}

// A table whose every row notes the number it was reached by.
int reached = 0;
template <int N>
int note_number(core::Session&) {
    reached = N;
    return N == 303 ? COMMAND_NEW_CATEGORY : COMMAND_STAY;
}
constexpr Command recording_rows[] = {
    {101, note_number<101>}, {102, note_number<102>}, {103, note_number<103>},
    {201, note_number<201>}, {202, note_number<202>}, {203, note_number<203>},
    {301, note_number<301>}, {302, note_number<302>}, {303, note_number<303>},
    {401, note_number<401>}, {402, note_number<402>},
    {501, note_number<501>}, {502, note_number<502>}, {503, note_number<503>},
    {504, note_number<504>}, {505, note_number<505>}, {506, note_number<506>},
    {601, note_number<601>}, {602, note_number<602>}, {603, note_number<603>},
    {604, note_number<604>}, {605, note_number<605>}, {606, note_number<606>},
    {701, note_number<701>}, {702, note_number<702>},
};

TEST_F(MenuTest, EveryNumberReachesItsRowAndItsResultGoesBack) {
    commands = recording_rows;
    for (const Command& row : recording_rows) {
        SCOPED_TRACE(row.number);
        reached = 0;
        choose(row.number);
        EXPECT_EQ(dispatch(s, commands), row.number == 303 ? COMMAND_NEW_CATEGORY : COMMAND_STAY);
        EXPECT_EQ(reached, row.number);
        EXPECT_EQ(kit::headless::keys_left(), 0u);
    }
}

TEST_F(MenuTest, NumberWithoutARowDoesNothing) {
    constexpr Command only_info[] = {{702, note_number<702>}};
    commands = only_info;
    reached = 0;
    choose(201);
    EXPECT_EQ(dispatch(s, commands), COMMAND_STAY);
    EXPECT_EQ(reached, 0);
    EXPECT_EQ(run_command(s, commands, 999), COMMAND_STAY);
}

TEST_F(MenuTest, CategoryCommands) {
    // 102: the new category AB.
    choose(102);
    kit::headless::push_text("Clients\r");
    EXPECT_EQ(dispatch(s, commands), 0);
    EXPECT_EQ(category::category_text(s.category, "AB").substr(0, 3), "AB:");

    // 101: the pick list; AB's entry is the second; the result is the change.
    choose(101);
    look_then_key(kit::KEY_DOWN);
    kit::headless::push_key(kit::KEY_ENTER);
    EXPECT_EQ(dispatch(s, commands), -2);
    EXPECT_EQ(s.core.current_category, "AB");
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_NE(joined(screens[0]).find("Choose new category"), std::string::npos);

    // 101 left with Esc changes nothing.
    choose(101);
    kit::headless::push_key(kit::KEY_ESC);
    EXPECT_EQ(dispatch(s, commands), 0);
    EXPECT_EQ(s.core.current_category, "AB");

    // 103: its own pick list.
    screens.clear();
    choose(103);
    look_then_key(kit::KEY_ESC);
    EXPECT_EQ(dispatch(s, commands), 0);
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_NE(joined(screens[0]).find("Choose category to delete"), std::string::npos);
}

TEST_F(MenuTest, CalendarAndInfo) {
    choose(605);
    look_then_key(kit::KEY_ESC);
    EXPECT_EQ(dispatch(s, commands), 0);
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_NE(joined(screens[0]).find("Enter Month - MM or MM/YY for calendar."), std::string::npos);

    screens.clear();
    choose(702);
    look_then_key('q');
    const int open_before = kit::headless::open_window_count();
    EXPECT_EQ(dispatch(s, commands), 0);
    EXPECT_EQ(kit::headless::open_window_count(), open_before);
    ASSERT_EQ(screens.size(), 1u);
    const Screen& s = screens[0];
    EXPECT_NE(s[5].find("KIVEL Info"), std::string::npos);
    EXPECT_EQ(text_at(s, 7, 5).substr(0, 22), "KIVEL is published by:");
    EXPECT_EQ(text_at(s, 8, 10).substr(0, 17), "The KIVEL project");
    EXPECT_EQ(text_at(s, 14, 5).substr(0, 28), "Comments are always welcome.");
    EXPECT_EQ(text_at(s, 17, 2).substr(0, 25), "PRESS ANY KEY TO CONTINUE");
}

TEST_F(MenuTest, LeavingWithAndWithoutConfirmation) {
    // Esc on the bar and Quit leave at once without the confirmation.
    kit::headless::push_key(kit::KEY_ESC);
    EXPECT_EQ(dispatch(s, commands), -1);
    choose(701);
    EXPECT_EQ(dispatch(s, commands), -1);

    s.core.exit_confirm = 1;
    kit::headless::push_key(kit::KEY_ESC);
    look_then_key('n');
    kit::headless::push_key(kit::KEY_ENTER);
    EXPECT_EQ(dispatch(s, commands), 0);
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_NE(joined(screens[0]).find("Do you wish to Exit KIVEL?"), std::string::npos);

    choose(701);
    kit::headless::push_pause();   // the question drops keys typed ahead
    kit::headless::push_text("y\r");
    EXPECT_EQ(dispatch(s, commands), -1);
}

TEST_F(MenuTest, PositionIsKeptAsShown) {
    // From the first title: Right, Down, Down, Enter is Read / Select Note.
    kit::headless::push_key(kit::KEY_RIGHT);
    kit::headless::push_key(kit::KEY_DOWN);
    kit::headless::push_key(kit::KEY_DOWN);
    kit::headless::push_key(kit::KEY_ENTER);
    commands = recording_rows;
    EXPECT_EQ(dispatch(s, commands), 0);
    EXPECT_EQ(reached, 203);
    EXPECT_EQ(s.menu.menu_position, 201);
}

TEST_F(MenuTest, WithoutCategoriesTheBarStartsWithRead) {
    writable_param_block().categories = 0;
    remove_categories_menu(s.menu);
    ASSERT_EQ(s.menu.menu_table.size(), 7u);
    EXPECT_STREQ(s.menu.menu_table[0][0].text, "Read ");
    EXPECT_STREQ(s.menu.menu_table[1][0].text, "Next Note");

    commands = recording_rows;
    s.menu.menu_position = 0;
    look_then_key(kit::KEY_ENTER);
    EXPECT_EQ(dispatch(s, commands), 0);
    EXPECT_EQ(reached, 201);
    EXPECT_EQ(s.menu.menu_position, 0);
    EXPECT_EQ(screens[0][0].substr(0, 5), "Read ");

    // The numbers stay the same: shown title 6 is Quit KIVEL.
    choose(606);
    EXPECT_EQ(dispatch(s, commands), 0);
    EXPECT_EQ(reached, 606);
    EXPECT_EQ(s.menu.menu_position, 504);
}

TEST_F(MenuTest, WriteCommandsReadTheClockAgain) {
    commands = recording_rows;
    dos::set_test_date(1994, 3, 17);
    choose(301);
    EXPECT_EQ(dispatch(s, commands), 0);
    EXPECT_EQ(s.core.today_key, "AA031794");
    dos::set_test_date(1994, 3, 18);
    choose(203);
    EXPECT_EQ(dispatch(s, commands), 0);
    EXPECT_EQ(s.core.today_key, "AA031794");
}

TEST_F(MenuTest, NoteCommandsAreInTheProgramTable) {
    const auto rows = program_commands();
    for (int number : {201, 202, 203, 301, 302, 303, 601})
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(),
                                [number](const Command& c) { return c.number == number && c.run != nullptr; }))
            << number;

    // 301: "New Note Date", the note, Enter for priority C.
    dos::set_test_date(1994, 3, 17);
    screens.clear();
    choose(301);
    look_then_text("3/20\rDentist\r\r\r");
    EXPECT_EQ(dispatch(s, commands), COMMAND_STAY);
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_NE(joined(screens[0]).find("New Note Date"), std::string::npos);
    EXPECT_EQ(test_files::read_file(notes / "AA032094.NT3"), "Dentist\r\n...\r\n");
    EXPECT_EQ(s.core.redisplay_requested, 1);

    // 302: "First Note Date", "Last Note Date"; Esc at the second writes nothing.
    screens.clear();
    choose(302);
    kit::headless::push_text("3/21\r");
    look_then_key(kit::KEY_ESC);
    EXPECT_EQ(dispatch(s, commands), COMMAND_STAY);
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_NE(joined(screens[0]).find("Last Note Date"), std::string::npos);
    EXPECT_FALSE(fs::exists(notes / "AA032194.NT3"));
    choose(302);
    kit::headless::push_text("3/21\r3/22\rRange\r\rb\r");
    EXPECT_EQ(dispatch(s, commands), COMMAND_STAY);
    EXPECT_EQ(test_files::read_file(notes / "AA032194.NT2"), "Range\r\n...\r\n");
    EXPECT_EQ(test_files::read_file(notes / "AA032294.NT2"), "Range\r\n...\r\n");
    EXPECT_EQ(kit::headless::keys_left(), 0u);
}

}  // namespace
}  // namespace frame_test
