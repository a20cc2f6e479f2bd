// Shared set-up of the note tests: a fresh session and headless screen,
// drive C: in a temporary directory with the note directory C:\NOTES\, the
// clock at Wednesday 16 March 1994 and the two note windows open.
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
#include "dates/dates.h"
#include "kit/kit.h"
#include "notes/notes.h"

using namespace category;
using namespace core;
using namespace dates;
using namespace notes;

namespace fs = std::filesystem;
namespace hl = kit::headless;

// A note name as the directory search gives it.
inline NoteName note(std::string_view file_name) {
    NoteName n;
    EXPECT_TRUE(parse_note_name(file_name, n)) << file_name;
    return n;
}

class NotesTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::start_headless();
        hl::clear_keys();
        ASSERT_NO_FATAL_FAILURE(test_files::use_note_directory("notes_test_", root, dir, s.core));
        s.settings.auto_delete = true;
        set_date(1994, 3, 16);
        ASSERT_EQ(load_categories(s.category, s.core.base_dir), 0);
        fs::remove(dir / "kivel.cat");  // keep the note directory to the test's own files

        s.core.note_list_window = kit::open_window(18, 40, 1);
        kit::place_window(s.core.note_list_window, 6, 0);
        kit::set_title(s.core.note_list_window, 1, "Note Files");
        kit::set_border(s.core.note_list_window, 1, kit::BORDER_DOUBLE);
        s.core.note_window = kit::open_window(100, 44, 13);
        kit::set_viewport(s.core.note_window, 18, 44);
        kit::place_window(s.core.note_window, 6, 35);
        kit::set_border(s.core.note_window, 13, kit::BORDER_DOUBLE);
    }
    void TearDown() override {
        hl::clear_keys();
        test_files::remove_temp_dir(root);
        dos::clear_test_date();
    }

    void set_date(int y, int m, int d) {
        dos::set_test_date(y, m, d);
        dates::check_system_date(s.core);
    }
    // Bytes exactly as given: the tests choose CR LF or LF themselves.
    void write(const std::string& name, const std::string& bytes) { test_files::write_file(dir / name, bytes); }
    bool exists(const std::string& name) { return fs::exists(dir / name); }

    void index_all() {
        check_notes(s);
        sort_notes(s);
    }
    std::vector<std::string> entries() {
        std::vector<std::string> out;
        for (const NoteName& n : s.notes.note_index) out.push_back(note_file_name(n));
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

    core::Session s;  // fresh for every test
    fs::path root, dir;
};
