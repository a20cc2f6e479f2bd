/*
 * Tests the serial port functions against a pseudo-terminal whose master end the test holds, while
 * KIVEL_COM1 or KIVEL_COM2 names the slave device. Ports count from 0, so port 1 goes with
 * KIVEL_COM2. serial_send opens the port itself, so a test sets the variable before its first
 * send. An opened port stays open between calls, which is why TearDown closes them all.
 */
#include "dos/fixture.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>

namespace {

class SerialTest : public DosTest {
protected:
    void TearDown() override {
        dos::serial_close_all();
        if (master >= 0) close(master);
        if (slave >= 0) close(slave);
        DosTest::TearDown();
    }
    // A pseudo-terminal stands in for the modem; its line settings are the
    // "system's", raw so bytes pass unchanged.
    std::string open_modem() {
        char name[128] = {};
        termios raw{};
        cfmakeraw(&raw);
        // Both ends are kept in the members, and a second call overwrites them, so an earlier pair
        // must be closed first.
        EXPECT_EQ(openpty(&master, &slave, name, &raw, nullptr), 0);
        return name;
    }
    // Collects output until want bytes have come, since one read may return only part of them. Two
    // seconds without data end the wait, so missing bytes show as a mismatch and not as a hang.
    std::string read_master(std::size_t want) {
        std::string got;
        while (got.size() < want) {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, 2000) <= 0) break;
            char buf[256];
            ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0) break;
            got.append(buf, static_cast<std::size_t>(n));
        }
        return got;
    }
    int master = -1, slave = -1;
};

TEST_F(SerialTest, BytesReachThePortInOrder) {
    env.set("KIVEL_COM2", open_modem());
    const std::string command = "ATH1  DT9,(612)555-1212\rATH0\r";
    for (char c : command) EXPECT_EQ(dos::serial_send(1, static_cast<uint8_t>(c)), 0);
    EXPECT_EQ(read_master(command.size()), command);
}

TEST_F(SerialTest, MissingDeviceFailsAtOnce) {
    env.set("KIVEL_COM1", (root / "no-such-tty").string());
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(dos::serial_open(0), -1);
    EXPECT_NE(dos::serial_send(0, 'A'), 0);
    EXPECT_NE(dos::serial_send(0, 'T'), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_NE(dos::serial_send(-1, 'A'), 0);
    EXPECT_NE(dos::serial_send(99, 'A'), 0);
}

TEST_F(SerialTest, StuckPortTimesOutInsteadOfHanging) {
    env.set("KIVEL_COM1", open_modem());
    // Nobody reads the master: once the buffers are full a byte must give
    // up after its bounded wait.
    auto start = std::chrono::steady_clock::now();
    int result = 0;
    // Stops at the first byte refused; the limit of 1048576 bytes ends the loop even if the port
    // takes everything.
    for (int i = 0; i < 1 << 20 && result == 0; ++i) result = dos::serial_send(0, 'x');
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_NE(result, 0);
    EXPECT_LT(waited, std::chrono::seconds(10));
}

TEST_F(SerialTest, APortThatFailedIsOpenedAgain) {
    const fs::path port = root / "modem";
    // The link keeps the port's name fixed while the device behind it changes.
    fs::create_symlink(open_modem(), port);
    env.set("KIVEL_COM1", port.string());
    EXPECT_EQ(dos::serial_send(0, 'A'), 0);
    close(master);  // the modem goes away
    close(slave);
    // These numbers no longer belong to the test, and -1 keeps TearDown from closing them again.
    master = slave = -1;
    // The failed send must also give up the dead port, so that the next send opens the link
    // afresh. The 'T' is lost and not sent again: the new modem's first byte is 'Z'.
    EXPECT_EQ(dos::serial_send(0, 'T'), 3);

    fs::remove(port);
    fs::create_symlink(open_modem(), port);  // and another takes its place
    EXPECT_EQ(dos::serial_send(0, 'Z'), 0);
    EXPECT_EQ(read_master(1), "Z");
}

}  // namespace
