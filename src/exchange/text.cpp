// Text between KIVEL's files (CP437 bytes, or UTF-8 an editor wrote) and
// the UTF-8 of calendars and address books.
#include <array>
#include <cstdint>
#include <cstdio>

#include "exchange/exchange.h"
#include "kit/kit.h"
#include "notes/notes.h"

namespace exchange {

namespace {

constexpr std::string_view BASE64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

// Text that is already valid UTF-8 passes unchanged; otherwise each byte counts as a Latin-1
// character, whose code point is the byte's own value.
std::string as_utf8(std::string_view text) {
    if (kit::is_utf8(text)) return std::string(text);
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            // Two bytes are enough up to 0xFF: 0xE9 becomes 0xC3 0xA9.
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// Each control character becomes one blank, so the length stays the same; tabs and line breaks are
// kept.
std::string without_controls(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\t' && c != '\n') || u == 0x7F) c = ' ';
    }
    return out;
}

// Empty text has no lines, but a break at the end leaves an empty last one: "a\n" gives "a" and
// "".
std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> lines;
    if (text.empty()) return lines;
    std::size_t at = 0;
    for (std::size_t end; (end = text.find('\n', at)) != std::string_view::npos; at = end + 1)
        lines.emplace_back(text.substr(at, end - at));
    lines.emplace_back(text.substr(at));
    return lines;
}

std::string caseless(std::string_view text) { return kit::utf8_capitals(as_utf8(text)); }

// The result is CP437 throughout or UTF-8 throughout, never a mix.
FileText text_for_file(const std::vector<std::string>& utf8_lines) {
    FileText text;
    for (const std::string& line : utf8_lines) {
        auto cp437 = kit::utf8_as_cp437(line);
        if (!cp437) {
            // One line without a CP437 form is enough: this overwrites the lines already
            // converted.
            text.lines = utf8_lines;
            text.utf8 = true;
            return text;
        }
        text.lines.push_back(std::move(*cp437));
    }
    return text;
}

std::string note_block(const FileText& text) { return notes::note_block(text.lines); }

std::string one_note_block(const FileText& text) {
    // A line "..." would end the note there and make two of one.
    std::vector<std::string> lines = text.lines;
    for (std::string& line : lines)
        if (line == "...") line += ' ';
    return notes::note_block(lines);
}

NoteText note_text_of(std::string_view bytes) {
    const std::vector<std::string> lines = notes::block_lines(bytes);
    NoteText note;
    std::vector<std::string> shown;
    for (const std::string& line : lines) shown.push_back(kit::text_as_utf8(line));
    // The test is on the index, not on the text so far, so a blank first line keeps its break.
    for (std::size_t i = 0; i < shown.size(); ++i) note.description += (i ? "\n" : "") + shown[i];
    if (!shown.empty()) note.summary = shown.front();
    // Blanks around a value do not come back: the bytes go along then.
    note.rebuilds = value_as_read(note.summary) == note.summary &&
                    value_as_read(note.description) == note.description && note_block(text_for_file(shown)) == bytes;
    return note;
}

// The result is a view into the argument and must not outlive it. Only blanks and tabs go; line
// breaks stay.
std::string_view value_as_read(std::string_view value) {
    const std::size_t first = value.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return value.substr(first, value.find_last_not_of(" \t") - first + 1);
}

// The same name, bytes and twin give the same uid. Twin 0 adds no suffix, twin 1 adds "-2".
std::string note_uid(std::string_view name, std::string_view bytes, int twin) {
    // FNV-1a over the name and the bytes: a changed note is a new event.
    uint64_t hash = 0xcbf29ce484222325ULL;
    auto mix = [&hash](std::string_view data) {
        for (unsigned char c : data) hash = (hash ^ c) * 0x100000001b3ULL;
    };
    mix(name);
    // The zero byte keeps "ab" with "c" apart from "a" with "bc". Its length is given because a
    // plain literal would end at the zero.
    mix(std::string_view("\0", 1));
    mix(bytes);
    // Sixteen hex digits and the closing zero.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return std::string(name) + "-" + hex + (twin > 0 ? "-" + std::to_string(twin + 1) : "") + "@kivel";
}

std::string base64_encode(std::string_view bytes) {
    std::string out;
    // Every started group of three bytes takes four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 2]);
        out.push_back(BASE64[(v >> 18) & 63]);
        out.push_back(BASE64[(v >> 12) & 63]);
        // Missing bytes show as "=": the single byte "M" gives "TQ==".
        out.push_back(i + 1 < bytes.size() ? BASE64[(v >> 6) & 63] : '=');
        out.push_back(i + 2 < bytes.size() ? BASE64[v & 63] : '=');
    }
    return out;
}

std::optional<std::string> base64_decode(std::string_view text) {
    std::string out;
    uint32_t v = 0;
    int bits = 0;
    bool ended = false;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        if (c == '=') {
            ended = true;
            continue;
        }
        const std::size_t d = BASE64.find(c);
        // Blanks and line breaks may stand anywhere, but a digit after "=" fails the whole text.
        if (d == std::string_view::npos || ended) return std::nullopt;
        // Old bits fall off the top harmlessly, as fewer than eight are still waiting.
        v = (v << 6) | static_cast<uint32_t>(d);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            // For "TQ", v is 19 * 64 + 16 = 1232 with 4 bits left over, and 1232 >> 4 is 77, "M".
            out.push_back(static_cast<char>((v >> bits) & 0xFF));
        }
    }
    return out;
}

// Takes bytes up to and including the next break and holds an unfinished line for the following
// call. An empty result can also mean an empty line, so callers go on until bytes is empty.
std::optional<CutLine> LineCutter::next(std::string_view& bytes, std::size_t max) {
    const std::size_t end = bytes.find('\n');
    const std::string_view piece = bytes.substr(0, end);
    if (partial.size() + piece.size() > max) too_long = true;
    // With max 10 and 8 bytes held, a piece of 5 adds only 2. The inner min keeps the subtraction
    // from wrapping.
    partial.append(piece.substr(0, max - std::min(partial.size(), max)));
    if (end == std::string_view::npos) {
        bytes = {};
        return std::nullopt;
    }
    bytes.remove_prefix(end + 1);
    return rest();
}

// Also called once the input ends, for a last line without a break.
std::optional<CutLine> LineCutter::rest() {
    if (partial.empty() && !too_long) return std::nullopt;
    // Resetting the flag here keeps one long line from marking the next.
    CutLine line{std::move(partial), std::exchange(too_long, false)};
    // A moved-from string has unspecified content, so it is emptied explicitly.
    partial.clear();
    return line;
}

}  // namespace exchange
