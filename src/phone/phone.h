// The phone list: "PHONE.KVL" in the note directory, one entry a line (a
// name, a telephone number found inside the line, free information); its
// search by search expression, the browse, the entry form, editing the
// file, and dialling a number through a Hayes modem on a serial port.
//
// Errors: reading a line into an entry cannot fail; the commands show what
// failed (no list, a list that cannot be written, a port that takes no
// bytes) in a box.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/core.h"

namespace phone {

constexpr std::string_view PHONE_FILE = "PHONE.KVL";
constexpr std::size_t PHONE_NAME_MAX = 30;
constexpr std::size_t PHONE_NUMBER_MAX = 30;
constexpr std::size_t PHONE_INFO_MAX = 144;
constexpr std::size_t PHONE_LINE_MAX = 254;  // a longer line is read in pieces

// What an entry shows for a part its line lacks. The name and the
// information are these texts then (a search finds them); a number is
// absent, and shows as NO_NUMBER.
constexpr std::string_view NO_NAME = "(no name)";
constexpr std::string_view NO_INFO = "(No INFO Available)";
constexpr std::string_view NO_NUMBER = "(none)";

struct PhoneEntry {
    std::string name;                   // NO_NAME when a line with a number has none before it
    std::optional<std::string> number;  // none when the line holds none
    std::string info;                   // "|" turned into line breaks; NO_INFO when too short
};
// The number as the lists show it.
constexpr std::string_view shown_number(const std::optional<std::string_view>& number) {
    return number ? *number : NO_NUMBER;
}

// The note directory followed by the file name.
std::string phone_list_path(const core::State& state);
// One line as read from the file (its line break may still end it).
PhoneEntry split_entry(std::string_view line);
// The same as views into the line (or into the fixed texts), the
// information's "|" not yet line breaks: for reading a long list without
// making strings of every entry.
struct PhoneEntryParts {
    std::string_view name;
    std::optional<std::string_view> number;
    std::string_view info;
    std::size_t name_chars = 0;  // the name's characters as shown (kit::text_length)
};
PhoneEntryParts split_entry_parts(std::string_view line);
// The size of the number split_entry_parts finds in the line as it is
// shown (NO_NUMBER's when there is none), found without the rest.
std::size_t number_length(std::string_view line);
namespace detail {
// The same rule for any line, without the short way split_entry_parts
// takes for plain ASCII lines: the two must agree.
PhoneEntryParts split_any_entry_parts(std::string_view line);
}  // namespace detail

// Search modes: the whole line, the name, the information.
constexpr int16_t PHONE_SEARCH_LINE = 0;
constexpr int16_t PHONE_SEARCH_NAME = 1;
constexpr int16_t PHONE_SEARCH_INFO = 2;
// Asks for an expression, lists the matching entries and dials the one
// picked. 0, or -1 when memory ran out.
int search_phone_list(core::Session& s, int16_t mode);
// The entries with a name and a number one at a time; D dials. 0.
int browse_phone_list(core::Session& s);
// The menu's phone list searches.
template <int16_t Mode>
int phone_search_command(core::Session& s) {
    search_phone_list(s, Mode);
    return core::COMMAND_STAY;
}

// The entry form: 0 when a line or a file was appended, -1 when the form
// was left before it was complete (or the list could not be written).
int add_phone_entry(core::Session& s);
// Edit Phone List: asks for the editor when none is known, then runs it on
// the phone list (a new file when there is none yet). 0.
int edit_phone_list(core::Session& s);

// Dials through the serial port of the settings and hangs up after a key.
// The status of the last byte sent (0 when it went out), or -1 when
// dialling is not installed.
int dial_number(const core::Settings& settings, std::string_view number);
// One byte to the serial port (index 0 is COM1): 0 when it was sent.
int send_byte(int port_index, uint8_t byte);

}  // namespace phone
