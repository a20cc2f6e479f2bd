// "--export-ics", "--import-ics FILE", "--export-vcf", "--import-vcf FILE":
// the notes and the phone list to and from other organisers and address
// books, on standard output or from a file, without the screen.
#include <ctime>
#include <optional>

#include "core/core.h"
#include "exchange/exchange.h"
#include "frame/frame.h"

namespace frame {

namespace {

exchange::ExchangeRun exchange_run(const HostRequest& request) { return {request.program, request.out, request.err}; }

// The time of the export in UTC, as iCalendar stamps it.
std::string utc_stamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    char text[32] = "19870101T000000Z";
    if (gmtime_r(&now, &tm) != nullptr) std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &tm);
    return text;
}

}  // namespace

int export_notes_as_ics(const HostRequest& request) {
    core::Session s;
    start_without_screen(s, request);
    std::optional<dos::Date> first;
    int days = 1;
    if (given_value(request, OPTION_LIST) || given_value(request, OPTION_TODAY) ||
        given_value(request, OPTION_DAYS)) {
        const ListedDays listed = listed_days(s, request);
        first = listed.first;
        days = listed.days;
    }
    return exchange::export_ics(s, exchange_run(request), first, days, utc_stamp(), version());
}

int import_notes_from_ics(const HostRequest& request) {
    core::Session s;
    start_without_screen(s, request);
    return exchange::import_ics(s, exchange_run(request), request.value);
}

int export_phone_list_as_vcf(const HostRequest& request) {
    core::Session s;
    start_without_screen(s, request);
    return exchange::export_vcf(s.core, exchange_run(request));
}

int import_phone_list_from_vcf(const HostRequest& request) {
    core::Session s;
    start_without_screen(s, request);
    return exchange::import_vcf(s.core, exchange_run(request), request.value);
}

}  // namespace frame
