// A private note directory C:\NOTES\ on a fresh drive C:, with the
// session's note directory pointing at it, as start-up leaves it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/temp_drive.h"
#include "core/core.h"

namespace test_files {

inline void use_note_directory(const std::string& prefix, fs::path& root, fs::path& dir, core::State& state) {
    ASSERT_NO_FATAL_FAILURE(make_temp_dir(prefix, root));
    dir = root / "NOTES";
    fs::create_directories(dir);
    ASSERT_NO_FATAL_FAILURE(use_as_only_drive_c(root));
    ASSERT_EQ(dos::change_dir("\\"), 0);
    state.base_dir = "C:\\NOTES\\";
    state.base_dir_len = static_cast<int>(state.base_dir.size());
    state.base_dir_drive = 2;
    state.base_dir_path = "\\NOTES";
}

}  // namespace test_files
