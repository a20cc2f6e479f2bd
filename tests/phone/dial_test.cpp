// Dialling against a pseudo-terminal standing in for the modem: the bytes
// in their order, the box between dialling and hanging up, and the ports
// that cannot be used.
#include <chrono>

#include "phone/phone_fixture.h"

namespace {

using test_screen::Screen;

class DialTest : public PhoneTest {
protected:
    // Dials; what reached the modem before the DIALING box's key and after it.
    std::pair<std::string, std::string> dial(const std::string& number) {
        std::string before;
        hl::push_action([&] {
            box = test_screen::rows();
            before = modem_bytes();
        });
        hl::push_key('x');
        EXPECT_EQ(dial_number(s.settings, number), 0);
        return {before, modem_bytes()};
    }
    Screen box;
};

TEST_F(DialTest, CommandBytesThenHangUpAfterTheKey) {
    struct Case {
        int16_t pulse;
        std::string prefix, number, sent;
    };
    const Case cases[] = {
        {0, "", "555-1212", "ATH1  DT555-1212\r"},
        {1, "9,", "555-1212", "ATH1  DP9,555-1212\r"},
        {0, "", "(612)", "ATH1  DT(612)\r"},
        {0, "123456789012345", "1", "ATH1  DT1234567890123451\r"},  // the whole 15-character prefix
    };
    for (const auto& c : cases) {
        install_dialling(1, 1, c.pulse, c.prefix);
        const auto [before, after] = dial(c.number);
        EXPECT_EQ(before, c.sent);
        EXPECT_EQ(after, "ATH0\r");
        EXPECT_TRUE(on_screen(box, "DIALING " + c.number)) << test_screen::joined(box);
        EXPECT_TRUE(on_screen(box, "**** PRESS ANY KEY TO DISCONNECT MODEM ****"));
    }
}

TEST_F(DialTest, PortIsTheInstalledOneMinusOne) {
    setenv("KIVEL_COM1", (root / "no-such-port").c_str(), 1);
    setenv("KIVEL_COM5", modem.c_str(), 1);
    install_dialling(1, 5, 0, "");
    const auto [before, after] = dial("555-1212");
    unsetenv("KIVEL_COM5");
    EXPECT_EQ(before, "ATH1  DT555-1212\r");
    EXPECT_EQ(after, "ATH0\r");
}

TEST_F(DialTest, NotInstalledSendsNothing) {
    install_dialling(0, 1, 0, "");
    Screen shown;
    look_then_key(shown, kit::KEY_ENTER);
    EXPECT_EQ(dial_number(s.settings, "555-1212"), -1);
    EXPECT_TRUE(on_screen(shown, "KIVEL is not installed for dialing, Run SETOPT.")) << test_screen::joined(shown);
    EXPECT_EQ(modem_bytes(50), "");
}

TEST_F(DialTest, PortThatCannotBeOpenedIsNamedAtOnceAndNoCallIsClaimed) {
    setenv("KIVEL_COM3", (root / "no-such-port").c_str(), 1);
    install_dialling(1, 3, 0, "");
    Screen shown;
    look_then_key(shown, kit::KEY_ENTER);  // one key: a DIALING box would run out of keys
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(dial_number(s.settings, "555-1212"), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    unsetenv("KIVEL_COM3");
    EXPECT_TRUE(on_screen(shown, "Can not send to serial port COM3.  1")) << test_screen::joined(shown);
    EXPECT_FALSE(on_screen(shown, "DIALING"));
}

TEST_F(DialTest, PortThatStaysBlockedIsGivenUpAndReported) {
    // A modem that takes nothing more: its buffer is full and nobody reads it.
    const int fill = ::open(modem.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fill, 0);
    // Filled until it stays full: the pty moves bytes on behind the writer.
    const std::string chunk(4096, 'z');
    for (int refused = 0, i = 0; refused < 3 && i < 100000; ++i) {
        if (::write(fill, chunk.data(), chunk.size()) > 0 || ::write(fill, "z", 1) > 0) {
            refused = 0;
        } else {
            ++refused;
            usleep(50 * 1000);
        }
    }
    ::close(fill);
    Screen shown;
    look_then_key(shown, kit::KEY_ENTER);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(dial_number(s.settings, "555-1212"), 2);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(on_screen(shown, "Can not send to serial port COM1.  2")) << test_screen::joined(shown);
    EXPECT_FALSE(on_screen(shown, "DIALING"));
}

}  // namespace
