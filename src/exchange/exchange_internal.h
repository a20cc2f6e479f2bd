// Inside the exchange: the iCalendar reader (libical, and ICU through it)
// lives in the module kivel-ical.so, so that the screen program, the
// listings and the export never map those libraries; the exchange loads it
// into this process the first time an import reads a calendar, and the
// functions of exchange.h that need it call through its table.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "exchange/exchange.h"

namespace exchange {

constexpr std::string_view ICS_MODULE_FILE = "kivel-ical.so";
constexpr std::string_view ICS_MODULE_ENTRY = "kivel_ical_module";

// What the module hands over. The sizes and the stamp tell a module built
// from other sources (an older install) from this program's own.
struct IcsModule {
    const char* stamp;
    std::size_t reader_size, entry_size;
    bool (*feed)(IcsReader&, std::string_view, const IcsSink&);
    bool (*finish)(IcsReader&, const IcsSink&);
};

// Loads the module when it is not loaded yet: false, with why, when it
// cannot be found or is not this program's. It is looked for beside the
// program file, then in the install's own folder for it.
bool ics_module_ready(std::string& why);

// A phone list line as a card, and a card as a line (what is left out or
// changed said on run.err, for the card's file; changed is then set).
PhoneCard phone_card_of(std::string_view line, std::string uid);
std::string phone_line_of(const VcardCard& card, const ExchangeRun& run, std::string_view file, bool& changed);

// ---------------------------------------------------------------- the commands' own
// Shared by the imports (commands.cpp, card_import.cpp) and the syncs.
namespace command_detail {

// What the imports read at once, and the entries or cards kept from a
// file's first reading, at most.
constexpr std::size_t CHUNK = 64 * 1024;
constexpr std::size_t KEPT_ENTRIES_MAX = 8 * 1024 * 1024;

// One line on run.err: "PROGRAM: text", escaped.
void say(const ExchangeRun& run, const std::string& text);
// "1 note", "2 notes".
std::string count_of(long n, std::string_view thing);

// Feeds a host file to a reader in pieces; false with the reason when it
// cannot be read. `go_on` may stop it early.
template <typename Feed>
bool feed_file(std::string_view host_path, std::string& why, Feed feed) {
    auto file = dos::open_host_file(host_path, dos::Mode::READ, dos::Content::BINARY);
    if (!file) {
        why = errno == EINVAL ? "it is not a regular file" : std::strerror(errno);
        return false;
    }
    std::string buffer(CHUNK, '\0');
    bool ok = true;
    for (std::size_t n; ok && (n = dos::read_bytes(*file, buffer.data(), buffer.size())) > 0;)
        ok = feed(std::string_view(buffer.data(), n));
    if (!dos::close_file(std::move(file)) && ok) {
        why = std::strerror(errno != 0 ? errno : EIO);
        return false;
    }
    return true;
}

}  // namespace command_detail

}  // namespace exchange
