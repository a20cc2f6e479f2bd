// Typed text: which keys a text field stores and as what byte, and the bell
// that answers a character it cannot store.
#include "kit/kit_internal.h"

namespace kit {

int text_byte(int key) {
    if (key >= 32 && key <= 126) return key;
    if (key >= KEY_CP437_BASE + 128 && key <= KEY_CP437_BASE + 255) return key - KEY_CP437_BASE;
    return -1;
}

int byte_key(unsigned char byte) { return byte >= 128 ? KEY_CP437_BASE + byte : byte; }

bool refused_character(int key) { return key >= KEY_UNICODE_BASE; }

void beep() {
    detail::State& s = detail::state();
    if (s.backend == detail::Backend::TERMINAL)
        detail::terminal_beep();
    else
        ++s.bells;
}

namespace headless {

void push_typed(std::string_view bytes) {
    while (!bytes.empty()) {
        InputEvent e;
        const std::size_t used = decode_input(bytes, false, e);
        if (e.kind == InputEvent::KEY) push_key(e.key);
        bytes.remove_prefix(used);
    }
}

int bells() { return detail::state().bells; }

}  // namespace headless
}  // namespace kit
