// The main menu table and the dispatcher, driven through the real menu bar.
#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "category/category.h"
#include "frame_fixture.h"
#include "notes/notes.h"

namespace frame_test {
namespace {

// Each test queues keys first and then calls dispatch, which reads them through the menu bar and
// returns the result of the chosen command. The tests replace the fixture's commands table when
// they want to see which row was reached without running the real command.
class MenuTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        start_main_screen();
    }
};

// The help text of the program's item with that label.
std::string_view help_of(std::string_view label) {
    // Labels are compared whole and the first match wins, so a label has to be unique in the table
    // for its help to be found.
    for (const Command& row : program_commands())
        if (row.label == label) return row.help;
    // A missing label is recorded as a failure without stopping the test; the empty text returned
    // then fails the caller's comparison too.
    ADD_FAILURE() << "no item " << label;
    return {};
}

// Every title and item label, in the order the bar shows them.
TEST_F(MenuTest, TableLabels) {
    // The order matters as much as the texts: other tests rely on a row's index, such as 8 for
    // "Copy a Note" and 24 for "Info". Each row repeats the title it belongs to, and rows with the
    // same title stand together.
    const std::vector<std::pair<std::string, std::string>> items = {
        {"Categories ", "Choose new category"},
        {"Categories ", "Add a category"},
        {"Categories ", "Delete a category"},
        {"Read ", "Next Note"},
        {"Read ", "Previous Note"},
        {"Read ", "Select Note"},
        {"Write ", "Select Date"},
        {"Write ", "Range of Dates"},
        {"Write ", "Copy a Note"},
        {"Search ", "Note Search"},
        {"Search ", "Phone List Search"},
        {"Phone ", "Search Phone List"},
        {"Phone ", "Name Search"},
        {"Phone ", "Info Search"},
        {"Phone ", "Browse Phone List"},
        {"Phone ", "Add to Phone List"},
        {"Phone ", "Edit Phone List"},
        {"Other ", "Delete a Note"},
        {"Other ", "Edit a Note"},
        {"Other ", "Text Editor"},
        {"Other ", "Print Notes"},
        {"Other ", "Calendar Display"},
        {"Other ", "System Access"},
        {"Quit KIVEL", "Quit"},
        {"Quit KIVEL", "Info"},
    };
    const auto rows = program_commands();
    // This has to stop the test on a mismatch, because the loop below indexes rows by the length
    // of items.
    ASSERT_EQ(rows.size(), items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(rows[i].title, items[i].first) << i;
        EXPECT_EQ(rows[i].label, items[i].second) << i;
        EXPECT_GT(rows[i].help.size(), 20u) << items[i].second;
        EXPECT_NE(rows[i].run, nullptr) << items[i].second;
    }
    // The bar shows the titles in that order.
    look_then_key(kit::KEY_ESC);
    EXPECT_EQ(dispatch(s, commands), COMMAND_LEAVE);
    ASSERT_EQ(screens.size(), 1u);
    // The bar shows each title once, however many rows carry it. "Categories " has 11 characters
    // and two more blanks follow, so "Read" starts at column 13; the whole bar comes to 64
    // characters.
    EXPECT_EQ(screens[0][0].substr(0, 64), "Categories   Read   Write   Search   Phone   Other   Quit KIVEL ");
}

TEST_F(MenuTest, HelpTextsKeepTheirLineBreaksAndQuotes) {
    EXPECT_EQ(help_of("Quit"), "This selection terminates KIVEL and returns you to DOS");
    EXPECT_EQ(help_of("Select Note"), "KIVEL allows you to choose a note to read.\n"
                                      "The dates of all existing notes are shown in a menu\n"
                                      "for you to pick from.  The characters \"vvvv\" at the\n"
                                      "bottom of the screen or \"^^^^\" at the top indicate\n"
                                      "that there are more entries above or below those\n"
                                      "currently displayed.  Use PgUp and PgDn to see the\n"
                                      "additional entries.");
    EXPECT_NE(help_of("Edit a Note").find("stored in file \\EDPARM.FIL."), std::string::npos);
}

// A table whose every row notes the label it was reached by; the result of
// "Copy a Note" is the change of category, to show that it goes back.
std::string_view reached;
// A handler is given only the session and not the row that led to it, so the row number is built
// in as a template argument. Every row thereby gets a function of its own: note_row<8> records
// "Copy a Note" and returns COMMAND_NEW_CATEGORY.
template <std::size_t N>
int note_row(core::Session&) {
    reached = program_commands()[N].label;
    return reached == "Copy a Note" ? COMMAND_NEW_CATEGORY : COMMAND_STAY;
}
// Expands the index sequence into one Command per row, keeping the program's title, label and help
// and replacing only the handler. The menu built from the copy therefore looks the same as the
// real one.
template <std::size_t... N>
std::array<Command, sizeof...(N)> recording(std::index_sequence<N...>) {
    const auto rows = program_commands();
    return {Command{rows[N].title, rows[N].label, note_row<N>, rows[N].help}...};
}
// The 25 has to match the size of the program's table. A larger number would index past its end,
// and a smaller one would leave the last rows out; EveryItemReachesItsRowAndItsResultGoesBack
// compares the two sizes before it uses the rows.
const auto recording_rows = recording(std::make_index_sequence<25>{});

