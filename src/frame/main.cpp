#include <cstdio>

#include "dos/dos.h"
#include "frame/frame.h"
#include "kit/kit.h"

int main(int argc, char** argv) {
    frame::HostRequest screen{};
    if (const auto code = frame::run_host_options(argc, argv, stdout, stderr, frame::host_options(), &screen))
        return *code;
    dos::init();
    kit::start_terminal();
    frame::run_kivel(screen);
}
