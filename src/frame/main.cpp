#include "dos/dos.h"
#include "frame/frame.h"
#include "kit/kit.h"

int main(int argc, char** argv) {
    dos::init();
    kit::start_terminal();
    run_kivel(argc, argv);
}
