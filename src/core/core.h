// The program's session, the state every part of the program shares: the
// note directory, the current category and note, today's date, the
// permanent windows, the editor texts, the flags of the main loop, the note
// index and the category list. The frame makes one Session for a run and
// hands it to every command; a test makes a fresh one. Below the note,
// category, date, search and phone parts; above the window layer.
//
// Errors: nothing here shows anything or ends the program; what can fail
// says so in its result.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/note_name.h"
#include "core/settings.h"
#include "dos/dos.h"
#include "ui/ui.h"

namespace core {

// ---------------------------------------------------------------- the parts of the session
// core/: where the notes are, what is shown, the windows that stay, the
// editor, and the flags of the main loop.
struct State {
    std::string base_dir;  // e.g. "C:\NOTES\"
    int base_dir_len = 0;
    int base_dir_drive = 0;     // A = 0
    std::string base_dir_path;  // "\NOTES", the root stays "\"
    int startup_drive = 0;
    std::string current_category = std::string(ALL_CATEGORIES);  // or two capital letters
    dos::Date today_date;
    std::string today_key;  // "AA" + "%02d%02d%02d" month, day, two-digit year
    int note_list_window = 0;
    int note_window = 0;
    int title_window = 0;
    int category_line_window = 0;  // opened by the first category line, then kept
    int calendar_window = 0;       // open while a calendar is shown
    std::string editor_path;       // room for 40
    std::string editor_before;     // room for 50
    std::string editor_after;      // room for 50
    bool only_if_due = false;      // "/N": start only when a note is due today
    bool due_today = false;
    bool redisplay_requested = false;
};

// category/: the list of kivel.cat as the file holds it. Word n is 0 for a
// free slot, else n * 40 + 1: where its text starts in the pool.
constexpr int CATEGORY_SLOTS = 200;
constexpr int CATEGORY_TEXT = 40;
struct CategoryList {
    std::array<uint16_t, CATEGORY_SLOTS> offsets{};
    std::array<char, CATEGORY_SLOTS*(CATEGORY_TEXT + 1)> pool{};
};

// What the note window shows: the notes of a date (today's at start-up,
// or one note's date) and the names and bytes of that date's notes then,
// so that after a command that changed them it shows them as they now are.
struct ShownDate {
    bool any = false;  // false: no date (a search result, say)
    dos::Date date;    // as note names hold it
    dos::Date title;   // as the window's title shows it
    std::string notes;
};

// notes/: the note index (the current category's notes, sorted, at most 99),
// the note shown, the printer's page and what the note window shows.
struct NotesState {
    std::vector<NoteName> note_index;
    int current_note = 0;
    int printed_lines = 0;  // on the current page, kept from one print to the next
    // A note typed while another program held the note directory, and not
    // written: the next note entry offers it again.
    std::vector<std::string> kept_note;
    int kept_note_priority = 0;
    ShownDate shown;
};

// search/: the most bytes a search collects before it reports that memory
// ran out (tests lower it).
struct SearchState {
    std::size_t search_memory_limit = std::size_t{64} << 20;
};

// frame/: where the menu bar opens: the item last chosen, or the title it
// was left at.
struct MenuState {
    ui::MenuPlace menu_place;
};

struct Session {
    Settings settings;  // the run's, fixed at start-up
    ui::State ui;
    State core;
    CategoryList category;
    NotesState notes;
    SearchState search;
    MenuState menu;
};

// ---------------------------------------------------------------- today
// "%02d/%02d/%04d": month, day and year, as today's date is shown.
std::string date_text(const dos::Date& date);
// Today from the clock, its year read as the note names' rule allows
// (two digits, a missing century); nullopt when it cannot be right.
std::optional<dos::Date> read_today();
// today_date and today_key for that date.
void set_today(State& state, const dos::Date& today);

// ---------------------------------------------------------------- the note directory
// The message of the error box that ends the program when the note
// directory is gone.
std::string base_dir_missing(const State& state);
// The host directory base_dir names, for messages (also when it is missing).
std::string base_dir_host(const State& state);

// ---------------------------------------------------------------- commands
// What the dispatcher and the commands it calls tell the main loop.
constexpr int COMMAND_STAY = 0;
constexpr int COMMAND_LEAVE = -1;
constexpr int COMMAND_NEW_CATEGORY = -2;

}  // namespace core
