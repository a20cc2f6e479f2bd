// The distributed parameter block. It lives in initialised, writable data,
// is kept by the linker, and is read only through a volatile view, so that
// setopt can patch a copy of the executable and the copy behaves as patched.
#include "core/param_block.h"

namespace core {

namespace {

#define FILL15 '\0', 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o'
#define FILL31 FILL15, 'p', 'q', 'r', 's', 't', 'u', 'v', 'w', 'x', 'y', 'z', 'a', 'b', 'c', 'd', 'e'

[[gnu::used]] ParamBlock distributed_block = {
    {'Q', 'Q', '*', '*', '*', '*', 'Q', 'Q'},
    113,
    {113, 30, 23, 31, 116, 14, 79, 47, 15, 31, 79},
    {1, 13, 9, 17, 25, 7, 15, 29, 2, 45, 37},
    0,  // configured
    0,  // reserved
    1,  // auto-delete
    0,  // exit confirmation
    0,  // day before month
    1,  // categories
    0,  // dialling installed
    1,  // COM port
    0,  // pulse dialling
    0,  // mouse
    0,  // reserved
    {FILL15},
    {FILL31},
    {FILL31},
    {FILL31},
    {FILL31},
    {'*', '*', 'Q', 'Q', 'Q', 'Q', '*', '*'},
};

#undef FILL15
#undef FILL31

volatile ParamBlock& block() { return distributed_block; }

}  // namespace

const volatile ParamBlock& param_block() { return block(); }

std::string param_text(const volatile char* field, std::size_t width) {
    std::string text;
    for (std::size_t i = 0; i < width && field[i] != '\0'; ++i) text.push_back(field[i]);
    return text;
}

volatile ParamBlock& writable_param_block() { return block(); }

}  // namespace core
