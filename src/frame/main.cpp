#include <cstdio>

#include "dos/dos.h"
#include "frame/frame.h"
#include "kit/kit.h"

int main(int argc, char** argv) {
    frame::HostRequest screen{};
    // A command given on the command line reads its directories once.
    dos::watch_directories(false);
    if (const auto code = frame::run_host_options(argc, argv, stdout, stderr, frame::host_options(), &screen))
        return *code;
    dos::watch_directories(true);
    dos::init();
    kit::start_terminal();
    frame::run_kivel(screen);
}
