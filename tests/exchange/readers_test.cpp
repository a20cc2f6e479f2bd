// The two readers and the two writers as models: vCards and iCalendar
// events from bytes, in any pieces, and what KIVEL writes read back.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "exchange/exchange.h"

namespace {

using namespace exchange;

// What one reading gave: the cards in the order the sink got them, and the reader's error, which
// is empty if it refused nothing. Cards handed over before an error stay here, so a test can check
// both.
struct Cards {
    std::vector<VcardCard> cards;
    std::string error;
};

// Whole, and again a byte at a time: the pieces must not matter.
Cards read_cards(const std::string& bytes) {
    // Each way of feeding gets a reader of its own, so no state passes from one reading to the
    // other.
    Cards whole, bytewise;
    for (Cards* out : {&whole, &bytewise}) {
        VcardReader r;
        // The sink captures the pointer `out` by value, so it fills the result of the current
        // round; it copies the card, because the reference is only good for the call as far as the
        // test knows.
        const VcardSink sink = [out](const VcardCard& c) { out->cards.push_back(c); };
        bool ok = true;
        if (out == &whole)
            ok = vcard_feed(r, bytes, sink);
        else {
            // One refused piece ends the feeding, as a caller would do. An empty input runs no
            // round at all here, so its error must come from `vcard_finish`.
            for (std::size_t i = 0; ok && i < bytes.size(); ++i) ok = vcard_feed(r, bytes.substr(i, 1), sink);
        }
        // Finishing is what tells the reader that no more bytes come: a last line without its line
        // end and a card cut short can only be judged now. After a refusal it is left out, so that
        // the first error stands.
        if (ok) vcard_finish(r, sink);
        out->error = r.error;
    }
    // These are EXPECTs and not ASSERTs because gtest's ASSERT macros return without a value and
    // so cannot stand in a function that returns one.
    EXPECT_EQ(whole.error, bytewise.error);
    EXPECT_EQ(whole.cards.size(), bytewise.cards.size());
    // The smaller of the two sizes is the bound, so that a differing count is reported above and
    // does not lead to an index past the end of the shorter list.
    for (std::size_t i = 0; i < std::min(whole.cards.size(), bytewise.cards.size()); ++i) {
        EXPECT_EQ(whole.cards[i].name, bytewise.cards[i].name);
        EXPECT_EQ(whole.cards[i].note, bytewise.cards[i].note);
    }
    // Both readings were compared by error, count, name and note. Numbers and changes are not
    // compared, so what callers check of them holds for the whole feeding only.
    return whole;
}

// Each case is a file that yields exactly one card and no error. The expected values are what is
// left after unfolding, decoding and choosing among repeated lines.
TEST(VcardReader, TakesTheCardsAddressBooksWrite) {
    // A fold is a line end plus one blank, so "we", CRLF, " ekends" gives "weekends". N holds
    // family, given, additional, prefix and suffix in that order, which the reader puts together
    // as "Dr. Joe Q. Smith Jr.". In the last name the control character and the line break each
    // become a blank and the ends are trimmed, hence the two blanks after "Bell". The BOM stands
    // in a literal of its own because the B of BEGIN would count as a further hex digit.
    const struct {
        const char* what;
        std::string bytes;
        std::string name, number, note;
    } cases[] = {
        {"4.0, folded and escaped",
         "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Smith\\, Joe\r\nTEL;VALUE=text;TYPE=home:555-1212\r\n"
         "NOTE:plumber\\nevenings\\; we\r\n ekends \\\\ holidays\r\nEND:VCARD\r\n",
         "Smith, Joe", "555-1212", "plumber\nevenings; weekends \\ holidays"},
        {"3.0 with a group, a uri number and N only",
         "begin:vcard\nversion:3.0\nN:Smith;Joe;Q.;Dr.;Jr.\nitem1.TEL;TYPE=CELL:tel:+1-612-555-1212\nEND:VCARD\n",
         "Dr. Joe Q. Smith Jr.", "+1-612-555-1212", ""},
        {"2.1 quoted-printable in Latin-1, soft line break",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nFN;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:Ren=E9 Caf=\r\n=E9\r\n"
         "TEL;HOME;VOICE:555 1313\r\nEND:VCARD\r\n",
         "Ren\u00e9 Caf\u00e9", "555 1313", ""},
        {"the first of each, a card inside left out, a BOM",
         "\xEF\xBB\xBF"
         "BEGIN:VCARD\r\nFN:Ann\r\nAGENT:BEGIN:VCARD\r\nBEGIN:VCARD\r\nFN:Agent\r\nEND:VCARD\r\n"
         "TEL:1111\r\nTEL:2222\r\nNOTE:one\r\nNOTE:two\r\nEND:VCARD\r\n",
         "Ann", "1111", "one"},
        {"controls and line breaks in a name", "BEGIN:VCARD\r\nFN:  Bell\x07 Bob\\nthe second \r\nEND:VCARD\r\n",
         "Bell  Bob the second", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Cards r = read_cards(c.bytes);
        EXPECT_EQ(r.error, "");
        // An ASSERT, since the lines below index the first card.
        ASSERT_EQ(r.cards.size(), 1u);
        EXPECT_EQ(r.cards[0].name, c.name);
        EXPECT_EQ(r.cards[0].number, c.number);
        EXPECT_EQ(r.cards[0].note, c.note);
    }
}

// A refusal concerns the rest of the file, not what came before it: the third field says how many
// cards had already reached the sink when the error arose.
TEST(VcardReader, RefusesWhatIsNoWholeVcardFile) {
    const std::string card = "BEGIN:VCARD\r\nFN:Ann\r\nEND:VCARD\r\n";
    const struct {
        std::string bytes;
        std::string error;
        std::size_t cards;
    } cases[] = {
        {"", "not a vCard file: it holds no BEGIN:VCARD", 0},
        {"\x7f"
         "ELF\x02\x01\x01\0\0\0junk\n\x90\x90\n",
         "not a vCard file: it does not begin with BEGIN:VCARD", 0},
        {card + "BEGIN:VCARD\r\nFN:Bo", "the file ends inside the card of line 4: it is cut short", 1},
        {card + "garbage here\r\n", "line 4: this is no vCard line", 1},
        {card + "FN:stray\r\n", "line 4: text outside the cards", 1},
        {"\r\n\r\n" + card + "\r\n", "", 1},
    };
    // Blank lines around a card are no text outside the cards: the last case passes with them,
    // while a stray property or garbage there is refused.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 20));
        const Cards r = read_cards(c.bytes);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.cards.size(), c.cards);
    }
}

