// The parameter block found in a program file fed in pieces of any size,
// with holes, the same as in the whole file at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setopt/block_finder.h"

namespace {

// Markers as the finder gets them; short ones keep the cases readable.
const std::string START = "<<";
const std::string END = ">>";
constexpr std::size_t END_AT = 6, SIZE = 8;  // "<<....>>"

struct Found {
    std::size_t count;
    std::uint64_t first;
};

Found find_in_pieces(const std::string& file, std::size_t piece) {
    setopt::BlockFinder f(START, END, END_AT, SIZE);
    for (std::size_t p = 0; p < file.size(); p += piece) f.feed(std::string_view(file).substr(p, piece));
    return {f.count(), f.count() ? f.first() : 0};
}

TEST(BlockFinder, FindsTheSameBlocksWhateverThePieces) {
    const struct Case {
        std::string file;
        std::size_t count;
        std::uint64_t first;
    } cases[] = {
        {"<<....>>", 1, 0},
        {"xx<<abcd>>yy", 1, 2},
        {"<<....>", 0, 0},    // the end marker cut by the end of the file
        {"<<.....>>", 0, 0},  // one byte too far apart
        {"<<....>><<....>>", 2, 0},
        {"<<<<..>>>>", 3, 0},  // overlapping: at 0, 1 and 2
        {"", 0, 0},
        {std::string(100000, 'x') + "<<....>>", 1, 100000},
    };
    for (const Case& c : cases) {
        for (std::size_t piece : {1u, 2u, 3u, 7u, 8u, 9u, 65536u, 200000u}) {
            const Found f = find_in_pieces(c.file, piece);
            EXPECT_EQ(f.count, c.count) << c.file.substr(0, 20) << " in pieces of " << piece;
            if (c.count > 0) {
                EXPECT_EQ(f.first, c.first) << c.file.substr(0, 20) << " in pieces of " << piece;
            }
        }
    }
}

TEST(BlockFinder, HolesAreZerosAndCountInTheOffsets) {
    setopt::BlockFinder f(START, END, END_AT, SIZE);
    f.feed("ab<<..");
    f.skip_zeros(2);  // short: the block goes on through it
    f.feed(">>");
    f.skip_zeros(1u << 30);  // long: nothing reaches across it
    f.feed("<<....>>");
    EXPECT_EQ(f.count(), 2u);
    EXPECT_EQ(f.first(), 2u);

    setopt::BlockFinder g(START, END, END_AT, SIZE);
    g.feed("<<..");
    g.skip_zeros(1000);
    g.feed(">>");
    EXPECT_EQ(g.count(), 0u);
    g.feed("<<....>>");
    EXPECT_EQ(g.count(), 1u);
    EXPECT_EQ(g.first(), 4u + 1000u + 2u);
}

}  // namespace
