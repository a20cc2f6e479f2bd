// A small real file system for the tests of failed writes: a tmpfs mounted
// on a directory, filled up or made read-only. Machines that refuse mounts
// (no privilege, a locked-down container) leave it unmounted with the
// reason, and the test skips.
#pragma once

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace test_files {

class SmallFileSystem {
public:
    SmallFileSystem(const std::filesystem::path& dir, std::size_t bytes) : dir_(dir) {
        std::filesystem::create_directories(dir);
        const std::string options = "size=" + std::to_string(bytes);
        if (::mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0)
            mounted_ = true;
        else
            refusal_ = std::string("this machine refuses a tmpfs mount: ") + std::strerror(errno);
    }
    ~SmallFileSystem() {
        if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& refusal() const { return refusal_; }

    // Writes a filler file until the file system has no room left.
    void fill() const {
        std::ofstream filler(dir_ / "FILLER.BIN", std::ios::binary);
        const std::string block(4096, 'f');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
        }
    }
    void remove_filler() const { std::filesystem::remove(dir_ / "FILLER.BIN"); }

    // Everything on it stays readable; nothing can be written or removed.
    bool make_read_only() {
        if (::mount(nullptr, dir_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0) return true;
        refusal_ = std::string("this machine refuses a read-only remount: ") + std::strerror(errno);
        return false;
    }

private:
    std::filesystem::path dir_;
    bool mounted_ = false;
    std::string refusal_;
};

}  // namespace test_files
