// The installed parameter block and the program state shared by every part
// of the program: the note directory, the current category, today's date,
// the flags of the main loop and the permanent windows. Below the note,
// category, date, search and phone parts; above the window layer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/note_name.h"
#include "core/param_block.h"

// ---------------------------------------------------------------- program state
struct TodayDate {
    int16_t year = 0;          // four digits
    int16_t year2 = 0;         // two digits
    int16_t month = 0;
    int16_t day = 0;
    std::string text;          // "%02d/%02d/%04d" month, day, year
};

constexpr std::size_t BASE_DIR_MAX = 123;

extern std::string base_dir;           // e.g. "C:\NOTES\"
extern int16_t base_dir_len;
extern int16_t base_dir_drive;         // A = 0
extern std::string base_dir_path;      // "\NOTES", the root stays "\"
extern int16_t startup_drive;
extern std::string current_category;   // "**" or two capital letters
extern int16_t only_if_due;
extern int16_t due_today;
extern int16_t redisplay_requested;
extern TodayDate today_date;
extern std::string today_key;          // "AA" + "%02d%02d%02d" month, day, two-digit year
extern int note_list_window;
extern int note_window;
extern int title_window;
extern int category_line_window;       // opened by the first category line, then kept
extern std::string editor_path;        // room for 40
extern std::string editor_before;      // room for 50
extern std::string editor_after;       // room for 50
extern int16_t exit_confirm;
extern int16_t auto_delete;

// Every variable above back to its value at program start (tests start
// each case from here). The parameter block is left as it is.
void reset_program_state();

// What the dispatcher and the commands it calls tell the main loop.
constexpr int COMMAND_STAY = 0;
constexpr int COMMAND_LEAVE = -1;
constexpr int COMMAND_NEW_CATEGORY = -2;

// The error box for a note directory that is gone, then the end (code 1).
[[noreturn]] void base_dir_missing();
// The host directory base_dir names, for messages (also when it is missing).
std::string base_dir_host();

// Reads the clock, checks the year and updates today_date and today_key;
// ends the program with code 1 when the year cannot be right. Returns the
// date text.
std::string check_system_date();
