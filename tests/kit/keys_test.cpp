/*
 * Drives key waits, the mouse driver functions and the yes/no field from a script instead of real
 * devices. Each test calls start_headless first and pushes keys, pauses, mouse reports or actions,
 * which the waits then take in the order they were pushed. The GetKey tests share phases and
 * idle_result, so both must be set again before a wait whose phases are compared.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/kit.h"

using namespace kit;
namespace hl = kit::headless;

namespace {

std::vector<int> phases;
int idle_result = -1;
// Logs the phase and offers idle_result in phase 1 only; -1 lets the wait go on, while another
// value ends it as the key.
int recording_idle(int phase) {
    phases.push_back(phase);
    return phase == 1 ? idle_result : -1;
}

TEST(GetKey, IdlePhasesInOrder) {
    start_headless();
    phases.clear();
    idle_result = -1;
    // Each pause costs one empty wait, so two of them give the two 1s in 0, 1, 1, 2. With a pause
    // at the front, key_waiting reports nothing although 'k' is already queued.
    hl::push_pause();
    hl::push_pause();
    hl::push_key('k');
    EXPECT_EQ(key_waiting(), 0);
    EXPECT_EQ(get_key(recording_idle), 'k');
    EXPECT_EQ(phases, (std::vector<int>{0, 1, 1, 2}));

    phases.clear();
    hl::push_key('j');  // a key at once: no phase 1
    EXPECT_EQ(get_key(recording_idle), 'j');
    EXPECT_EQ(phases, (std::vector<int>{0, 2}));

    phases.clear();
    idle_result = 'm';  // the callback's own key ends the wait
    hl::push_pause();
    hl::push_key('n');
    EXPECT_EQ(get_key(recording_idle), 'm');
    EXPECT_EQ(phases, (std::vector<int>{0, 1}));
    EXPECT_EQ(hl::keys_left(), 1u);
    EXPECT_EQ(key_waiting(), 1);
    EXPECT_EQ(read_key(), 'n');
}

TEST(GetKey, ScriptActionsMouseAndEnd) {
    start_headless();
    phases.clear();
    idle_result = -1;
    std::string seen;
    int h = open_window(1, 10, 1);
    show_window(h, 1);
    print_at(h, 0, 0, "waiting");
    // Runs inside the wait, so it sees the screen as it is at that moment; seen is captured by
    // reference and must outlive the wait.
    hl::push_action([&] { seen = hl::row_text(0).substr(0, 7); });
    hl::push_mouse(1, 3, 4);
    hl::push_text("ab");
    EXPECT_EQ(get_key(recording_idle), 'a');
    EXPECT_EQ(seen, "waiting");
    EXPECT_EQ(phases, (std::vector<int>{0, 1, 1, 2}));  // one wait each for action and mouse
    // Positions come back as 8 units per cell: column 4 gives cx 32, row 3 gives dx 24.
    MouseRegs r = mouse_interrupt({3, 0, 0, 0});
    EXPECT_EQ(r.bx, 1);
    EXPECT_EQ(r.cx, 32);
    EXPECT_EQ(r.dx, 24);
    wait_any_key();
    EXPECT_EQ(hl::keys_left(), 0u);
    EXPECT_THROW(read_key(), hl::OutOfKeys);
    phases.clear();
    // The empty script is noticed after phase 1, so phase 2 is not reached.
    EXPECT_THROW(get_key(recording_idle), hl::OutOfKeys);
    EXPECT_EQ(phases, (std::vector<int>{0, 1}));
    hl::push_key('x');
    hl::clear_keys();
    EXPECT_EQ(key_waiting(), 0);
}

TEST(Mouse, DriverFunctions) {
    start_headless();
    EXPECT_EQ(mouse_interrupt({0, 0, 0, 0}).ax, 0);  // no mouse
    hl::set_mouse_present(true);
    MouseRegs r = mouse_interrupt({0, 0, 0, 0});
    EXPECT_EQ(r.ax, 0xFFFF);
    EXPECT_EQ(r.bx, 2);
    EXPECT_EQ(mouse_interrupt({10, 0, 0xFFFF, 0x7700}).ax, 10);
    mouse_interrupt({4, 0, 80, 40});  // cell 5, 10
    r = mouse_interrupt({3, 0, 0, 0});
    EXPECT_EQ(r.bx, 0);
    EXPECT_EQ(r.cx, 80);
    EXPECT_EQ(r.dx, 40);
    hl::push_mouse(0, 7, 8);  // two rows down, two columns left, then four right
    hl::push_mouse(0, 7, 12);
    hl::push_key(13);
    read_key();
    // Function 11 gives the movement since it was last asked, then starts again from zero: rows 5
    // to 7 make 16 in dx, columns 10 to 8 to 12 a net two cells, 16 in cx.
    r = mouse_interrupt({11, 0, 0, 0});
    EXPECT_EQ(r.cx, 16);
    EXPECT_EQ(r.dx, 16);
    r = mouse_interrupt({11, 0, 0, 0});
    EXPECT_EQ(r.cx, 0);
    EXPECT_EQ(r.dx, 0);

    // Holding a button: function 3 first says held, then a wait for the
    // release reaches the script's next report.
    hl::push_mouse(1, 7, 12);
    hl::push_key('q');
    read_key();
    hl::push_mouse(0, 7, 12);
    hl::push_key('z');
    EXPECT_EQ(mouse_interrupt({3, 0, 0, 0}).bx, 1);
    EXPECT_EQ(mouse_interrupt({3, 0, 0, 0}).bx, 0);
    EXPECT_EQ(read_key(), 'z');

    // A click whose release came in before any button read is still seen
    // once by a wait that watches the mouse.
    hl::push_mouse(1, 7, 12);
    hl::push_mouse(0, 7, 12);
    hl::push_key('q');
    get_key([](int) { return -1; });
    EXPECT_EQ(mouse_interrupt({3, 0, 0, 0}).bx, 1);
    EXPECT_EQ(mouse_interrupt({3, 0, 0, 0}).bx, 0);

    // A click during a wait for keys only is forgotten with that wait.
    hl::push_mouse(1, 7, 12);
    hl::push_mouse(0, 7, 12);
    hl::push_key('q');
    read_key();
    EXPECT_EQ(mouse_interrupt({3, 0, 0, 0}).bx, 0);
}

TEST(YesNoField, Keys) {
    struct Case {
        const char* keys;
        int start;
        int want;
    };
    // Letters only change the answer until Enter takes it, so "yn" from 0 ends at 0. Other keys
    // such as x and ? change nothing, and Esc gives 0 even from a start of 1.
    const std::vector<Case> cases = {
        {"Y\r", 0, 1},  {"y\r", 0, 1},  {"T\r", 0, 1},  {"t\r", 0, 1},   {"1\r", 0, 1},  {"N\r", 1, 0},
        {"n\r", 1, 0},  {"F\r", 1, 0},  {"f\r", 1, 0},  {"0\r", 1, 0},   {"\r", 0, 0},   {"\r", 1, 1},
        {"x?\r", 1, 1}, {"yn\r", 0, 0}, {"ny\r", 0, 1}, {"y\x1b", 0, 0}, {"\x1b", 1, 0},
    };
    for (const Case& c : cases) {
        start_headless();
        int h = open_window(1, 20, 1);
        show_window(h, 1);
        hl::push_text(c.keys);
        int result = c.start;
        EXPECT_EQ(yes_no_field(h, 0, 1, "Yes or No?", 1, result), c.want) << c.keys;
        EXPECT_EQ(result, c.want) << c.keys;
        EXPECT_EQ(hl::row_text(0).substr(0, 16), c.want ? " Yes or No? Yes " : " Yes or No? No  ") << c.keys;
    }
}

TEST(YesNoField, AnswerShownAtOnceInItsAttribute) {
    start_headless();
    int h = open_window(1, 20, 1);
    show_window(h, 1);
    set_palette(15, 0x4F);
    std::string during;
    hl::push_key('y');
    hl::push_action([&] { during = hl::row_text(0).substr(0, 10); });
    hl::push_key(13);
    int result = 0;
    yes_no_field(h, 0, 2, "Go?", 15, result);
    EXPECT_EQ(during, "  Go? Yes ");
    // The question fills columns 2 to 4 and a blank follows, so the answer starts at column 6.
    EXPECT_EQ(hl::cell_attr(0, 6), 0x4F);
    EXPECT_EQ(hl::cell_attr(0, 2), palette_value(1));
}

}  // namespace
