// The command line as a user may type it: whatever the text, parsing ends,
// every box it shows is answered, and what it leaves in the program state
// fits the fields (a category code of two capital letters or "**", editor
// texts and the note directory within their lengths).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/core.h"
#include "core/param_block.h"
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
    State state;   // fresh for every input
    set_param_note_dir("");
    set_param_configured(0);
    kit::headless::clear_keys();
    // One key for each box there can be (at most one per option).
    for (std::size_t i = 0; i <= size; ++i) kit::headless::push_key(kit::KEY_ENTER);

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (frame::parse_options(state, text) != 0) __builtin_trap();

    const std::string& code = state.current_category;
    if (!(code == "**" || (code.size() == 2 && capital(code[0]) && capital(code[1])))) __builtin_trap();
    if (state.editor_path.size() > 31 || state.editor_before.size() > 15 || state.editor_after.size() > 15)
        __builtin_trap();
    const volatile ParamBlock& block = param_block();
    bool terminated = false;
    for (std::size_t i = 0; i < sizeof block.note_dir; ++i) terminated = terminated || block.note_dir[i] == '\0';
    if (!terminated) __builtin_trap();
    kit::headless::clear_keys();
    return 0;
}
