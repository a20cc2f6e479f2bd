#include "setopt/block_finder.h"

#include <algorithm>
#include <utility>

namespace setopt {

BlockFinder::BlockFinder(std::string start_marker, std::string end_marker, std::size_t end_at, std::size_t block_size)
    : start_(std::move(start_marker)), end_(std::move(end_marker)), end_at_(end_at), block_size_(block_size) {}

void BlockFinder::feed(std::string_view bytes) {
    // Pieces are taken in slices, so the window never holds much more than
    // one slice and one block.
    constexpr std::size_t SLICE = 64 * 1024;
    while (!bytes.empty()) {
        const std::size_t n = std::min(bytes.size(), SLICE);
        window_.append(bytes.substr(0, n));
        bytes.remove_prefix(n);
        scan();
    }
}

void BlockFinder::skip_zeros(std::uint64_t n) {
    if (n < block_size_) {
        feed(std::string(static_cast<std::size_t>(n), '\0'));
        return;
    }
    // No block starts in or reaches into a run of zeros this long: the
    // markers hold no zero byte.
    window_at_ += window_.size() + n;
    window_.clear();
}

void BlockFinder::scan() {
    if (window_.size() < block_size_) return;
    // Every start whose whole block lies in the window is looked at now;
    // the tail that could still begin one waits for more bytes.
    const std::size_t last_start = window_.size() - block_size_;
    const std::string_view w(window_);
    for (std::size_t p = w.find(start_); p != std::string_view::npos && p <= last_start; p = w.find(start_, p + 1)) {
        if (w.compare(p + end_at_, end_.size(), end_) != 0) continue;
        if (count_ == 0) first_ = window_at_ + p;
        ++count_;
    }
    const std::size_t keep = block_size_ - 1;
    const std::size_t drop = window_.size() - keep;
    window_.erase(0, drop);
    window_at_ += drop;
}

}  // namespace setopt
