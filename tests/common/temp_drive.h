// Test files on a private drive: a new temporary directory, mapped as C:
// with no other drive letter, and whole-file reads and writes.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "dos/dos.h"

namespace test_files {

namespace fs = std::filesystem;

// A new empty directory under the system's temporary directory.
inline void make_temp_dir(const std::string& prefix, fs::path& dir) {
    std::string tmpl = (fs::temp_directory_path() / (prefix + "XXXXXX")).string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
}

// Removes dir with everything in it, also when a test made it read-only.
inline void remove_temp_dir(const fs::path& dir) {
    if (dir.empty()) return;
    std::error_code ec;
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir, ec);
}

// host_dir becomes drive C:, the current drive; no other letter exists.
inline void use_as_only_drive_c(const fs::path& host_dir) {
    for (int d = 0; d < 26; ++d) dos::set_drive_root(d, std::nullopt);
    dos::set_drive_root(2, host_dir.string());
    ASSERT_EQ(dos::select_drive(2), 0);
}

inline std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Bytes exactly as given: no line ends are changed.
inline void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace test_files
