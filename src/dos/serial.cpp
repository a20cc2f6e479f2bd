// The serial port: bytes written in order to a tty, each with a bounded wait.
#include "dos/dos.h"
#include "dos/dos_internal.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <string>

namespace dos {
namespace {

constexpr int PORTS = 99;  // COM1 to COM99, as the installer allows
constexpr int BYTE_TIMEOUT_MS = 2000;
std::array<int, PORTS> port_fd = [] {
    std::array<int, PORTS> closed;
    closed.fill(-1);
    return closed;
}();

}  // namespace

int serial_open(int port_index) {
    if (port_index < 0 || port_index >= PORTS) return -1;
    if (port_fd[port_index] >= 0) return 0;
    std::string device = "/dev/ttyS" + std::to_string(port_index);
    if (auto set = get_env("KIVEL_COM" + std::to_string(port_index + 1)); set && !set->empty()) device = *set;
    // Non-blocking, so a port without carrier or a missing device never
    // holds the program; speed and framing stay as the system set them.
    int fd;
    do fd = ::open(device.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    port_fd[port_index] = fd;
    return 0;
}

namespace {

// One byte within the bounded wait: 0 sent, 2 still busy, 3 the device failed.
int send_one(int fd, uint8_t byte) {
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::milliseconds(BYTE_TIMEOUT_MS);
    for (;;) {
        ssize_t n = ::write(fd, &byte, 1);
        if (n == 1) return 0;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return 3;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
        if (left <= 0) return 2;
        pollfd p{fd, POLLOUT, 0};
        int r = poll(&p, 1, static_cast<int>(left));
        if (r < 0 && errno != EINTR) return 3;
        if (r > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL))) return 3;
    }
}

void close_port(int& fd) {
    ::close(fd);
    fd = -1;
}

}  // namespace

int serial_send(int port_index, uint8_t byte) {
    if (serial_open(port_index) != 0) return 1;
    const int status = send_one(port_fd[port_index], byte);
    // A port that failed is opened afresh next time: the device may have
    // been replaced (a modem plugged in again).
    if (status != 0) {
        // What is still queued goes, so that closing cannot wait on a stuck line.
        tcflush(port_fd[port_index], TCOFLUSH);
        close_port(port_fd[port_index]);
    }
    return status;
}

void serial_close_all() {
    for (int& fd : port_fd)
        if (fd >= 0) close_port(fd);
}

}  // namespace dos
