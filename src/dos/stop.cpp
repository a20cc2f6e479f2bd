// The request to end the program, set from a signal handler and read by
// every loop of this layer that retries an interrupted call.
#include "dos/dos.h"
#include "dos/dos_internal.h"

#include <cerrno>
#include <csignal>

namespace dos {
namespace {
volatile sig_atomic_t stop_signal = 0;
}  // namespace

void request_stop(int sig) { stop_signal = sig; }
int stop_requested() { return stop_signal; }
void clear_stop() { stop_signal = 0; }

namespace detail {
bool retry(int error) { return error == EINTR && stop_signal == 0; }
}  // namespace detail

}  // namespace dos
