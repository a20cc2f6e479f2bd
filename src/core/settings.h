// The run's settings: what the installed parameter block, the DOS options
// of the command line and the host options decide for one run, as one
// value. The frame builds it once at start-up and keeps it in the session;
// every part reads it there, none reads the block.
#pragma once

#include <array>
#include <string>

namespace core {

// An attribute number (1 to 64) and the video attribute it is given.
struct ColourPair {
    int number = 0;
    int value = 0;
};

// A default Settings is the distributed, unconfigured copy's.
struct Settings {
    bool configured = false;
    // As given: a DOS directory ("C:\NOTES\", "NOTES\"), or a host one
    // ("/srv/notes", "~/notes") of any length from --note-dir.
    std::string note_dir;
    bool auto_delete = true;
    bool exit_confirm = false;
    bool day_before_month = false;  // dates shown and read day first
    bool categories = true;         // false: no Categories menu, no codes in the list
    bool dialling = false;
    int com_port = 1;  // COM1 = 1
    bool pulse = false;
    bool mouse = false;
    std::string dial_prefix;
    std::string editor_path;
    std::string editor_before;
    std::string editor_after;
    int background_attr = 113;
    std::array<ColourPair, 11> colours = {
        {{1, 113}, {13, 30}, {9, 23}, {17, 31}, {25, 116}, {7, 14}, {15, 79}, {29, 47}, {2, 15}, {45, 31}, {37, 79}}};
    std::string category = "**";  // "/C=": the category the run starts in
    bool only_if_due = false;     // "/N"
};

}  // namespace core
