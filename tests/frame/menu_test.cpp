// The main menu table and the dispatcher, driven through the real menu bar.
#include "category/category.h"
#include "frame_fixture.h"

namespace frame_test {
namespace {

class MenuTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        configure("C:\\NOTES\\");
        setup_note_directory();   // kivel.cat, colours
        check_system_date();
        open_note_windows();
    }

    // Opens the bar at the command's place and chooses it with Enter.
    void choose(int number) {
        const int title = number / 100 - (param_categories() == 0 ? 1 : 0);
        const int item = number % 100;
        menu_position = static_cast<int16_t>((item - 1) * 100 + (title - 1));
        kit::headless::push_key(kit::KEY_ENTER);
    }
};

// Every title and item label, by command number.
TEST_F(MenuTest, TableLabels) {
    const std::vector<std::string> titles = {"Categories ", "Read ", "Write ", "Search ",
                                             "Phone ",      "Other ", "Quit KIVEL"};
    ASSERT_EQ(menu_table.size(), titles.size() + 1);
    for (std::size_t t = 0; t < titles.size(); ++t) EXPECT_EQ(menu_table[0][t].text, titles[t]);
    EXPECT_STREQ(menu_table[0][titles.size()].text, "");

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
        const MenuEntry& e = menu_table[static_cast<std::size_t>(number / 100)][number % 100 - 1];
        EXPECT_EQ(e.text, label) << number;
        EXPECT_GT(std::strlen(e.help), 20u) << number;
        ++counts[static_cast<std::size_t>(number / 100)];
    }
    for (std::size_t t = 1; t <= titles.size(); ++t) {
        EXPECT_STREQ(menu_table[t][static_cast<std::size_t>(counts[t])].text, "") << t;
    }
}

TEST_F(MenuTest, HelpTextsKeepTheirLineBreaksAndQuotes) {
    EXPECT_STREQ(menu_table[7][0].help, "This selection terminates KIVEL and returns you to DOS");
    EXPECT_STREQ(menu_table[2][2].help,
                 "KIVEL allows you to choose a note to read.\n"
                 "The dates of all existing notes are shown in a menu\n"
                 "for you to pick from.  The characters \"vvvv\" at the\n"
                 "bottom of the screen or \"^^^^\" at the top indicate\n"
                 "that there are more entries above or below those\n"
                 "currently displayed.  Use PgUp and PgDn to see the\n"
                 "additional entries.");
    EXPECT_NE(std::string(menu_table[6][1].help).find("stored in file \\EDPARM.FIL."),
              std::string::npos);
}

// Commands that are reached through their own names: the number, the keys
// the command's prompts get, the call it makes.
struct Reach {
    int number;
    std::string keys;
    std::string call;   // "" : no call at all
};

TEST_F(MenuTest, EveryNumberReachesItsCommand) {
    editor_path = "ED";
    const std::vector<Reach> cases = {
        {201, "", "next_note"},
        {202, "", "previous_note"},
        {203, "", "read_chosen_note"},
        {301, "3/20/94\r", "write_note(03/20/1994)"},
        {302, "3/20/94\r3/22/94\r", "write_note_range(03/20/1994,03/22/1994)"},
        {302, "3/20/94\r\x1b", ""},
        {303, "", "copy_note"},
        {401, "", "search_notes"},
        {402, "", "search_phone_list(0)"},
        {501, "", "search_phone_list(0)"},
        {502, "", "search_phone_list(1)"},
        {503, "", "search_phone_list(2)"},
        {504, "", "browse_phone_list"},
        {505, "", "add_phone_entry"},
        {506, "", "edit_phone_list"},
        {601, "", "delete_note"},
        {602, "", "edit_chosen_note"},
        {603, "todo.txt\r", "call_editor(todo.txt)"},
        {603, "todo\x1b", ""},
        {604, "3/20/94\r\r", "print_notes(03/20/1994,PRN)"},
        {604, "3/20/94\rnotes.lst\r", "print_notes(03/20/1994,notes.lst)"},
        {604, "3/20/94\r\x1b", ""},
        {604, "\x1b", ""},
        {606, "", "run_dos_shell(Type EXIT to return to KIVEL.$_)"},
    };
    for (const Reach& c : cases) {
        SCOPED_TRACE(std::to_string(c.number) + " " + c.keys);
        pending_calls.clear();
        choose(c.number);
        kit::headless::push_text(c.keys);
        EXPECT_EQ(dispatch(), 0);
        EXPECT_EQ(kit::headless::keys_left(), 0u);
        std::vector<std::string> made;
        for (const auto& call : pending_calls) {
            if (call != "ask_editor") made.push_back(call);
        }
        if (c.call.empty()) {
            EXPECT_TRUE(made.empty()) << testing::PrintToString(made);
        } else {
            EXPECT_EQ(made, std::vector<std::string>{c.call});
        }
        kit::headless::clear_keys();
    }
}

