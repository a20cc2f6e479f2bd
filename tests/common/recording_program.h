// Stand-in programs for the tests of child programs: shell scripts that log
// how they were run.
#pragma once

#include <filesystem>
#include <string>

#include "common/temp_drive.h"

namespace test_files {

// An executable script at path that appends one line to log: its own file
// name, then each argument as " [arg]"; with env_log, it writes its whole
// environment there, one string a line, in order. Then it runs `then` (shell text) and ends with `code`.
inline void write_recorder(const fs::path& path, const fs::path& log, const std::string& then = "", int code = 0,
                           const fs::path& env_log = {}) {
    std::string script = "#!/bin/sh\n{ printf '%s' \"${0##*/}\"; for a in \"$@\"; do printf ' [%s]' \"$a\"; done; "
                         "printf '\\n'; } >> '" +
                         log.string() + "'\n";
    // The environment as execve handed it over, in its order.
    if (!env_log.empty()) script += "/usr/bin/tr '\\0' '\\n' < /proc/$$/environ > '" + env_log.string() + "'\n";
    script += then + "\nexit " + std::to_string(code) + "\n";
    fs::create_directories(path.parent_path());
    write_file(path, script);
    fs::permissions(path, fs::perms::owner_all);
}

}  // namespace test_files
