// Raw bytes from the terminal: the key decoder always makes progress once
// no more bytes are coming, never reads past what it was given, and gives
// only key codes and mouse cells the program can take.
//
// Byte 0 chooses how the bytes arrive: bit 0 set, all at once; else one
// by one, each incomplete sequence waiting for the next byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "kit/kit.h"

namespace {

// A key is a named code or control byte, a typed character that CP437
// holds (its byte above 127), or any other typed character: the base plus a
// code point that is neither ASCII nor a surrogate.
bool valid_key(int key) {
    if (key > 0 && key < kit::KEY_CONTROL_BASE + 32) return true;
    if (key >= kit::KEY_CP437_BASE + 128 && key <= kit::KEY_CP437_BASE + 255) return true;
    const long cp = static_cast<long>(key) - kit::KEY_UNICODE_BASE;
    return cp >= 0x80 && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
}

void check(const kit::InputEvent& e) {
    if (e.kind == kit::InputEvent::KEY && !valid_key(e.key)) __builtin_trap();
    if (e.kind == kit::InputEvent::MOUSE) {
        if (e.mouse_row < 0 || e.mouse_col < 0) __builtin_trap();
        if ((e.mouse_buttons & ~7) != 0) __builtin_trap();
    }
}

// Decodes everything in input; with more_coming, an incomplete sequence
// is left for later.
void drain(std::string& input, bool more_coming) {
    while (!input.empty()) {
        kit::InputEvent e;
        const std::size_t used = kit::decode_input(input, more_coming, e);
        if (used > input.size()) __builtin_trap();
        if (used == 0) {
            if (!more_coming) __builtin_trap();  // no progress once nothing more comes
            return;
        }
        check(e);
        input.erase(0, used);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string input;
    if (data[0] & 1) {
        input.assign(bytes);
        drain(input, true);
    } else {
        for (char c : bytes) {
            input.push_back(c);
            drain(input, true);
        }
    }
    drain(input, false);
    return 0;
}
