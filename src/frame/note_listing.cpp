// "--today" and "--list DATE": the notes of a date on standard output,
// without the screen, for login shells, cron and status bars. Nothing on
// disk changes: no automatic deletion, no category list made.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/core.h"
#include "dates/dates.h"
#include "dos/dos.h"
#include "frame/frame.h"
#include "kit/kit.h"
#include "notes/notes.h"
#include "ui/ui.h"

namespace frame {

namespace {

constexpr int NO_NOTES = 1;
constexpr int LISTING_ERROR = 2;

[[noreturn]] void refuse(const HostRequest& request, const std::string& message) {
    std::fprintf(request.err, "%.*s: %s\n", static_cast<int>(request.program.size()), request.program.data(),
                 kit::escaped_value(message, std::string::npos).c_str());
    std::exit(LISTING_ERROR);
}

// A long refused text is named by its start, not repeated whole.
std::string shown_start(std::string_view text) {
    constexpr std::size_t SHOWN = 40;
    if (text.size() <= SHOWN) return std::string(text);
    std::size_t cut = SHOWN;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // whole characters
    return std::string(text.substr(0, cut)) + "...";
}

}  // namespace

// The DOS options of the command line read as the program reads them
// ("/C=AB", "/D=..."), then the note directory opened.
bool start_without_screen(core::Session& s, const HostRequest& request) {
    dos::init();
    ui::boxes_as_lines(request.err, request.program, LISTING_ERROR);
    int refused = 0;
    start_from_settings(s, run_settings(request, &refused));
    // Its lines are out: a command line half understood runs nothing.
    if (refused > 0) std::exit(LISTING_ERROR);
    // An unconfigured copy has no notice to show here, only the way out.
    if (!s.settings.configured) ui::fatal_error(ui::NOTE_DIR_BOX, NO_NOTE_DIR, 0);
    const bool opened = open_note_directory(s, NoteDirAccess::READ_ONLY);
    dates::check_system_date(s.core);
    return opened;
}

ListedDays listed_days(const core::Session& s, const HostRequest& request) {
    const core::State& state = s.core;
    ListedDays listed;
    listed.first = state.today_date;
    if (const auto value = given_value(request, OPTION_LIST)) {
        const dates::DayOrder order = dates::day_order(s.settings.day_before_month);
        const std::optional<dos::Date> date =
            value->empty() ? std::nullopt : dates::parse_date(state.today_date, dates::DateRange::ANY, order, *value);
        if (!date)
            refuse(request, "\"" + shown_start(*value) +
                                "\" is not a date a note can have (forms: 3/16/94, 3/16, 16, Tu, +7, "
                                "April 17, 93; years 1987 to 2086)");
        listed.first = *date;
    }
    if (const auto value = given_value(request, OPTION_DAYS)) {
        int n = 0;
        const bool digits =
            !value->empty() && value->size() <= 3 && value->find_first_not_of("0123456789") == std::string_view::npos;
        if (digits) n = std::stoi(std::string(*value));
        if (n < 1 || n > DAYS_MAX)
            refuse(request, "--days takes a number of days from 1 to " + std::to_string(DAYS_MAX) + ", not \"" +
                                kit::escaped_value(*value) + "\"");
        listed.days = n;
    }
    return listed;
}

namespace {

// The notes of the dates named; with --days each day under its date as the
// note window's title shows it, a day without notes left out.
int print_listed_notes(const HostRequest& request) {
    core::Session s;
    const bool opened = start_without_screen(s, request);
    const ListedDays listed = listed_days(s, request);
    if (!opened) return NO_NOTES;
    int written = 0;
    if (!given_value(request, OPTION_DAYS)) {
        written = notes::write_agenda(s, listed.first, request.out);
    } else {
        notes::read_note_index(s);
        dos::Date d = listed.first;
        for (int n = 0; n < listed.days && core::note_can_carry(d.year); ++n) {
            const std::string heading = (written > 0 ? "\n" : "") + notes::date_title(s.settings, d);
            written += notes::write_indexed_agenda(s, d, heading, request.out);
            d = dos::add_days(d, 1);
        }
    }
    if (std::fflush(request.out) != 0 || std::ferror(request.out))
        refuse(request, "standard output could not be written");
    return written > 0 ? 0 : NO_NOTES;
}

}  // namespace

int list_notes_of_today(const HostRequest& request) { return print_listed_notes(request); }

int list_notes_of_date(const HostRequest& request) { return print_listed_notes(request); }

}  // namespace frame
