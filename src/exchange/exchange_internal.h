// Inside the exchange: the iCalendar reader (libical, and ICU through it)
// lives in the module kivel-ical.so, so that the screen program, the
// listings and the export never map those libraries; the exchange loads it
// into this process the first time an import reads a calendar, and the
// functions of exchange.h that need it call through its table.
#pragma once

#include <cstddef>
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

}  // namespace exchange
