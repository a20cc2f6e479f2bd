// Phone list lines: where the number is in a line, and what the name and
// the information around it are.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "core/core.h"
#include "kit/kit.h"
#include "phone/phone.h"

namespace phone {

namespace {

constexpr bool blank(char c) { return c == ' ' || c == '\t'; }

constexpr bool number_char(char c) { return (c >= '0' && c <= '9') || c == '-' || c == ',' || c == '(' || c == ')'; }

// At most n characters as shown (a UTF-8 sequence is one).
std::string_view first_chars(std::string_view text, std::size_t n) {
    return text.substr(0, kit::text_prefix_bytes(text, n));
}

std::string_view before_line_end(std::string_view text) {
    for (const char c : {'\n', '\r'})
        if (const void* at = std::memchr(text.data(), c, text.size()))
            text = text.substr(0, static_cast<std::size_t>(static_cast<const char*>(at) - text.data()));
    return text;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

std::string with_line_breaks(std::string_view info) {
    std::string out(info);
    std::replace(out.begin(), out.end(), '|', '\n');
    return out;
}

}  // namespace

std::string phone_list_path(const core::State& state) { return state.base_dir + std::string(PHONE_FILE); }

namespace {

// Where the parts of a line begin and end: the first word, and the first
// run of number characters after it.
struct Places {
    std::size_t start, word_end, number, number_end;
};

// The two kinds of character looked for, by byte: every line of a long
// list is searched for them.
constexpr uint8_t BLANK = 1, NUMBER = 2;
constexpr std::array<uint8_t, 256> KINDS = [] {
    std::array<uint8_t, 256> kinds{};
    for (int c = 0; c < 256; ++c)
        kinds[static_cast<std::size_t>(c)] = static_cast<uint8_t>((blank(static_cast<char>(c)) ? BLANK : 0) |
                                                                  (number_char(static_cast<char>(c)) ? NUMBER : 0));
    return kinds;
}();

Places places_in(std::string_view line) {
    const std::size_t n = line.size();
    const auto is = [&line](std::size_t i, uint8_t kind) {
        return (KINDS[static_cast<unsigned char>(line[i])] & kind) != 0;
    };
    std::size_t i = 0;
    while (i < n && is(i, BLANK)) ++i;
    const std::size_t start = i;
    while (i < n && !is(i, BLANK)) ++i;
    const std::size_t word_end = i;
    while (i < n && !is(i, NUMBER)) ++i;
    const std::size_t number = i;
    while (i < n && is(i, NUMBER)) ++i;
    return {start, word_end, number, i};
}

// The number is the first run of number characters after the first word,
// when it is at least 4 long.
bool has_number(const Places& p) { return p.number_end - p.number >= 4; }

// A line whose bytes before its last are ASCII and neither LF nor CR (a
// "\n" may end it), so that a character is a byte and no part holds a line
// end to be cut at. Eight bytes at a time: every line of a long list is
// split.
bool plain(std::string_view line) {
    constexpr uint64_t ONES = 0x0101010101010101ULL, HIGHS = 0x8080808080808080ULL;
    const auto plain_char = [](char c) { return static_cast<unsigned char>(c) < 0x80 && c != '\n' && c != '\r'; };
    const std::size_t body = line.size() - (line.ends_with('\n') ? 1 : 0);
    if (body < 8) return std::all_of(line.data(), line.data() + body, plain_char);
    const auto plain_word = [&](std::size_t at) {
        uint64_t word;
        std::memcpy(&word, line.data() + at, 8);
        // No byte from 128 on and none below 14 (LF and CR among them).
        return ((word | ((word - ONES * 0x0E) & ~word)) & HIGHS) == 0 ||
               std::all_of(line.data() + at, line.data() + at + 8, plain_char);
    };
    for (std::size_t at = 0; at + 8 <= body; at += 8)
        if (!plain_word(at)) return false;
    return plain_word(body - 8);  // the last bytes, in a word overlapping the one before
}

// A plain line's parts by counting bytes: the same as the rule below gives.
PhoneEntryParts plain_parts(std::string_view line, const Places& p) {
    const std::size_t body = line.size() - (line.ends_with('\n') ? 1 : 0);
    PhoneEntryParts entry;
    if (!has_number(p)) {
        const std::size_t first_blank = p.start > 0 ? 0 : p.word_end;
        entry.name = line.substr(0, std::min({first_blank, body, PHONE_NAME_MAX}));
        entry.info = line.substr(first_blank, PHONE_INFO_MAX);
    } else {
        entry.name = line.substr(p.start, std::min(p.number - p.start, PHONE_NAME_MAX));
        while (!entry.name.empty() && blank(entry.name.back())) entry.name.remove_suffix(1);
        if (entry.name.empty()) entry.name = NO_NAME;
        entry.number = line.substr(p.number, std::min(p.number_end - p.number, PHONE_NUMBER_MAX));
        std::size_t info = p.number_end;
        while (info < body && blank(line[info])) ++info;
        const std::string_view text = line.substr(info, std::min(body - info, PHONE_INFO_MAX));
        entry.info = text.size() < 2 ? NO_INFO : text;
    }
    entry.name_chars = entry.name.size();
    return entry;
}

}  // namespace

namespace detail {

PhoneEntryParts split_any_entry_parts(std::string_view line) {
    const std::size_t n = line.size();
    const Places p = places_in(line);
    PhoneEntryParts entry;
    if (!has_number(p)) {
        std::size_t first_blank = 0;
        while (first_blank < n && !blank(line[first_blank])) ++first_blank;
        entry.name = before_line_end(first_chars(line.substr(0, first_blank), PHONE_NAME_MAX));
        entry.info = first_chars(line.substr(first_blank), PHONE_INFO_MAX);
    } else {
        entry.name =
            trimmed(before_line_end(trimmed(first_chars(line.substr(p.start, p.number - p.start), PHONE_NAME_MAX))));
        if (entry.name.empty()) entry.name = NO_NAME;
        entry.number = line.substr(p.number, std::min(p.number_end - p.number, PHONE_NUMBER_MAX));

        std::size_t info = p.number_end;
        while (info < n && blank(line[info])) ++info;
        const std::string_view text = before_line_end(first_chars(line.substr(info), PHONE_INFO_MAX));
        entry.info = text.size() < 2 ? NO_INFO : text;
    }
    entry.name_chars = kit::text_length(entry.name);
    return entry;
}

}  // namespace detail

PhoneEntryParts split_entry_parts(std::string_view line) {
    return plain(line) ? plain_parts(line, places_in(line)) : detail::split_any_entry_parts(line);
}

std::size_t number_length(std::string_view line) {
    const Places p = places_in(line);
    return has_number(p) ? std::min(p.number_end - p.number, PHONE_NUMBER_MAX) : NO_NUMBER.size();
}

PhoneEntry split_entry(std::string_view line) {
    const PhoneEntryParts parts = split_entry_parts(line);
    PhoneEntry entry{std::string(parts.name), std::nullopt, with_line_breaks(parts.info)};
    if (parts.number) entry.number.emplace(*parts.number);
    return entry;
}

}  // namespace phone
