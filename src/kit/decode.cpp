// Terminal input bytes to key codes and mouse events.

#include <string>

#include "kit/kit_internal.h"

namespace kit {

namespace {

std::size_t key(InputEvent& e, int code, std::size_t used) {
    e = InputEvent{};
    e.kind = InputEvent::KEY;
    e.key = code;
    return used;
}

// Parameters of a CSI sequence such as "1;5" (missing ones are 0).
struct Params {
    int v[4] = {0, 0, 0, 0};
    int n = 0;
};

Params parse_params(std::string_view p) {
    Params out;
    int cur = 0;
    bool any = false;
    for (char c : p) {
        if (c >= '0' && c <= '9') {
            if (cur < 100000) cur = cur * 10 + (c - '0');
            any = true;
        } else if (c == ';') {
            if (out.n < 4) out.v[out.n++] = cur;
            cur = 0;
            any = true;
        }
    }
    if (any && out.n < 4) out.v[out.n++] = cur;
    return out;
}

int tilde_key(int n) {
    switch (n) {
        case 1:
        case 7: return KEY_HOME;
        case 4:
        case 8: return KEY_END;
        case 5: return KEY_PGUP;
        case 6: return KEY_PGDN;
        case 2: return KEY_INSERT;
        case 3: return KEY_DELETE;
        case 11: return KEY_F1;
        case 12:
        case 13:
        case 14:
        case 15: return KEY_F2 + (n - 12);  // F2..F5
        case 17:
        case 18:
        case 19:
        case 20:
        case 21: return KEY_F2 + 4 + (n - 17);  // F6..F10
        case 23:
        case 24: return KEY_F2 + 9 + (n - 23);  // F11, F12
        default: return KEY_OTHER;
    }
}

// The button bit of a report's button code: left, middle, right, none.
int button_bit(int code) {
    static constexpr int bits[4] = {1, 4, 2, 0};
    return bits[code & 3];
}

int letter_key(char c) {
    switch (c) {
        case 'A': return KEY_UP;
        case 'B': return KEY_DOWN;
        case 'C': return KEY_RIGHT;
        case 'D': return KEY_LEFT;
        case 'H': return KEY_HOME;
        case 'F': return KEY_END;
        case 'P': return KEY_F1;
        case 'Q': return KEY_F2;
        case 'R': return KEY_F2 + 1;
        case 'S': return KEY_F2 + 2;
        default: return KEY_OTHER;
    }
}

// A terminal without the SGR form sends ESC [ M and three bytes (button,
// column, row, each plus 32); they must not become keys.
std::size_t decode_x10_mouse(std::string_view b, bool more, InputEvent& e) {
    if (b.size() < 6) return more ? 0 : key(e, KEY_OTHER, b.size());
    auto u = [&](std::size_t k) { return static_cast<unsigned char>(b[k]) - 32; };
    int code = u(3), col = u(4), row = u(5);
    e = InputEvent{};
    if (code < 0 || col < 1 || row < 1 || (code & 64)) return 6;  // wheel or unusable
    e.kind = InputEvent::MOUSE;
    e.mouse_col = col - 1;
    e.mouse_row = row - 1;
    const int bit = button_bit(code);
    if (code & 32) {
        e.mouse_buttons = bit;
    } else {
        // This form does not say which button went up: all of them.
        e.mouse_button_event = true;
        e.mouse_press = bit != 0;
        e.mouse_button = bit != 0 ? bit : 7;
        e.mouse_buttons = bit;
    }
    return 6;
}

// ESC [ < button ; column ; row M (pressed) or m (released).
void decode_sgr_mouse(std::string_view params, bool pressed, InputEvent& e) {
    Params p = parse_params(params);
    e = InputEvent{};
    if (p.n < 3 || p.v[1] < 1 || p.v[2] < 1) return;  // nothing usable
    int code = p.v[0];
    if (code & 64) return;  // wheel: ignored
    e.kind = InputEvent::MOUSE;
    e.mouse_col = p.v[1] - 1;
    e.mouse_row = p.v[2] - 1;
    const int bit = button_bit(code);
    if (code & 32) {  // motion
        e.mouse_buttons = bit;
    } else {
        e.mouse_button_event = bit != 0;
        e.mouse_button = bit;
        e.mouse_press = pressed;
        e.mouse_buttons = pressed ? bit : 0;
    }
}

std::size_t decode_csi(std::string_view b, bool more, InputEvent& e) {
    // b starts with ESC [
    std::size_t i = 2;
    if (i < b.size() && b[i] == '[') {  // Linux console F1..F5: ESC [ [ A..E
        if (i + 1 >= b.size()) return more ? 0 : key(e, KEY_OTHER, b.size());
        char c = b[i + 1];
        if (c >= 'A' && c <= 'E') return key(e, c == 'A' ? KEY_F1 : KEY_F2 + (c - 'B'), i + 2);
        return key(e, KEY_OTHER, i + 2);
    }
    if (i < b.size() && b[i] == 'M') return decode_x10_mouse(b, more, e);
    std::size_t start = i;
    while (i < b.size() && static_cast<unsigned char>(b[i]) >= 0x30 && static_cast<unsigned char>(b[i]) <= 0x3F) ++i;
    while (i < b.size() && static_cast<unsigned char>(b[i]) >= 0x20 && static_cast<unsigned char>(b[i]) <= 0x2F) ++i;
    if (i >= b.size()) return more ? 0 : key(e, KEY_OTHER, b.size());
    auto fin = static_cast<unsigned char>(b[i]);
    if (fin < 0x40 || fin > 0x7E) return key(e, KEY_OTHER, i);  // broken sequence
    std::string_view params = b.substr(start, i - start);
    std::size_t used = i + 1;
    if (!params.empty() && params[0] == '<' && (fin == 'M' || fin == 'm')) {
        decode_sgr_mouse(params.substr(1), fin == 'M', e);
        return used;
    }
    if (!params.empty() && (params[0] < '0' || params[0] > ';')) return key(e, KEY_OTHER, used);
    Params p = parse_params(params);
    if (fin == '~') return key(e, tilde_key(p.n ? p.v[0] : 0), used);
    if (fin == 'Z') return key(e, KEY_OTHER, used);  // back-tab
    return key(e, letter_key(static_cast<char>(fin)), used);
}

// A typed character: one that CP437 holds as its byte, any other as itself.
int typed_character(char32_t cp) {
    for (int b = 128; b < 256; ++b)
        if (detail::cp437_glyph(static_cast<unsigned char>(b)) == cp) return KEY_CP437_BASE + b;
    // The Greek letters that DOS code page shares with its German and micro signs.
    if (cp == U'β') return KEY_CP437_BASE + 0xE1;
    if (cp == U'μ') return KEY_CP437_BASE + 0xE6;
    return KEY_UNICODE_BASE + static_cast<int>(cp);
}

std::size_t decode_ss3(std::string_view b, bool more, InputEvent& e) {
    if (b.size() < 3) return more ? 0 : key(e, KEY_OTHER, b.size());
    char c = b[2];
    if (c == 'M') return key(e, KEY_ENTER, 3);
    if (c >= 'p' && c <= 'y') return key(e, '0' + (c - 'p'), 3);  // keypad digits
    switch (c) {
        case 'j': return key(e, '*', 3);
        case 'k': return key(e, '+', 3);
        case 'm': return key(e, '-', 3);
        case 'n': return key(e, '.', 3);
        case 'o': return key(e, '/', 3);
        default: return key(e, letter_key(c), 3);
    }
}

}  // namespace

std::size_t decode_input(std::string_view b, bool more_coming, InputEvent& e) {
    e = InputEvent{};
    if (b.empty()) return 0;
    auto c = static_cast<unsigned char>(b[0]);
    if (c == 0x1B) {
        if (b.size() == 1) return more_coming ? 0 : key(e, KEY_ESC, 1);
        if (b[1] == '[') return decode_csi(b, more_coming, e);
        if (b[1] == 'O') return decode_ss3(b, more_coming, e);
        if (b[1] == 0x1B) return key(e, KEY_ESC, 1);
        // Alt with a key: the pair is one unknown key.
        const std::optional<Utf8Char> typed = utf8_step(b.substr(1));
        return key(e, KEY_OTHER, 1 + (typed ? typed->length : 1));
    }
    if (c == 127 || c == 8) return key(e, KEY_BACKSPACE, 1);
    if (c == 10 || c == 13) return key(e, KEY_ENTER, 1);
    if (c == 9) return key(e, KEY_TAB, 1);
    if (c < 32) return key(e, KEY_CONTROL_BASE + c, 1);
    if (c < 127) return key(e, c, 1);
    if (const std::optional<Utf8Char> typed = utf8_step(b)) return key(e, typed_character(typed->code), typed->length);
    // An incomplete sequence may still be completed.
    if (more_coming && utf8_cut_short(b)) return 0;
    return key(e, KEY_OTHER, 1);
}

}  // namespace kit
