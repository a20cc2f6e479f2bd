// A private drive map for each test: C: is a fresh temporary directory and
// no other letter exists until a test adds one.
#pragma once

#include "dos/dos.h"
#include "dos/dos_internal.h"

#include <gtest/gtest.h>

#include "common/env_guard.h"
#include "common/temp_drive.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// Every name a directory search for the pattern gives, in order.
inline std::vector<std::string> find_all(const std::string& pattern) {
    std::vector<std::string> names;
    dos::FindState state;
    std::string name;
    for (int r = dos::find_first(pattern, state, name); r == 0; r = dos::find_next(state, name)) names.push_back(name);
    return names;
}

class DosTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(test_files::make_temp_dir("dos_test_", root));
        ASSERT_NO_FATAL_FAILURE(test_files::use_as_only_drive_c(root));
    }
    void TearDown() override {
        test_files::remove_temp_dir(root);
        dos::clear_test_date();
        dos::serial_close_all();
    }

    fs::path make_dir(const std::string& rel) {
        fs::create_directories(root / rel);
        return root / rel;
    }
    void write(const std::string& rel, const std::string& bytes) {
        fs::create_directories((root / rel).parent_path());
        test_files::write_file(root / rel, bytes);
    }
    std::string read(const fs::path& path) { return test_files::read_file(path); }
    std::string read(const char* rel) { return read(root / rel); }

    fs::path root;
    EnvGuard env;
};
