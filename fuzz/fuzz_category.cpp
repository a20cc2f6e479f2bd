// The category file as it may be found on a disk, damaged or foreign: its
// loading must stay within the tables and leave them in the shape the rest
// of the program relies on, and the category line and the category pick
// list must cope with whatever it held.
//
// Byte 0 picks the current category code (slot byte 0 * 26 / 256 spread
// over every letter pair); the rest is the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "category/category.h"
#include "dos/dos.h"
#include "core/core.h"
#include "kit/kit.h"

namespace {

std::filesystem::path note_dir;
core::Session* session = nullptr;  // one for the whole run, as the program has

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "fuzz_category_XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) std::abort();
    note_dir = std::filesystem::path(tmpl) / "NOTES";
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(note_dir.parent_path(), ec);
    });
    std::filesystem::create_directories(note_dir);
    for (int d = 0; d < 26; ++d) dos::set_drive_root(d, std::nullopt);
    dos::set_drive_root(2, tmpl);
    if (dos::select_drive(2) != 0 || dos::change_dir("\\") != 0) std::abort();
    session = new core::Session;
    session->core.base_dir = "C:\\NOTES\\";
    session->core.base_dir_len = static_cast<int>(session->core.base_dir.size());
    session->core.base_dir_path = "\\NOTES";
    kit::start_headless();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    {
        std::ofstream out(note_dir / "kivel.cat", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    using namespace category;
    core::Session& s = *session;
    core::CategoryList& list = s.category;
    list.pool.fill('\x55');
    if (load_categories(list, s.core.base_dir) != 0) __builtin_trap();
    if (category_text(list, "AA") != "AA:General Notes") __builtin_trap();
    for (int n = 0; n < CATEGORY_SLOTS; ++n) {
        if (list.offsets[n] != 0 && list.offsets[n] != n * CATEGORY_TEXT + 1) __builtin_trap();
        if (category_text(list, category_code(n)).size() >= CATEGORY_TEXT) __builtin_trap();
    }

    const int letters = data[0] * 26 * 26 / 256;
    s.core.current_category = std::string{static_cast<char>('A' + letters / 26), static_cast<char>('A' + letters % 26)};
    show_category_line(s);
    kit::headless::push_key(kit::KEY_END);
    kit::headless::push_key(kit::KEY_ESC);
    pick_category(s, "Choose new category");
    kit::headless::clear_keys();
    return 0;
}