TEST_F(MenuTest, EveryItemReachesItsRowAndItsResultGoesBack) {
    ASSERT_EQ(program_commands().size(), recording_rows.size());
    commands = recording_rows;
    for (const Command& row : recording_rows) {
        SCOPED_TRACE(row.label);
        // Cleared for every row, so that a label left by the previous round cannot pass for this
        // one.
        reached = {};
        choose(row.label);
        EXPECT_EQ(dispatch(s, commands), row.label == "Copy a Note" ? COMMAND_NEW_CATEGORY : COMMAND_STAY);
        EXPECT_EQ(reached, row.label);
        // An empty queue shows that dispatch used up exactly the keys choose had queued; a
        // leftover key would be read by the next round.
        EXPECT_EQ(kit::headless::keys_left(), 0u);
    }
}

TEST_F(MenuTest, ATableOfItsOwnIsTheWholeMenu) {
    // Row 24 is "Info", the last of the table. As the only row it becomes the first item of the
    // first title, so a single Enter reaches it.
    const Command only_info[] = {recording_rows[24]};
    commands = only_info;
    reached = {};
    look_then_key(kit::KEY_ENTER);
    EXPECT_EQ(dispatch(s, commands), COMMAND_STAY);
    EXPECT_EQ(reached, "Info");
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(screens[0][0].substr(0, 12), "Quit KIVEL  ");
    EXPECT_EQ(text_at(screens[0], 1, 0).substr(0, 6), "#Info#");
}

TEST_F(MenuTest, CategoryCommands) {
    // The new category AB.
    choose("Add a category");
    kit::headless::push_text("Clients\r");
    // The numbers here are the dispatcher's results: 0 stays in the menu, -1 leaves the program
    // and -2 reports a change of category, on which the main loop starts a new pass.
    EXPECT_EQ(dispatch(s, commands), 0);
    EXPECT_EQ(category::category_text(s.category, "AB").substr(0, 3), "AB:");

    // The pick list; AB's entry is the second; the result is the change.
    choose("Choose new category");
    // The list opens on its first entry, so one Down reaches AB. The screen is recorded before
    // that key is taken and shows the list as it opened.
    look_then_key(kit::KEY_DOWN);
    kit::headless::push_key(kit::KEY_ENTER);
    EXPECT_EQ(dispatch(s, commands), -2);
    EXPECT_EQ(s.core.current_category, "AB");
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_NE(joined(screens[0]).find("Choose new category"), std::string::npos);

    // Left with Esc it changes nothing.
    choose("Choose new category");
    kit::headless::push_key(kit::KEY_ESC);
    EXPECT_EQ(dispatch(s, commands), 0);
    EXPECT_EQ(s.core.current_category, "AB");

    // Deleting has its own pick list.
    screens.clear();
    choose("Delete a category");
    look_then_key(kit::KEY_ESC);
    EXPECT_EQ(dispatch(s, commands), 0);
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_NE(joined(screens[0]).find("Choose category to delete"), std::string::npos);
}

TEST_F(MenuTest, CalendarAndInfo) {
    choose("Calendar Display");
    look_then_key(kit::KEY_ESC);
    EXPECT_EQ(dispatch(s, commands), 0);
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_NE(joined(screens[0]).find("Enter Month - MM or MM/YY for calendar."), std::string::npos);

    screens.clear();
    choose("Info");
    look_then_key('q');
    // Counted before the command runs, to show that the Info window is closed again by the time
    // dispatch returns.
    const int open_before = kit::headless::open_window_count();
    EXPECT_EQ(dispatch(s, commands), 0);
    EXPECT_EQ(kit::headless::open_window_count(), open_before);
    ASSERT_EQ(screens.size(), 1u);
    // From here on s is the captured screen and hides the fixture's session of the same name; s[5]
    // is a screen row, counted from 0.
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
    choose("Quit");
    EXPECT_EQ(dispatch(s, commands), -1);

    s.settings.exit_confirm = 1;
    kit::headless::push_key(kit::KEY_ESC);
    look_then_key('n');
    // Answering n and Enter turns the exit down: dispatch returns 0, and the main loop would carry
    // on.
    kit::headless::push_key(kit::KEY_ENTER);
    EXPECT_EQ(dispatch(s, commands), 0);
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_NE(joined(screens[0]).find("Do you wish to Exit KIVEL?"), std::string::npos);

    choose("Quit");
    kit::headless::push_pause();  // the question drops keys typed ahead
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
    EXPECT_EQ(reached, "Select Note");
    EXPECT_EQ(s.menu.menu_place, (ui::MenuPlace{1, 2}));
}

