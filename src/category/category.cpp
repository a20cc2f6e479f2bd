// The category list, its file kivel.cat, the category line and the
// category commands.
#include "category/category.h"

#include <algorithm>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "core/core.h"
#include "kit/kit.h"
#include "ui/ui.h"

namespace category {

namespace {

constexpr std::size_t TABLE_BYTES = CATEGORY_SLOTS * 2;             // 400
constexpr std::size_t POOL_BYTES = CATEGORY_SLOTS * CATEGORY_TEXT;  // 8000
// "AA:General Notes": the text of the first slot.
std::string general_text() { return std::string(GENERAL_CODE) + ":" + std::string(GENERAL_DESCRIPTION); }

std::string cat_path(std::string_view base_dir) { return std::string(base_dir) + std::string(CATEGORY_FILE); }
std::string tmp_path(std::string_view base_dir) { return std::string(base_dir) + "kivel.tmp"; }

uint16_t slot_offset(int n) { return static_cast<uint16_t>(n * CATEGORY_TEXT + 1); }

bool slot_used(const core::CategoryList& list, int n) { return list.offsets[n] != 0; }

// The text of a used slot; texts never run past their 40-byte block.
std::string slot_text(const core::CategoryList& list, int n) {
    if (n < 0 || n >= CATEGORY_SLOTS || !slot_used(list, n)) return "";
    const char* start = list.pool.data() + slot_offset(n);
    return std::string(start, strnlen(start, CATEGORY_TEXT - 1));
}

void put_slot(core::CategoryList& list, int n, std::string_view text) {
    char* block = list.pool.data() + n * CATEGORY_TEXT;
    std::memset(block, 0, CATEGORY_TEXT);
    const std::size_t len = std::min<std::size_t>(text.size(), CATEGORY_TEXT - 1);
    std::memcpy(block + 1, text.data(), len);
    list.offsets[n] = slot_offset(n);
}

// Brings loaded tables into the shape the rest of the program relies on.
void repair_tables(core::CategoryList& list) {
    for (int n = 0; n < CATEGORY_SLOTS; ++n) {
        if (list.offsets[n] != 0 && list.offsets[n] != slot_offset(n)) list.offsets[n] = 0;
        list.pool[n * CATEGORY_TEXT] = '\0';
    }
    std::fill(list.pool.begin() + POOL_BYTES, list.pool.end(), '\0');
    if (slot_text(list, 0) != general_text()) put_slot(list, 0, general_text());
}

int show_save_failure() {
    ui::show_error(ui::ERROR_BOX, "Category file could not be saved.", 0);
    return -1;
}

const ui::HelpLines category_help = {"[* D *]", "Choose a category description    ", "to act upon."};

}  // namespace

std::string category_code(int slot) {
    if (slot < 0 || slot >= CATEGORY_SLOTS) return "";
    return {static_cast<char>('A' + slot / 26), static_cast<char>('A' + slot % 26)};
}

int category_slot(std::string_view code) {
    if (code.size() < 2 || !core::is_category_code(code.substr(0, 2))) return -1;
    const int n = (code[0] - 'A') * 26 + (code[1] - 'A');
    return n < CATEGORY_SLOTS ? n : -1;
}

std::string category_text(const core::CategoryList& list, std::string_view code) {
    return slot_text(list, category_slot(code));
}

std::string category_description(const core::CategoryList& list, std::string_view code) {
    const std::string text = category_text(list, code);
    return text.size() > 3 ? text.substr(3) : "";
}

namespace {

// The tables as kivel.cat holds them; false (memory kept) when it cannot be read.
bool read_category_file(core::CategoryList& list, std::string_view base_dir) {
    auto file = dos::open_file(cat_path(base_dir), dos::Mode::READ, dos::Content::BINARY);
    if (!file) return false;
    // A short file leaves the rest free; bytes past 8400 are not looked at.
    std::array<unsigned char, TABLE_BYTES> table{};
    std::array<char, POOL_BYTES> pool{};
    dos::read_bytes(*file, table.data(), table.size());
    dos::read_bytes(*file, pool.data(), pool.size());
    if (!dos::close_file(std::move(file))) return false;
    list.pool.fill('\0');
    std::copy(pool.begin(), pool.end(), list.pool.begin());
    for (int n = 0; n < CATEGORY_SLOTS; ++n)
        list.offsets[n] = static_cast<uint16_t>(table[2 * n] | (table[2 * n + 1] << 8));
    repair_tables(list);
    return true;
}

// Another program on the same note directory may have changed the list
// since it was read: a change starts from the file as it is now, under
// the directory's lock. Without a file the list in memory stands.
bool read_again(core::CategoryList& list, std::string_view base_dir) {
    return !dos::file_exists(cat_path(base_dir)) || read_category_file(list, base_dir);
}

int first_free_slot(const core::CategoryList& list) {
    int n = 1;
    while (n < CATEGORY_SLOTS && slot_used(list, n)) ++n;
    return n;
}

}  // namespace

int load_categories(core::CategoryList& list, std::string_view base_dir, IfMissing if_missing) {
    if (dos::file_exists(cat_path(base_dir))) return read_category_file(list, base_dir) ? 0 : -1;
    list.offsets.fill(0);
    list.pool.fill('\0');
    // AA is the general category with or without the file.
    put_slot(list, 0, general_text());
    if (if_missing == IfMissing::IN_MEMORY) return 0;
    // Another program starting at the same time may be making it too.
    const auto lock = dos::lock_directory(base_dir);
    if (!lock) return -1;
    if (dos::file_exists(cat_path(base_dir))) return read_category_file(list, base_dir) ? 0 : -1;
    return save_categories(list, base_dir);
}

namespace {

// The directory's lock for a change of the list; while another program
// holds it the user is told who and may wait again.
dos::LockHandle lock_or_ask(std::string_view base_dir) {
    dos::LockHandle lock;
    ui::try_while_held(base_dir, [&](int wait_ms) {
        lock = dos::lock_directory(base_dir, wait_ms);
        return !lock && errno == EWOULDBLOCK;
    });
    return lock;
}

}  // namespace

int save_categories(const core::CategoryList& list, std::string_view base_dir) {
    std::array<unsigned char, TABLE_BYTES> table{};
    for (int n = 0; n < CATEGORY_SLOTS; ++n) {
        table[2 * n] = static_cast<unsigned char>(list.offsets[n] & 0xFF);
        table[2 * n + 1] = static_cast<unsigned char>(list.offsets[n] >> 8);
    }
    // Written aside and renamed over the old file, so a failure leaves it whole.
    const std::string_view table_bytes(reinterpret_cast<const char*>(table.data()), table.size());
    const std::string_view pool_bytes(list.pool.data(), POOL_BYTES);
    return dos::replace_file(cat_path(base_dir), tmp_path(base_dir), {table_bytes, pool_bytes}) ? 0 : -1;
}

int show_category_line(core::Session& s) {
    int& w = s.core.category_line_window;
    if (w <= 0) {
        w = kit::open_window(1, 80, ui::ATTR_CATEGORY);
        if (w <= 0) return 0;
        kit::place_window(w, 24, 0);
    }
    kit::show_window(w, 1);
    kit::clear_window(w);
    const std::string& current = s.core.current_category;
    if (current == core::ALL_CATEGORIES) {
        kit::print_at(w, 0, 0, std::string(core::ALL_CATEGORIES) + ":Intermingled Note Categories");
        return 0;
    }
    if (current == GENERAL_CODE) {
        kit::print_at(w, 0, 0, general_text());
        return 0;
    }
    if (!dos::file_exists(cat_path(s.core.base_dir))) return 0;
    const std::string code = current.substr(0, 2);
    std::string text = category_text(s.category, code);
    if (text.size() >= 80) text = code;
    if (text.size() < 3 || text.compare(0, 2, code) != 0 || text[2] != ':') text = code + ":  -- UNKNOWN CATEGORY --";
    const std::size_t lf = text.rfind('\n');
    if (lf != std::string::npos) text.resize(lf);
    kit::print_at(w, 0, 0, text);
    return 0;
}

int pick_category(core::Session& s, std::string_view title) {
    read_again(s.category, s.core.base_dir);  // the list as it is now, with another program's changes
    std::vector<std::string> list;
    std::vector<int> slots;
    for (int n = 0; n < CATEGORY_SLOTS; ++n) {
        if (!slot_used(s.category, n)) continue;
        std::string text = slot_text(s.category, n);
        // An empty entry would end the list early.
        if (text.empty()) text = category_code(n) + ":";
        list.push_back(std::move(text));
        slots.push_back(n);
    }
    list.push_back("Intermingled");
    slots.push_back(PICK_INTERMINGLED - 1);
    const int r = ui::pick_from_list(s.ui, 4, 10, list, title, &category_help);
    if (r >= 1 && r <= static_cast<int>(slots.size())) return slots[r - 1] + 1;
    return r > 0 ? 0 : r;
}

int choose_new_category(core::Session& s) {
    const int r = pick_category(s, "Choose new category");
    if (r == PICK_INTERMINGLED) {
        s.core.current_category = core::ALL_CATEGORIES;
        return core::COMMAND_NEW_CATEGORY;
    }
    if (r <= 0) return core::COMMAND_STAY;
    s.core.current_category = category_code(r - 1);
    return core::COMMAND_NEW_CATEGORY;
}

namespace {

// At most DESCRIPTION_MAX bytes, never ending inside a character.
std::string cut_description(std::string_view description) {
    std::string text(description.substr(0, kit::text_prefix_bytes(description, DESCRIPTION_MAX)));
    while (text.size() > DESCRIPTION_MAX) text.resize(kit::text_prefix_bytes(text, kit::text_length(text) - 1));
    return text;
}

constexpr int LIST_FULL = -1, NOT_SAVED = -2;

// The locked part of an addition: under the caller's lock (none had: not
// saved), the list as its file holds it now gets "XY:description" in the
// slot `wanted` when that is free, else in the first free one, and is saved.
// With same_taken a slot of that very description already there is taken
// instead. The slot, LIST_FULL or NOT_SAVED; after a failure memory still
// matches the file.
int add_locked(const dos::LockHandle& lock, core::CategoryList& list, std::string_view base_dir,
               std::string_view description, int wanted, bool same_taken) {
    if (!lock || !read_again(list, base_dir)) return NOT_SAVED;
    if (same_taken)
        for (int n = 0; n < CATEGORY_SLOTS; ++n)
            if (slot_used(list, n) && slot_text(list, n) == category_code(n) + ":" + std::string(description)) return n;
    int n = wanted;
    if (n <= 0 || n >= CATEGORY_SLOTS || slot_used(list, n)) n = first_free_slot(list);
    if (n >= CATEGORY_SLOTS) return LIST_FULL;
    std::array<char, CATEGORY_TEXT> old_block{};
    std::memcpy(old_block.data(), list.pool.data() + n * CATEGORY_TEXT, CATEGORY_TEXT);
    put_slot(list, n, category_code(n) + ":" + std::string(description));
    if (save_categories(list, base_dir) != 0) {
        // Memory keeps matching the file, which still lacks the new slot.
        std::memcpy(list.pool.data() + n * CATEGORY_TEXT, old_block.data(), CATEGORY_TEXT);
        list.offsets[n] = 0;
        return NOT_SAVED;
    }
    return n;
}

}  // namespace

int add_category(core::Session& s) {
    core::CategoryList& list = s.category;
    if (first_free_slot(list) >= CATEGORY_SLOTS) {
        ui::show_error(ui::ERROR_BOX, "The category list is full.", 200);
        return -1;
    }
    std::string description;
    ui::ask_line(s.ui, 14, 10, "Enter category description.", description, DESCRIPTION_MAX);
    if (description.empty()) return 0;
    if (description.size() > DESCRIPTION_MAX) description.resize(DESCRIPTION_MAX);
    const int n = add_locked(lock_or_ask(s.core.base_dir), list, s.core.base_dir, description, 0, false);
    if (n == LIST_FULL) {
        ui::show_error(ui::ERROR_BOX, "The category list is full.", 200);
        return -1;
    }
    return n == NOT_SAVED ? show_save_failure() : 0;
}

std::string stored_description(std::string_view utf8_name) {
    return cut_description(kit::utf8_as_cp437(utf8_name).value_or(std::string(utf8_name)));
}

std::string add_named_category(core::CategoryList& list, std::string_view base_dir, std::string_view description,
                               std::string_view code) {
    const std::string text = cut_description(description);
    const int n = add_locked(dos::lock_directory(base_dir), list, base_dir, text, category_slot(code), true);
    return n >= 0 ? category_code(n) : "";
}

int delete_category(core::Session& s, std::string* deleted_code, const RemoveNotes& remove_notes) {
    if (deleted_code != nullptr) deleted_code->clear();
    const int r = pick_category(s, "Choose category to delete");
    if (r <= 1) return r;  // Esc, or the first slot AA that cannot go
    const int n = r - 1;
    const std::string chosen = slot_text(s.category, n);
    const auto lock = lock_or_ask(s.core.base_dir);
    if (!lock || !read_again(s.category, s.core.base_dir)) return show_save_failure();
    // Deleted meanwhile, or its code given to another category: that one stays.
    if (!slot_used(s.category, n) || slot_text(s.category, n) != chosen) return 0;
    s.category.offsets[n] = 0;
    if (save_categories(s.category, s.core.base_dir) != 0) {
        s.category.offsets[n] = slot_offset(n);
        return show_save_failure();
    }
    if (deleted_code != nullptr) *deleted_code = category_code(n);
    if (remove_notes) remove_notes(category_code(n));
    return 0;
}

}  // namespace category
