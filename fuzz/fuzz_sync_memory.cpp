// The sync's memory file as it may be found after a crash, a full disk or a
// hand edit: any bytes. The reader must end with a memory or a reason, and
// a memory it accepts must come back the same through the writer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "exchange/sync.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string why;
    const auto memory = exchange::read_sync_memory(input, why);
    if (!memory) {
        if (why.empty()) __builtin_trap();
        return 0;
    }
    std::string again;
    const auto back = exchange::read_sync_memory(exchange::sync_memory_text(*memory), again);
    if (!back || !(*back == *memory)) __builtin_trap();
    return 0;
}
