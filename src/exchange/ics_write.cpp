// Notes as iCalendar events, built and written by libical (which folds and
// escapes them as RFC 5545 says).
#include <libical/ical.h>

#include <string>

#include "core/core.h"
#include "exchange/exchange.h"
#include "kit/kit.h"

namespace exchange {

namespace {

// libical's text, freed when we have our copy.
std::string take(char* text) {
    std::string out = text != nullptr ? text : "";
    icalmemory_free_buffer(text);
    return out;
}

icalproperty* x_property(const char* name, const std::string& value) {
    icalproperty* p = icalproperty_new_x(value.c_str());
    icalproperty_set_x_name(p, name);
    return p;
}

}  // namespace

std::string ics_calendar_begin(std::string_view version) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//KIVEL//KIVEL " + std::string(version) +
           "//EN\r\nCALSCALE:GREGORIAN\r\n";
}

std::string ics_calendar_end() { return "END:VCALENDAR\r\n"; }

std::string ics_event(const NoteEvent& note, std::string_view stamp) {
    core::NoteName n;
    if (!core::parse_note_name(note.name, n)) return "";
    const NoteText text = note_text_of(note.bytes);

    icalcomponent* event = icalcomponent_new(ICAL_VEVENT_COMPONENT);
    icalcomponent_add_property(event, icalproperty_new_uid(note_uid(note.name, note.bytes, note.twin).c_str()));
    icalcomponent_add_property(event, icalproperty_new_dtstamp(icaltime_from_string(std::string(stamp).c_str())));
    icaltimetype day = icaltime_null_date();
    day.year = n.date.year;
    day.month = n.date.month;
    day.day = n.date.day;
    icalcomponent_add_property(event, icalproperty_new_dtstart(day));
    icalcomponent_add_property(event, icalproperty_new_summary(text.summary.c_str()));
    icalcomponent_add_property(event, icalproperty_new_description(text.description.c_str()));
    // A (1) is the highest of RFC 5545's nine, E (9) the lowest.
    icalcomponent_add_property(event, icalproperty_new_priority(2 * n.priority - 1));
    // For KIVEL itself: the note's own file name, and its bytes where the
    // text above would not give them back.
    icalcomponent_add_property(event, x_property("X-KIVEL-NOTE", note.name));
    if (!text.rebuilds && !note.cut)
        icalcomponent_add_property(event, x_property("X-KIVEL-FILE", base64_encode(note.bytes)));

    std::string out = take(icalcomponent_as_ical_string_r(event));
    icalcomponent_free(event);
    // libical leaves a comma in a category as it is, which would make it two.
    const std::size_t end = out.rfind("END:VEVENT");
    if (!note.category.empty() && end != std::string::npos)
        out.insert(end, fold_line("CATEGORIES:" + escape_text(kit::text_as_utf8(note.category))));
    return out;
}

}  // namespace exchange
