// The entry of kivel-ical.so: its table of the iCalendar reader's
// functions, the one symbol the module exports.
#include "exchange/exchange.h"
#include "exchange/exchange_internal.h"

#ifndef KIVEL_ICAL_STAMP
#define KIVEL_ICAL_STAMP "unknown"
#endif

extern "C" const exchange::IcsModule* kivel_ical_module() {
    static const exchange::IcsModule module{KIVEL_ICAL_STAMP, sizeof(exchange::IcsReader), sizeof(exchange::IcsEntry),
                                            exchange::ics_feed, exchange::ics_finish};
    return &module;
}
