// Shared fixture of the window-layer tests: a fresh headless screen for
// every test, and a look at the windows that are open while a routine waits.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "common/screen.h"
#include "kit/kit.h"
#include "ui/ui.h"
#include "ui/ui_internal.h"

namespace uitest {

using namespace ::ui;

namespace hl = kit::headless;

// Open windows, bottom to top.
inline std::vector<int> open_windows() {
    std::vector<std::pair<int, int>> by_z;
    for (int h = 1; h <= kit::MAX_WINDOWS; ++h) {
        const auto info = hl::window_info(h);
        if (info.open) by_z.push_back({info.z, h});
    }
    std::sort(by_z.begin(), by_z.end());
    std::vector<int> handles;
    for (const auto& [z, h] : by_z) handles.push_back(h);
    return handles;
}

inline int top_window() {
    const auto all = open_windows();
    return all.empty() ? -1 : all.back();
}

// Characters of a window row from col, n cells (UTF-8).
inline std::string window_text(int handle, int row, int col, int n) {
    std::string out;
    for (int c = col; c < col + n; ++c) {
        const char32_t ch = hl::window_char(handle, row, c);
        if (ch < 0x80) {
            out += static_cast<char>(ch);
        } else {
            out += '?';
        }
    }
    return out;
}

// Characters of the composed screen from row, col, n cells (borders as '?').
using test_screen::trim_right;
inline std::string screen_text(int row, int col, int n) { return test_screen::cells(row, col, n); }

class UiTest : public ::testing::Test {
protected:
    void SetUp() override { kit::start_headless(); }
    void TearDown() override { EXPECT_EQ(checks_left_, 0) << "the routine never waited where a check was pushed"; }

    // Runs check when the routine under test reaches this point of the key
    // script, that is while it waits there for a key; the test fails when
    // the routine never gets there.
    void check_when_waiting(std::function<void()> check) {
        ++checks_left_;
        hl::push_action([this, check = std::move(check)] {
            --checks_left_;
            check();
        });
    }

    ui::State ui;  // fresh for every test

private:
    int checks_left_ = 0;
};

}  // namespace uitest
