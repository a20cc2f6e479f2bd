// The note index: the note files of the current category, found in the note
// directory and sorted by date and priority. Static storage only.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "dates/dates.h"
#include "dos/dos.h"
#include "core/core.h"
#include "kit/kit.h"
#include "notes/notes_internal.h"
#include "notes/notes.h"
#include "ui/ui.h"

NoteIndex note_index{};
int16_t current_note = 0;

namespace {

constexpr char empty_entry[] = "";

void close_progress(int w) {
    if (w > 0) kit::close_window(w);
}

}  // namespace

std::string_view note_weekday(int year, int month, int day) {
    if (month < 1 || month > 12 || day < 1 || day > 31) return "";
    return kit::weekday_name(weekday_of(year, month, day));
}


int note_count(const NoteIndex& index) {
    int n = 0;
    while (n < NOTE_INDEX_MAX && index.entries[n] != nullptr && index.entries[n][0] != '\0') ++n;
    return n;
}

int open_progress_window(int row, int col, std::string_view title) {
    return open_framed_window({5, 34, ATTR_NOTE, row, col, kit::BORDER_DOUBLE, title});
}

bool indexed_note_name(std::string_view name) {
    NoteName n;
    if (!parse_note_name(name, n)) return false;
    const char first = static_cast<char>(std::toupper(static_cast<unsigned char>(n.letter1)));
    return first >= 'A' && first <= 'H' && std::isalpha(static_cast<unsigned char>(n.letter2)) != 0;
}

int check_notes(NoteIndex& index) {
    const std::string previous = "\\" + dos::get_dir();
    if (dos::change_dir(base_dir_path) != 0) base_dir_missing();

    index.entries.fill(empty_entry);
    for (auto& slot : index.names) slot.fill('\0');

    // The code becomes part of the pattern: anything but "**" or two letters
    // could reach outside the note directory.
    const auto letter = [](char c) { return c >= 'A' && c <= 'Z'; };
    const bool code_ok = current_category == "**" || (current_category.size() == 2 &&
                                                      letter(current_category[0]) && letter(current_category[1]));
    const std::string pattern = current_category + "*.NT*";
    dos::FindState search;
    std::string found;
    if (!code_ok || dos::find_first(pattern, search, found) != 0) {
        dos::change_dir(previous);
        return 0;
    }

    const int w = open_progress_window(3, 14, " Checking Notes ");
    int i = 0;
    for (;;) {
        auto& slot = index.names[i];
        slot.fill('\0');
        // An 8.3 name has at most 12 characters; the slot keeps its terminator.
        std::memcpy(slot.data(), found.data(), std::min(found.size(), slot.size() - 1));
        const std::string_view name(slot.data());

        NoteName n;
        const bool parsed = parse_note_name(name, n);
        if (parsed && w > 0) kit::printf_at(w, 3, 10, "%02d/%02d/%d", n.month, n.day, n.year);
        if (indexed_note_name(name)) {
            index.entries[i] = slot.data();
            if (same_date(name, today_key)) due_today = 1;
            ++i;
        }
        index.entries[i] = empty_entry;
        if (i >= NOTE_INDEX_MAX) break;
        if (dos::find_next(search, found) != 0) break;
    }

    dos::change_dir(previous);
    close_progress(w);
    return 0;
}

void sort_notes(NoteIndex& index) {
    const int w = open_progress_window(6, 8, " Sorting Notes ");
    sort_progress_window = w > 0 ? w : 0;
    const int n = note_count(index);
    // Insertion sort: at most 99 entries, no allocation, stable, and it
    // stays within the range whatever the names compare as.
    for (int i = 1; i < n; ++i) {
        const char* entry = index.entries[i];
        int j = i;
        while (j > 0 && compare_note_names(entry, index.entries[j - 1]) < 0) {
            index.entries[j] = index.entries[j - 1];
            --j;
        }
        index.entries[j] = entry;
    }
    sort_progress_window = 0;
    close_progress(w);
}
