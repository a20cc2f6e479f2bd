// setopt's block finder, fed a file in pieces and holes: it must find the
// same blocks as a plain search of the whole file.
//
// Byte 0 is the piece size (1 to 256); with bit 0 of byte 1 set, runs of
// zeros as long as a block are given as holes. The rest is the file, with
// markers and a block small enough for the fuzzer to make.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "setopt/block_finder.h"

namespace {

const std::string START = "QQ*";
const std::string END = "*QQ";
constexpr std::size_t END_AT = 9, SIZE = 12;

struct Found {
    std::size_t count = 0;
    std::uint64_t first = 0;
};

Found plain_search(std::string_view file) {
    Found f;
    for (std::size_t p = file.find(START); p != std::string_view::npos; p = file.find(START, p + 1)) {
        if (p + SIZE > file.size() || file.compare(p + END_AT, END.size(), END) != 0) continue;
        if (f.count++ == 0) f.first = p;
    }
    return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t piece = static_cast<std::size_t>(data[0]) + 1;
    const bool holes = (data[1] & 1) != 0;
    const std::string_view file(reinterpret_cast<const char*>(data + 2), size - 2);

    setopt::BlockFinder finder(START, END, END_AT, SIZE);
    std::size_t pos = 0;
    while (pos < file.size()) {
        if (holes && file[pos] == '\0') {
            std::size_t run = pos;
            while (run < file.size() && file[run] == '\0') ++run;
            if (run - pos >= SIZE) {
                finder.skip_zeros(run - pos);
                pos = run;
                continue;
            }
        }
        std::size_t n = std::min(piece, file.size() - pos);
        if (holes) {
            // A piece ends where a long run of zeros begins, so it can be a hole.
            const std::size_t zero = file.find('\0', pos);
            if (zero != std::string_view::npos && zero > pos && zero < pos + n) n = zero - pos;
        }
        finder.feed(file.substr(pos, n));
        pos += n;
    }
    const Found expected = plain_search(file);
    if (finder.count() != expected.count) __builtin_trap();
    if (expected.count > 0 && finder.first() != expected.first) __builtin_trap();
    return 0;
}
