// The installed parameter block: its layout inside the program file (which
// setopt patches) and the program's view of its own copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace core {

// ---------------------------------------------------------------- parameter block
// 228 bytes inside the executable, between the start and end markers,
// patched in copies by setopt. Little-endian words; texts zero-terminated.
#pragma pack(push, 1)
struct ParamBlock {
    char start_marker[8];
    int16_t background_attr;
    int16_t colour_values[11];
    int16_t colour_numbers[11];
    int16_t configured;
    int16_t reserved1;
    int16_t auto_delete;
    int16_t exit_confirm;
    int16_t day_before_month;
    int16_t categories;
    int16_t dialling;
    int16_t com_port;
    int16_t pulse;
    int16_t mouse;
    int16_t reserved2;
    char dial_prefix[16];
    char editor_path[32];
    char editor_before[32];
    char editor_after[32];
    char note_dir[32];
    char end_marker[8];
};
#pragma pack(pop)
static_assert(sizeof(ParamBlock) == 228);

// The block of this executable, read through a volatile view so that a
// patched copy behaves as patched. The frame reads it once, into the run's
// settings (core/settings.h).
const volatile ParamBlock& param_block();
// Text of a field of the block (up to its terminator, within the field).
std::string param_text(const volatile char* field, std::size_t width);
// The program never writes its block; tests change fields of it in memory
// through this view for their fixtures.
volatile ParamBlock& writable_param_block();

}  // namespace core
