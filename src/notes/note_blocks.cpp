// The note block: a note's lines with their CR LF and the "..." line that
// ends it, and a note file's bytes cut back into notes and lines. Pure
// text, apart from the files, so the iCalendar module takes it alone.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "notes/note_store.h"
#include "notes/notes_internal.h"

namespace notes {

std::string note_block(const std::vector<std::string>& lines, BlockEnd end) {
    std::string block;
    for (const std::string& line : lines) (block += line) += LINE_END;
    if (end == BlockEnd::DOTS) (block += CLOSING_LINE) += LINE_END;
    return block;
}

std::vector<std::string> text_lines(std::string_view bytes) {
    const std::string_view text = bytes.substr(0, bytes.find(CTRL_Z));
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.emplace_back(line);
        at = end + 1;
    }
    return lines;
}

std::vector<std::string> block_lines(std::string_view bytes) {
    std::vector<std::string> lines = text_lines(bytes);
    if (!lines.empty() && lines.back() == CLOSING_LINE) lines.pop_back();
    return lines;
}

std::vector<std::string_view> note_blocks(std::string_view bytes) {
    std::vector<std::string_view> blocks;
    std::size_t start = 0;
    // A ^Z ends the text every reader shows: what lies after it is no note
    // of its own, but part of the one before.
    const std::size_t text_end = std::min(bytes.find(CTRL_Z), bytes.size());
    for (std::size_t at = 0; at < text_end;) {
        std::size_t end = bytes.find('\n', at);
        end = end == std::string_view::npos || end >= text_end ? text_end : end + 1;
        std::string_view line = bytes.substr(at, end - at);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
        at = end;
        if (line == CLOSING_LINE) {
            blocks.push_back(bytes.substr(start, at - start));
            start = at;
        }
    }
    if (start < bytes.size()) {
        const std::string_view rest = bytes.substr(start);
        const std::vector<std::string> lines = text_lines(rest);
        const bool text = std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find_first_not_of(" \t") != std::string::npos;
        });
        if (blocks.empty() || text)
            blocks.push_back(rest);
        else
            blocks.back() = bytes.substr(start - blocks.back().size());
    }
    return blocks;
}

}  // namespace notes
