// The installed parameter block and the program state shared by every part
// of the program: the note directory, the current category, today's date and
// the flags of the main loop. Owned by the frame; read and set by the note,
// category, date and phone parts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// ---------------------------------------------------------------- parameter block
// 228 bytes inside the executable, between the start and end markers,
// patched in copies by setopt. Little-endian words; texts zero-terminated.
#pragma pack(push, 1)
struct ParamBlock {
    char start_marker[8];
    int16_t background_attr;
    int16_t colour_values[11];
    int16_t colour_numbers[11];
    int16_t configured;
    int16_t reserved1;
    int16_t auto_delete;
    int16_t exit_confirm;
    int16_t day_before_month;
    int16_t categories;
    int16_t dialling;
    int16_t com_port;
    int16_t pulse;
    int16_t mouse;
    int16_t reserved2;
    char dial_prefix[16];
    char editor_path[32];
    char editor_before[32];
    char editor_after[32];
    char note_dir[32];
    char end_marker[8];
};
#pragma pack(pop)
static_assert(sizeof(ParamBlock) == 228);

// The block of this executable, read through a volatile view so that a
// patched copy behaves as patched.
const volatile ParamBlock& param_block();
// Text of a field of the block (up to its terminator, within the field).
std::string param_text(const volatile char* field, std::size_t width);
// The in-memory changes "/D=" makes for one run.
void set_param_note_dir(std::string_view dir);   // at most 31 characters kept
void set_param_configured(int16_t value);
void set_param_day_before_month(int16_t value);   // tests
// Tests change any field of the block in memory through this view.
volatile ParamBlock& writable_param_block();

inline int16_t param_day_before_month() { return param_block().day_before_month; }
inline int16_t param_categories() { return param_block().categories; }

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
extern std::string editor_path;        // room for 40
extern std::string editor_before;      // room for 50
extern std::string editor_after;       // room for 50
extern int16_t exit_confirm;
extern int16_t auto_delete;

// Reads the clock, checks the year and updates today_date and today_key;
// ends the program with code 1 when the year cannot be right. Returns the
// date text.
std::string check_system_date();
