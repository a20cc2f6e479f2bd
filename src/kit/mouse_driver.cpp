// The mouse driver: terminal reports kept as the driver's state, and its
// interrupt functions.

#include <algorithm>

#include "kit/kit_internal.h"

namespace kit {
using namespace detail;

static bool terminal() { return state().backend == Backend::TERMINAL; }

namespace detail {
void mouse_report(int buttons, int cell_row, int cell_col) {
    MouseState& m = state().mouse;
    int x = cell_col * 8, y = cell_row * 8;
    m.motion_x += x - m.x;
    m.motion_y += y - m.y;
    m.x = x;
    m.y = y;
    // A press is kept until a button read has seen it, so a click whose
    // release arrives in the same read is not lost.
    m.pressed_unread |= (buttons & 7) & ~m.buttons;
    m.buttons = buttons & 7;
}
}  // namespace detail

MouseRegs mouse_interrupt(MouseRegs in) {
    State& s = state();
    MouseState& m = s.mouse;
    MouseRegs out = in;
    switch (in.ax) {
        case 0:
            if (!mouse_vector_present()) {
                out.ax = 0;
                out.bx = 0;
                break;
            }
            m.reporting = true;
            m.buttons = 0;
            m.motion_x = m.motion_y = 0;
            if (terminal()) terminal_mouse(true);
            out.ax = 0xFFFF;
            out.bx = 2;
            break;
        case 3:
            // A held button is answered as held once before the read waits
            // for more input, so a short click is never lost.
            if (terminal()) {
                terminal_pump();
                if (m.buttons && m.held_answered) terminal_wait(-1);
            } else if (m.buttons && m.held_answered) {
                // A wait for the release: reach the script's next mouse report.
                if (!s.script.empty() && s.script.front().kind == ScriptEntry::MOUSE) {
                    ScriptEntry e = s.script.front();
                    s.script.pop_front();
                    mouse_report(e.buttons, e.row, e.col);
                    s.idle_release_spins = 0;
                } else if (++s.idle_release_spins > 10000) {
                    s.idle_release_spins = 0;
                    throw headless::OutOfKeys{};
                }
            }
            out.bx = m.buttons | m.pressed_unread;
            m.pressed_unread = 0;
            m.held_answered = out.bx != 0;
            out.cx = m.x;
            out.dx = m.y;
            break;
        case 4:
            m.x = std::max(0, std::min(in.cx, SCREEN_COLS * 8 - 8));
            m.y = std::max(0, std::min(in.dx, SCREEN_ROWS * 8 - 8));
            break;
        case 10: break;
        case 11:
            out.cx = m.motion_x;
            out.dx = m.motion_y;
            m.motion_x = m.motion_y = 0;
            break;
        default: break;
    }
    return out;
}

}  // namespace kit
