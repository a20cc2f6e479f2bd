// The program state: every shared variable lives here, with its one reset.
#include "core/core.h"

#include <cstdio>

#include "kit/kit.h"
#include "ui/ui.h"

std::string base_dir;
int16_t base_dir_len = 0;
int16_t base_dir_drive = 0;
std::string base_dir_path;
int16_t startup_drive = 0;
std::string current_category = "**";
int16_t only_if_due = 0;
int16_t due_today = 0;
int16_t redisplay_requested = 0;
dos::Date today_date;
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
    today_date = dos::Date{};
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
    fatal_error(11, 11, "Base directory (" + base_dir_path + ") not found.", 0);
}

std::string date_text(const dos::Date& date) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", date.month, date.day, date.year);
    return text;
}

std::string check_system_date() {
    dos::Date now = dos::get_date_time().date;
    if (now.year < 1900) now.year += 1900;
    if (now.year < NOTE_YEAR_FIRST) now.year += 100;
    if (now.year < NOTE_YEAR_FIRST) fatal_error(12, 12, "System date is not correct.", 0);
    today_date = now;
    today_key = note_key("AA", now.month, now.day, now.year);
    return date_text(today_date);
}
