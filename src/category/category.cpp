// The category list, its file kivel.cat, the category line and the
// category commands.
#include "category/category.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "core/core.h"
#include "kit/kit.h"
#include "ui/ui.h"

std::array<uint16_t, CATEGORY_SLOTS> category_offsets{};
std::array<char, CATEGORY_SLOTS * (CATEGORY_TEXT + 1)> category_pool{};

namespace {

constexpr std::size_t TABLE_BYTES = CATEGORY_SLOTS * 2;               // 400
constexpr std::size_t POOL_BYTES = CATEGORY_SLOTS * CATEGORY_TEXT;    // 8000
constexpr int DESCRIPTION_MAX = 36;
constexpr char GENERAL[] = "AA:General Notes";

std::string cat_path() { return base_dir + "kivel.cat"; }
std::string tmp_path() { return base_dir + "kivel.tmp"; }

uint16_t slot_offset(int n) { return static_cast<uint16_t>(n * CATEGORY_TEXT + 1); }

bool slot_used(int n) { return category_offsets[n] != 0; }

// The text of a used slot; texts never run past their 40-byte block.
std::string slot_text(int n) {
    if (n < 0 || n >= CATEGORY_SLOTS || !slot_used(n)) return "";
    const char* start = category_pool.data() + slot_offset(n);
    return std::string(start, strnlen(start, CATEGORY_TEXT - 1));
}

void put_slot(int n, std::string_view text) {
    char* block = category_pool.data() + n * CATEGORY_TEXT;
    std::memset(block, 0, CATEGORY_TEXT);
    const std::size_t len = std::min<std::size_t>(text.size(), CATEGORY_TEXT - 1);
    std::memcpy(block + 1, text.data(), len);
    category_offsets[n] = slot_offset(n);
}

// Brings loaded tables into the shape the rest of the program relies on.
void repair_tables() {
    for (int n = 0; n < CATEGORY_SLOTS; ++n) {
        if (category_offsets[n] != 0 && category_offsets[n] != slot_offset(n)) category_offsets[n] = 0;
        category_pool[n * CATEGORY_TEXT] = '\0';
    }
    std::fill(category_pool.begin() + POOL_BYTES, category_pool.end(), '\0');
    if (slot_text(0) != GENERAL) put_slot(0, GENERAL);
}

int show_save_failure() {
    show_error(12, 12, "Category file could not be saved.", 0);
    return -1;
}

const HelpLines category_help = {"[* D *]", "Choose a category description    ", "to act upon."};

}  // namespace

std::string category_code(int slot) {
    if (slot < 0 || slot >= CATEGORY_SLOTS) return "";
    return {static_cast<char>('A' + slot / 26), static_cast<char>('A' + slot % 26)};
}

int category_slot(std::string_view code) {
    if (code.size() < 2) return -1;
    if (code[0] < 'A' || code[0] > 'Z' || code[1] < 'A' || code[1] > 'Z') return -1;
    const int n = (code[0] - 'A') * 26 + (code[1] - 'A');
    return n < CATEGORY_SLOTS ? n : -1;
}

std::string category_text(std::string_view code) { return slot_text(category_slot(code)); }

std::string category_description(std::string_view code) {
    const std::string text = category_text(code);
    return text.size() > 3 ? text.substr(3) : "";
}

int load_categories(bool create_missing) {
    category_offsets.fill(0);
    category_pool.fill('\0');
    if (!dos::file_exists(cat_path())) {
        // AA is the general category with or without the file.
        put_slot(0, GENERAL);
        return create_missing ? save_categories() : 0;
    }
    auto file = dos::open_file(cat_path(), dos::Mode::READ, true);
    if (!file) return -1;
    // A short file leaves the rest free; bytes past 8400 are not looked at.
    std::array<unsigned char, TABLE_BYTES> table{};
    dos::read_bytes(*file, table.data(), table.size());
    dos::read_bytes(*file, category_pool.data(), POOL_BYTES);
    dos::close_file(std::move(file));
    for (int n = 0; n < CATEGORY_SLOTS; ++n)
        category_offsets[n] = static_cast<uint16_t>(table[2 * n] | (table[2 * n + 1] << 8));
    repair_tables();
    return 0;
}

int save_categories() {
    std::array<unsigned char, TABLE_BYTES> table{};
    for (int n = 0; n < CATEGORY_SLOTS; ++n) {
        table[2 * n] = static_cast<unsigned char>(category_offsets[n] & 0xFF);
        table[2 * n + 1] = static_cast<unsigned char>(category_offsets[n] >> 8);
    }
    // Written aside and renamed over the old file, so a failure leaves it whole.
    // A leftover temporary file goes first: were it a link, writing would
    // go through it into whatever it points at.
    const std::string tmp = tmp_path();
    dos::remove_file(tmp);
    auto file = dos::open_file(tmp, dos::Mode::WRITE, true);
    if (!file) return -1;
    bool ok = dos::write_bytes(*file, table.data(), table.size());
    ok = dos::write_bytes(*file, category_pool.data(), POOL_BYTES) && ok;
    ok = dos::close_file(std::move(file)) && ok;
    if (!ok || dos::rename_file(tmp, cat_path()) != 0) {
        dos::remove_file(tmp);
        return -1;
    }
    return 0;
}

