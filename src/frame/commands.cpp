// The command table: the main menu as one table, a row per item with the
// title it stands under, its label, the function that runs it and its help
// text, in the order the bar shows them.
#include "category/category.h"
#include "core/core.h"
#include "dates/dates.h"
#include "frame/frame.h"
#include "notes/notes.h"
#include "phone/phone.h"
#include "search/search.h"
#include "ui/ui.h"

namespace frame {

namespace {

// Holds the main menu as constant data, pairing each label with a function that takes the session
// and returns a code telling the main loop to stay, leave or change category. Functions whose own
// return code matters stand in their rows directly. The others go through stay or with_today,
// which drop the result and return COMMAND_STAY. program_commands hands the rows out as a span,
// the default table for shown_menu, dispatch and run_main_loop. The order of the rows is therefore
// also the order of the titles and items on screen.
constexpr std::string_view TITLE_READ = "Read ";
// The trailing space is part of the title. Rows belong together by this text, so "Write" without
// the space would be a different string; using the constant in each row keeps the spelling alike.
// The Categories title is not in this list because it is declared in frame.h, where shown_menu
// leaves it out for settings without categories.
constexpr std::string_view TITLE_WRITE = "Write ";
constexpr std::string_view TITLE_SEARCH = "Search ";
constexpr std::string_view TITLE_PHONE = "Phone ";
constexpr std::string_view TITLE_OTHER = "Other ";
// Heads two rows at the end of the table, Quit and Info. Of these two, Quit alone can end the main
// loop: confirm_exit stands in its row directly and answers COMMAND_LEAVE or COMMAND_STAY, while
// show_info_window is wrapped in stay and so leads back to the menu.
constexpr std::string_view TITLE_QUIT = "Quit KIVEL";

// A write command reads the clock first: the dates it takes are checked
// against the day it runs on, which the menu may have waited into.
template <auto F>
int with_today(core::Session& s) {
    // Runs at each choice of a write command, not once at start-up, and has to come before F. F is
    // where dates are asked for, and entries such as "+7", "Tu" or "23" mean something only in
    // relation to the current day, so a check made after F would come too late for them.
    dates::check_system_date(s.core);
    // F is a template argument, so each instantiation is an ordinary function whose address fits
    // Command::run, with nothing stored at run time. Unlike stay, which also accepts functions
    // without parameters, this passes the session unconditionally, so an F that cannot take it
    // does not compile. A result of F is dropped.
    F(s);
    // The main loop gets the same answer however F ended, so a write that was given up or failed
    // does not leave the program. A write command that had to leave or switch category would need
    // its own return code and a wrapper that passes it on.
    return core::COMMAND_STAY;
}

// Each row gives title, label, function and help in the order of the fields of Command. Choosing
// "Next Note", for example, calls stay<notes::next_note>, which runs next_note on the session and
// returns COMMAND_STAY. Keep the rows of one title together and place new ones where the bar
// should show them. Adjacent literals join into one help text, so each screen line needs its own
// "\n", and a comma belongs only after the last piece. "Phone List Search" and "Search Phone List"
// run the same function, so a change to it shows under both titles.
constexpr Command program_rows[] = {
    {CATEGORIES_TITLE, "Choose new category", category::choose_new_category,
     "This selection allows you to pick a new \n"
     "category of notes to display.  Categories may \n"
     "be used to separate notes for individual users,\n"
     "for different clients, or for different types \n"
     "of tasks."},
    {CATEGORIES_TITLE, "Add a category", stay<category::add_category>,
     "You may add a category to the list of those \n"
     "recognized by KIVEL simply by making this selection.\n"
     "You will be asked to provide the category name and\n"
     "information about the category."},
    {CATEGORIES_TITLE, "Delete a category", stay<notes::delete_category_and_notes>,
     "You may remove one of the existing \n"
     "categories by making this selection.  A menu of the \n"
     "existing categories will be displayed for you to \n"
     "choose from."},
    {TITLE_READ, "Next Note", stay<notes::next_note>,
     "KIVEL will locate the next date with a reminder \n"
     "note written and display that note for you to read.\n"
     "If there are no notes for dates later than the currently \n"
     "displayed one, the displayed note remains unchanged."},
    {TITLE_READ, "Previous Note", stay<notes::previous_note>,
     "KIVEL will locate the note for the nearest date \n"
     "before the currently displayed reminder note and \n"
     "display it for you to read.  If there is no previous \n"
     "note, the display remains unchanged."},
    {TITLE_READ, "Select Note", stay<notes::read_chosen_note>,
     "KIVEL allows you to choose a note to read.\n"
     "The dates of all existing notes are shown in a menu\n"
     "for you to pick from.  The characters \"vvvv\" at the\n"
     "bottom of the screen or \"^^^^\" at the top indicate\n"
     "that there are more entries above or below those\n"
     "currently displayed.  Use PgUp and PgDn to see the\n"
     "additional entries."},
    {TITLE_WRITE, "Select Date", with_today<notes::write_for_selected_date>,
     "KIVEL allows you to specify the date for the note that you\n"
     "are about to write.  Examples of legal formats:\n"
     "   12/4/1994\n"
     "   11/13\n"
     "   Tu  (short for Tuesday)\n"
     "   April 17, 93\n"
     "   +7  (a week from now)\n"
     "   23  (the 23rd of this month)\n"
     "The month any day may be reversed by install option.\n"
     "Text, can be read from a file by entering @filespec \n"
     "as a line in the the note.  The indicated file will \n"
     "be read and its contents included."},
    {TITLE_WRITE, "Range of Dates", with_today<notes::write_for_range_of_dates>,
     "KIVEL allows you to specify a range of dates that the note is\n"
     "to apply to.  You will be prompted to provide two dates in any\n"
     "form accepted by KIVEL (e.g. MM/DD, +15, MO, Apr 14).  The note \n"
     "text will be added to the notes for each date in the range."},
    {TITLE_WRITE, "Copy a Note", with_today<notes::copy_note>,
     "You may copy the contents of another day's note as the text\n"
     "of the next note that you write.  You will be prompted to\n"
     "provide a date for the note to copy (RETURN will copy the\n"
     "last note written).  You may then select a date or range of\n"
     "dates to write to in the normal fashion."},
    {TITLE_SEARCH, "Note Search", search::note_search_command,
     "This displays notes containing the text that\n"
     "you choose.  Search strings may be a single string\n"
     "or two substrings and a relationship indicator.\n"
     "Examples:\n"
     "   str1 .OR.  str2  - either string or both\n"
     "   str1 .AND. str2  - both strings\n"
     "   str1 .XOR. str2  - either string, not both\n"
     "   str1 .NOT. str2  - str1 but not str2"},
    {TITLE_SEARCH, "Phone List Search", phone::phone_search_command<phone::PHONE_SEARCH_LINE>,
     "This selection searches the full phone list for\n"
     "references to text of your choice.  All phone\n"
     "list entries that contain the text are\n"
     "displayed.  As with the note search, the\n"
     "two related search strings may be used.\n"
     "Examples:\n"
     "   str1 .OR.  str2  - either string or both\n"
     "   str1 .AND. str2  - both strings\n"
     "   str1 .XOR. str2  - either string, not both\n"
     "   str1 .NOT. str2  - str1 but not str2"},
    {TITLE_PHONE, "Search Phone List", phone::phone_search_command<phone::PHONE_SEARCH_LINE>,
     "This selection searches the phone list for\n"
     "references to text of your choice.  All phone\n"
     "list entries that contain the text in any\n"
     "part of the entry are displayed.\n"
     "Search strings may be a single string or\n"
     "two substrings and a relationship.\n"
     "that number to be dialed."},
    {TITLE_PHONE, "Name Search", phone::phone_search_command<phone::PHONE_SEARCH_NAME>,
     "This selection searches the name fields\n"
     "in the phone list for references to text of\n"
     "your choice.  All phone list entries whose\n"
     "name field contains the text are displayed.\n"
     "Search strings may be a single string or\n"
     "two substrings and a relationship.\n"
     "that number to be dialed."},
    {TITLE_PHONE, "Info Search", phone::phone_search_command<phone::PHONE_SEARCH_INFO>,
     "This selection searches the info fields\n"
     "in the phone list for references to text of\n"
     "your choice.  All phone list entries whose\n"
     "info field contains the text are displayed.\n"
     "Search strings may be a single string or\n"
     "two substrings and a relationship.\n"
     "Optionally, selecting an entry causes\n"
     "that number to be dialed."},
    {TITLE_PHONE, "Browse Phone List", stay<phone::browse_phone_list>,
     "This selection displays the Phone List\n"
     "entries one at a time.  Pressing D causes\n"
     "the number to be dialed."},
    {TITLE_PHONE, "Add to Phone List", stay<phone::add_phone_entry>,
     "This creates a new entry in the Phone List.  The\n"
     "information for individual fields is requested\n"
     "separately.  You may also enter a file name\n"
     "preceded by an \"@\" sign in the NAME field.\n"
     "This will cause the contents of the indicated\n"
     "file to be added to the phone list.\n"
     "\n"
     "Phone list entry format:\n"
     "   name n. name 555-1212  some info about the person\n"
     "\n"
     "Phone number must be at least four characters and\n"
     "may include digits, commas, dashes, and parentheses."},
    {TITLE_PHONE, "Edit Phone List", stay<phone::edit_phone_list>,
     "This allows you to use your text editor\n"
     "to make changes in the Phone List file."},
    {TITLE_OTHER, "Delete a Note", stay<notes::delete_note>,
     "KIVEL allows you to specify the date for a note to be deleted.\n"
     "The note date is selected from a menu."},
    {TITLE_OTHER, "Edit a Note", stay<notes::edit_note_command>,
     "KIVEL allows you to use your own text editor to edit the\n"
     "contents of a note.  The first time you attempt to access\n"
     "your editor through KIVEL, you will be asked to provide the\n"
     "file specification and calling conventions for the editor.  The\n"
     "note to be edited is chosen from a menu.  Editor call information\n"
     "is stored in file \\EDPARM.FIL."},
    {TITLE_OTHER, "Text Editor", stay<notes::text_editor_command>,
     "KIVEL allows you to edit any file and return to managing\n"
     "reminder notes.  The first time that you use your text\n"
     "editor you will be asked to provide its file specification\n"
     "and calling conventions.  Editor call information is\n"
     "stored in file \\EDPARM.FIL."},
    {TITLE_OTHER, "Print Notes", stay<notes::print_notes_command>,
     "KIVEL allows you to write the notes for any date\n"
     "to a file or to your printer.  You will be prompted to\n"
     "provide the note date and the destination file name.\n"
     "Entering a file name of PRN will send the output to\n"
     "the printer."},
    {TITLE_OTHER, "Calendar Display", stay<dates::ask_calendar_month>,
     "A calendar for any selected month may be\n"
     "displayed.  Enter a month number or a month and a\n"
     "year and that month will be displayed.  If the\n"
     "year is omitted, the next occurrence of that \n"
     "month will be displayed."},
    {TITLE_OTHER, "System Access", stay<ui::system_access_command>,
     "You may temporarily return to the DOS prompt to execute\n"
     "any programs that you like.  This should not be used to\n"
     "execute other control programs that in turn execute \n"
     "programs (e.g. DOSSHELL, WINDOWS, etc.).  This can cause\n"
     "you to run out of memory or files.  When you are ready to\n"
     "return to KIVEL, just type EXIT."},
    {TITLE_QUIT, "Quit", confirm_exit, "This selection terminates KIVEL and returns you to DOS"},
    {TITLE_QUIT, "Info", stay<show_info_window>, "This displays KIVEL publisher information."},
};

}  // namespace

// The span takes its length from the array, so a new row needs no count changed anywhere. The
// array has static storage and its texts are string literals, which keeps the span and the views
// in it valid for the whole run; callers may hold on to them without copying. The rows are const
// and cannot be altered through it.
std::span<const Command> program_commands() { return program_rows; }

}  // namespace frame
