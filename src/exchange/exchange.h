// Exchange with the calendars and address books users already have: the
// notes as iCalendar (RFC 5545) events and back, the phone list as vCards
// (RFC 6350) and back. The readers take a file in pieces, in bounded
// memory, and hand over one event or card at a time; the commands below
// them write notes and phone list lines only by appending, never changing
// a byte that was there. Nothing here draws on the screen.
//
// Errors: the readers say what makes a file unreadable in their error
// field; the commands print one line for each thing left out and give an
// exit code.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/core.h"
#include "dos/dos.h"

struct icalcomponent_impl;  // libical's calendar component

namespace exchange {

// ---------------------------------------------------------------- text
// Text from outside as it is kept in a file: CP437 when that holds every
// line and shows it as it was, else the whole text in UTF-8 (which the
// screen shows as it is).
struct FileText {
    std::vector<std::string> lines;
    bool utf8 = false;
};
FileText text_for_file(const std::vector<std::string>& utf8_lines);
// UTF-8 as it is; any other text taken as Latin-1 (old vCards, stray bytes).
std::string as_utf8(std::string_view text);
// Control characters other than TAB as blanks, line breaks kept.
std::string without_controls(std::string_view text);
std::vector<std::string> split_lines(std::string_view text);  // at "\n", none for ""
// The text (UTF-8, or taken as Latin-1) with each letter as its capital,
// as the searches take letters, for names compared ignoring case.
std::string caseless(std::string_view text);
std::string base64_encode(std::string_view bytes);
std::optional<std::string> base64_decode(std::string_view text);  // blanks skipped

// ---------------------------------------------------------------- notes as events
// What one note file says to a calendar: its first line, the whole text
// without the "..." that ends it (UTF-8), and whether writing those lines
// back as Write does gives the file's bytes again.
struct NoteText {
    std::string summary;
    std::string description;
    bool rebuilds = true;
};
NoteText note_text_of(std::string_view bytes);
// A text value as calendar readers give it back: without the blanks and
// tabs around it.
std::string_view value_as_read(std::string_view value);
// The bytes Write appends for these lines: each line and a line break, then
// "...", as a DOS text file.
std::string note_block(const FileText& text);
// The same for a text from outside, which is one note: a line "..." in it
// is kept as "... ".
std::string one_note_block(const FileText& text);

// One note of a note file.
struct NoteEvent {
    std::string name;      // "XYmmddyy.NTp"
    std::string bytes;     // the note's bytes in its file, through its "..." line
    std::string category;  // its description (CP437 or UTF-8); none when empty
    int twin = 0;          // how many notes of the same bytes come before it in the file
    bool cut = false;      // cut where a note file is read no further: no bytes to give the file back
};
// "BEGIN:VCALENDAR" and the calendar's properties, and its end.
std::string ics_calendar_begin(std::string_view version);
std::string ics_calendar_end();
// One all-day VEVENT, folded, lines ended in CR LF. stamp is the UTC time
// of the export ("19940316T100000Z").
std::string ics_event(const NoteEvent& note, std::string_view stamp);
// A UID that stays the same as long as the note (its file's name, its
// bytes, and for a note repeated in its file which of them it is) does.
std::string note_uid(std::string_view name, std::string_view bytes, int twin = 0);

// ---------------------------------------------------------------- events as notes
constexpr std::size_t ICS_COMPONENT_MAX = 256 * 1024;  // one event, folded, as in the file
constexpr int REPEAT_DAYS = 366;                       // a repeating event: a year from today
constexpr int REPEAT_STEPS = 20000;                    // its rule followed at most this far
constexpr std::size_t OVERRIDES_MAX = 100000;          // instances replaced, remembered at most
// The time one reading of a calendar gives to following repeating and
// time-zone rules: libical searches centuries for a date that a rule never
// gives, a fraction of a second for each such rule.
constexpr std::chrono::seconds RULES_TIME_MAX{3};

// One event or to-do as KIVEL can file it.
struct IcsEntry {
    int line = 0;                    // where it begins in the file
    std::string title;               // its SUMMARY (UTF-8), for the reports
    std::vector<dos::Date> dates;    // empty: it is not taken
    std::vector<std::string> lines;  // the note's lines, UTF-8
    // A timed event over several days: the lines of each of its dates
    // (those of the first are `lines`); empty otherwise.
    std::vector<std::vector<std::string>> lines_of;
    std::vector<std::string> categories;
    int priority = 3;                  // 1 (A) .. 5 (E)
    std::string note_name;             // a KIVEL export's own file name, when it agrees
    std::optional<std::string> exact;  // a KIVEL export's own file bytes, when they agree
    std::string skipped;               // why it is not taken at all
    std::vector<std::string> changes;  // what of it is left out or changed
    std::string uid;                   // its UID, "" for none
};

// A file's bytes cut into lines as they arrive, each kept to at most max
// bytes: a longer line keeps its start (it names the property) and is
// marked too long. Both readers below take their lines from one.
struct CutLine {
    std::string text;
    bool too_long = false;
};
struct LineCutter {
    std::string partial;    // a line not yet ended
    bool too_long = false;  // it has passed the limit
    // The next whole line, bytes consumed up to its end; nullopt when bytes
    // end inside a line, which is kept for the next call.
    std::optional<CutLine> next(std::string_view& bytes, std::size_t max);
    // The unended line at the end of the file; nullopt when there is none.
    std::optional<CutLine> rest();
};

struct IcsReader {
    dos::Date today;  // repeating events are taken from here on
    int line = 0;     // lines read so far
    LineCutter lines;
    int depth = 0;  // 0 outside, 1 in VCALENDAR, more in its parts
    bool calendar_seen = false;
    std::vector<std::string> open;  // names of the open parts below VCALENDAR
    std::string part;               // the text of the open part
    int part_line = 0;
    bool part_too_long = false;
    std::shared_ptr<icalcomponent_impl> zones;  // the VTIMEZONEs so far
    std::size_t zone_bytes = 0;
    bool stray_said = false;  // the text after the calendar's end has been reported
    // The instances of repeating events that an event of their own
    // replaces or cancels: UID and original date. An import reads its file
    // once before it writes, and hands these on, so that an override after
    // its event counts too.
    std::set<std::pair<std::string, dos::Date>> overridden;
    std::chrono::steady_clock::duration rules_time{};  // spent so far on rules
    std::string error;                                 // set when the file cannot be read on
};
using IcsSink = std::function<void(const IcsEntry&)>;
// Feeds the next bytes of the file; every event or to-do completed goes to
// sink. false once the file shows it is no iCalendar file or is damaged
// (reader.error says why, with the line).
bool ics_feed(IcsReader& reader, std::string_view bytes, const IcsSink& sink);
// The end of the file: false when it ends where it cannot (cut short, empty).
bool ics_finish(IcsReader& reader, const IcsSink& sink);

// ---------------------------------------------------------------- vCards
constexpr std::size_t VCARD_LINE_MAX = 64 * 1024;  // a longer property is left out

struct VcardCard {
    int line = 0;
    std::string name;                   // FN, else N's parts; UTF-8
    std::string number;                 // the first TEL
    std::string extension;              // its extension ("102" of ";ext=102")
    std::string note;                   // the first NOTE, line breaks as "\n"
    std::vector<std::string> left_out;  // the properties not taken ("EMAIL", "second TEL")
    std::vector<std::string> changes;
};
struct VcardReader {
    int line = 0;
    LineCutter lines;
    std::string logical;  // a property, unfolded so far
    int logical_line = 0;
    bool logical_too_long = false;
    bool pending = false;
    int depth = 0;  // 1 inside a card, more inside a card in it
    bool card_seen = false;
    VcardCard card;
    bool has_fn = false, has_tel = false, has_note = false;
    std::string error;
};
// Each card completed, the sink's to keep: it may move from it.
using VcardSink = std::function<void(VcardCard&)>;
bool vcard_feed(VcardReader& reader, std::string_view bytes, const VcardSink& sink);
bool vcard_finish(VcardReader& reader, const VcardSink& sink);

struct PhoneCard {
    std::string name;                   // as the phone list reads them
    std::optional<std::string> number;  // none: the line holds none
    std::string info;
    std::string uid;  // none: no UID line
};
// The blank a name of several words is kept with in a line without a
// number (so that the phone list reads it as one name), and the bar a "|"
// of a card's note is kept as (which the list would take for a line break).
constexpr std::string_view NAME_BLANK = "\u00a0";
constexpr std::string_view NOTE_BAR = "\u2502";
// One vCard 4.0, folded, CR LF, with FN and N.
std::string vcard_of(const PhoneCard& card);
// A text value escaped and a line folded (75 octets, never inside a
// character) as RFC 6350 and RFC 5545 both do it.
std::string escape_text(std::string_view text);
std::string fold_line(std::string_view line);

// ---------------------------------------------------------------- the commands
// They print to out what a user asked for and to err one line for each
// thing left out, "PROGRAM: ..."; the result is the exit code.
struct ExchangeRun {
    std::string_view program;
    std::FILE* out;
    std::FILE* err;
    std::string_view input_name = {};  // the import's file as the user named it ("-"); else its path
};
// The notes of the session's current category, all of them or those of
// `days` days from `first`, as one calendar. 0; 1 when a note file held
// more than a note may (its last note is cut there, and said); 2 when a
// note could not be read.
int export_ics(const core::Session& s, const ExchangeRun& run, std::optional<dos::Date> first, int days,
               std::string_view stamp, std::string_view version);
// Into the note directory, filed by the session's category list; repeating
// events from the session's today. 0 when every event was taken as it was,
// 1 when something was left out or changed, 2 when nothing could be
// imported (nothing is written then).
constexpr int IMPORT_NOTES_MAX = 10000;
int import_ics(const core::Session& s, const ExchangeRun& run, std::string_view host_path);
int export_vcf(const core::State& state, const ExchangeRun& run);
constexpr int IMPORT_CARDS_MAX = 10000;
int import_vcf(const core::State& state, const ExchangeRun& run, std::string_view host_path);

}  // namespace exchange