TEST(VcardReader, LongLinesAreDroppedInBoundedMemory) {
    // A photo far beyond the limit is left out without a word; a name that
    // long is reported.
    const std::string photo(3 * VCARD_LINE_MAX, 'A');
    // `read_cards` feeds this a byte at a time as well, so the limit has to work on a line that
    // grows over many calls and not only on one large piece.
    const Cards r = read_cards("BEGIN:VCARD\r\nPHOTO;ENCODING=b:" + photo +
                               "\r\nFN:Ann\r\nTEL:5551212\r\nEND:VCARD\r\n"
                               "BEGIN:VCARD\r\nFN:" +
                               photo + "\r\nTEL:5551313\r\nEND:VCARD\r\n");
    EXPECT_EQ(r.error, "");
    ASSERT_EQ(r.cards.size(), 2u);
    EXPECT_EQ(r.cards[0].name, "Ann");
    // A PHOTO would not have been used anyway, so dropping it loses nothing worth telling.
    EXPECT_TRUE(r.cards[0].changes.empty());
    EXPECT_EQ(r.cards[1].name, "");
    // The card itself survives its overlong name: it still reaches the sink, with an empty name
    // and the loss told in `changes`. The reader then goes on with the next line.
    EXPECT_EQ(r.cards[1].changes, std::vector<std::string>{"its FN is longer than 64 KiB and is left out"});
}

TEST(VcardWriter, FoldsAt75OctetsAndEscapesWhatTheReaderTakesBack) {
    // The name has all that the writer must treat: characters of two bytes, a comma, a semicolon
    // and a backslash. "FN:" with "Zoë " is 8 bytes, and the 70 letters make it 78, so the line
    // cannot do without a fold.
    const std::string name = "Zo\u00eb " + std::string(70, 'x') + " \u00e9\u00e9\u00e9, Jr; \\ end";
    const std::string card = vcard_of({name, "(612) 555-1212", "plumber \n  evenings", ""});
    std::size_t at = 0;
    // Walks the lines as they stand in the file, folds not undone: `end` is the place of the CRLF,
    // and the next line begins 2 bytes after it.
    for (std::size_t end; (end = card.find("\r\n", at)) != std::string::npos; at = end + 2) {
        // The 75 octets count without the CRLF but with the blank that opens a continued line.
        // After the last CRLF, `end + 2` equals the size of the string, where indexing a const
        // string gives a null character, so the test for a blank just below is well defined there
        // too.
        EXPECT_LE(end - at, 75u);
        // A fold never splits a character.
        if (card[end + 2] == ' ') {
            // In UTF-8 the bytes inside a character have the form 10xxxxxx. An é is C3 A9, and A9
            // & C0 is 80: finding such a byte right after the fold's blank would mean the
            // character was cut in two.
            EXPECT_NE(static_cast<unsigned char>(card[end + 3]) & 0xC0, 0x80);
        }
    }
    // The number goes out as text just as it was typed, with its parentheses and blank, and not as
    // a tel: uri.
    EXPECT_NE(card.find("TEL;VALUE=text;TYPE=home:(612) 555-1212\r\n"), std::string::npos);
    // The whole card is compared, so the order of the lines is part of the check. Without a number
    // there is no TEL, with an empty note no NOTE, and the UID appears only if one is given. A
    // name of a single word becomes the family name in N.
    EXPECT_EQ(vcard_of({"Bob", std::nullopt, "", "phone-1@kivel"}),
              "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:phone-1@kivel\r\nFN:Bob\r\nN:Bob;;;;\r\nEND:VCARD\r\n");
    // A name kept with the list's own blank comes out with plain ones, and N from its words.
    EXPECT_EQ(vcard_of({"Mickey\u00a0Mouse", std::nullopt, "a \u2502 b", ""}),
              "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Mickey Mouse\r\nN:Mouse;Mickey;;;\r\nNOTE:a | b\r\nEND:VCARD\r\n");
    // The round trip: escapes and folds put in by the writer must be undone by the reader, in both
    // ways of feeding it.
    const Cards back = read_cards(card);
    ASSERT_EQ(back.cards.size(), 1u);
    EXPECT_EQ(back.cards[0].name, name);
    EXPECT_EQ(back.cards[0].number, "(612) 555-1212");
    // The blank before the line break and the two after it survive. A note keeps its line breaks,
    // unlike a name, where they turn into blanks.
    EXPECT_EQ(back.cards[0].note, "plumber \n  evenings");
}

// ---------------------------------------------------------------- iCalendar

struct Entries {
    // In the order the reader gave them. Not all are notes: an entry with a text in `skipped`
    // stands for something left out, and one may exist just to carry a message in `changes`.
    std::vector<IcsEntry> entries;
    std::string error;
};

