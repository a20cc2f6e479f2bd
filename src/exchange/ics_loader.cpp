// The iCalendar reader of exchange.h, through the module that holds
// it, loaded at its first use. It runs in this process, so the
// session's settings are the ones it sees.
#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "exchange/exchange.h"
#include "exchange/exchange_internal.h"

#ifndef KIVEL_ICAL_STAMP
#define KIVEL_ICAL_STAMP "unknown"
#endif
#ifndef KIVEL_MODULE_DIR
#define KIVEL_MODULE_DIR "../lib/kivel"
#endif

namespace exchange {

namespace {

// Loaded once per process and never unloaded: its code stays mapped for as
// long as a reader it filled may still be destroyed.
struct Loaded {
    const IcsModule* table = nullptr;
    std::string why;
};

// Beside a program file and in the install's folder for it, relative to
// that program file's folder.
void add_places(std::vector<std::filesystem::path>& places, const std::filesystem::path& dir) {
    places.push_back(dir / ICS_MODULE_FILE);
    places.push_back((dir / KIVEL_MODULE_DIR / ICS_MODULE_FILE).lexically_normal());
}

// Where this program file is, then where the installed kivel on the PATH
// is: a copy configured by setopt may live in any folder of the user's.
std::vector<std::filesystem::path> module_places() {
    std::vector<std::filesystem::path> places;
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) add_places(places, self.parent_path());
    const char* path = std::getenv("PATH");
    std::string_view dirs = path != nullptr ? path : "";
    while (!dirs.empty()) {
        const std::size_t colon = dirs.find(':');
        const std::string_view dir = dirs.substr(0, colon);
        dirs = colon == std::string_view::npos ? std::string_view{} : dirs.substr(colon + 1);
        if (dir.empty() || dir.front() != '/') continue;
        const std::filesystem::path kivel = std::filesystem::path(dir) / "kivel";
        if (!std::filesystem::is_regular_file(kivel, ec)) continue;
        const std::filesystem::path real = std::filesystem::canonical(kivel, ec);
        if (!ec) add_places(places, real.parent_path());
        break;
    }
    return places;
}

Loaded load() {
    Loaded loaded;
    const std::vector<std::filesystem::path> places = module_places();
    std::string errors;
    for (const std::filesystem::path& place : places) {
        std::error_code ec;
        if (!std::filesystem::exists(place, ec)) continue;
        void* handle = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            const char* e = dlerror();
            errors = e != nullptr ? e : place.string();
            continue;
        }
        using Entry = const IcsModule* (*)();
        auto entry = reinterpret_cast<Entry>(dlsym(handle, ICS_MODULE_ENTRY.data()));
        const IcsModule* table = entry != nullptr ? entry() : nullptr;
        if (table == nullptr || std::string_view(table->stamp) != KIVEL_ICAL_STAMP ||
            table->reader_size != sizeof(IcsReader) || table->entry_size != sizeof(IcsEntry)) {
            dlclose(handle);
            errors = place.string() + " belongs to another build of the program";
            continue;
        }
        loaded.table = table;
        return loaded;
    }
    loaded.why =
        "the iCalendar module " + std::string(ICS_MODULE_FILE) + " cannot be loaded: " +
        (!errors.empty() ? errors
                         : "it is not beside the program nor in " +
                               (places.size() > 1 ? places[1].parent_path().string() : std::string(KIVEL_MODULE_DIR)));
    return loaded;
}

const Loaded& module() {
    static const Loaded loaded = load();
    return loaded;
}

}  // namespace

bool ics_module_ready(std::string& why) {
    if (module().table != nullptr) return true;
    why = module().why;
    return false;
}

bool ics_feed(IcsReader& reader, std::string_view bytes, const IcsSink& sink) {
    if (!ics_module_ready(reader.error)) return false;
    return module().table->feed(reader, bytes, sink);
}

bool ics_finish(IcsReader& reader, const IcsSink& sink) {
    if (!ics_module_ready(reader.error)) return false;
    return module().table->finish(reader, sink);
}

}  // namespace exchange
