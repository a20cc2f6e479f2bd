// The category list: 200 slots of "XY:description" kept in kivel.cat in the
// note directory, the category line at the bottom of the screen, and the
// commands that choose, add and delete categories.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

constexpr int CATEGORY_SLOTS = 200;
constexpr int CATEGORY_TEXT = 40;
constexpr std::size_t CATEGORY_FILE_SIZE = 8400;

// Word n is 0 for a free slot, else n * 40 + 1: where its text starts in the pool.
extern std::array<uint16_t, CATEGORY_SLOTS> category_offsets;
extern std::array<char, CATEGORY_SLOTS * (CATEGORY_TEXT + 1)> category_pool;

std::string category_code(int slot);            // slot 0 "AA", 1 "AB", 26 "BA"
int category_slot(std::string_view code);       // -1 when the code has no slot
std::string category_text(std::string_view code);   // "" for a free slot or no slot
std::string category_description(std::string_view code);  // the text after "XY:"

// 0 or -1. A missing kivel.cat is made with the general category AA,
// unless create_missing is false: then only AA is there, in memory.
int load_categories(bool create_missing = true);
int save_categories();                          // 0 or -1; the old file survives a failed save
// add_category and delete_category undo their change in memory and show
// "Category file could not be saved." when the save fails (result -1).
int show_category_line();
// Slot + 1, PICK_INTERMINGLED for the last entry, else 0 or PICK_NONE.
constexpr int PICK_INTERMINGLED = -98;
int pick_category(std::string_view title);
int choose_new_category();                      // -2 when the category changed, else 0
int add_category();
int delete_category();
void delete_category_notes(std::string_view code);
