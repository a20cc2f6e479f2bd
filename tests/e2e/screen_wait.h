// The tests' one wait for a text on the screen (or for it to go): within a
// default time, and a failure that names the text and shows the whole screen.
//
//   ASSERT_TRUE(e2e::shows(t, "Enter search string"));
//   EXPECT_TRUE(e2e::shows_at(t, 6, 36, "  Call the plumber"));
//   ASSERT_TRUE(e2e::shows(t, "Configuration Notice", 5000));   // a slow start
#pragma once

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "harness.h"

namespace e2e {

// Long enough for a loaded machine to draw a screen; a passing wait ends
// as soon as the text is there.
inline constexpr int WAIT_MS = 3000;

// The text appears anywhere on the screen (within one row) in time.
inline ::testing::AssertionResult shows(Terminal& t, std::string_view text, int timeout_ms = WAIT_MS) {
    if (t.wait_for_text(text, timeout_ms)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << text << "\" is not on the screen after " << timeout_ms << " ms:\n"
                                         << t.screen_text();
}

// The text appears starting at row, col (0-based) in time.
inline ::testing::AssertionResult shows_at(Terminal& t, int row, int col, std::string_view text,
                                           int timeout_ms = WAIT_MS) {
    if (t.wait_for_text_at(row, col, text, timeout_ms)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << text << "\" is not at row " << row << ", column " << col
                                         << " after " << timeout_ms << " ms:\n"
                                         << t.screen_text();
}

// The text has left the screen in time.
inline ::testing::AssertionResult gone(Terminal& t, std::string_view text, int timeout_ms = WAIT_MS) {
    if (t.wait_until([&] { return !t.find_text(text); }, timeout_ms)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << text << "\" is still on the screen after " << timeout_ms << " ms:\n"
                                         << t.screen_text();
}

}  // namespace e2e
