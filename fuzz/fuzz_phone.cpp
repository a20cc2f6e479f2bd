// Phone list lines as they may be found in a file the user edited: any
// bytes, lines up to and past the 254 characters read at a time. The
// fields must keep their limits and shape whatever the line holds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "kit/kit.h"
#include "phone/phone.h"

using namespace phone;

namespace {

bool within(const std::string& text, std::size_t chars) { return kit::text_prefix_bytes(text, chars) == text.size(); }

void check(std::string_view line) {
    const PhoneEntry e = split_entry(line);
    if (!within(e.name, PHONE_NAME_MAX) || !within(e.info, PHONE_INFO_MAX)) __builtin_trap();
    if (e.name.find_first_of("\r\n") != std::string::npos) __builtin_trap();
    if (e.info.find('|') != std::string::npos) __builtin_trap();
    if (!e.number) return;
    const std::string& number = *e.number;
    if (number.size() < 4 || number.size() > PHONE_NUMBER_MAX) __builtin_trap();
    if (number.find_first_not_of("0123456789-,()") != std::string::npos) __builtin_trap();
    if (e.name.empty() || e.info.size() < 2) __builtin_trap();
    if (e.info.find('\r') != std::string::npos) __builtin_trap();
    if (line.find(number) == std::string_view::npos) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    check(input);
    // As the reader hands it over: pieces of at most 254 characters.
    for (std::size_t pos = 0; pos < input.size(); pos += PHONE_LINE_MAX) check(input.substr(pos, PHONE_LINE_MAX));
    return 0;
}
