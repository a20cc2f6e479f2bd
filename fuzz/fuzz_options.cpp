// The command line as a user may type it: whatever the text, parsing ends,
// every box it shows is answered, and what it leaves in the program state
// fits the fields (a category code of two capital letters or "**", editor
// texts and the note directory within their lengths).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/core.h"
#include "dos/dos.h"
#include "frame/frame.h"
#include "kit/kit.h"

namespace {

bool capital(char c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    dos::set_test_date(1994, 3, 16);
    kit::start_headless();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace core;
    Settings settings;  // fresh for every input
    kit::headless::clear_keys();
    // One key for each box there can be (at most one per option).
    for (std::size_t i = 0; i <= size; ++i) kit::headless::push_key(kit::KEY_ENTER);

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (frame::parse_options(settings, text) != 0) __builtin_trap();

    const std::string& code = settings.category;
    if (!(code == "**" || (code.size() == 2 && capital(code[0]) && capital(code[1])))) __builtin_trap();
    if (settings.editor_path.size() > 31 || settings.editor_before.size() > 15 || settings.editor_after.size() > 15)
        __builtin_trap();
    if (settings.note_dir.size() > frame::OPTION_MAX - 2) __builtin_trap();  // "D=" and at most 29 more
    kit::headless::clear_keys();
    return 0;
}
