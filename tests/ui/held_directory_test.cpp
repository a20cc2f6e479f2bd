// A note directory another program holds: the attempt is tried at once,
// the wait window shows only while a held lock is waited for, and a wait
// that runs out asks whether to wait again.
#include <string>
#include <vector>

#include "dos/dos.h"
#include "helpers.h"

namespace {

using namespace uitest;

struct HeldCase {
    const char* name;
    std::vector<bool> held;  // what each attempt meets, in turn
    std::vector<int> keys;   // typed once the question is shown
    std::vector<int> waits;  // wait_ms of each attempt made
    bool came_through;
};

class TryWhileHeld : public UiTest, public ::testing::WithParamInterface<HeldCase> {};

TEST_P(TryWhileHeld, WaitsAndAsks) {
    const HeldCase& c = GetParam();
    if (!c.keys.empty()) hl::push_pause();
    for (int k : c.keys) hl::push_key(k);
    std::vector<int> waits;
    std::vector<bool> window_shown;
    const bool r = try_while_held("C:\\NOTES\\", [&](int wait_ms) {
        window_shown.push_back(hl::screen_text().find("Waiting 5 seconds for it to let go...") != std::string::npos);
        waits.push_back(wait_ms);
        return waits.size() <= c.held.size() && c.held[waits.size() - 1];
    });
    EXPECT_EQ(r, c.came_through);
    EXPECT_EQ(waits, c.waits);
    // No window for the first try; one for every wait after it.
    for (std::size_t i = 0; i < window_shown.size(); ++i) EXPECT_EQ(window_shown[i], i > 0) << "attempt " << i;
    EXPECT_EQ(hl::open_window_count(), 0);
    EXPECT_EQ(hl::keys_left(), 0u);
}

constexpr int W = dos::LOCK_WAIT_MS;
const int YES = 'y', NO = 'n', ENTER = kit::KEY_ENTER, ESC = kit::KEY_ESC;

INSTANTIATE_TEST_SUITE_P(Attempts, TryWhileHeld,
                         ::testing::Values(HeldCase{"FreeAtOnce", {false}, {}, {0}, true},
                                           HeldCase{"LetGoDuringTheWait", {true, false}, {}, {0, W}, true},
                                           HeldCase{"NoGivesUp", {true, true}, {NO, ENTER}, {0, W}, false},
                                           HeldCase{"EscGivesUp", {true, true}, {ESC}, {0, W}, false},
                                           HeldCase{
                                               "YesWaitsAgain", {true, true, false}, {YES, ENTER}, {0, W, W}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The question names the holder's directory and tells what a No does.
TEST_F(UiTest, QuestionTellsWhatANoDoes) {
    check_when_waiting([] {
        const std::string screen = hl::screen_text();
        EXPECT_NE(screen.find("holds the note directory"), std::string::npos) << screen;
        EXPECT_NE(screen.find("Try again?"), std::string::npos) << screen;
        EXPECT_NE(screen.find("keeps it.)"), std::string::npos) << screen;
    });
    hl::push_key(kit::KEY_ESC);
    EXPECT_FALSE(try_while_held(
        "C:\\NOTES\\", [](int) { return true; }, "(No keeps it.)"));
}

}  // namespace
