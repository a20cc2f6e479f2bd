// The message of a terminal too small for the screen, wrapped to it.
#include "kit/kit_internal.h"

#include <string>
#include <vector>

namespace kit::detail {

namespace {

// The words of text in lines of at most width characters. A word wider
// than that is cut into pieces of the width, the last one full, so that
// the end of the text stays together.
std::vector<std::string> wrap_words(const std::string& text, std::size_t width) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find(' ', pos);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(pos, end - pos);
        pos = end + 1;
        while (word.size() > width) {
            if (!line.empty()) lines.push_back(std::move(line));
            line.clear();
            const std::size_t piece = word.size() % width != 0 ? word.size() % width : width;
            lines.push_back(word.substr(0, piece));
            word.erase(0, piece);
        }
        if (word.empty()) continue;
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(std::move(line));
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += word;
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

}  // namespace

std::vector<std::string> size_message(int cols, int rows) {
    std::vector<std::string> lines;
    if (cols < 1 || rows < 1) return lines;
    const std::string text = "KIVEL needs a screen of " + std::to_string(SCREEN_COLS) + "x" +
                             std::to_string(SCREEN_ROWS) + "; this one is " + std::to_string(cols) + "x" +
                             std::to_string(rows) + ".";
    const auto width = static_cast<std::size_t>(cols);
    lines = wrap_words(text, width);
    // The size it has comes last in the text: what does not fit goes from the top.
    if (lines.size() > static_cast<std::size_t>(rows)) lines.erase(lines.begin(), lines.end() - rows);
    // How to leave, where there is room for it below, after a blank line.
    const std::vector<std::string> way_out = wrap_words(std::string(SIZE_WAY_OUT), width);
    if (lines.size() + 1 + way_out.size() <= static_cast<std::size_t>(rows)) {
        lines.emplace_back();
        lines.insert(lines.end(), way_out.begin(), way_out.end());
    }
    return lines;
}

}  // namespace kit::detail
