// Notes: note file names and the note index, the note display, the Note
// Files list and the note commands, automatic deletion of old notes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The sorted note file names of the current category; at most 99 notes.
// entries ends with an empty name.
constexpr int NOTE_INDEX_MAX = 99;
struct NoteIndex {
    std::array<std::array<char, 14>, 100> names;   // slot 99 is scratch for the search
    std::array<const char*, 100> entries;
};
extern NoteIndex note_index;
extern int16_t current_note;

int check_notes(NoteIndex& index);
void sort_notes(NoteIndex& index);
int note_count(const NoteIndex& index);

int show_today_notes(NoteIndex& index, int window);
// text is a run of pieces, each one logical line (it may end in "\n")
// followed by a zero byte; length counts the bytes used, terminators
// included. date_text "%02d/%02d/%d" titles the window with that date;
// null or "" gives " SEARCH Results ".
void show_text(int window, const std::string& text, std::size_t length, int width, const char* date_text);
std::string date_title(std::string_view date_text);
int show_note(int window, std::string_view name);
std::string note_title(std::string_view name);

void list_notes(const NoteIndex& index);
int note_list_date(std::string_view name, std::string& out);

int delete_old_notes();
