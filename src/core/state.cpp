// The program state: every shared variable lives here, with its one reset.
#include "core/core.h"

#include <cstdio>

#include "dos/dos.h"
#include "kit/kit.h"
#include "ui/ui.h"

// Keeps the program's shared variables and puts them back to their starting values in one call.
// The date check fills today_date and today_key from a single clock reading, so the two name the
// same day. The base directory functions only read these variables, to build an error text and a
// host path.
std::string base_dir;
int16_t base_dir_len = 0;
int16_t base_dir_drive = 0;
std::string base_dir_path;
int16_t startup_drive = 0;
std::string current_category = "**";
int16_t only_if_due = 0;
int16_t due_today = 0;
int16_t redisplay_requested = 0;
TodayDate today_date;
std::string today_key;
int note_list_window = 0;
int note_window = 0;
int title_window = 0;
int category_line_window = 0;
std::string editor_path;
std::string editor_before;
std::string editor_after;
int16_t exit_confirm = 0;
int16_t auto_delete = 0;

// Repeats the initial values above, "**" for the category included, so a new or changed variable
// has to be edited in both places.
void reset_program_state() {
    base_dir.clear();
    base_dir_len = 0;
    base_dir_drive = 0;
    base_dir_path.clear();
    startup_drive = 0;
    current_category = "**";
    only_if_due = 0;
    due_today = 0;
    redisplay_requested = 0;
    today_date = TodayDate{};
    today_key.clear();
    note_list_window = 0;
    note_window = 0;
    title_window = 0;
    category_line_window = 0;
    editor_path.clear();
    editor_before.clear();
    editor_after.clear();
    exit_confirm = 0;
    auto_delete = 0;
}

void base_dir_missing() {
    fatal_error_at(11, 11, "Base directory (" + base_dir_path + ") not found.", 0, base_dir_host());
}

std::string base_dir_host() {
    if (const auto host = dos::host_path(base_dir)) return *host;
    // A directory on the way is missing too: the names as the DOS path has them.
    std::string out = dos::drive_root(base_dir_drive).value_or("");
    // Appended to the drive's root, "\NOTES\OLD" becomes "/NOTES/OLD"; a drive without a root
    // leaves just that part.
    for (char c : base_dir_path) out.push_back(c == '\\' ? '/' : c);
    return out;
}

std::string check_system_date() {
    const kit::KitDate now = kit::today();
    int year = now.year;
    if (year < 1900) year += 1900;
    // A clock year of 5 is 1905 by now; if that lies before NOTE_YEAR_FIRST, it becomes 2005.
    if (year < NOTE_YEAR_FIRST) year += 100;
    if (year < NOTE_YEAR_FIRST) fatal_error(12, 12, "System date is not correct.", 0);
    today_date.year = static_cast<int16_t>(year);
    today_date.year2 = static_cast<int16_t>(two_digit_year(year));
    today_date.month = static_cast<int16_t>(now.month);
    today_date.day = static_cast<int16_t>(now.day);
    char text[32];
    // 7 March 1995 gives "03/07/1995", month first whatever the settings.
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", now.month, now.day, year);
    today_date.text = text;
    today_key = note_key("AA", now.month, now.day, year);
    return today_date.text;
}
