// The mouse: calls into the mouse driver and the idle callback that turns
// pointer movement into arrow keys and the buttons into Enter and Esc, for
// the menu bar and the pick lists.

#include "kit/kit.h"
#include "ui/ui.h"

int16_t mouse_state = -1;
int16_t mouse_last_row = 0;
int16_t mouse_last_col = 0;
int mouse_ax = 0, mouse_bx = 0, mouse_cx = 0, mouse_dx = 0;

namespace {
constexpr int RESET = 0;
constexpr int READ_BUTTONS = 3;
constexpr int SET_POSITION = 4;
constexpr int TEXT_CURSOR = 10;
constexpr int READ_MOTION = 11;
constexpr int LEFT_BUTTON = 1;
constexpr int RIGHT_BUTTON = 2;
constexpr int PIXELS_PER_ROW = 8;
constexpr int PIXELS_PER_STEP = 32;   // one step per four text columns
}  // namespace

void mouse_call(int function, int bx, int cx, int dx) {
    // Without a driver there is nothing to call: a reset reports no mouse,
    // and every other function reads as no buttons and no motion.
    if (!kit::mouse_vector_present()) {
        mouse_ax = mouse_bx = mouse_cx = mouse_dx = 0;
        return;
    }
    const kit::MouseRegs out = kit::mouse_interrupt({function, bx, cx, dx});
    mouse_ax = out.ax;
    mouse_bx = out.bx;
    mouse_cx = out.cx;
    mouse_dx = out.dx;
}

void start_mouse() {
    // Only a mouse not looked for yet is reset; one switched off stays off.
    if (mouse_state != -1) return;
    mouse_call(RESET, 0, 0, 0);
    if (mouse_ax == 0) {
        mouse_state = 0;
        return;
    }
    mouse_state = 1;
    mouse_call(TEXT_CURSOR, 0, 0xFFFF, 0x7700);
    mouse_call(SET_POSITION, 0, mouse_last_col * 8, mouse_last_row * 8);
}

int mouse_key(int phase) {
    if (mouse_state != 1) return -1;

    mouse_call(READ_BUTTONS, 0, 0, 0);
    const int buttons = mouse_bx;
    while (mouse_bx != 0) mouse_call(READ_BUTTONS, 0, 0, 0);   // the driver waits for input
    if (buttons == LEFT_BUTTON) return kit::KEY_ENTER;
    if (buttons == RIGHT_BUTTON) return kit::KEY_ESC;

    mouse_call(READ_MOTION, 0, 0, 0);
    if (mouse_cx == 0 && mouse_dx == 0 && phase > 0) return -1;

    mouse_call(READ_BUTTONS, 0, 0, 0);
    const int row = mouse_dx / PIXELS_PER_ROW;
    const int col = mouse_cx / PIXELS_PER_STEP;
    const int old_row = mouse_last_row;
    const int old_col = mouse_last_col;
    if (row != old_row || col != old_col) {
        mouse_last_row = static_cast<int16_t>(row);
        mouse_last_col = static_cast<int16_t>(col);
        if (phase == 0) return -1;
    }
    if (row < old_row) return kit::KEY_UP;
    if (row > old_row) return kit::KEY_DOWN;
    if (col < old_col) return kit::KEY_LEFT;
    if (col > old_col) return kit::KEY_RIGHT;
    return -1;
}
