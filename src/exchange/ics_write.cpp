// Notes as iCalendar events, written line by line as RFC 5545 says: text
// escaped, lines folded within 75 octets.
#include <cstdio>
#include <string>

#include "core/core.h"
#include "exchange/exchange.h"
#include "kit/kit.h"

namespace exchange {

namespace {

// A content line folded as calendars fold theirs: each piece at most 74
// octets (75 with the blank that continues it), ended after the last blank,
// ";" or ":" it holds, so that words stay whole for a reader that does not
// unfold; else never inside a UTF-8 character.
std::string folded(std::string_view line) {
    constexpr std::size_t PIECE = 74;
    std::string out;
    while (line.size() > PIECE) {
        std::size_t cut = PIECE - 1;
        while (cut > 0 && line[cut] != ' ' && line[cut] != ';' && line[cut] != ':') --cut;
        if (cut > 0) {
            ++cut;
        } else {
            cut = PIECE;
            while (cut > 1 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
        }
        out.append(line.substr(0, cut));
        out += "\r\n ";
        line.remove_prefix(cut);
    }
    out.append(line);
    out += "\r\n";
    return out;
}

}  // namespace

std::string ics_calendar_begin(std::string_view version) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//KIVEL//KIVEL " + std::string(version) +
           "//EN\r\nCALSCALE:GREGORIAN\r\n";
}

std::string ics_calendar_end() { return "END:VCALENDAR\r\n"; }

[[gnu::cold]] std::string ics_event(const NoteEvent& note, std::string_view stamp) {
    core::NoteName n;
    if (!core::parse_note_name(note.name, n)) return "";
    const NoteText text = note_text_of(note.bytes);
    char line[64];
    std::string out = "BEGIN:VEVENT\r\n";
    out += folded("UID:" + escape_text(note_uid(note.name, note.bytes, note.twin)));
    out += folded("DTSTAMP:" + std::string(stamp));
    std::snprintf(line, sizeof line, "DTSTART;VALUE=DATE:%04d%02d%02d\r\n", n.date.year, n.date.month, n.date.day);
    out += line;
    out += folded("SUMMARY:" + escape_text(text.summary));
    out += folded("DESCRIPTION:" + escape_text(text.description));
    // A (1) is the highest of RFC 5545's nine, E (9) the lowest.
    std::snprintf(line, sizeof line, "PRIORITY:%d\r\n", 2 * n.priority - 1);
    out += line;
    // For KIVEL itself: the note's own file name, and its bytes where the
    // text above would not give them back.
    out += folded("X-KIVEL-NOTE:" + note.name);
    if (!text.rebuilds && !note.cut) out += folded("X-KIVEL-FILE:" + base64_encode(note.bytes));
    if (!note.category.empty()) out += folded("CATEGORIES:" + escape_text(kit::text_as_utf8(note.category)));
    out += "END:VEVENT\r\n";
    return out;
}

}  // namespace exchange
