// "--export-ics", "--import-ics FILE", "--export-vcf", "--import-vcf FILE":
// the notes and the phone list to and from other organisers and address
// books, on standard output or from a file, without the screen.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

#include "core/core.h"
#include "dos/dos.h"
#include "exchange/exchange.h"
#include "exchange/sync.h"
#include "frame/frame.h"
#include "kit/kit.h"

namespace frame {

namespace {

exchange::ExchangeRun exchange_run(const HostRequest& request) {
    return {request.program, request.out, request.err, request.value};
}

// The time of the export in UTC, as iCalendar stamps it.
std::string utc_stamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    char text[32] = "19870101T000000Z";
    if (gmtime_r(&now, &tm) != nullptr) std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &tm);
    return text;
}

// The most a stream given to an import may hold; a file is read as it is.
constexpr std::size_t IMPORT_STREAM_MAX = std::size_t{1} << 30;

// The file an import reads: "-" is standard input, and a stream is copied
// first, since an import reads its file twice. nullopt when it cannot be
// read, said on err.
std::optional<std::string> import_source(const HostRequest& request) {
    const std::string_view given = request.value == "-" ? "/dev/stdin" : request.value;
    int error = 0;
    if (auto path = dos::readable_again(given, IMPORT_STREAM_MAX, error)) return path;
    const std::string why = error == EFBIG ? "it holds more than 1 GiB" : std::strerror(error);
    std::fprintf(request.err, "%.*s: %s: cannot be read: %s\n", static_cast<int>(request.program.size()),
                 request.program.data(), kit::escaped_value(request.value).c_str(), why.c_str());
    return std::nullopt;
}

}  // namespace

int export_notes_as_ics(const HostRequest& request) {
    core::Session s;
    start_without_screen(s, request);
    std::optional<dos::Date> first;
    int days = 1;
    if (given_value(request, OPTION_LIST) || given_value(request, OPTION_TODAY) || given_value(request, OPTION_DAYS)) {
        const ListedDays listed = listed_days(s, request);
        first = listed.first;
        days = listed.days;
    }
    return exchange::export_ics(s, exchange_run(request), first, days, utc_stamp(), version());
}

int import_notes_from_ics(const HostRequest& request) {
    // Every note file it begins is looked for in every spelling first: in a
    // crowded directory only the watch spares a read of it for each.
    dos::watch_directories(true);
    core::Session s;
    start_without_screen(s, request);
    const auto source = import_source(request);
    if (!source) return 2;
    return exchange::import_ics(s, exchange_run(request), *source);
}

int export_phone_list_as_vcf(const HostRequest& request) {
    core::Session s;
    start_without_screen(s, request);
    return exchange::export_vcf(s.core, exchange_run(request));
}

int import_phone_list_from_vcf(const HostRequest& request) {
    core::Session s;
    start_without_screen(s, request);
    const auto source = import_source(request);
    if (!source) return 2;
    return exchange::import_vcf(s.core, exchange_run(request), *source);
}

int sync_notes_with_vdir(const HostRequest& request) {
    // As for an import: the note files it changes are looked up by every spelling.
    dos::watch_directories(true);
    core::Session s;
    start_without_screen(s, request);
    return exchange::sync_ics(s, exchange_run(request), request.value, utc_stamp(), version());
}

int sync_phone_list_with_vdir(const HostRequest& request) {
    core::Session s;
    start_without_screen(s, request);
    return exchange::sync_vcf(s.core, exchange_run(request), request.value);
}

}  // namespace frame
