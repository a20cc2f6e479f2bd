// Shared set-up of the frame tests: the headless kit, a temporary drive C
// with a note directory, a fixed clock, the distributed parameter block and
// a clean program state for every test; helpers that look at the screen
// while the program waits for a key.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "category/category.h"
#include "common/temp_drive.h"
#include "dos/dos.h"
#include "frame/frame.h"
#include "frame/pending_commands.h"
#include "frame/state.h"
#include "kit/kit.h"
#include "ui/ui.h"

namespace frame_test {

namespace fs = std::filesystem;

constexpr int DRIVE_C = 2;

// The screen as plain text rows, one character per cell (non-ASCII as '#').
using Screen = std::vector<std::string>;

inline Screen grab_screen() {
    Screen rows;
    for (int r = 0; r < kit::SCREEN_ROWS; ++r) {
        std::string row;
        for (int c = 0; c < kit::SCREEN_COLS; ++c) {
            const char32_t ch = kit::headless::cell_char(r, c);
            row.push_back(ch < 128 ? static_cast<char>(ch) : '#');
        }
        rows.push_back(row);
    }
    return rows;
}

inline std::string joined(const Screen& s) {
    std::string all;
    for (const auto& r : s) all += r + "\n";
    return all;
}

// The text at a screen position, up to the end of the row, without trailing blanks.
inline std::string text_at(const Screen& s, int row, int col) {
    std::string t = s.at(static_cast<std::size_t>(row)).substr(static_cast<std::size_t>(col));
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
}

// The message line of a box whose inside is at (row, col), as show_error prints it.
inline std::string box_text(const Screen& s, int row, int col) {
    std::string t = text_at(s, row + 3, col + 2);
    if (const auto end = t.find('#'); end != std::string::npos) t.resize(end);   // the border
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
}

class FrameTest : public ::testing::Test {
protected:
    fs::path root;
    fs::path notes;
    std::array<unsigned char, sizeof(ParamBlock)> saved_block{};
    std::vector<Screen> screens;   // what the waits below saw

    void SetUp() override {
        kit::start_headless();
        screens.clear();
        ASSERT_NO_FATAL_FAILURE(test_files::make_temp_dir("kivel-frame-", root));
        notes = root / "c" / "notes";
        fs::create_directories(notes);
        ASSERT_NO_FATAL_FAILURE(test_files::use_as_only_drive_c(root / "c"));
        dos::set_test_date(1994, 3, 16);

        auto* bytes = reinterpret_cast<const volatile unsigned char*>(&param_block());
        for (std::size_t i = 0; i < saved_block.size(); ++i) saved_block[i] = bytes[i];

        current_category = "**";
        only_if_due = 0;
        due_today = 0;
        redisplay_requested = 0;
        editor_path.clear();
        editor_before.clear();
        editor_after.clear();
        exit_confirm = 0;
        auto_delete = 1;
        startup_drive = DRIVE_C;
        mouse_state = 0;
        category_line_window = 0;   // the kit was started anew
        reset_menu_table();
        menu_position = 0;
        pending_calls.clear();
        check_system_date();
    }

    void TearDown() override {
        auto* bytes = reinterpret_cast<volatile unsigned char*>(&writable_param_block());
        for (std::size_t i = 0; i < saved_block.size(); ++i) bytes[i] = saved_block[i];
        dos::clear_test_date();
        kit::headless::clear_keys();
        test_files::remove_temp_dir(root);
    }

    // The next wait for a key records the screen and then gets `key`.
    void look_then_key(int key) {
        kit::headless::push_action([this] { screens.push_back(grab_screen()); });
        kit::headless::push_key(key);
    }
    void look_then_text(const std::string& text) {
        kit::headless::push_action([this] { screens.push_back(grab_screen()); });
        kit::headless::push_text(text);
    }
    // Boxes that print their screen to stderr: death tests match on it.
    static void dump_then_key(int key) {
        kit::headless::push_action([] { std::fputs(joined(grab_screen()).c_str(), stderr); });
        kit::headless::push_key(key);
    }

    static void write_file(const fs::path& p, const std::string& text) {
        test_files::write_file(p, text);
    }

    // A configured block naming a note directory.
    static void configure(const std::string& dir) {
        set_param_note_dir(dir);
        set_param_configured(1);
    }
};

}  // namespace frame_test
