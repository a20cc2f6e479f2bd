/*
 * Checks how raw terminal bytes become events, and how key codes relate to CP437 text bytes.
 * decode_input looks at the front of a buffer, fills in at most one event and returns how many
 * bytes it used, so a caller drops those and calls again. A return of 0 means that the sequence is
 * not complete yet. The flag passed with the bytes says whether more may still come, and it
 * settles cases such as a lone Esc. The tables cover keys first, then a round trip through the
 * upper half of CP437, then mouse reports in two forms.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/kit.h"

using namespace kit;

namespace {

// One call of decode_input: bytes and more go in, used and key are expected back. In the table,
// key 0 goes together with used 0, where the decoder is still waiting.
struct KeyCase {
    std::string bytes;
    bool more;
    std::size_t used;
    int key;  // 0: no key
};

TEST(DecodeInput, Keys) {
    // Different terminals send different sequences for one key, so Home has five rows here. A
    // modifier is dropped: 1;5A is still KEY_UP. Just the first item is consumed, so a followed by
    // an arrow sequence uses 1 byte. A lone Esc byte is a key when nothing more can come and 0
    // bytes used when more may, while Esc before a second Esc is a key at once.
    const std::vector<KeyCase> cases = {
        {"\x1bOP", true, 3, KEY_F1},
        {"\x1b[11~", true, 5, KEY_F1},
        {"\x1b[A", true, 3, KEY_UP},
        {"\x1b[B", true, 3, KEY_DOWN},
        {"\x1b[C", true, 3, KEY_RIGHT},
        {"\x1b[D", true, 3, KEY_LEFT},
        {"\x1bOA", true, 3, KEY_UP},
        {"\x1bOD", true, 3, KEY_LEFT},
        {"\x1b[H", true, 3, KEY_HOME},
        {"\x1bOH", true, 3, KEY_HOME},
        {"\x1b[1~", true, 4, KEY_HOME},
        {"\x1b[7~", true, 4, KEY_HOME},
        {"\x1b[F", true, 3, KEY_END},
        {"\x1bOF", true, 3, KEY_END},
        {"\x1b[4~", true, 4, KEY_END},
        {"\x1b[8~", true, 4, KEY_END},
        {"\x1b[5~", true, 4, KEY_PGUP},
        {"\x1b[6~", true, 4, KEY_PGDN},
        {"\x1b[3~", true, 4, KEY_DELETE},
        {"\x1b[2~", true, 4, KEY_INSERT},
        {"\x1b[12~", true, 5, KEY_F2},
        {"\x1b[24~", true, 5, KEY_F2 + 10},
        {"\x1b[1;5A", true, 6, KEY_UP},
        {"\x1b[99~", true, 5, KEY_OTHER},
        {"\x1bOM", true, 3, KEY_ENTER},
        {"\x1bx", true, 2, KEY_OTHER},
        {"\x7f", true, 1, KEY_BACKSPACE},
        {"\x08", true, 1, KEY_BACKSPACE},
        {"\n", true, 1, KEY_ENTER},
        {"\r", true, 1, KEY_ENTER},
        {"\t", true, 1, KEY_TAB},
        {"a\x1b[A", true, 1, 'a'},
        {"~", true, 1, '~'},
        {" ", true, 1, ' '},
        {"\x01", true, 1, KEY_CONTROL_BASE + 1},
        {std::string(1, '\0'), true, 1, KEY_CONTROL_BASE},
        // A character CP437 holds is its byte; any other stays itself.
        {"\xc3\xa9", true, 2, KEY_CP437_BASE + 0x82},          // é
        {"\xc3\x87", true, 2, KEY_CP437_BASE + 0x80},          // Ç, not F1
        {"\xc2\xa3", true, 2, KEY_CP437_BASE + 0x9C},          // £
        {"\xc2\xbd", true, 2, KEY_CP437_BASE + 0xAB},          // ½
        {"\xe2\x95\x90", true, 3, KEY_CP437_BASE + 0xCD},      // ═
        {"\xc2\xa0", true, 2, KEY_CP437_BASE + 0xFF},          // no-break space
        {"\xce\xb2", true, 2, KEY_CP437_BASE + 0xE1},          // β, the byte of ß
        {"\xe2\x82\xac", true, 3, KEY_UNICODE_BASE + 0x20AC},  // €
        {"\xe2\x80\x93", true, 3, KEY_UNICODE_BASE + 0x2013},  // en dash
        {"\xf0\x9f\x99\x82", true, 4, KEY_UNICODE_BASE + 0x1F642},
        {"\xe2\x98\xba", true, 3, KEY_UNICODE_BASE + 0x263A},  // ☺: a control byte's glyph
        {"\xc2\x82", true, 2, KEY_UNICODE_BASE + 0x82},        // a C1 control
        {"\xff", true, 1, KEY_OTHER},
        // Lone and incomplete sequences.
        {"\x1b", false, 1, KEY_ESC},
        {"\x1b", true, 0, 0},
        {"\x1b[", true, 0, 0},
        {"\x1b[1", true, 0, 0},
        {"\x1bO", true, 0, 0},
        {"\x1b[<0;5", true, 0, 0},
        {"\xc3", true, 0, 0},
        {"\xc3", false, 1, KEY_OTHER},
        {"\x1b\x1b[A", true, 1, KEY_ESC},
    };
    for (const KeyCase& c : cases) {
        InputEvent e;
        std::size_t used = decode_input(c.bytes, c.more, e);
        EXPECT_EQ(used, c.used) << testing::PrintToString(c.bytes);
        // For the waiting rows there is no event to look at, so the byte count is the whole check.
        if (c.key) {
            EXPECT_EQ(e.kind, InputEvent::KEY) << testing::PrintToString(c.bytes);
            EXPECT_EQ(e.key, c.key) << testing::PrintToString(c.bytes);
        }
    }
    // Every key outside printable ASCII is above 156, and only printable
    // ASCII and the CP437 characters give a text byte.
    for (const char* b : {"\x1b[3~", "\x01", "\xc3\xa9", "\x1b[2~", "\x1b[15~", "\xe2\x82\xac"}) {
        InputEvent e;
        decode_input(b, true, e);
        EXPECT_GT(e.key, KEY_PGDN) << testing::PrintToString(std::string(b));
    }
    // Pairs of a key code and the text byte it stands for, with -1 for keys that are not text. The
    // CP437 base counts only with an upper-half byte: added to the letter a it gives -1, since
    // that letter has its plain code.
    const std::vector<std::pair<int, int>> bytes = {
        {'a', 'a'},
        {' ', ' '},
        {'~', '~'},
        {KEY_CP437_BASE + 0x82, 0x82},
        {KEY_CP437_BASE + 0xFF, 0xFF},
        {KEY_F1, -1},
        {KEY_HOME, -1},
        {KEY_PGDN, -1},
        {KEY_ENTER, -1},
        {KEY_BACKSPACE, -1},
        {127, -1},
        {KEY_DELETE, -1},
        {KEY_CONTROL_BASE + 1, -1},
        {KEY_CP437_BASE + 'a', -1},
        {KEY_UNICODE_BASE + 0x20AC, -1},
    };
    for (const auto& [k, byte] : bytes) {
        EXPECT_EQ(text_byte(k), byte) << k;
        if (byte >= 0) {
            // For text keys byte_key is the exact inverse: 0x82 leads back to KEY_CP437_BASE +
            // 0x82.
            EXPECT_EQ(byte_key(static_cast<unsigned char>(byte)), k);
        }
    }
    // True for a typed character that CP437 cannot hold, such as the euro sign. Delete is no text
    // either, but it is a key and not a character, so it is not refused.
    EXPECT_TRUE(refused_character(KEY_UNICODE_BASE + 0x20AC));
    EXPECT_FALSE(refused_character(KEY_CP437_BASE + 0x82));
    EXPECT_FALSE(refused_character(KEY_DELETE));
}

// Every character CP437 holds above 127 comes back as its own byte.
TEST(DecodeInput, EveryCp437CharacterIsItsByte) {
    for (int b = 128; b < 256; ++b) {
        const std::string shown = text_as_utf8(std::string(1, static_cast<char>(b)));
        InputEvent e;
        // Using the full length proves that the two or three UTF-8 bytes are taken as one
        // character, even with no more input to come.
        EXPECT_EQ(decode_input(shown, false, e), shown.size()) << b;
        EXPECT_EQ(text_byte(e.key), b) << shown;
    }
}

TEST(DecodeInput, SgrMouse) {
    // The buttons are a mask of those held after the event: 1 left, 2 right, 4 middle. Row and
    // column count from 0, while the terminal sends the column first and counts from 1, so 10;5
    // becomes row 4, column 9.
    struct Case {
        std::string bytes;
        int buttons;
        int row, col;
        bool button_event, press;
    };
    // The terminal's button codes differ from the mask: 0 is left, 1 middle, 2 right, 3 none, and
    // 32 is added for motion, so 35 is motion with no button. In the older form 32 is added to
    // each byte once more: * is 42, column 10, and % is 37, row 5. There the code 3 (#) means a
    // release.
    const std::vector<Case> cases = {
        {"\x1b[<0;10;5M", 1, 4, 9, true, true},     // left press
        {"\x1b[<0;10;5m", 0, 4, 9, true, false},    // left release
        {"\x1b[<2;1;1M", 2, 0, 0, true, true},      // right press
        {"\x1b[<1;80;25M", 4, 24, 79, true, true},  // middle press
        {"\x1b[<35;3;7M", 0, 6, 2, false, false},   // motion, no button
        {"\x1b[<32;3;7M", 1, 6, 2, false, false},   // motion with left held
        // The older form: ESC [ M and button, column, row plus 32 each.
        {"\x1b[M *%", 1, 4, 9, true, true},    // left press at column 10, row 5
        {"\x1b[M#*%", 0, 4, 9, true, false},   // release
        {"\x1b[M\"!!", 2, 0, 0, true, true},   // right press
        {"\x1b[M@#'", 1, 6, 2, false, false},  // motion with left held
    };
    for (const Case& c : cases) {
        InputEvent e;
        // The extra x must be left alone, which shows that the decoder stops at the end of the
        // report.
        EXPECT_EQ(decode_input(c.bytes + "x", true, e), c.bytes.size()) << testing::PrintToString(c.bytes);
        EXPECT_EQ(e.kind, InputEvent::MOUSE) << testing::PrintToString(c.bytes);
        EXPECT_EQ(e.mouse_buttons, c.buttons) << testing::PrintToString(c.bytes);
        EXPECT_EQ(e.mouse_row, c.row);
        EXPECT_EQ(e.mouse_col, c.col);
        EXPECT_EQ(e.mouse_button_event, c.button_event);
        // Motion is neither a press nor a release, so mouse_press is compared for button events
        // alone.
        if (c.button_event) {
            EXPECT_EQ(e.mouse_press, c.press);
        }
    }
    InputEvent e;
    EXPECT_EQ(decode_input("\x1b[M *", true, e), 0u);        // the row byte is still coming
    // The ten bytes have to be consumed although no event results; with 0 they would stay at the
    // front of the buffer and block what follows.
    EXPECT_EQ(decode_input("\x1b[<64;3;7M", true, e), 10u);  // wheel: used, no event
    EXPECT_EQ(e.kind, InputEvent::NONE);
    // An empty buffer uses nothing, even when no more bytes can come.
    EXPECT_EQ(decode_input("", false, e), 0u);
}

}  // namespace
