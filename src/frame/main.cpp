#include <cstdio>

#include "dos/dos.h"
#include "frame/frame.h"
#include "kit/kit.h"

int main(int argc, char** argv) {
    HostRequest screen{};
    if (const auto code = run_host_options(argc, argv, stdout, stderr, host_options(), &screen)) return *code;
    dos::init();
    kit::start_terminal();
    run_kivel(screen);
}
