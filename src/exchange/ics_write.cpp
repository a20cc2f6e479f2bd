// Notes as iCalendar events, written line by line as RFC 5545 says: text
// escaped, lines folded at 75 octets, never inside a UTF-8 character.
#include <cstdio>
#include <string>

#include "core/core.h"
#include "exchange/exchange.h"
#include "kit/kit.h"

namespace exchange {

std::string ics_calendar_begin(std::string_view version) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//KIVEL//KIVEL " + std::string(version) +
           "//EN\r\nCALSCALE:GREGORIAN\r\n";
}

std::string ics_calendar_end() { return "END:VCALENDAR\r\n"; }

std::string ics_event(const NoteEvent& note, std::string_view stamp) {
    core::NoteName n;
    if (!core::parse_note_name(note.name, n)) return "";
    const NoteText text = note_text_of(note.bytes);
    char line[64];
    std::string out = "BEGIN:VEVENT\r\n";
    out += fold_line("UID:" + escape_text(note_uid(note.name, note.bytes, note.twin)));
    out += fold_line("DTSTAMP:" + std::string(stamp));
    std::snprintf(line, sizeof line, "DTSTART;VALUE=DATE:%04d%02d%02d\r\n", n.date.year, n.date.month, n.date.day);
    out += line;
    out += fold_line("SUMMARY:" + escape_text(text.summary));
    out += fold_line("DESCRIPTION:" + escape_text(text.description));
    // A (1) is the highest of RFC 5545's nine, E (9) the lowest.
    std::snprintf(line, sizeof line, "PRIORITY:%d\r\n", 2 * n.priority - 1);
    out += line;
    // For KIVEL itself: the note's own file name, and its bytes where the
    // text above would not give them back.
    out += fold_line("X-KIVEL-NOTE:" + note.name);
    if (!text.rebuilds && !note.cut) out += fold_line("X-KIVEL-FILE:" + base64_encode(note.bytes));
    if (!note.category.empty()) out += fold_line("CATEGORIES:" + escape_text(kit::text_as_utf8(note.category)));
    out += "END:VEVENT\r\n";
    return out;
}

}  // namespace exchange
