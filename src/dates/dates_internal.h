// Text scanning shared by the date files. Not part of the
// public face.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace dates::detail {

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
std::string lower_copy(std::string_view text);

// Reads a decimal number the way "%d" (or "%Nd" with a width) does: blanks
// skipped, an optional sign, digits. Values beyond int saturate, so that no
// typed text can overflow the arithmetic behind it. pos moves past it.
bool scan_int(std::string_view s, std::size_t& pos, int& out, std::size_t width = 0);

// Where the next digit stands from `from` on (the text's size when none does).
std::size_t next_digit(std::string_view text, std::size_t from);

// The first month name the text holds, in the calendar's order, ignoring
// case: its number (1 to 12) and where it begins.
struct FoundMonth {
    int month = 0;
    std::size_t at = 0;
};
std::optional<FoundMonth> find_month_name(std::string_view text);

}  // namespace dates::detail
