// The one reader of UTF-8: the screen, the key decoder, the CP437
// conversions and the exchange's text all step through text with it.
#include "kit/kit.h"

namespace kit {

namespace {

// The bytes a sequence with this lead byte takes, 0 for a byte no sequence
// begins with (C0 and C1 only begin overlong forms, F5.. go past U+10FFFF).
std::size_t sequence_length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u; }

}  // namespace

std::optional<Utf8Char> utf8_step(std::string_view bytes) {
    if (bytes.empty()) return std::nullopt;
    const auto lead = static_cast<unsigned char>(bytes[0]);
    const std::size_t length = sequence_length(lead);
    if (length == 0 || bytes.size() < length) return std::nullopt;
    if (length == 1) return Utf8Char{lead, 1};
    char32_t code = lead & (0xFFu >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) {
        if (!continuation(bytes[i])) return std::nullopt;
        code = (code << 6) | (static_cast<unsigned char>(bytes[i]) & 0x3Fu);
    }
    if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
        (code >= 0xD800 && code <= 0xDFFF))
        return std::nullopt;
    return Utf8Char{code, length};
}

bool utf8_cut_short(std::string_view bytes) {
    if (bytes.empty()) return false;
    const std::size_t length = sequence_length(static_cast<unsigned char>(bytes[0]));
    if (length < 2 || bytes.size() >= length) return false;
    for (std::size_t i = 1; i < bytes.size(); ++i)
        if (!continuation(bytes[i])) return false;
    return true;
}

bool is_utf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::optional<Utf8Char> c = utf8_step(text.substr(i));
        if (!c) return false;
        i += c->length;
    }
    return true;
}

}  // namespace kit
