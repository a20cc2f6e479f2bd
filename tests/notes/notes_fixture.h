// Shared set-up of the note tests: a fresh headless screen, drive C: in a
// temporary directory with the note directory C:\NOTES\, the clock at
// Wednesday 16 March 1994 and the two note windows open.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "category/category.h"
#include "common/note_dir.h"
#include "common/screen.h"
#include "dos/dos.h"
#include "core/core.h"
#include "kit/kit.h"
#include "notes/notes.h"

namespace fs = std::filesystem;
namespace hl = kit::headless;

inline void set_categories_word(int16_t value) { writable_param_block().categories = value; }

class NotesTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::start_headless();
        hl::clear_keys();
        ASSERT_NO_FATAL_FAILURE(test_files::use_note_directory("notes_test_", root, dir));
        auto_delete = 1;
        set_param_day_before_month(0);
        set_categories_word(1);
        set_date(1994, 3, 16);
        category_offsets.fill(0);
        category_pool.fill('\0');
        ASSERT_EQ(load_categories(), 0);
        fs::remove(dir / "kivel.cat");   // keep the note directory to the test's own files

        note_list_window = kit::open_window(18, 40, 1);
        kit::place_window(note_list_window, 6, 0);
        kit::set_title(note_list_window, 1, "Note Files");
        kit::set_border(note_list_window, 1, kit::BORDER_DOUBLE);
        note_window = kit::open_window(100, 44, 13);
        kit::set_viewport(note_window, 18, 44);
        kit::place_window(note_window, 6, 35);
        kit::set_border(note_window, 13, kit::BORDER_DOUBLE);
    }
    void TearDown() override {
        hl::clear_keys();
        test_files::remove_temp_dir(root);
        dos::clear_test_date();
        set_param_day_before_month(0);
        set_categories_word(1);
    }

    void set_date(int y, int m, int d) {
        dos::set_test_date(y, m, d);
        check_system_date();
    }
    // Bytes exactly as given: the tests choose CR LF or LF themselves.
    void write(const std::string& name, const std::string& bytes) {
        test_files::write_file(dir / name, bytes);
    }
    bool exists(const std::string& name) { return fs::exists(dir / name); }

    void index_all() {
        check_notes(note_index);
        sort_notes(note_index);
    }
    std::vector<std::string> entries() {
        std::vector<std::string> out;
        for (int i = 0; i < note_count(note_index); ++i) out.emplace_back(note_index.entries[i]);
        return out;
    }

    // Text of a window row from column c, blanks at the end dropped.
    static std::string row(int window, int r, int c = 0) {
        const std::string text = hl::window_row_text(window, r);
        return test_screen::trim_right(c < static_cast<int>(text.size()) ? text.substr(c) : "");
    }
    static std::vector<std::string> rows(int window, int first, int last, int c = 0) {
        std::vector<std::string> out;
        for (int r = first; r <= last; ++r) out.push_back(row(window, r, c));
        return out;
    }

    fs::path root, dir;
};
