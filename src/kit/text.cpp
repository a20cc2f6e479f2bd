// Word-wrap, trimming and first-letter search.

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <vector>

#include "kit/kit_internal.h"

namespace kit {

std::optional<std::string_view> next_wrapped_line(std::string& line, std::string_view text, int width) {
    width = std::clamp(width, 1, SCREEN_COLS);
    const auto w = static_cast<std::size_t>(width);
    // Byte offsets of the first width + 1 characters (a valid UTF-8
    // sequence counts as one), or up to the line's break; on the stack, as
    // this runs for every line shown.
    std::array<std::size_t, SCREEN_COLS + 1> starts{};
    std::size_t count = 0;
    std::size_t brk = std::string_view::npos;
    for (std::size_t i = 0; i < text.size() && count <= w;) {
        if (text[i] == '\n' || text[i] == '#') {
            brk = i;
            break;
        }
        starts[count++] = i;
        detail::decode_one(text, i);
    }
    auto rest_from = [&](std::size_t pos) -> std::optional<std::string_view> {
        if (pos >= text.size()) return std::nullopt;
        return text.substr(pos);
    };
    if (count <= w) {
        if (brk == std::string_view::npos) {
            line.assign(text);
            return std::nullopt;
        }
        // A line break stays on the line; a "#" is dropped.
        line.assign(text.substr(0, text[brk] == '\n' ? brk + 1 : brk));
        return rest_from(brk + 1);
    }
    // Too long: cut after the last blank within the first width characters,
    // or after the blank that follows them when the words fill the width.
    std::size_t cut = starts[w];
    for (std::size_t k = w + 1; k-- > 0;) {
        if (text[starts[k]] == ' ') {
            cut = starts[k] + 1;
            break;
        }
    }
    line.assign(text.substr(0, cut));
    return rest_from(cut);
}

std::vector<std::string> wrapped_lines(std::string_view text, int width, int max_lines) {
    std::vector<std::string> lines;
    std::optional<std::string_view> rest = text;
    while (rest && !rest->empty() && static_cast<int>(lines.size()) < max_lines) {
        std::string line;
        rest = next_wrapped_line(line, *rest, width);
        if (!line.empty() && line.back() == '\n') line.back() = ' ';
        lines.push_back(std::move(line));
    }
    if (lines.empty()) lines.emplace_back();
    return lines;
}

std::string copy_trimmed(std::string_view source, std::size_t n) {
    std::string_view s = source.substr(0, std::min(n, source.size()));
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return std::string(s);
}

namespace {
// Printable ASCII and tabs: the same characters in CP437 and in UTF-8, the
// bulk of every import and export.
bool plain_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return (c >= 0x20 && c < 0x7F) || c == '\t'; });
}
}  // namespace

std::string text_as_utf8(std::string_view text) {
    if (plain_ascii(text)) return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '\t') {
            out.push_back(text[i++]);
            continue;
        }
        const char32_t cp = detail::decode_one(text, i);
        // C1 controls written as UTF-8 are control sequences to some terminals.
        detail::append_utf8(out, cp >= 0x80 && cp < 0xA0 ? U'?' : cp);
    }
    return out;
}

std::optional<std::string> utf8_as_cp437(std::string_view utf8) {
    if (plain_ascii(utf8)) return std::string(utf8);
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const std::optional<Utf8Char> c = utf8_step(utf8.substr(i));
        if (!c) return std::nullopt;
        i += c->length;
        const char32_t cp = c->code;
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
            continue;
        }
        // Only the upper half: the glyphs of control bytes stay characters.
        int byte = 128;
        while (byte < 256 && detail::cp437_glyph(static_cast<unsigned char>(byte)) != cp) ++byte;
        if (byte == 256) return std::nullopt;
        out.push_back(static_cast<char>(byte));
    }
    // CP437 bytes that happen to form UTF-8 would show as other characters.
    if (text_as_utf8(out) != utf8) return std::nullopt;
    return out;
}

// An ASCII byte is one character without decoding: these run over every
// line of a long list.
namespace {

// Where the run of ASCII bytes from pos on ends, at most at `limit`: eight
// bytes at a time, as long lists of plain text are measured line by line.
std::size_t ascii_end(std::string_view text, std::size_t pos, std::size_t limit) {
    limit = std::min(limit, text.size());
    for (uint64_t word = 0; pos + 8 <= limit; pos += 8) {
        std::memcpy(&word, text.data() + pos, 8);
        if (word & 0x8080808080808080ULL) break;
    }
    while (pos < limit && static_cast<unsigned char>(text[pos]) < 0x80) ++pos;
    return pos;
}

}  // namespace

std::size_t text_prefix_bytes(std::string_view text, std::size_t n) {
    if (text.size() <= n) return text.size();  // no more characters than bytes
    std::size_t pos = 0;
    for (std::size_t chars = 0; pos < text.size() && chars < n;) {
        const std::size_t end = ascii_end(text, pos, pos + (n - chars));
        chars += end - pos;
        pos = end;
        if (chars < n && pos < text.size()) {
            detail::decode_one(text, pos);
            ++chars;
        }
    }
    return pos;
}

std::size_t text_length(std::string_view text) {
    std::size_t chars = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t end = ascii_end(text, pos, text.size());
        chars += end - pos;
        pos = end;
        if (pos < text.size()) {
            detail::decode_one(text, pos);
            ++chars;
        }
    }
    return chars;
}

int find_by_letter(std::span<const std::string_view> entries, int key, int last, int start) {
    if (entries.empty() || key < 1 || key > 255) return -1;
    last = std::min(last, static_cast<int>(entries.size()) - 1);
    if (last < 0) return -1;
    start = std::clamp(start, 0, last + 1);
    int want = std::tolower(key);
    auto match = [&](int i) {
        std::string_view e = entries[static_cast<std::size_t>(i)];
        return !e.empty() && std::tolower(static_cast<unsigned char>(e[0])) == want;
    };
    for (int i = start; i <= last; ++i)
        if (match(i)) return i;
    for (int i = 0; i < start; ++i)
        if (match(i)) return i;
    return -1;
}

}  // namespace kit