TEST_F(MenuTest, EditorCommandsNeedAnEditor) {
    for (const int number : {602, 603}) {
        pending_calls.clear();
        choose(number);
        EXPECT_EQ(dispatch(), 0);
        EXPECT_EQ(pending_calls, std::vector<std::string>{"ask_editor"}) << number;
    }
}

TEST_F(MenuTest, CategoryCommands) {
    // 102: the new category AB.
    choose(102);
    kit::headless::push_text("Clients\r");
    EXPECT_EQ(dispatch(), 0);
    EXPECT_EQ(category_text("AB").substr(0, 3), "AB:");

    // 101: the pick list; AB's entry is the second; the result is the change.
    choose(101);
    look_then_key(kit::KEY_DOWN);
    kit::headless::push_key(kit::KEY_ENTER);
    EXPECT_EQ(dispatch(), -2);
    EXPECT_EQ(current_category, "AB");
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_NE(joined(screens[0]).find("Choose new category"), std::string::npos);

    // 101 left with Esc changes nothing.
    choose(101);
    kit::headless::push_key(kit::KEY_ESC);
    EXPECT_EQ(dispatch(), 0);
    EXPECT_EQ(current_category, "AB");

    // 103: its own pick list.
    screens.clear();
    choose(103);
    look_then_key(kit::KEY_ESC);
    EXPECT_EQ(dispatch(), 0);
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_NE(joined(screens[0]).find("Choose category to delete"), std::string::npos);
}

TEST_F(MenuTest, CalendarAndInfo) {
    choose(605);
    look_then_key(kit::KEY_ESC);
    EXPECT_EQ(dispatch(), 0);
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_NE(joined(screens[0]).find("Enter Month - MM or MM/YY for calendar."), std::string::npos);

    screens.clear();
    choose(702);
    look_then_key('q');
    const int open_before = kit::headless::open_window_count();
    EXPECT_EQ(dispatch(), 0);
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
    EXPECT_EQ(dispatch(), -1);
    choose(701);
    EXPECT_EQ(dispatch(), -1);

    exit_confirm = 1;
    kit::headless::push_key(kit::KEY_ESC);
    look_then_key('n');
    kit::headless::push_key(kit::KEY_ENTER);
    EXPECT_EQ(dispatch(), 0);
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_NE(joined(screens[0]).find("Do you wish to Exit KIVEL?"), std::string::npos);

    choose(701);
    kit::headless::push_pause();   // the question drops keys typed ahead
    kit::headless::push_text("y\r");
    EXPECT_EQ(dispatch(), -1);
}

TEST_F(MenuTest, PositionIsKeptAsShown) {
    // From the first title: Right, Down, Down, Enter is Read / Select Note.
    kit::headless::push_key(kit::KEY_RIGHT);
    kit::headless::push_key(kit::KEY_DOWN);
    kit::headless::push_key(kit::KEY_DOWN);
    kit::headless::push_key(kit::KEY_ENTER);
    EXPECT_EQ(dispatch(), 0);
    EXPECT_EQ(pending_calls, std::vector<std::string>{"read_chosen_note"});
    EXPECT_EQ(menu_position, 201);
}

TEST_F(MenuTest, WithoutCategoriesTheBarStartsWithRead) {
    writable_param_block().categories = 0;
    remove_categories_menu();
    ASSERT_EQ(menu_table.size(), 7u);
    EXPECT_STREQ(menu_table[0][0].text, "Read ");
    EXPECT_STREQ(menu_table[1][0].text, "Next Note");

    menu_position = 0;
    look_then_key(kit::KEY_ENTER);
    EXPECT_EQ(dispatch(), 0);
    EXPECT_EQ(pending_calls, std::vector<std::string>{"next_note"});
    EXPECT_EQ(menu_position, 0);
    EXPECT_EQ(screens[0][0].substr(0, 5), "Read ");

    // The numbers stay the same: shown title 6 is Quit KIVEL.
    pending_calls.clear();
    choose(606);
    EXPECT_EQ(dispatch(), 0);
    EXPECT_EQ(pending_calls, std::vector<std::string>{"run_dos_shell(Type EXIT to return to KIVEL.$_)"});
    EXPECT_EQ(menu_position, 504);
    choose(701);
    EXPECT_EQ(dispatch(), -1);
}

TEST_F(MenuTest, WriteCommandsReadTheClockAgain) {
    dos::set_test_date(1994, 3, 17);
    choose(303);
    EXPECT_EQ(dispatch(), 0);
    EXPECT_EQ(today_key, "AA031794");
    dos::set_test_date(1994, 3, 18);
    choose(203);
    EXPECT_EQ(dispatch(), 0);
    EXPECT_EQ(today_key, "AA031794");
}

}  // namespace
}  // namespace frame_test