Entries read_events(const std::string& body, dos::Date today = {1994, 3, 16}, bool wrap = true) {
    const std::string bytes =
        wrap ? "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n" + body + "END:VCALENDAR\r\n" : body;
    Entries out;
    IcsReader r;
    r.today = today;
    const IcsSink sink = [&out](const IcsEntry& e) { out.entries.push_back(e); };
    // In pieces of 7 bytes, so that lines and parts cross them.
    bool ok = true;
    // `substr` shortens the last piece by itself if fewer than 7 bytes are left. As with vCards, a
    // refusal ends the feeding and leaves out the finish.
    for (std::size_t i = 0; ok && i < bytes.size(); i += 7) ok = ics_feed(r, bytes.substr(i, 7), sink);
    if (ok) ics_finish(r, sink);
    out.error = r.error;
    return out;
}

// Writes the dates of an entry as month/day/year without leading zeros, one blank between them,
// such as "3/16/1994 3/30/1994". No dates give an empty string, so one comparison covers number,
// order and values.
std::string dates(const IcsEntry& e) {
    std::string text;
    for (const dos::Date& d : e.dates)
        text += (text.empty() ? "" : " ") + std::to_string(d.month) + "/" + std::to_string(d.day) + "/" +
                std::to_string(d.year);
    return text;
}

