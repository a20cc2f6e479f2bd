// Finding the parameter block in a program file read piece by piece, so
// that a file of any size is searched in a small, fixed amount of memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace setopt {

// A block is a start marker with the end marker end_at bytes after its
// start, all of it (block_size bytes) inside the file.
class BlockFinder {
public:
    BlockFinder(std::string start_marker, std::string end_marker, std::size_t end_at, std::size_t block_size);

    // The next bytes of the file, in order.
    void feed(std::string_view bytes);
    // The next n bytes of the file are zeros (a hole of a sparse file).
    void skip_zeros(std::uint64_t n);

    std::size_t count() const { return count_; }
    std::uint64_t first() const { return first_; }  // offset of the first block found

private:
    void scan();

    std::string start_, end_;
    std::size_t end_at_, block_size_;
    std::string window_;           // bytes not yet looked at as a block's start, and their tail
    std::uint64_t window_at_ = 0;  // file offset of window_[0]
    std::size_t count_ = 0;
    std::uint64_t first_ = 0;
};

}  // namespace setopt
