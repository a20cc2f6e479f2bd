// The main menu: its table with the help text of every item, and the
// dispatcher that runs the bar once and calls the chosen command through
// the command table.
#include "dates/dates.h"
#include "frame/frame.h"
#include "core/core.h"
#include "kit/kit.h"
#include "ui/ui.h"

namespace frame {

namespace {

using ui::MenuEntry;

const MenuEntry titles[] = {
    {"Categories ", ""}, {"Read ", ""}, {"Write ", ""}, {"Search ", ""},
    {"Phone ", ""}, {"Other ", ""}, {"Quit KIVEL", ""}, {"", ""},
};

const MenuEntry categories_items[] = {
    {"Choose new category",
     "This selection allows you to pick a new \n"
     "category of notes to display.  Categories may \n"
     "be used to separate notes for individual users,\n"
     "for different clients, or for different types \n"
     "of tasks."},
    {"Add a category",
     "You may add a category to the list of those \n"
     "recognized by KIVEL simply by making this selection.\n"
     "You will be asked to provide the category name and\n"
     "information about the category."},
    {"Delete a category",
     "You may remove one of the existing \n"
     "categories by making this selection.  A menu of the \n"
     "existing categories will be displayed for you to \n"
     "choose from."},
    {"", ""},
};

const MenuEntry read_items[] = {
    {"Next Note",
     "KIVEL will locate the next date with a reminder \n"
     "note written and display that note for you to read.\n"
     "If there are no notes for dates later than the currently \n"
     "displayed one, the displayed note remains unchanged."},
    {"Previous Note",
     "KIVEL will locate the note for the nearest date \n"
     "before the currently displayed reminder note and \n"
     "display it for you to read.  If there is no previous \n"
     "note, the display remains unchanged."},
    {"Select Note",
     "KIVEL allows you to choose a note to read.\n"
     "The dates of all existing notes are shown in a menu\n"
     "for you to pick from.  The characters \"vvvv\" at the\n"
     "bottom of the screen or \"^^^^\" at the top indicate\n"
     "that there are more entries above or below those\n"
     "currently displayed.  Use PgUp and PgDn to see the\n"
     "additional entries."},
    {"", ""},
};

const MenuEntry write_items[] = {
    {"Select Date",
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
    {"Range of Dates",
     "KIVEL allows you to specify a range of dates that the note is\n"
     "to apply to.  You will be prompted to provide two dates in any\n"
     "form accepted by KIVEL (e.g. MM/DD, +15, MO, Apr 14).  The note \n"
     "text will be added to the notes for each date in the range."},
    {"Copy a Note",
     "You may copy the contents of another day's note as the text\n"
     "of the next note that you write.  You will be prompted to\n"
     "provide a date for the note to copy (RETURN will copy the\n"
     "last note written).  You may then select a date or range of\n"
     "dates to write to in the normal fashion."},
    {"", ""},
};

const MenuEntry search_items[] = {
    {"Note Search",
     "This displays notes containing the text that\n"
     "you choose.  Search strings may be a single string\n"
     "or two substrings and a relationship indicator.\n"
     "Examples:\n"
     "   str1 .OR.  str2  - either string or both\n"
     "   str1 .AND. str2  - both strings\n"
     "   str1 .XOR. str2  - either string, not both\n"
     "   str1 .NOT. str2  - str1 but not str2"},
    {"Phone List Search",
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
    {"", ""},
};

const MenuEntry phone_items[] = {
    {"Search Phone List",
     "This selection searches the phone list for\n"
     "references to text of your choice.  All phone\n"
     "list entries that contain the text in any\n"
     "part of the entry are displayed.\n"
     "Search strings may be a single string or\n"
     "two substrings and a relationship.\n"
     "that number to be dialed."},
    {"Name Search",
     "This selection searches the name fields\n"
     "in the phone list for references to text of\n"
     "your choice.  All phone list entries whose\n"
     "name field contains the text are displayed.\n"
     "Search strings may be a single string or\n"
     "two substrings and a relationship.\n"
     "that number to be dialed."},
    {"Info Search",
     "This selection searches the info fields\n"
     "in the phone list for references to text of\n"
     "your choice.  All phone list entries whose\n"
     "info field contains the text are displayed.\n"
     "Search strings may be a single string or\n"
     "two substrings and a relationship.\n"
     "Optionally, selecting an entry causes\n"
     "that number to be dialed."},
    {"Browse Phone List",
     "This selection displays the Phone List\n"
     "entries one at a time.  Pressing D causes\n"
     "the number to be dialed."},
    {"Add to Phone List",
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
    {"Edit Phone List",
     "This allows you to use your text editor\n"
     "to make changes in the Phone List file."},
    {"", ""},
};

const MenuEntry other_items[] = {
    {"Delete a Note",
     "KIVEL allows you to specify the date for a note to be deleted.\n"
     "The note date is selected from a menu."},
    {"Edit a Note",
     "KIVEL allows you to use your own text editor to edit the\n"
     "contents of a note.  The first time you attempt to access\n"
     "your editor through KIVEL, you will be asked to provide the\n"
     "file specification and calling conventions for the editor.  The\n"
     "note to be edited is chosen from a menu.  Editor call information\n"
     "is stored in file \\EDPARM.FIL."},
    {"Text Editor",
     "KIVEL allows you to edit any file and return to managing\n"
     "reminder notes.  The first time that you use your text\n"
     "editor you will be asked to provide its file specification\n"
     "and calling conventions.  Editor call information is\n"
     "stored in file \\EDPARM.FIL."},
    {"Print Notes",
     "KIVEL allows you to write the notes for any date\n"
     "to a file or to your printer.  You will be prompted to\n"
     "provide the note date and the destination file name.\n"
     "Entering a file name of PRN will send the output to\n"
     "the printer."},
    {"Calendar Display",
     "A calendar for any selected month may be\n"
     "displayed.  Enter a month number or a month and a\n"
     "year and that month will be displayed.  If the\n"
     "year is omitted, the next occurrence of that \n"
     "month will be displayed."},
    {"System Access",
     "You may temporarily return to the DOS prompt to execute\n"
     "any programs that you like.  This should not be used to\n"
     "execute other control programs that in turn execute \n"
     "programs (e.g. DOSSHELL, WINDOWS, etc.).  This can cause\n"
     "you to run out of memory or files.  When you are ready to\n"
     "return to KIVEL, just type EXIT."},
    {"", ""},
};

const MenuEntry quit_items[] = {
    {"Quit",
     "This selection terminates KIVEL and returns you to DOS"},
    {"Info",
     "This displays KIVEL publisher information."},
    {"", ""},
};

ui::MenuTable full_table() {
    return {titles, categories_items, read_items, write_items, search_items,
            phone_items, other_items, quit_items};
}

}  // namespace

void reset_menu_table(core::MenuState& menu) { menu.menu_table = full_table(); }

void remove_categories_menu(core::MenuState& menu) {
    ui::MenuTable& table = menu.menu_table;
    if (table.size() < 2 || table[0] != titles) return;
    table[0] = titles + 1;
    table.erase(table.begin() + 1);
}

int confirm_exit(core::Session& s) {
    if (!s.core.exit_confirm) return core::COMMAND_LEAVE;
    return ui::ask_yes_no(8, 14, "Do you wish to Exit KIVEL?") ? core::COMMAND_LEAVE : core::COMMAND_STAY;
}

void show_info_window() {
    ui::WindowGuard info{ui::open_framed_window(
        {12, 40, ui::ATTR_NOTICE, 6, 0, kit::BORDER_DOUBLE, "KIVEL Info", ui::ATTR_PROMPT})};
    const int w = info.handle;
    if (w < 0) return;
    kit::print_at(w, 1, 5, "KIVEL is published by:");
    kit::print_at(w, 2, 10, "The KIVEL project");
    kit::print_at(w, 3, 10, "Daily reminders for");
    kit::print_at(w, 4, 10, "text terminals");
    kit::print_at(w, 5, 10, "Free to use, copy and");
    kit::print_at(w, 6, 10, "share");
    kit::print_at(w, 8, 5, "Comments are always welcome.");
    kit::print_at_attr(w, 11, 2, ui::ATTR_NOTE, "PRESS ANY KEY TO CONTINUE");
    kit::read_key();
}

int dispatch(core::Session& s, std::span<const Command> commands) {
    if (s.ui.mouse_state < 0) ui::start_mouse(s.ui);
    int16_t& position = s.menu.menu_position;
    const int c = ui::run_menu_bar(0, 1, 0, ui::ATTR_BAR, ui::ATTR_HIGHLIGHT, s.menu.menu_table, &position, 0,
                                   ui::mouse_idle(s.ui));
    // A failing bar leaves as Esc would, so the loop never spins on it.
    if (c <= 0) return confirm_exit(s);
    int title = c / 100;
    const int item = c % 100;
    position = static_cast<int16_t>((item - 1) * 100 + (title - 1));
    if (core::param_categories() == 0) ++title;
    if (title == 3) dates::check_system_date(s.core);
    return run_command(s, commands, title * 100 + item);
}

}  // namespace frame
