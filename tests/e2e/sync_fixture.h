// Common ground of the sync's terminal tests without a server: a copy of
// the program, a vdir and a state folder of the test's own, the program
// started beside the test without a terminal, and what the note directory
// holds.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kivel_fixture.h"

extern char** environ;

namespace e2e {

// A file's bytes; empty when it cannot be read.
inline std::string whole_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class SyncFoldersE2E : public KivelE2E {
protected:
    std::string kv;
    std::filesystem::path vdir, state;

    void SetUp() override {
        KivelE2E::SetUp();
        if (IsSkipped()) return;
        kv = copy();
        vdir = drives.temp().path() / "vdir";
        state = drives.temp().path() / "state";
        std::filesystem::create_directories(vdir);
    }

    // The program started without a terminal (on the real clock), its output dropped.
    pid_t spawn(const std::vector<std::string>& args) const {
        std::vector<std::string> env_text;
        for (char** e = environ; *e != nullptr; ++e) env_text.emplace_back(*e);
        for (const auto& [name, value] : drives.env()) env_text.push_back(name + "=" + value);
        env_text.push_back("XDG_STATE_HOME=" + state.string());
        env_text.push_back("HOME=" + (drives.temp().path() / "home").string());
        std::vector<char*> envp, argv;
        for (std::string& e : env_text) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> words = {kv};
        words.insert(words.end(), args.begin(), args.end());
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        const int r = posix_spawn(&pid, kv.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        return r == 0 ? pid : -1;
    }
    // Its exit code; -1 when it did not exit normally.
    static int wait_for(pid_t pid) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // `kv --sync-ics` of the note directory and the vdir, on the real clock.
    Captured sync() const {
        Options o = start(kv, {"--sync-ics", vdir.string()});
        o.fake_time.clear();
        o.env.emplace_back("XDG_STATE_HOME", state.string());
        return run_captured(o);
    }

    // Every note's bytes (after its file's name and ": " when by_file), how
    // often the note directory holds them. No note file is empty.
    std::map<std::string, int> note_counts(bool by_file = false) const {
        std::map<std::string, int> out;
        for (const auto& e : std::filesystem::directory_iterator(notes)) {
            const std::string name = e.path().filename().string();
            if (name.find(".NT") == std::string::npos) continue;
            const std::string bytes = whole_file(e.path());
            EXPECT_FALSE(bytes.empty()) << name << " is left empty";
            for (std::size_t at = 0; at < bytes.size();) {
                std::size_t end = bytes.find("\r\n...\r\n", at);
                end = end == std::string::npos ? bytes.size() : end + 7;
                ++out[(by_file ? name + ": " : "") + bytes.substr(at, end - at)];
                at = end;
            }
        }
        return out;
    }
};

}  // namespace e2e
