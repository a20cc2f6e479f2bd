// The typed-text field and its prompt window: which keys it takes, how it
// ends, what it leaves in the buffer and in ui.input_cancelled.
#include "helpers.h"

namespace {

using namespace uitest;

constexpr const char* PRIORITY = "Enter priority (A,B,C,D, or E)";

struct FieldCase {
    const char* name;
    int max_length;
    std::vector<int> keys;  // the script ends with them: a field still waiting fails
    int expected;
    std::string text;
    int cancelled;
    int bells = 0;  // a refused character, or typed ones a full field drops
};

class FieldTest : public UiTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(FieldTest, EndsWithTheTextItKeeps) {
    const FieldCase& c = GetParam();
    for (int k : c.keys) hl::push_key(k);
    ui.input_cancelled = 1;  // must be reset by the field
    std::string buffer = "old";
    EXPECT_EQ(ask_line(ui, 7, 33, PRIORITY, buffer, c.max_length), c.expected);
    EXPECT_EQ(buffer, c.text);
    EXPECT_EQ(ui.input_cancelled, c.cancelled);
    EXPECT_EQ(hl::bells(), c.bells);
    EXPECT_EQ(hl::keys_left(), 0u);
    EXPECT_EQ(hl::open_window_count(), 0);
}

constexpr int ENTER = kit::KEY_ENTER, ESC = kit::KEY_ESC, BS = kit::KEY_BACKSPACE;

INSTANTIATE_TEST_SUITE_P(
    ReadLine, FieldTest,
    ::testing::Values(FieldCase{"LetterAndEnter", 2, {'B', ENTER}, 1, "B", 0},
                      FieldCase{"FullFieldEndsWithoutEnter", 2, {'A', 'B'}, 2, "AB", 0},
                      FieldCase{"FullFieldWithoutBlankKeepsAll",
                                10,
                                {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j'},
                                10,
                                "abcdefghij",
                                0},
                      FieldCase{"FullFieldDropsUnfinishedWord",
                                10,
                                {'c', 'a', 'l', 'l', ' ', 'T', 'o', 'm', ' ', 't'},
                                8,
                                "call Tom",
                                0,
                                1},
                      FieldCase{"FullFieldEndingInABlankDropsNothing", 5, {'c', 'a', 'l', 'l', ' '}, 4, "call", 0},
                      FieldCase{"EscEmptiesAndCancels", 10, {'A', 'B', ESC}, 0, "", 1},
                      FieldCase{"EnterOnEmptyField", 10, {ENTER}, 0, "", 0},
                      FieldCase{"BackspaceOnEmptyIgnored", 10, {BS, BS, 'B', ENTER}, 1, "B", 0},
                      FieldCase{"BackspaceRemovesLast", 10, {'A', 'X', BS, 'B', ENTER}, 2, "AB", 0},
                      FieldCase{"ControlAndOtherKeysIgnored",
                                3,
                                {127, 'A', kit::KEY_TAB, kit::KEY_LEFT, kit::KEY_DELETE, kit::KEY_CONTROL_BASE + 1,
                                 kit::KEY_UNICODE_BASE + 0xE9, 31, 'B', ENTER},
                                2,
                                "AB",
                                0,
                                1},
                      FieldCase{"F1WithoutHelpIgnored", 10, {kit::KEY_F1, 'C', ENTER}, 1, "C", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A field's length counts characters: four accented letters fill a field
// of four, one byte each.
TEST_F(UiTest, FieldLengthCountsTypedCharacters) {
    hl::push_typed("\u00e9\u00e8\u20ac\u00ea\u00eb");
    std::string buffer;
    EXPECT_EQ(ask_line(ui, 7, 7, "Enter search string", buffer, 4), 4);
    EXPECT_EQ(buffer, "\x82\x8a\x88\x89");
    EXPECT_EQ(hl::bells(), 1);
    EXPECT_EQ(hl::keys_left(), 0u);
}

int help_calls = 0;

TEST_F(UiTest, F1CallsTheHelpHookAndInputGoesOn) {
    help_calls = 0;
    ui.input_help_hook = [] { ++help_calls; };
    hl::push_text("D");
    hl::push_key(kit::KEY_F1);
    hl::push_text("E\r");
    std::string buffer;
    EXPECT_EQ(ask_line(ui, 7, 33, PRIORITY, buffer, 10), 2);
    EXPECT_EQ(buffer, "DE");
    EXPECT_EQ(help_calls, 1);
}

TEST_F(UiTest, PromptWindowShowsPromptMarkerAndField) {
    hl::push_text("AX");
    hl::push_key(kit::KEY_BACKSPACE);
    check_when_waiting([&] {
        const int h = top_window();
        const auto info = hl::window_info(h);
        EXPECT_EQ(info.rows, 5);
        EXPECT_EQ(info.cols, 34);
        EXPECT_EQ(info.row, 7);
        EXPECT_EQ(info.col, 33);
        EXPECT_EQ(hl::window_row_text(h, 1).substr(3, 30), PRIORITY);
        EXPECT_EQ(trim_right(hl::window_row_text(h, 3)), "   >    A_________");
        EXPECT_EQ(hl::cell_char(6, 32), U'┌');
        EXPECT_EQ(screen_text(10, 33 + 3, 15), ">    A_________");
    });
    hl::push_key(kit::KEY_ENTER);
    std::string buffer;
    EXPECT_EQ(ask_line(ui, 7, 33, PRIORITY, buffer, 10), 1);
}

struct PlaceCase {
    int col, max_length;
    std::string prompt;
    int expect_col, expect_cols;
};

class PlaceTest : public UiTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(PlaceTest, WindowStaysLeftOfTheLastColumn) {
    const PlaceCase& c = GetParam();
    check_when_waiting([&] {
        const auto info = hl::window_info(top_window());
        EXPECT_EQ(info.col, c.expect_col);
        EXPECT_EQ(info.cols, c.expect_cols);
    });
    hl::push_key(kit::KEY_ESC);
    std::string buffer;
    ask_line(ui, 7, c.col, c.prompt, buffer, c.max_length);
}

INSTANTIATE_TEST_SUITE_P(ReadLine, PlaceTest,
                         ::testing::Values(PlaceCase{33, 2, PRIORITY, 33, 34},
                                           PlaceCase{7, 45, "Enter search string", 7, 55},
                                           PlaceCase{33, 40, "Name", 31, 48}, PlaceCase{13, 69, "x", 2, 77},
                                           PlaceCase{12, 75, "x", 0, 79}));

}  // namespace