// Gives each test a fixed local time zone, since the reader shows times in local time. TZ belongs
// to the whole process, so the former state is put back after each test and other tests do not see
// it.
class IcsReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        // Copied into a string because the pointer from `getenv` may no longer hold once `setenv`
        // has changed the variable.
        saved = tz != nullptr ? std::optional<std::string>(tz) : std::nullopt;
        // In the POSIX form the number counts hours west of Greenwich, so EST5 is UTC - 5. No name
        // for summer time follows, so the offset is the same all year and July times need no other
        // sum.
        setenv("TZ", "EST5", 1);  // the local time of these tests: UTC - 5
        // Makes the C library take up the new TZ at once; not all of its time functions are bound
        // to look at the variable again by themselves.
        tzset();
    }
    void TearDown() override {
        if (saved)
            setenv("TZ", saved->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    // No value means that TZ was not set at all, which is not the same as set to empty: the first
    // has to be restored by `unsetenv`.
    std::optional<std::string> saved;
};

// Each case gives exactly one entry, also if the event or to-do is left out, because the reader
// says why in `skipped`. The VTIMEZONE in one of the cases adds no entry of its own.
TEST_F(IcsReaderTest, EventsAndToDosBecomeNotesOfTheirDates) {
    // 14:30 UTC is 09:30 here. 08:00 on 3/19 in Tokyo, at +0900, is 23:00 UTC on 3/18 and so 18:00
    // on 3/18. A first description line equal to the summary is dropped, so "Call Bob" appears
    // once.
    const struct {
        const char* what;
        std::string event;
        // The weekly case, by steps: five dates from 3/9 are 3/9, 3/16, 3/23, 3/30 and 4/6. EXDATE
        // takes out 3/23, RDATE adds 4/1 in its place by date, and 3/9 falls away because it lies
        // before today, 3/16. For a to-do the due date counts, not its start.
        std::string dates;
        std::vector<std::string> lines;
        // The note's own scale of 1 to 5, from iCalendar's 1 to 9: the cases show 2 to 1, 5 to 3
        // and 9 to 5. A priority of 0, or none, gives the middle, 3.
        int priority;
        std::string skipped;
    } cases[] = {
        {"all day, description repeating the summary",
         "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:19940317\r\nSUMMARY:Call Bob\r\nDESCRIPTION:Call Bob\\nabout the\r\n  car\r\n"
         "PRIORITY:2\r\nEND:VEVENT\r\n",
         "3/17/1994",
         {"Call Bob", "about the car"},
         1,
         ""},
        {"timed in UTC, shown in local time with its end",
         "BEGIN:VEVENT\r\nDTSTART:19940318T143000Z\r\nDTEND:19940318T153000Z\r\nSUMMARY:Dentist\r\n"
         "DESCRIPTION:bring the card\r\nEND:VEVENT\r\n",
         "3/18/1994",
         {"09:30-10:30 Dentist", "bring the card"},
         3,
         ""},
        {"timed in a zone the file describes, late enough to be the next local day",
         "BEGIN:VTIMEZONE\r\nTZID:Tokyo\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\nTZOFFSETFROM:+0900\r\n"
         "TZOFFSETTO:+0900\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"
         "BEGIN:VEVENT\r\nDTSTART;TZID=Tokyo:19940319T080000\r\nSUMMARY:Call Tokyo\r\nPRIORITY:9\r\nEND:VEVENT\r\n",
         "3/18/1994",
         {"18:00 Call Tokyo"},
         5,
         ""},
        {"floating time as it stands, no priority",
         "BEGIN:VEVENT\r\nDTSTART:19940320T070000\r\nDURATION:PT30M\r\nSUMMARY:Run\r\nPRIORITY:0\r\nEND:VEVENT\r\n",
         "3/20/1994",
         {"07:00-07:30 Run"},
         3,
         ""},
        {"a to-do by its due date",
         "BEGIN:VTODO\r\nDTSTART;VALUE=DATE:19940301\r\nDUE;VALUE=DATE:19940325\r\nSUMMARY:Taxes\r\nPRIORITY:5\r\n"
         "END:VTODO\r\n",
         "3/25/1994",
         {"Taxes"},
         3,
         ""},
        {"a to-do without a date", "BEGIN:VTODO\r\nSUMMARY:Milk\r\nEND:VTODO\r\n", "", {}, 3, "a to-do without a date"},
        {"cancelled",
         "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:19940317\r\nSUMMARY:Off\r\nSTATUS:CANCELLED\r\nEND:VEVENT\r\n",
         "",
         {},
         3,
         "it is cancelled"},
        {"before 1987",
         "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:19860101\r\nSUMMARY:Old\r\nEND:VEVENT\r\n",
         "",
         {},
         3,
         "its date 01/01/1986 lies outside 1987 to 2086"},
        {"no text", "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:19940317\r\nEND:VEVENT\r\n", "", {}, 3, "it has no text"},
        {"weekly, with a date taken out and one added",
         "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:19940309\r\nRRULE:FREQ=WEEKLY;COUNT=5\r\nEXDATE;VALUE=DATE:19940323\r\n"
         "RDATE;VALUE=DATE:19940401\r\nSUMMARY:Club\r\nEND:VEVENT\r\n",
         "3/16/1994 3/30/1994 4/1/1994 4/6/1994",
         {"Club"},
         3,
         ""},
        {"repeating only in the past",
         "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:19900101\r\nRRULE:FREQ=YEARLY;UNTIL=19930101\r\nSUMMARY:Gone\r\n"
         "END:VEVENT\r\n",
         "",
         {},
         3,
         "it repeats on no date from 03/16/1994 to 03/16/1995"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Entries r = read_events(c.event);
        EXPECT_EQ(r.error, "");
        ASSERT_EQ(r.entries.size(), 1u);
        const IcsEntry& e = r.entries[0];
        EXPECT_EQ(e.skipped, c.skipped);
        EXPECT_EQ(dates(e), c.dates);
        // Of an entry left out, only the reason and the empty dates matter; the lines and priority
        // in those cases are mere fillers and are not compared.
        if (!c.skipped.empty()) continue;
        EXPECT_EQ(e.lines, c.lines);
        EXPECT_EQ(e.priority, c.priority);
    }
}

// Two bounds on a rule without an end: the span of dates kept from today on, and the number of
// steps followed. Each leaves its own message in `changes`.
TEST_F(IcsReaderTest, RepeatingRulesStayWithinAYearFromToday) {
    // Daily since 1990: from today on, a year of dates, both ends reported.
    Entries r = read_events("BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:19900101\r\nRRULE:FREQ=DAILY\r\nSUMMARY:Pill\r\n"
                            "END:VEVENT\r\n");
    ASSERT_EQ(r.entries.size(), 1u);
    // One date for each day of the span. The rule began in 1990, so the earlier years must be
    // passed over without using up the span.
    EXPECT_EQ(r.entries[0].dates.size(), static_cast<std::size_t>(REPEAT_DAYS));
    EXPECT_EQ(dates(r.entries[0]).substr(0, 9), "3/16/1994");
    // The order counts too: first what was lost before today, then what was lost after the year.
    EXPECT_EQ(r.entries[0].changes,
              (std::vector<std::string>{"its dates before 03/16/1994 are left out",
                                        "it repeats beyond 03/16/1995: the later dates are left out"}));
    // Every minute, for ever: followed only so far, one note a day.
    r = read_events(
        "BEGIN:VEVENT\r\nDTSTART:19940316T120000Z\r\nRRULE:FREQ=MINUTELY\r\nSUMMARY:Tick\r\nEND:VEVENT\r\n");
    ASSERT_EQ(r.entries.size(), 1u);
    const IcsEntry& e = r.entries[0];
    ASSERT_FALSE(e.dates.empty());
    // A day has 1440 minutes, so the 20000 steps named in the messages further down reach not
    // quite 14 days. The many ticks of one day make one date, which keeps the list well below 30.
    EXPECT_LT(e.dates.size(), 30u);
    ASSERT_EQ(e.changes.size(), 1u);
    EXPECT_TRUE(e.changes[0].starts_with("it repeats too often to follow")) << e.changes[0];
}

TEST_F(IcsReaderTest, RefusesWhatIsNoWholeCalendar) {
    const std::string event = "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:19940317\r\nSUMMARY:x\r\nEND:VEVENT\r\n";
    const struct {
        std::string bytes;
        std::string error;
    } cases[] = {
        {"", "not an iCalendar file: it holds no BEGIN:VCALENDAR"},
        {"\x89PNG\r\n\x1a\n\0\0\0\rIHDR", "not an iCalendar file: it does not begin with BEGIN:VCALENDAR"},
        {"BEGIN:VCALENDAR\r\n" + event.substr(0, 40), "the file ends inside VEVENT of line 2: it is cut short"},
        {"BEGIN:VCALENDAR\r\n" + event, "the file ends inside VCALENDAR: it is cut short"},
        {"BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nEND:VTODO\r\n", "line 3: END:VTODO where END:VEVENT is due"},
        {"BEGIN:VCALENDAR\r\nEND:VEVENT\r\n", "line 2: END:VEVENT where END:VCALENDAR is due"},
        {"BEGIN:VCALENDAR\r\nBEGIN:VCALENDAR\r\n", "line 2: BEGIN:VCALENDAR inside a calendar"},
        {"BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\nmore\r\n", ""},  // reported, see below
        {"BEGIN:VCALENDAR\nEND:VCALENDAR\n\nBEGIN:VCALENDAR\n" + event + "END:VCALENDAR", ""},
    };
    // Read without the wrapping, since here the calendar's own lines are what is tested. The last
    // two cases are accepted: text after the end is no error, and bare LFs, a blank line between
    // calendars and a last line without its end are taken.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 30));
        EXPECT_EQ(read_events(c.bytes, {1994, 3, 16}, false).error, c.error);
    }
}

// What a file holds besides events is said, and the events are read on.
TEST_F(IcsReaderTest, FilesAsTheyComeAreReadOnWithWhatIsLeftOutSaid) {
    const std::string event = "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:19940317\r\nSUMMARY:x\r\nEND:VEVENT\r\n";
    const Entries r = read_events("BEGIN:VCALENDAR\r\n"
                                  "BEGIN:VJOURNAL\r\nDTSTART;VALUE=DATE:19940317\r\nSUMMARY:diary\r\nEND:VJOURNAL\r\n"
                                  "BEGIN:VFREEBUSY\r\nFREEBUSY:19940317T090000Z/PT1H\r\nEND:VFREEBUSY\r\n"
                                  "BEGIN:VEVENT\r\nDTSTART:19940399T250000Z\r\nSUMMARY:never\r\nEND:VEVENT\r\n"
                                  "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:19940230\r\nSUMMARY:never\r\nEND:VEVENT\r\n"
                                  "END:VCALENDAR\r\nstray\r\nmore stray\r\n"
                                  "BEGIN:VCALENDAR\r\n" +
                                      event + "END:VCALENDAR\r\n" + std::string(2 * ICS_COMPONENT_MAX, 'x'),
                                  {1994, 3, 16}, false);
    EXPECT_EQ(r.error, "");
    // One string for each entry: line, reason or first change, and dates. An entry that became a
    // note has neither reason nor change, so two blanks meet, as in "21  3/17/1994"; the others
    // end in a blank because they have no dates.
    std::vector<std::string> said;
    for (const IcsEntry& e : r.entries)
        said.push_back(std::to_string(e.line) + " " + e.skipped + (e.changes.empty() ? "" : e.changes[0]) + " " +
                       dates(e));
    // Two stray lines in a row are told once, at the first of them. The tail is twice as long as
    // the largest component and has no line end, yet it too is only said and does not make the
    // file an error.
    EXPECT_EQ(said, (std::vector<std::string>{
                        "2 a journal entry (VJOURNAL) is no note ",
                        "6 free and busy times (VFREEBUSY) are no note ",
                        "9 its date 19940399T250000 does not exist ",
                        "13 its date 19940230 does not exist ",
                        "18 text after the end of the calendar ",
                        "20 another calendar begins here; its events are taken too ",
                        "21  3/17/1994",
                        "26 text after the end of the calendar ",
                    }));
}

TEST_F(IcsReaderTest, AnEventOverSeveralDaysIsANoteOnEach) {
    // DTEND is the first moment no longer in the event. All day from 3/24 to 3/28 therefore gives
    // four notes, the last on 3/27, and a timed event that ends at midnight gives none on the day
    // that begins there. If the end lies on another day, the first note shows its date as well:
    // "22:00-03/26 08:00".
    const struct {
        const char* what;
        std::string event;
        std::string dates;
        std::vector<std::vector<std::string>> lines;  // of each day
    } cases[] = {
        {"all day: DTEND is the day after",
         "DTSTART;VALUE=DATE:19940324\r\nDTEND;VALUE=DATE:19940328\r\n",
         "3/24/1994 3/25/1994 3/26/1994 3/27/1994",
         {{"Trip"}, {"Trip"}, {"Trip"}, {"Trip"}}},
        {"all day: one day", "DTSTART;VALUE=DATE:19940324\r\nDTEND;VALUE=DATE:19940325\r\n", "3/24/1994", {{"Trip"}}},
        {"all day by its duration",
         "DTSTART;VALUE=DATE:19940324\r\nDURATION:P2D\r\n",
         "3/24/1994 3/25/1994",
         {{"Trip"}, {"Trip"}}},
        {"timed, to the morning two days later",
         "DTSTART:19940324T220000\r\nDTEND:19940326T080000\r\n",
         "3/24/1994 3/25/1994 3/26/1994",
         {{"22:00-03/26 08:00 Trip"}, {"(goes on) Trip"}, {"(goes on to 08:00) Trip"}}},
        {"timed, to midnight",
         "DTSTART:19940324T220000\r\nDTEND:19940326T000000\r\n",
         "3/24/1994 3/25/1994",
         {{"22:00-03/26 00:00 Trip"}, {"(goes on) Trip"}}},
        {"timed, in one night",
         "DTSTART:19940324T220000\r\nDTEND:19940324T230000\r\n",
         "3/24/1994",
         {{"22:00-23:00 Trip"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Entries r = read_events("BEGIN:VEVENT\r\n" + c.event + "SUMMARY:Trip\r\nEND:VEVENT\r\n");
        ASSERT_EQ(r.entries.size(), 1u);
        const IcsEntry& e = r.entries[0];
        EXPECT_EQ(e.skipped, "");
        EXPECT_EQ(dates(e), c.dates);
        std::vector<std::vector<std::string>> lines;
        // `lines_of` runs parallel to `dates` but may be shorter or empty; a day without an entry
        // of its own there has the common `lines`. Anyone who reads an entry needs this same
        // fallback.
        for (std::size_t i = 0; i < e.dates.size(); ++i)
            lines.push_back(i < e.lines_of.size() ? e.lines_of[i] : e.lines);
        EXPECT_EQ(lines, c.lines);
    }
}

// The size limit costs only the event that exceeds it. The reader must still find that event's END
// to know where the next one begins.
TEST_F(IcsReaderTest, AnOversizedEventIsSkippedAndTheRestRead) {
    const std::string huge(2 * ICS_COMPONENT_MAX, 'x');
    const Entries r = read_events("BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:19940317\r\nDESCRIPTION:" + huge +
                                  "\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nDTSTART;VALUE=DATE:19940318\r\nSUMMARY:ok\r\n"
                                  "END:VEVENT\r\n");
    EXPECT_EQ(r.error, "");
    ASSERT_EQ(r.entries.size(), 2u);
    // The dropped event keeps its place in the order and is told by its reason, so nothing
    // vanishes silently.
    EXPECT_EQ(r.entries[0].skipped, "it is larger than 256 KiB");
    EXPECT_EQ(r.entries[1].lines, std::vector<std::string>{"ok"});
}

// What KIVEL exports comes back as the same note: the same name and bytes.
TEST_F(IcsReaderTest, KivelsOwnEventsGiveBackTheirNoteFiles) {
    // The first note has CRLF line ends and closes each write with a line of three dots, so its
    // text alone gives its bytes back. The others differ from that: bare LFs with no closing dots,
    // UTF-8 bytes, a control character with a very long line, or a ^Z at the end.
    const struct {
        const char* name;
        std::string bytes;
        bool exact_needed;  // the text alone would not give these bytes
    } notes[] = {
        {"AB031794.NT2", "Dentist 3pm\r\nbring \x82t\x82 card \xc9\xcd\r\n...\r\nsecond write\r\n...\r\n", false},
        {"AA032094.NT5", "lf only\nno end", true},
        {"AC040194.NT1", "caf\xc3\xa9 in UTF-8\r\n...\r\n", true},
        {"AD040294.NT3", "bell \x07 and a long line " + std::string(300, 'y') + "\r\n...\r\n", true},
        {"AA040394.NT4", "ended by ^Z\r\n...\r\n\x1a", true},
    };
    std::string body;
    for (const auto& n : notes) {
        // Checked on the writing side first: `rebuilds` says whether the text is enough, and the
        // reading below must then find kept bytes in just the other cases.
        EXPECT_EQ(note_text_of(n.bytes).rebuilds, !n.exact_needed) << n.name;
        body += ics_event({n.name, n.bytes, "Work, home; \\ more"}, "19940316T100000Z");
    }
    const Entries r = read_events(body);
    EXPECT_EQ(r.error, "");
    ASSERT_EQ(r.entries.size(), std::size(notes));
    for (std::size_t i = 0; i < r.entries.size(); ++i) {
        const IcsEntry& e = r.entries[i];
        SCOPED_TRACE(notes[i].name);
        EXPECT_EQ(e.note_name, notes[i].name);
        // Comma and semicolon would part a list of categories if they were not escaped, so a
        // single category coming back whole shows that writer and reader agree on this.
        EXPECT_EQ(e.categories, std::vector<std::string>{"Work, home; \\ more"});
        // The last character of the name, at index 11, is the digit after NT: for AB031794.NT2 it
        // is 2, and the priority read back must be 2.
        EXPECT_EQ(e.priority, notes[i].name[11] - '0');
        EXPECT_EQ(e.exact.has_value(), notes[i].exact_needed);
        // The two ways back to a file: the kept bytes if the entry has them, or else the lines put
        // together again by `text_for_file` and `note_block`. Either must equal the note byte for
        // byte.
        EXPECT_EQ(e.exact ? *e.exact : note_block(text_for_file(e.lines)), notes[i].bytes);
    }
    // The UID follows the file: the same bytes the same UID, others another.
    EXPECT_EQ(note_uid("AA031694.NT1", "a\r\n"), note_uid("AA031694.NT1", "a\r\n"));
    EXPECT_NE(note_uid("AA031694.NT1", "a\r\n"), note_uid("AA031694.NT1", "b\r\n"));
    EXPECT_NE(note_uid("AA031694.NT1", "a\r\n"), note_uid("AB031694.NT1", "a\r\n"));
}

TEST_F(IcsReaderTest, AnEventEditedElsewhereIsTakenFromItsText) {
    // The bytes KIVEL kept no longer agree with the description: the text wins.
    std::string event = ics_event({"AA032094.NT5", "lf only\nno end", ""}, "19940316T100000Z");
    const std::size_t at = event.find("DESCRIPTION:");
    ASSERT_NE(at, std::string::npos);
    // 12 is the length of "DESCRIPTION:", so the word lands at the start of the text, as if
    // someone had typed it in another program. The rest of the event, the kept bytes included,
    // stays as it was.
    event.insert(at + 12, "edited ");
    const Entries r = read_events(event);
    ASSERT_EQ(r.entries.size(), 1u);
    EXPECT_FALSE(r.entries[0].exact);
    // The summary is still "lf only" while the description now begins with "edited lf only". They
    // are no longer the same, so the summary is not dropped as a repetition and both lines appear.
    EXPECT_EQ(r.entries[0].lines, (std::vector<std::string>{"lf only", "edited lf only", "no end"}));
}

// A VTIMEZONE of one observance and an event at 10:00 in it (3/20/1994).
std::string zone_and_event(const std::string& tzid, const std::string& start, const std::string& rule,
                           const std::string& event_day = "19940320") {
    // The zone is at +0200 once its change has happened, so 10:00 in it is 08:00 UTC and 03:00 in
    // the local time of these tests. The name of the zone serves as the UID too, so that many such
    // pairs in one body stay distinct.
    return "BEGIN:VTIMEZONE\r\nTZID:" + tzid + "\r\nBEGIN:STANDARD\r\nDTSTART:" + start + "\r\nRRULE:" + rule +
           "\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"
           "BEGIN:VEVENT\r\nUID:" +
           tzid + "\r\nDTSTART;TZID=" + tzid + ":" + event_day + "T100000\r\nSUMMARY:Meet\r\nEND:VEVENT\r\n";
}

// The steady clock does not jump when the system time is set, so the time limits of the tests
// depend on elapsed time alone.
double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A zone whose change repeats every second (or so) since 1601 would have
// libical follow it for centuries: the rule is cut to its first change,
// said with the zone's name, and the event is read in the zone as cut.
TEST_F(IcsReaderTest, ATimeZoneChangingTooOftenIsCutAndSaid) {
    // One clock for all the cases together, so a single rule followed to its end would use up the
    // limit.
    const auto begun = std::chrono::steady_clock::now();
    // The rules are dense in different ways: tiny steps, steps that hit nothing because there is
    // no 30 February, an enormous count, or a yearly rule with 12 x 28 = 336 changes a year. A
    // limit on the steps alone would let the last of these through.
    const struct {
        const char* rule;
        const char* start;
    } cases[] = {
        {"FREQ=SECONDLY", "16010101T000000"},
        {"FREQ=MINUTELY;INTERVAL=7", "16010101T000000"},
        {"FREQ=HOURLY;BYMONTH=2;BYMONTHDAY=30", "16010101T000000"},
        {"FREQ=DAILY;COUNT=100000000", "16010101T000000"},
        // steps few enough, but hundreds of changes in each
        {"FREQ=YEARLY;BYMONTH=1,2,3,4,5,6,7,8,9,10,11,12;BYMONTHDAY=1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,"
         "20,21,22,23,24,25,26,27,28",
         "16010101T000000"},
        {"FREQ=SECONDLY;UNTIL=20991231T000000", "19900101T000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        const Entries r = read_events(zone_and_event("Fast", c.start, c.rule));
        EXPECT_EQ(r.error, "");
        // The cut zone gives an entry with the message only, ahead of the event that uses it.
        ASSERT_EQ(r.entries.size(), 2u);
        // The zone begins right after the three lines that `read_events` puts before the body.
        EXPECT_EQ(r.entries[0].line, 4);
        EXPECT_EQ(r.entries[0].changes,
                  std::vector<std::string>{"the time zone \"Fast\" repeats a change too often to follow: that change "
                                           "is taken once, where it begins"});
        // 10:00 at +0200 is 03:00 at UTC - 5.
        EXPECT_EQ(dates(r.entries[1]), "3/20/1994");
        EXPECT_EQ(r.entries[1].lines, std::vector<std::string>{"03:00 Meet"});
    }
    EXPECT_LT(seconds_since(begun), 10.0);
}

TEST_F(IcsReaderTest, AThousandZonesChangingEverySecondEndInBoundedTime) {
    std::string body;
    for (int i = 0; i < 1000; ++i)
        body += zone_and_event("Z" + std::to_string(i), "16010101T000000", i % 2 ? "FREQ=SECONDLY" : "FREQ=MINUTELY");
    const auto begun = std::chrono::steady_clock::now();
    const Entries r = read_events(body);
    EXPECT_LT(seconds_since(begun), 10.0);
    // Each zone and each event gives one entry, in file order. The pair of the last round, 999,
    // therefore stands at 1998 and 1999, and the last zone must be cut and used as correctly as
    // the first.
    ASSERT_EQ(r.entries.size(), 2000u);
    EXPECT_EQ(r.entries[1998].changes.size(), 1u);
    EXPECT_EQ(r.entries[1999].lines, std::vector<std::string>{"03:00 Meet"});
}

// Zones as calendars write them, yearly rules from 1970 or 1601: nothing
// cut, and the times in and out of summer time as the zone says.
TEST_F(IcsReaderTest, RealTimeZonesKeepTheirOffsets) {
    // Builds a zone with two yearly changes. `start` is when standard time begins, and only its
    // year is used for the daylight part. The offsets are crossed on purpose: each part comes from
    // the offset that the other leads to.
    const auto zone = [](const std::string& tzid, const std::string& start, const std::string& standard,
                         const std::string& daylight, const std::string& std_rule, const std::string& dst_rule) {
        return "BEGIN:VTIMEZONE\r\nTZID:" + tzid + "\r\nBEGIN:DAYLIGHT\r\nDTSTART:" + start.substr(0, 4) +
               "0329T020000\r\nRRULE:" + dst_rule + "\r\nTZOFFSETFROM:" + standard + "\r\nTZOFFSETTO:" + daylight +
               "\r\nEND:DAYLIGHT\r\nBEGIN:STANDARD\r\nDTSTART:" + start + "\r\nRRULE:" + std_rule +
               "\r\nTZOFFSETFROM:" + daylight + "\r\nTZOFFSETTO:" + standard + "\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
    };
    // All three zones stand in each file that is read, though an event uses only one, so the
    // unused ones must cause no message either.
    const std::string zones = zone("Europe/Berlin", "19701025T030000", "+0100", "+0200",
                                   "FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU", "FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU") +
                              zone("America/New_York", "19701101T020000", "-0500", "-0400",
                                   "FREQ=YEARLY;BYMONTH=11;BYDAY=1SU", "FREQ=YEARLY;BYMONTH=3;BYDAY=2SU") +
                              zone("Outlook Berlin", "16011028T030000", "+0100", "+0200",
                                   "FREQ=YEARLY;BYDAY=-1SU;BYMONTH=10", "FREQ=YEARLY;BYDAY=-1SU;BYMONTH=3");
    // Berlin in January is at +0100, so 10:00 is 09:00 UTC and 04:00 here; in July, at +0200, it
    // is 03:00. New York agrees with local time in January, and in July its 10:00 is 14:00 UTC and
    // so 09:00 here. The cases of 2030 and 2085 show that the yearly rules are still followed far
    // ahead.
    const struct {
        const char* tzid;
        const char* when;
        const char* shown;
    } cases[] = {
        {"Europe/Berlin", "19940120T100000", "04:00 Meet"},    {"Europe/Berlin", "19940715T100000", "03:00 Meet"},
        {"Europe/Berlin", "20850715T100000", "03:00 Meet"},    {"America/New_York", "19940120T100000", "10:00 Meet"},
        {"America/New_York", "19940715T100000", "09:00 Meet"}, {"Outlook Berlin", "19940120T100000", "04:00 Meet"},
        {"Outlook Berlin", "20300715T100000", "03:00 Meet"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tzid) + " " + c.when);
        const Entries r = read_events(zones + "BEGIN:VEVENT\r\nDTSTART;TZID=" + c.tzid + ":" + c.when +
                                      "\r\nSUMMARY:Meet\r\nEND:VEVENT\r\n");
        // A zone that is not cut gives no entry, so the event is the only one.
        ASSERT_EQ(r.entries.size(), 1u);
        EXPECT_EQ(r.entries[0].changes, std::vector<std::string>{});
        EXPECT_EQ(r.entries[0].lines, std::vector<std::string>{c.shown});
    }
}

// A repeating rule whose steps give no date (every second of 30 February)
// is followed only a bounded number of its steps.
TEST_F(IcsReaderTest, RepeatingRulesThatFindNoDateEndInBoundedTime) {
    const auto begun = std::chrono::steady_clock::now();
    // What decides is whether 20000 steps cover the year. In seconds they last about five and a
    // half hours and in minutes not quite 14 days, so the search breaks off. In hours a year takes
    // 8760 steps and in days 365, so there the reader can say for certain that no date exists.
    const struct {
        const char* start;
        const char* rule;
        const char* skipped;
    } cases[] = {
        {"19940320T100000", "FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=30",
         "it repeats too often to follow: no date from 03/16/1994 on is found within 20000 of its steps"},
        {"19940320T100000", "FREQ=MINUTELY;BYMONTH=2;BYMONTHDAY=30",
         "it repeats too often to follow: no date from 03/16/1994 on is found within 20000 of its steps"},
        {"16010320T100000", "FREQ=SECONDLY;COUNT=5000000;BYMONTH=2;BYMONTHDAY=30",
         "it repeats too often to follow: no date from 03/16/1994 on is found within 20000 of its steps"},
        // few enough steps to search the whole year
        {"19940320T100000", "FREQ=HOURLY;BYMONTH=2;BYMONTHDAY=30",
         "it repeats on no date from 03/16/1994 to 03/16/1995"},
        {"19940320T100000", "FREQ=DAILY;BYMONTH=2;BYMONTHDAY=30",
         "it repeats on no date from 03/16/1994 to 03/16/1995"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        const Entries r = read_events(std::string("BEGIN:VEVENT\r\nUID:x\r\nDTSTART:") + c.start +
                                      "\r\nRRULE:" + c.rule + "\r\nSUMMARY:Never\r\nEND:VEVENT\r\n");
        ASSERT_EQ(r.entries.size(), 1u);
        EXPECT_EQ(r.entries[0].skipped, c.skipped);
    }
    // One that ends by its count, well within the steps, is no cut.
    const Entries r = read_events(
        "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:19940317\r\nRRULE:FREQ=DAILY;COUNT=3\r\nSUMMARY:Three\r\nEND:VEVENT\r\n");
    ASSERT_EQ(r.entries.size(), 1u);
    EXPECT_EQ(dates(r.entries[0]), "3/17/1994 3/18/1994 3/19/1994");
    // Reaching the end of the rule's own count must not be taken for reaching the reader's limit,
    // so no message is expected.
    EXPECT_EQ(r.entries[0].changes, std::vector<std::string>{});
    EXPECT_LT(seconds_since(begun), 10.0);
}

// libical searches centuries for a date such a rule never gives, each
// rule for a fraction of a second: many of them, in zones and in events,
// take no more than the reading's time for rules, and what could not be
// followed in it is said.
TEST_F(IcsReaderTest, ManyRulesThatFindNoDateTakeABoundedTime) {
    // The zones come first, then the events with rules, and one plain event last, so the plain one
    // is read when the time for rules is already used up.
    std::string body;
    constexpr int ZONES = 15, EVENTS = 40;  // followed whole, a dozen seconds
    for (int i = 0; i < ZONES; ++i)
        body += zone_and_event("Z" + std::to_string(i), "16010101T000000", "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=30");
    for (int i = 0; i < EVENTS; ++i)
        body += "BEGIN:VEVENT\r\nUID:e" + std::to_string(i) +
                "\r\nDTSTART;VALUE=DATE:19940320\r\nRRULE:FREQ=MONTHLY;BYMONTH=2;BYMONTHDAY=30\r\nSUMMARY:Never\r\n"
                "END:VEVENT\r\n";
    body += "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:19940321\r\nSUMMARY:Plain\r\nEND:VEVENT\r\n";
    const auto begun = std::chrono::steady_clock::now();
    // All of it goes through one reader, because the time for rules is shared by a whole reading
    // and does not start afresh with each event.
    const Entries r = read_events(body);
    // The reading's time for rules, and libical's own look at the zones kept.
    EXPECT_LT(seconds_since(begun), 8.0);
    ASSERT_FALSE(r.entries.empty());
    const IcsEntry& last = r.entries.back();
    // An event without a rule needs none of that time, so it comes through complete even at the
    // very end.
    EXPECT_EQ(last.lines, std::vector<std::string>{"Plain"});
    EXPECT_EQ(dates(last), "3/21/1994");
    // The events whose rules came too late are said to be left as they are.
    const std::string not_followed =
        "its repeating rule is not followed: the rules before it took the time one reading gives them";
    // The entry before the plain event is the last of the repeating ones, the likeliest to find no
    // time left.
    EXPECT_EQ(r.entries[r.entries.size() - 2].skipped, not_followed);
    int said = 0;
    // How many rules fit into the time depends on the machine, so the test asks for some refusals
    // and not for a fixed number.
    for (const IcsEntry& e : r.entries) said += e.skipped == not_followed ? 1 : 0;
    EXPECT_GT(said, 0);
}

}  // namespace
