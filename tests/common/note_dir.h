// A private note directory C:\NOTES\ on a fresh drive C:, with the program
// state pointing at it, as start-up leaves it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "category/category.h"
#include "common/temp_drive.h"
#include "core/core.h"

namespace test_files {

inline void use_note_directory(const std::string& prefix, fs::path& root, fs::path& dir) {
    ASSERT_NO_FATAL_FAILURE(make_temp_dir(prefix, root));
    dir = root / "NOTES";
    fs::create_directories(dir);
    ASSERT_NO_FATAL_FAILURE(use_as_only_drive_c(root));
    ASSERT_EQ(dos::change_dir("\\"), 0);
    reset_program_state();
    base_dir = "C:\\NOTES\\";
    base_dir_len = static_cast<int16_t>(base_dir.size());
    base_dir_drive = 2;
    base_dir_path = "\\NOTES";
}

}  // namespace test_files
