// Letters in both cases for the searches: a code point's capital where the
// scripts a note is written in have one, and the same for CP437 bytes,
// whose table follows from the glyphs.
#include <array>

#include "kit/kit_internal.h"

namespace kit {

char32_t letter_upper(char32_t cp) {
    if (cp >= U'a' && cp <= U'z') return cp - 0x20;
    if (cp < 0xE0) return cp;
    // Latin-1: à..þ, not ÷; ÿ's capital is in Latin Extended-A.
    if (cp <= 0xFE) return cp == 0xF7 ? cp : cp - 0x20;
    if (cp == 0xFF) return 0x178;
    // Latin Extended-A pairs; ı, İ, ĸ, ŉ and ſ have no capital of their own
    // here (ı and ſ would be ASCII letters, which a search takes as they are).
    if (cp >= 0x100 && cp <= 0x137) return cp == 0x131 ? cp : cp & ~char32_t{1};
    if (cp >= 0x139 && cp <= 0x148) return (cp & 1) == 0 ? cp - 1 : cp;
    if (cp >= 0x14A && cp <= 0x177) return cp & ~char32_t{1};
    if (cp >= 0x179 && cp <= 0x17E) return (cp & 1) == 0 ? cp - 1 : cp;
    // Greek, with the accented vowels and the final sigma.
    if (cp == 0x3C2) return 0x3A3;
    if (cp >= 0x3B1 && cp <= 0x3CB) return cp - 0x20;
    if (cp == 0x3AC) return 0x386;
    if (cp >= 0x3AD && cp <= 0x3AF) return cp - 0x25;
    if (cp == 0x3CC) return 0x38C;
    if (cp == 0x3CD || cp == 0x3CE) return cp - 0x3F;
    // Cyrillic.
    if (cp >= 0x430 && cp <= 0x44F) return cp - 0x20;
    if (cp >= 0x450 && cp <= 0x45F) return cp - 0x50;
    return cp;
}

unsigned char cp437_upper(unsigned char byte) {
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> t{};
        for (int b = 0; b < 256; ++b) t[b] = static_cast<unsigned char>(b);
        for (int b = 'a'; b <= 'z'; ++b) t[b] = static_cast<unsigned char>(b - 0x20);
        for (int b = 128; b < 256; ++b) {
            const char32_t capital = letter_upper(detail::cp437_glyph(static_cast<unsigned char>(b)));
            for (int c = 128; c < 256; ++c)
                if (c != b && detail::cp437_glyph(static_cast<unsigned char>(c)) == capital)
                    t[b] = static_cast<unsigned char>(c);
        }
        return t;
    }();
    return table[byte];
}

std::string utf8_capitals(std::string_view text) {
    std::string out(text);
    for (std::size_t i = 0; i < out.size();) {
        const std::optional<Utf8Char> c = utf8_step(std::string_view(out).substr(i));
        if (!c) {
            ++i;
            continue;
        }
        const char32_t capital = letter_upper(c->code);
        if (c->length == 1) {
            out[i] = static_cast<char>(capital);
        } else if (c->length == 2 && capital >= 0x80 && capital < 0x800) {
            out[i] = static_cast<char>(0xC0 | (capital >> 6));
            out[i + 1] = static_cast<char>(0x80 | (capital & 0x3F));
        }
        i += c->length;
    }
    return out;
}

}  // namespace kit
