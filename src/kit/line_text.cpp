// Values echoed in the program's own error lines on a terminal: a control
// character (or a stray byte of a broken UTF-8 text) in a file name or TERM
// would reach the terminal as part of a control sequence.
#include <cstdio>

#include "kit/kit_internal.h"

namespace kit {

std::string escaped_value(std::string_view value, std::size_t max_chars) {
    std::string out;
    std::size_t chars = 0;
    for (std::size_t i = 0; i < value.size(); ++chars) {
        if (chars == max_chars) {
            out += "...";
            break;
        }
        const auto byte = static_cast<unsigned char>(value[i]);
        char32_t cp = byte;
        std::size_t n = 1;
        if (byte >= 0x80) {
            const auto step = utf8_step(value.substr(i));
            n = step ? step->length : 0;
            cp = step ? step->code : 0;
        }
        // C0, DEL and C1 (in UTF-8 or as a byte alone) are shown as bytes.
        if (n == 0 || cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) {
            for (std::size_t k = 0; k < (n == 0 ? 1 : n); ++k) {
                char hex[5];
                std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(value[i + k]));
                out += hex;
            }
            i += n == 0 ? 1 : n;
            continue;
        }
        out.append(value.substr(i, n));
        i += n;
    }
    return out;
}

}  // namespace kit
