// Message boxes and the Yes/No question: their geometry on the screen, the
// texts they show, the key that closes them, and the answers they give.
#include <functional>

#include "helpers.h"

namespace {

using namespace uitest;

struct BoxCase {
    const char* name;
    std::function<int(BoxPlace, std::string_view, int)> show;
    int row, col;
    std::string message;
    int number;
    std::string title;
    int title_col;  // window column of the title
    int expect_row, expect_col;
    std::string row3;  // window row 3, trailing blanks dropped
    int cols = 0;      // window width; 0: the message's length + 9
};

class BoxTest : public UiTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(BoxTest, ShowsTitleMessageAndNumberThenCloses) {
    const BoxCase& c = GetParam();
    const std::string before = hl::screen_text();
    check_when_waiting([&] {
        const int h = top_window();
        ASSERT_GT(h, 0);
        const auto info = hl::window_info(h);
        EXPECT_TRUE(info.shown);
        EXPECT_EQ(info.rows, 5);
        EXPECT_EQ(info.cols, c.cols != 0 ? c.cols : static_cast<int>(c.message.size()) + 9);
        EXPECT_EQ(info.row, c.expect_row);
        EXPECT_EQ(info.col, c.expect_col);
        EXPECT_EQ(window_text(h, 1, c.title_col, static_cast<int>(c.title.size())), c.title);
        EXPECT_EQ(hl::window_char(h, 1, c.title_col - 1), U' ');
        EXPECT_EQ(trim_right(hl::window_row_text(h, 3)), "  " + c.row3);
        // The double border lies around the inside, on the screen.
        EXPECT_EQ(hl::cell_char(c.expect_row - 1, c.expect_col - 1), U'╔');
        EXPECT_EQ(hl::cell_char(c.expect_row + 5, c.expect_col + info.cols), U'╝');
        EXPECT_EQ(hl::cell_attr(c.expect_row + 1, c.expect_col + c.title_col), kit::palette_value(13));
    });
    hl::push_key(kit::KEY_F1);  // a function key closes the box too
    EXPECT_EQ(c.show({c.row, c.col}, c.message, c.number), kit::KEY_F1);
    EXPECT_EQ(hl::open_window_count(), 0);
    EXPECT_EQ(hl::screen_text(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, BoxTest,
    ::testing::Values(
        BoxCase{"ErrorNoNumber", show_error, 12, 12, "Alternate input file not found.", 0, "ERROR:", 16, 12, 12,
                "Alternate input file not found."},
        BoxCase{"WarningWithNumber", show_warning, 11, 11, "Color value ", 300, "WARNING:", 6, 11, 11,
                "Color value   300"},
        BoxCase{"NoticeNegativeNumber", show_notice, 12, 12, "Drive ", -1, "NOTE:", 5, 12, 12, "Drive   -1"},
        BoxCase{"ZeroPlaceMovesToOne", show_error, 0, 0, "Bad.", 0, "ERROR:", 3, 1, 1, "Bad."},
        BoxCase{"OwnTitle", [](BoxPlace p, std::string_view m, int n) { return show_box(p, m, n, "Dialing"); }, 12, 12,
                "Press any key when connected.", 0, "Dialing", 15, 12, 12, "Press any key when connected."},
        // A number of more than five digits widens the box; one that would
        // not fit on the screen cuts the message, never the number.
        BoxCase{"LongNumberWidensTheBox", show_error, 14, 5, std::string(47, 'm'), 100005, "ERROR:", 24, 14, 5,
                std::string(47, 'm') + "  100005", 57},
        BoxCase{"MessageTooWideIsCutNotTheNumber", show_error, 12, 12, std::string(80, 'm'), -123456, "ERROR:", 29, 12,
                12, std::string(56, 'm') + "  -123456", 67}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- questions

struct AnswerCase {
    const char* name;
    std::vector<int> keys;
    int expected;
};

class AnswerTest : public UiTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(AnswerTest, AnswersFromTheField) {
    hl::push_pause();  // typed once the question is shown
    for (int k : GetParam().keys) hl::push_key(k);
    EXPECT_EQ(ask_yes_no({11, 11}, "Delete this note?"), GetParam().expected);
    EXPECT_EQ(hl::open_window_count(), 0);
    EXPECT_EQ(hl::keys_left(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Question, AnswerTest,
    ::testing::Values(AnswerCase{"Esc", {kit::KEY_ESC}, 0}, AnswerCase{"BareEnter", {kit::KEY_ENTER}, 0},
                      AnswerCase{"T", {'T', kit::KEY_ENTER}, 1}, AnswerCase{"One", {'1', kit::KEY_ENTER}, 1},
                      AnswerCase{"YesThenEsc", {'y', kit::KEY_ESC}, 0},
                      AnswerCase{"YesThenNo", {'Y', 'f', kit::KEY_ENTER}, 0},
                      AnswerCase{"OtherKeysIgnored", {'x', kit::KEY_DOWN, 't', kit::KEY_ENTER}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiTest, KeyTypedAheadDoesNotAnswerTheQuestion) {
    hl::push_key('Y');
    hl::push_key(kit::KEY_ENTER);
    hl::push_pause();
    hl::push_key(kit::KEY_ENTER);
    EXPECT_EQ(ask_yes_no({11, 11}, "Delete this note?"), 0);
    EXPECT_EQ(hl::keys_left(), 0u);
}

TEST_F(UiTest, ShortQuestionFitsItsWindowWhole) {
    check_when_waiting([&] {
        const int h = top_window();
        const auto info = hl::window_info(h);
        EXPECT_EQ(info.cols, 21);
        EXPECT_EQ(info.rows, 2);
        EXPECT_EQ(info.row, 11);
        EXPECT_EQ(info.col, 4);
        EXPECT_EQ(screen_text(11, 6, 17), "Delete this note?");
        EXPECT_EQ(screen_text(12, 6, 10), "Yes or No?");
        EXPECT_EQ(hl::cell_char(10, 3), U'┌');
        EXPECT_EQ(hl::cell_char(13, 4 + 21), U'┘');
    });
    hl::push_key(kit::KEY_ENTER);
    EXPECT_EQ(ask_yes_no({11, 4}, "Delete this note?"), 0);
}

TEST_F(UiTest, QuestionShowsAtMostFiveLines) {
    check_when_waiting([&] {
        const int h = top_window();
        const auto info = hl::window_info(h);
        EXPECT_EQ(info.rows, 6);
        EXPECT_EQ(info.cols, 17);
        EXPECT_EQ(trim_right(hl::window_row_text(h, 0)), "  one");
        EXPECT_EQ(trim_right(hl::window_row_text(h, 4)), "  five");
        EXPECT_EQ(hl::window_row_text(h, 5).substr(2, 10), "Yes or No?");
        EXPECT_EQ(hl::screen_text().find("six"), std::string::npos);
    });
    hl::push_key(kit::KEY_ENTER);
    ask_yes_no({11, 11}, "one#two#three#four#five#six#seven");
}

TEST_F(UiTest, LongQuestionWrapsWithinTheRightMargin) {
    // At column 60 a line may hold 18 characters and the window no more.
    std::string question;
    for (int i = 0; i < 30; ++i) question += "word ";
    check_when_waiting([&] {
        const int h = top_window();
        const auto info = hl::window_info(h);
        EXPECT_EQ(info.rows, 6);
        EXPECT_EQ(info.cols, 18);
        for (int r = 0; r < 5; ++r) EXPECT_EQ(trim_right(hl::window_row_text(h, r)).substr(0, 6), "  word");
    });
    hl::push_key(kit::KEY_ENTER);
    ask_yes_no({5, 60}, question);
}

TEST_F(UiTest, TrailingLineBreakBecomesABlank) {
    check_when_waiting([&] {
        const int h = top_window();
        EXPECT_EQ(hl::window_info(h).rows, 2);
        EXPECT_EQ(hl::window_char(h, 0, 2 + 17), U' ');
        EXPECT_EQ(hl::window_info(h).cols, 22);
        EXPECT_EQ(trim_right(hl::window_row_text(h, 0)), "  Exit the program?");
    });
    hl::push_key('y');
    hl::push_key(kit::KEY_ENTER);
    EXPECT_EQ(ask_yes_no({11, 11}, "Exit the program?\n"), 1);
}

}  // namespace
