// The mouse: calls into the mouse driver and the idle callback that turns
// pointer movement into arrow keys and the buttons into Enter and Esc, for
// the menu bar and the pick lists.

#include "kit/kit.h"
#include "ui/ui.h"
#include "ui/ui_internal.h"

namespace ui {

namespace {
constexpr int RESET = 0;
constexpr int READ_BUTTONS = 3;
constexpr int SET_POSITION = 4;
constexpr int TEXT_CURSOR = 10;
constexpr int READ_MOTION = 11;
constexpr int LEFT_BUTTON = 1;
constexpr int RIGHT_BUTTON = 2;
constexpr int PIXELS_PER_ROW = 8;
constexpr int PIXELS_PER_STEP = 32;  // one step per four text columns
}  // namespace

void mouse_call(State& ui, int function, int bx, int cx, int dx) {
    // Without a driver there is nothing to call: a reset reports no mouse,
    // and every other function reads as no buttons and no motion.
    if (!kit::mouse_vector_present()) {
        ui.mouse_ax = ui.mouse_bx = ui.mouse_cx = ui.mouse_dx = 0;
        return;
    }
    const kit::MouseRegs out = kit::mouse_interrupt({function, bx, cx, dx});
    ui.mouse_ax = out.ax;
    ui.mouse_bx = out.bx;
    ui.mouse_cx = out.cx;
    ui.mouse_dx = out.dx;
}

void start_mouse(State& ui) {
    // Only a mouse not looked for yet is reset; one switched off stays off.
    if (ui.mouse_state != -1) return;
    mouse_call(ui, RESET, 0, 0, 0);
    if (ui.mouse_ax == 0) {
        ui.mouse_state = 0;
        return;
    }
    ui.mouse_state = 1;
    mouse_call(ui, TEXT_CURSOR, 0, 0xFFFF, 0x7700);
    mouse_call(ui, SET_POSITION, 0, ui.mouse_last_col * 8, ui.mouse_last_row * 8);
}

int mouse_key(State& ui, int phase) {
    if (ui.mouse_state != 1) return -1;

    mouse_call(ui, READ_BUTTONS, 0, 0, 0);
    const int buttons = ui.mouse_bx;
    while (ui.mouse_bx != 0) mouse_call(ui, READ_BUTTONS, 0, 0, 0);  // the driver waits for input
    if (buttons == LEFT_BUTTON) return kit::KEY_ENTER;
    if (buttons == RIGHT_BUTTON) return kit::KEY_ESC;

    mouse_call(ui, READ_MOTION, 0, 0, 0);
    if (ui.mouse_cx == 0 && ui.mouse_dx == 0 && phase > 0) return -1;

    mouse_call(ui, READ_BUTTONS, 0, 0, 0);
    const int row = ui.mouse_dx / PIXELS_PER_ROW;
    const int col = ui.mouse_cx / PIXELS_PER_STEP;
    const int old_row = ui.mouse_last_row;
    const int old_col = ui.mouse_last_col;
    if (row != old_row || col != old_col) {
        ui.mouse_last_row = row;
        ui.mouse_last_col = col;
        if (phase == 0) return -1;
    }
    if (row < old_row) return kit::KEY_UP;
    if (row > old_row) return kit::KEY_DOWN;
    if (col < old_col) return kit::KEY_LEFT;
    if (col > old_col) return kit::KEY_RIGHT;
    return -1;
}

kit::IdleCallback mouse_idle(State& ui) {
    return [&ui](int phase) { return mouse_key(ui, phase); };
}

}  // namespace ui
