// Key reading (both backends), the headless key script and the life cycle.

#include <cstdio>
#include <cstdlib>

#include "kit/kit_internal.h"

namespace kit {
using namespace detail;

static bool terminal() { return state().backend == Backend::TERMINAL; }

// ---------------------------------------------------------------- key source

// Takes a key that can be read at once.
static bool take_key(int& key) {
    State& s = state();
    if (terminal()) {
        if (s.pending_keys.empty()) terminal_pump();
        if (s.pending_keys.empty()) return false;
        key = s.pending_keys.front();
        s.pending_keys.pop_front();
        return true;
    }
    if (s.script.empty() || s.script.front().kind != ScriptEntry::KEY) return false;
    key = s.script.front().key;
    s.script.pop_front();
    return true;
}

// One wait for input. Headless: the next non-key entry of the script is
// reached; false when the script is used up.
static bool wait_once() {
    State& s = state();
    if (terminal()) {
        // The mouse changes only when the terminal reports it, so the wait
        // blocks until input, a resize or a signal: an idle program sleeps.
        terminal_wait(-1);
        return true;
    }
    if (s.script.empty()) return false;
    ScriptEntry e = std::move(s.script.front());
    s.script.pop_front();
    if (e.kind == ScriptEntry::ACTION && e.action) e.action();
    if (e.kind == ScriptEntry::MOUSE) mouse_report(e.buttons, e.row, e.col);
    return true;
}

static void forget_clicks() { state().mouse.pressed_unread = 0; }

int get_key(const IdleCallback& idle) {
    flush();
    if (idle) {
        int k = idle(0);
        if (k != -1) return k;
    }
    int key = 0;
    while (!take_key(key)) {
        bool waited = wait_once();
        if (idle) {
            int k = idle(1);
            if (k != -1) return k;
        }
        if (!waited) {
            // The script is used up: only a key the callback pushed is left.
            if (take_key(key)) break;
            throw headless::OutOfKeys{};
        }
    }
    if (idle)
        idle(2);
    else
        // Nothing watched the mouse during this wait: a click made meanwhile
        // was meant for nothing and must not answer the next menu or list.
        forget_clicks();
    return key;
}

int read_key() { return get_key(nullptr); }

int key_waiting() {
    State& s = state();
    if (terminal()) {
        if (s.pending_keys.empty()) terminal_pump();
        return s.pending_keys.empty() ? 0 : 1;
    }
    return !s.script.empty() && s.script.front().kind == ScriptEntry::KEY ? 1 : 0;
}

void wait_any_key() { (void)read_key(); }

// ---------------------------------------------------------------- headless

namespace headless {

void push_key(int code) { state().script.push_back(ScriptEntry{ScriptEntry::KEY, code, {}, 0, 0, 0}); }

void push_text(std::string_view text) {
    for (char c : text) push_key(static_cast<unsigned char>(c));
}

void push_pause() { state().script.push_back(ScriptEntry{ScriptEntry::PAUSE, 0, {}, 0, 0, 0}); }

void push_action(std::function<void()> action) {
    state().script.push_back(ScriptEntry{ScriptEntry::ACTION, 0, std::move(action), 0, 0, 0});
}

void push_mouse(int buttons, int cell_row, int cell_col) {
    state().script.push_back(ScriptEntry{ScriptEntry::MOUSE, 0, {}, buttons, cell_row, cell_col});
}

void set_mouse_present(bool present) { state().mouse.present = present; }

std::size_t keys_left() { return state().script.size(); }

void clear_keys() { state().script.clear(); }

}  // namespace headless

// ---------------------------------------------------------------- life cycle

void start_headless() {
    State& s = state();
    if (s.backend == Backend::TERMINAL) terminal_exit_cleanup();
    s.backend = Backend::HEADLESS;
    reset_model();
    s.script.clear();
    s.pending_keys.clear();
    s.title_log.clear();
    s.mouse = MouseState{};
    s.idle_release_spins = 0;
    s.bells = 0;
}

bool started() { return state().backend != Backend::NONE; }

void flush() {
    if (terminal()) terminal_flush();
}

void kit_exit(int code) {
    if (terminal()) terminal_exit_cleanup();
    std::exit(code);
}

void kit_exit(int code, std::string_view farewell) {
    if (terminal()) terminal_exit_cleanup();
    std::fprintf(stderr, "%.*s\n", static_cast<int>(farewell.size()), farewell.data());
    std::exit(code);
}

}  // namespace kit
