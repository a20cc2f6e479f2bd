// Today's date and the note directory's error text; the session itself is
// plain data.
#include <cstdio>

#include "core/core.h"

namespace core {

std::optional<dos::Date> read_today() {
    dos::Date now = dos::get_date_time().date;
    if (now.year < 1900) now.year += 1900;
    if (now.year < NOTE_YEAR_FIRST) now.year += 100;
    if (now.year < NOTE_YEAR_FIRST) return std::nullopt;
    return now;
}

void set_today(State& state, const dos::Date& today) {
    state.today_date = today;
    state.today_key = note_key("AA", today.month, today.day, today.year);
}

std::string base_dir_missing(const State& state) { return "Base directory (" + state.base_dir_path + ") not found."; }

std::string base_dir_host(const State& state) {
    if (const auto host = dos::host_path(state.base_dir)) return *host;
    // A directory on the way is missing too: the names as the DOS path has them.
    std::string out = dos::drive_root(state.base_dir_drive).value_or("");
    for (char c : state.base_dir_path) out.push_back(c == '\\' ? '/' : c);
    return out;
}

}  // namespace core
