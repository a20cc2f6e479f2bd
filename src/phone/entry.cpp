// Phone list lines: where the number is in a line, and what the name and
// the information around it are.
#include <algorithm>
#include <cstring>

#include "core/core.h"
#include "kit/kit.h"
#include "phone/phone.h"

namespace phone {

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

bool number_char(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == ',' || c == '(' || c == ')';
}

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

PhoneEntryParts split_entry_parts(std::string_view line) {
    const std::size_t n = line.size();
    std::size_t start = 0;
    while (start < n && blank(line[start])) ++start;
    std::size_t word_end = start;
    while (word_end < n && !blank(line[word_end])) ++word_end;
    // The number is the first run of number characters after the first
    // word, when it is at least 4 long.
    std::size_t number = word_end;
    while (number < n && !number_char(line[number])) ++number;
    std::size_t number_end = number;
    while (number_end < n && number_char(line[number_end])) ++number_end;

    PhoneEntryParts entry;
    if (number_end - number < 4) {
        entry.number = "(none)";
        std::size_t first_blank = 0;
        while (first_blank < n && !blank(line[first_blank])) ++first_blank;
        entry.name = before_line_end(first_chars(line.substr(0, first_blank), PHONE_NAME_MAX));
        entry.info = first_chars(line.substr(first_blank), PHONE_INFO_MAX);
        return entry;
    }

    entry.name = trimmed(before_line_end(trimmed(first_chars(line.substr(start, number - start), PHONE_NAME_MAX))));
    if (entry.name.empty()) entry.name = NO_NAME;
    entry.number = line.substr(number, std::min(number_end - number, PHONE_NUMBER_MAX));

    std::size_t info = number_end;
    while (info < n && blank(line[info])) ++info;
    const std::string_view text = before_line_end(first_chars(line.substr(info), PHONE_INFO_MAX));
    entry.info = text.size() < 2 ? NO_INFO : text;
    return entry;
}

PhoneEntry split_entry(std::string_view line) {
    const PhoneEntryParts parts = split_entry_parts(line);
    return {std::string(parts.name), std::string(parts.number), with_line_breaks(parts.info)};
}

}  // namespace phone