TEST_F(MenuTest, WithoutCategoriesTheBarStartsWithRead) {
    s.settings.categories = false;
    const std::vector<ui::MenuItem> shown = shown_menu(s.settings, commands);
    // Hiding the three Categories rows leaves 22 of the 25.
    ASSERT_EQ(shown.size(), 22u);
    EXPECT_EQ(shown[0].title, "Read ");
    EXPECT_EQ(shown[0].label, "Next Note");

    commands = recording_rows;
    // The stored place is where the bar opens, so it is put back to the start to make Enter choose
    // the first item shown. That item is row 3 of the full table, so the dispatcher has to allow
    // for the hidden rows when it looks up the handler.
    s.menu.menu_place = ui::MenuPlace{};
    look_then_key(kit::KEY_ENTER);
    EXPECT_EQ(dispatch(s, commands), 0);
    EXPECT_EQ(reached, "Next Note");
    EXPECT_EQ(s.menu.menu_place, (ui::MenuPlace{0, 0}));
    EXPECT_EQ(screens[0][0].substr(0, 5), "Read ");

    // The places are those shown: Other is the fifth title.
    choose("System Access");
    EXPECT_EQ(dispatch(s, commands), 0);
    EXPECT_EQ(reached, "System Access");
    // System Access is the sixth item of Other, hence 5; with Categories shown, Other would be
    // title 5 instead of 4.
    EXPECT_EQ(s.menu.menu_place, (ui::MenuPlace{4, 5}));
}

TEST_F(MenuTest, WriteCommandsReadTheClockAgain) {
    // The program's own rows: Esc at the first date prompt reads no date.
    dos::set_test_date(1994, 3, 17);
    for (const char* label : {"Select Date", "Range of Dates"}) {
        SCOPED_TRACE(label);
        // An empty key can only be filled by the command itself. The new key ends in month, day
        // and two-digit year, so March 17, 1994 gives 031794.
        s.core.today_key.clear();
        choose(label);
        kit::headless::push_key(kit::KEY_ESC);
        EXPECT_EQ(dispatch(s, commands), 0);
        EXPECT_EQ(s.core.today_key, "AA031794");
    }
    // Copy a Note reads it before its pick list (Esc there).
    dos::set_test_date(1994, 3, 18);
    // The pick list needs a note to offer, so one is written and check_notes is called before the
    // command is chosen.
    write_file(notes / "AA031894.NT1", "Note\r\n");
    notes::check_notes(s);
    choose("Copy a Note");
    kit::headless::push_key(kit::KEY_ESC);
    EXPECT_EQ(dispatch(s, commands), 0);
    EXPECT_EQ(s.core.today_key, "AA031894");
    // Reading does not.
    dos::set_test_date(1994, 3, 19);
    choose("Next Note");
    EXPECT_EQ(dispatch(s, commands), 0);
    // The clock already says March 19, but the key still holds the 18th from Copy a Note.
    EXPECT_EQ(s.core.today_key, "AA031894");
    EXPECT_EQ(kit::headless::keys_left(), 0u);
}

TEST_F(MenuTest, NoteCommandsOfTheProgramTable) {
    // Select Date: "New Note Date", the note, Enter for priority C.
    dos::set_test_date(1994, 3, 17);
    screens.clear();
    choose("Select Date");
    // The text answers the prompts in turn: the date, one line of note, an empty line to end it
    // and an empty priority. The date has no year and gets that of the clock, and the default
    // priority C becomes the extension NT3.
    look_then_text("3/20\rDentist\r\r\r");
    EXPECT_EQ(dispatch(s, commands), COMMAND_STAY);
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_NE(joined(screens[0]).find("New Note Date"), std::string::npos);
    EXPECT_EQ(test_files::read_file(notes / "AA032094.NT3"), "Dentist\r\n...\r\n");
    EXPECT_EQ(s.core.redisplay_requested, 1);

    // Range of Dates: "First Note Date", "Last Note Date"; Esc at the second
    // writes nothing.
    screens.clear();
    choose("Range of Dates");
    kit::headless::push_text("3/21\r");
    look_then_key(kit::KEY_ESC);
    EXPECT_EQ(dispatch(s, commands), COMMAND_STAY);
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_NE(joined(screens[0]).find("Last Note Date"), std::string::npos);
    EXPECT_FALSE(fs::exists(notes / "AA032194.NT3"));
    choose("Range of Dates");
    // Both ends belong to the range, so 3/21 to 3/22 writes two files with the same text. The b
    // picks priority B and with it the extension NT2.
    kit::headless::push_text("3/21\r3/22\rRange\r\rb\r");
    EXPECT_EQ(dispatch(s, commands), COMMAND_STAY);
    EXPECT_EQ(test_files::read_file(notes / "AA032194.NT2"), "Range\r\n...\r\n");
    EXPECT_EQ(test_files::read_file(notes / "AA032294.NT2"), "Range\r\n...\r\n");
    EXPECT_EQ(kit::headless::keys_left(), 0u);
}

}  // namespace
}  // namespace frame_test
