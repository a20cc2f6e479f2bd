// Shared set-up of the frame tests: the headless kit, a temporary drive C
// with a note directory, a fixed clock, the distributed parameter block and
// a fresh session for every test; helpers that look at the screen while the
// program waits for a key.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "category/category.h"
#include "common/param_block_guard.h"
#include "common/screen.h"
#include "common/temp_drive.h"
#include "dates/dates.h"
#include "dos/dos.h"
#include "frame/frame.h"
#include "core/core.h"
#include "kit/kit.h"
#include "ui/ui.h"

namespace frame_test {

using namespace core;
using namespace frame;

namespace fs = std::filesystem;

constexpr int DRIVE_C = 2;

// The screen as plain text rows, one character per cell (non-ASCII as '#').
using test_screen::joined;
using test_screen::Screen;
using test_screen::text_at;
inline Screen grab_screen() { return test_screen::rows('#'); }

// The message line of a box whose inside is at (row, col), as show_error prints it.
inline std::string box_text(const Screen& s, int row, int col) {
    std::string t = text_at(s, row + 3, col + 2);
    if (const auto end = t.find('#'); end != std::string::npos) t.resize(end);  // the border
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
}

class FrameTest : public ::testing::Test {
protected:
    fs::path root;
    fs::path notes;
    test_files::ParamBlockGuard block;                       // the distributed block back after each test
    core::Session s;                                         // fresh for every test
    std::span<const Command> commands = program_commands();  // the table dispatch reads
    std::vector<Screen> screens;                             // what the waits below saw

    void SetUp() override {
        kit::start_headless();
        s = core::Session{};
        screens.clear();
        ASSERT_NO_FATAL_FAILURE(test_files::make_temp_dir("kivel-frame-", root));
        notes = root / "c" / "notes";
        fs::create_directories(notes);
        ASSERT_NO_FATAL_FAILURE(test_files::use_as_only_drive_c(root / "c"));
        dos::set_test_date(1994, 3, 16);

        s.settings.auto_delete = true;  // as the distributed block has it
        s.core.startup_drive = DRIVE_C;
        s.ui.mouse_state = 0;
        dates::check_system_date(s.core);
    }

    void TearDown() override {
        block.restore();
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

    static void write_file(const fs::path& p, const std::string& text) { test_files::write_file(p, text); }

    // A configured block naming a note directory (as setopt fills it), and
    // the session's settings read from it.
    void configure(const std::string& dir) {
        ASSERT_LT(dir.size(), sizeof(ParamBlock::note_dir));
        volatile ParamBlock& b = writable_param_block();
        for (std::size_t i = 0; i < sizeof b.note_dir; ++i) b.note_dir[i] = i < dir.size() ? dir[i] : '\0';
        b.configured = 1;
        s.settings = installed_settings();
    }

    // The start-up up to the main loop, for C:\NOTES\: kivel.cat, the
    // colours and the two note windows.
    void start_main_screen() {
        configure("C:\\NOTES\\");
        setup_note_directory(s);
        open_note_windows(s.core);
    }

    // Opens the bar at the item with that label, as the bar shows it, and
    // chooses it with Enter.
    void choose(std::string_view label) {
        std::vector<std::string_view> titles;
        int item = 0;
        for (const ui::MenuItem& m : shown_menu(s.settings, commands)) {
            if (titles.empty() || titles.back() != m.title) {
                titles.push_back(m.title);
                item = 0;
            } else {
                ++item;
            }
            if (m.label == label) {
                s.menu.menu_place = ui::MenuPlace{static_cast<int>(titles.size()) - 1, item};
                kit::headless::push_key(kit::KEY_ENTER);
                return;
            }
        }
        ADD_FAILURE() << "the menu shows no item " << label;
    }
};

}  // namespace frame_test
