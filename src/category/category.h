// The category list: 200 slots of "XY:description" kept in kivel.cat in the
// note directory, the category line at the bottom of the screen, and the
// commands that choose, add and delete categories.
//
// Errors: loading and saving the list give 0 or -1 and show nothing; the
// commands show what failed in an error box.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "core/core.h"

namespace category {

using core::CATEGORY_SLOTS;
using core::CATEGORY_TEXT;
constexpr std::size_t CATEGORY_FILE_SIZE = 8400;
constexpr std::string_view CATEGORY_FILE = "kivel.cat";  // in the note directory
// The general category, always in the first slot, with or without the file.
constexpr std::string_view GENERAL_CODE = "AA";
constexpr std::string_view GENERAL_DESCRIPTION = "General Notes";

// ---------------------------------------------------------------- the list
std::string category_code(int slot);       // slot 0 "AA", 1 "AB", 26 "BA"
int category_slot(std::string_view code);  // -1 when the code has no slot
// "" for a free slot or no slot.
std::string category_text(const core::CategoryList& list, std::string_view code);
// The text after "XY:".
std::string category_description(const core::CategoryList& list, std::string_view code);

// kivel.cat in base_dir into list: 0 or -1. A missing file is made with the
// general category AA (MAKE_FILE), or only AA is there, in memory
// (IN_MEMORY: a run that writes nothing).
enum class IfMissing { MAKE_FILE, IN_MEMORY };
int load_categories(core::CategoryList& list, std::string_view base_dir, IfMissing if_missing = IfMissing::MAKE_FILE);
// 0 or -1; the old file survives a failed save.
int save_categories(const core::CategoryList& list, std::string_view base_dir);
// A description holds at most this many bytes.
constexpr std::size_t DESCRIPTION_MAX = 36;
// The description a name from outside (UTF-8) is kept as: its CP437 bytes
// when CP437 holds it, else the UTF-8; cut to DESCRIPTION_MAX bytes, never
// inside a character. What add_named_category stores, and what a search
// for the name is to compare with.
std::string stored_description(std::string_view utf8_name);
// A category added without asking, as Add a category adds one: under the
// directory's lock, to the list as its file holds it then, in the slot of
// `code` when one is given and free, else in the first free slot; the
// description cut to DESCRIPTION_MAX bytes, never inside a character. A
// category of that very description there by then is taken instead. Its
// code; "" when the list is full or cannot be saved (memory then matches
// the file).
std::string add_named_category(core::CategoryList& list, std::string_view base_dir, std::string_view description,
                               std::string_view code = {});

// ---------------------------------------------------------------- the screen and the commands
int show_category_line(core::Session& s);
// Slot + 1, PICK_INTERMINGLED for the last entry, else 0 or PICK_NONE.
constexpr int PICK_INTERMINGLED = -98;
int pick_category(core::Session& s, std::string_view title);
// COMMAND_NEW_CATEGORY when the category changed, else COMMAND_STAY.
int choose_new_category(core::Session& s);
// add_category and delete_category undo their change in memory and show
// "Category file could not be saved." when the save fails (result -1).
int add_category(core::Session& s);
// delete_category gives the code of the category that went in
// deleted_code ("" when none did). Its notes are the note store's to
// remove: remove_notes, when given, is called with the code after the
// list is saved and while the directory's lock is still held, so that no
// other program takes the freed code for new notes in between.
using RemoveNotes = std::function<void(const std::string& code)>;
int delete_category(core::Session& s, std::string* deleted_code = nullptr, const RemoveNotes& remove_notes = {});

}  // namespace category