int show_category_line() {
    if (category_line_window <= 0) {
        category_line_window = kit::open_window(1, 80, ATTR_CATEGORY);
        if (category_line_window <= 0) return 0;
        kit::place_window(category_line_window, 24, 0);
    }
    const int w = category_line_window;
    kit::show_window(w, 1);
    kit::clear_window(w);
    if (current_category == "**") {
        kit::print_at(w, 0, 0, "**:Intermingled Note Categories");
        return 0;
    }
    if (current_category == "AA") {
        kit::print_at(w, 0, 0, GENERAL);
        return 0;
    }
    if (!dos::file_exists(cat_path())) return 0;
    const std::string code = current_category.substr(0, 2);
    std::string text = category_text(code);
    if (text.size() >= 80) text = code;
    if (text.size() < 3 || text.compare(0, 2, code) != 0 || text[2] != ':')
        text = code + ":  -- UNKNOWN CATEGORY --";
    const std::size_t lf = text.rfind('\n');
    if (lf != std::string::npos) text.resize(lf);
    kit::print_at(w, 0, 0, text);
    return 0;
}

int pick_category(std::string_view title) {
    std::vector<std::string> list;
    std::vector<int> slots;
    for (int n = 0; n < CATEGORY_SLOTS; ++n) {
        if (!slot_used(n)) continue;
        std::string text = slot_text(n);
        // An empty entry would end the list early.
        if (text.empty()) text = category_code(n) + ":";
        list.push_back(std::move(text));
        slots.push_back(n);
    }
    list.push_back("Intermingled");
    slots.push_back(PICK_INTERMINGLED - 1);
    const int r = pick_from_list(4, 10, list, title, &category_help);
    if (r >= 1 && r <= static_cast<int>(slots.size())) return slots[r - 1] + 1;
    return r > 0 ? 0 : r;
}

int choose_new_category() {
    const int r = pick_category("Choose new category");
    if (r == PICK_INTERMINGLED) {
        current_category = "**";
        return COMMAND_NEW_CATEGORY;
    }
    if (r <= 0) return COMMAND_STAY;
    current_category = category_code(r - 1);
    return COMMAND_NEW_CATEGORY;
}

int add_category() {
    int n = 1;
    while (n < CATEGORY_SLOTS && slot_used(n)) ++n;
    if (n >= CATEGORY_SLOTS) {
        show_error(12, 12, "The category list is full.", 200);
        return -1;
    }
    std::string description;
    read_line(14, 10, "Enter category description.", description, DESCRIPTION_MAX);
    if (description.empty()) return 0;
    if (description.size() > DESCRIPTION_MAX) description.resize(DESCRIPTION_MAX);
    std::array<char, CATEGORY_TEXT> old_block{};
    std::memcpy(old_block.data(), category_pool.data() + n * CATEGORY_TEXT, CATEGORY_TEXT);
    put_slot(n, category_code(n) + ":" + description);
    if (save_categories() != 0) {
        // Memory keeps matching the file, which still lacks the new slot.
        std::memcpy(category_pool.data() + n * CATEGORY_TEXT, old_block.data(), CATEGORY_TEXT);
        category_offsets[n] = 0;
        return show_save_failure();
    }
    return 0;
}

int delete_category() {
    const int r = pick_category("Choose category to delete");
    if (r <= 1) return r;   // Esc, or the first slot AA that cannot go
    const int n = r - 1;
    category_offsets[n] = 0;
    if (save_categories() != 0) {
        category_offsets[n] = slot_offset(n);
        return show_save_failure();
    }
    delete_category_notes(category_code(n));
    return 0;
}

void delete_category_notes(std::string_view code) {
    const std::string previous = "\\" + dos::get_dir();
    if (dos::change_dir(base_dir_path) != 0) base_dir_missing();
    std::string pattern = base_dir;
    pattern.append(code.substr(0, 2));
    pattern.append("*.NT*");
    dos::FindState search;
    std::string name;
    bool removed = false;
    for (int r = dos::find_first(pattern, search, name); r == 0; r = dos::find_next(search, name)) {
        // Only names that are plainly notes of this code go.
        NoteName note;
        if (!parse_note_name(name, note) || note.month > 12 || note.day > 31 || note.priority > 5) continue;
        if (dos::remove_every_spelling(name) > 0) removed = true;
    }
    dos::change_dir(previous);
    if (removed) redisplay_requested = 1;
}
