// iCalendar in: the file is taken apart at its BEGIN and END lines only,
// so that one event is in memory at a time; libical parses each event and
// to-do (with the time zones the file gave before it), follows repeating
// rules and converts times.
#include <libical/ical.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <utility>

#include "core/core.h"
#include "dos/dos.h"
#include "exchange/exchange.h"
#include "kit/kit.h"
#include "notes/notes.h"

namespace exchange {

namespace {

constexpr std::size_t ZONES_MAX = 1024 * 1024;  // all VTIMEZONEs together
// A time zone's changes are followed from each rule's start up to this
// year, past any a note carries, and at most ZONE_STEPS steps of a rule.
constexpr int ZONE_LAST_YEAR = 2100;
constexpr int ZONE_STEPS = 2000;

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// "BEGIN:VEVENT" gives what "BEGIN" and name "VEVENT"; false for any other line.
bool begin_or_end(std::string_view line, std::string& what, std::string& name) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return false;
    what = upper(line.substr(0, colon));
    if (what != "BEGIN" && what != "END") return false;
    std::string_view rest = line.substr(colon + 1);
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
    name = upper(rest);
    return true;
}

bool blank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

struct LocalTime {
    dos::Date date;
    int hour = 0, minute = 0;
    bool timed = false;
};

// A date as it is, a time with a zone (or in UTC) in the local time of
// this machine, a floating time as it stands.
LocalTime local_time(icaltimetype t) {
    LocalTime local;
    if (!t.is_date && (t.zone != nullptr || icaltime_is_utc(t))) {
        const icaltimezone* zone = t.zone != nullptr ? t.zone : icaltimezone_get_utc_timezone();
        const time_t seconds = icaltime_as_timet_with_zone(t, zone);
        std::tm tm{};
        if (localtime_r(&seconds, &tm) != nullptr) {
            local.date = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
            local.hour = tm.tm_hour;
            local.minute = tm.tm_min;
            local.timed = true;
            return local;
        }
    }
    local.date = {std::clamp(t.year, 0, 9999), t.month, t.day};
    local.hour = t.hour;
    local.minute = t.minute;
    local.timed = !t.is_date;
    return local;
}

std::string text_of(const char* text) { return text != nullptr ? without_controls(as_utf8(text)) : ""; }

// RFC 5545's nine priorities (1 highest) onto A to E; none is C.
int priority_letter_of(int priority) {
    if (priority <= 0 || priority > 9) return 3;
    return (priority + 1) / 2;
}

icalcomponent* zones_root(IcsReader& r) {
    if (!r.zones)
        r.zones = std::shared_ptr<icalcomponent_impl>(icalcomponent_new(ICAL_VCALENDAR_COMPONENT),
                                                      [](icalcomponent* c) { icalcomponent_free(c); });
    return r.zones.get();
}

// The dates a repeating event falls on within a window of days, and
// whether it also falls before or after it.
struct RepeatWindow {
    dos::Date first, last;
    std::vector<dos::Date> dates{};
    bool before = false, after = false, too_often = false, out_of_time = false;

    void take(icaltimetype t) {
        const dos::Date d = local_time(t).date;
        if (d < first)
            before = true;
        else if (d > last)
            after = true;
        else
            dates.push_back(d);
    }
};

// libical looks at every step of a rule's frequency, whether it gives a
// date or not (every second of "FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=30",
// for centuries): a rule is only followed a bounded number of steps.

// About how long one step of a rule's frequency is, in seconds.
double step_seconds(const icalrecurrencetype& rule) {
    double step = 0;
    switch (rule.freq) {
        case ICAL_SECONDLY_RECURRENCE: step = 1; break;
        case ICAL_MINUTELY_RECURRENCE: step = 60; break;
        case ICAL_HOURLY_RECURRENCE: step = 3600; break;
        case ICAL_DAILY_RECURRENCE: step = 86400; break;
        case ICAL_WEEKLY_RECURRENCE: step = 7 * 86400.0; break;
        case ICAL_MONTHLY_RECURRENCE: step = 28 * 86400.0; break;
        default: step = 365 * 86400.0; break;
    }
    return step * std::max<int>(1, rule.interval);
}

// Whether a rule has BY parts, which may give many dates in one step or none in many.
bool has_by_parts(const icalrecurrencetype& r) {
    for (short first : {r.by_second[0], r.by_minute[0], r.by_hour[0], r.by_day[0], r.by_month_day[0], r.by_year_day[0],
                        r.by_week_no[0], r.by_month[0], r.by_set_pos[0]})
        if (first != ICAL_RECURRENCE_ARRAY_MAX) return true;
    return false;
}

// The seconds from one time to another, as the calendar counts them
// (zones aside); negative when `to` comes first.
double seconds_between(icaltimetype from, icaltimetype to) {
    const auto days = [](const icaltimetype& t) {
        // Days since 1 March of year 0 (proleptic Gregorian).
        const long y = t.month <= 2 ? t.year - 1 : t.year, m = t.month <= 2 ? t.month + 12 : t.month;
        return 365 * y + y / 4 - y / 100 + y / 400 + (153 * (m - 3) + 2) / 5 + t.day;
    };
    const auto clock = [](const icaltimetype& t) { return t.is_date ? 0 : t.hour * 3600 + t.minute * 60 + t.second; };
    return static_cast<double>(days(to) - days(from)) * 86400 + (clock(to) - clock(from));
}

// A time `seconds` after t (no later than the year 9999), in t's form.
icaltimetype later_by(icaltimetype t, double seconds) {
    const double most = seconds_between(t, icaltime_from_string("99991231T235959"));
    if (seconds >= most) {
        t.year = 9999;
        t.month = 12;
        t.day = 31;
        if (!t.is_date) {
            t.hour = 23;
            t.minute = 59;
            t.second = 59;
        }
        return t;
    }
    icaldurationtype d = icaldurationtype_null_duration();
    d.days = static_cast<unsigned>(seconds / 86400);
    if (!t.is_date) d.seconds = static_cast<unsigned>(seconds - d.days * 86400.0);
    return icaltime_add(t, d);
}

// An UNTIL for the rule no later than `limit` (its own when earlier);
// whether `limit` is the earlier one.
bool until_at_most(icalrecurrencetype& rule, icaltimetype limit) {
    if (!icaltime_is_null_time(rule.until) && seconds_between(rule.until, limit) >= 0) return false;
    limit.zone = nullptr;  // UNTIL is compared as it stands
    if (!icaltime_is_null_time(rule.until) && rule.until.is_date != limit.is_date) {
        limit.is_date = rule.until.is_date;
        if (limit.is_date) limit.hour = limit.minute = limit.second = 0;
    }
    rule.until = limit;
    return true;
}

// Runs follow() and counts its time as the reading's time for rules;
// false, without running it, once that time is spent.
template <typename Follow>
bool in_rules_time(IcsReader& r, Follow follow) {
    if (r.rules_time >= RULES_TIME_MAX) return false;
    const auto begun = std::chrono::steady_clock::now();
    follow();
    r.rules_time += std::chrono::steady_clock::now() - begun;
    return true;
}

constexpr std::string_view NOT_FOLLOWED =
    "its repeating rule is not followed: the rules before it took the time one reading gives them";

// One RRULE followed through the window; false when it cannot be followed.
bool follow_rule(icalrecurrencetype rule, icaltimetype start, RepeatWindow& w) {
    // A rule without a count may start at today instead of at its beginning.
    icaltimetype from = start;
    const bool moved = rule.count == 0 && local_time(start).date < w.first;
    if (moved) {
        from.year = w.first.year;
        from.month = w.first.month;
        from.day = w.first.day;
        if (!start.is_date) from = icaltime_add(from, icaldurationtype_from_int(-2 * 24 * 3600));
    }
    // Followed as far as one step past the window (which tells whether it
    // goes on), and no more than REPEAT_STEPS steps of its frequency.
    icaltimetype window_end = start;
    window_end.year = w.last.year;
    window_end.month = w.last.month;
    window_end.day = w.last.day;
    const icaltimetype past_window = later_by(window_end, step_seconds(rule) + 2 * 86400.0);
    const icaltimetype steps_end = later_by(from, step_seconds(rule) * REPEAT_STEPS);
    const bool steps_first = seconds_between(steps_end, past_window) > 0;
    const bool cut = until_at_most(rule, steps_first ? steps_end : past_window) && steps_first;
    icalrecur_iterator* it = icalrecur_iterator_new(rule, start);
    if (it == nullptr) return false;
    if (moved) icalrecur_iterator_set_start(it, from);
    for (int steps = 0;; ++steps) {
        const icaltimetype t = icalrecur_iterator_next(it);
        if (icaltime_is_null_time(t)) {
            // Its end, or the end of the steps it may take?
            if (cut && !(rule.count > 0 && steps >= rule.count)) w.too_often = true;
            break;
        }
        if (steps >= REPEAT_STEPS) {
            w.too_often = true;
            break;
        }
        w.take(t);
        if (w.after) break;
    }
    icalrecur_iterator_free(it);
    return true;
}

// The window's dates as the entry's, or why it has none; what was left out.
void take_repeats(RepeatWindow& w, IcsEntry& e) {
    if (w.dates.empty() && w.out_of_time) {
        e.skipped = NOT_FOLLOWED;
        return;
    }
    if (w.dates.empty() && w.too_often) {
        e.skipped = "it repeats too often to follow: no date from " + core::date_text(w.first) +
                    " on is found within " + std::to_string(REPEAT_STEPS) + " of its steps";
        return;
    }
    if (w.dates.empty()) {
        e.skipped = "it repeats on no date from " + core::date_text(w.first) + " to " + core::date_text(w.last);
        return;
    }
    if (w.out_of_time) e.changes.emplace_back(NOT_FOLLOWED);
    if (w.before) e.changes.push_back("its dates before " + core::date_text(w.first) + " are left out");
    if (w.too_often)
        e.changes.push_back("it repeats too often to follow: dates after " + core::date_text(w.dates.back()) +
                            " are left out");
    else if (w.after)
        e.changes.push_back("it repeats beyond " + core::date_text(w.last) + ": the later dates are left out");
    e.dates = std::move(w.dates);
}

// The dates of a repeating event from today on, a year long at most.
void repeat_dates(IcsReader& r, icalcomponent* comp, icaltimetype start, IcsEntry& e) {
    RepeatWindow w{r.today, dos::add_days(r.today, REPEAT_DAYS - 1)};
    w.before = local_time(start).date < w.first;
    for (icalproperty* p = icalcomponent_get_first_property(comp, ICAL_RRULE_PROPERTY); p != nullptr;
         p = icalcomponent_get_next_property(comp, ICAL_RRULE_PROPERTY)) {
        bool followed = true;
        if (!in_rules_time(r, [&] { followed = follow_rule(icalproperty_get_rrule(p), start, w); }))
            w.out_of_time = true;
        else if (!followed)
            e.changes.push_back("a repeating rule that cannot be followed is left out");
    }
    for (icalproperty* p = icalcomponent_get_first_property(comp, ICAL_RDATE_PROPERTY); p != nullptr;
         p = icalcomponent_get_next_property(comp, ICAL_RDATE_PROPERTY)) {
        const icaldatetimeperiodtype rdate = icalproperty_get_rdate(p);
        w.take(icaltime_is_null_time(rdate.time) ? rdate.period.start : rdate.time);
    }
    for (icalproperty* p = icalcomponent_get_first_property(comp, ICAL_EXDATE_PROPERTY); p != nullptr;
         p = icalcomponent_get_next_property(comp, ICAL_EXDATE_PROPERTY)) {
        const dos::Date gone = local_time(icalproperty_get_exdate(p)).date;
        std::erase(w.dates, gone);
    }
    // Instances an event of their own replaces or cancels.
    const char* uid = icalcomponent_get_uid(comp);
    if (uid != nullptr)
        for (auto it = r.overridden.lower_bound({uid, dos::Date{}}); it != r.overridden.end() && it->first == uid; ++it)
            std::erase(w.dates, it->second);
    std::sort(w.dates.begin(), w.dates.end());
    w.dates.erase(std::unique(w.dates.begin(), w.dates.end()), w.dates.end());
    std::erase_if(w.dates, [](const dos::Date& d) { return !core::note_can_carry(d.year); });
    take_repeats(w, e);
}

// The note lines: the summary (after the time of a timed event), then the
// description unless it repeats the summary (as KIVEL's own export does).
void note_lines(const std::string& summary, const std::string& description, const LocalTime& start,
                const LocalTime& end, IcsEntry& e) {
    std::vector<std::string> lines;
    if (!description.empty() && (description == summary || description.starts_with(summary + "\n"))) {
        lines = split_lines(description);
    } else {
        lines = split_lines(summary);
        for (std::string& line : split_lines(description)) lines.push_back(std::move(line));
    }
    if (lines.empty()) return;
    if (start.timed) {
        char when[32];
        if (end.timed && end.date == start.date && (end.hour * 60 + end.minute) > (start.hour * 60 + start.minute))
            std::snprintf(when, sizeof when, "%02d:%02d-%02d:%02d ", start.hour, start.minute, end.hour, end.minute);
        else
            std::snprintf(when, sizeof when, "%02d:%02d ", start.hour, start.minute);
        lines.front() = when + lines.front();
    }
    // As much as Write takes, whole lines.
    std::size_t bytes = 0, keep = 0;
    while (keep < lines.size() && bytes + lines[keep].size() + 2 <= static_cast<std::size_t>(notes::NOTE_TEXT_MAX)) {
        bytes += lines[keep].size() + 2;
        ++keep;
    }
    if (keep == 0) keep = 1;
    if (keep < lines.size()) {
        lines.resize(keep);
        e.changes.push_back("its text is cut to " + std::to_string(notes::NOTE_TEXT_MAX) + " bytes");
    }
    e.lines = std::move(lines);
}

void read_priority_and_categories(icalcomponent* comp, IcsEntry& e) {
    if (icalproperty* p = icalcomponent_get_first_property(comp, ICAL_PRIORITY_PROPERTY))
        e.priority = priority_letter_of(icalproperty_get_priority(p));
    for (icalproperty* p = icalcomponent_get_first_property(comp, ICAL_CATEGORIES_PROPERTY); p != nullptr;
         p = icalcomponent_get_next_property(comp, ICAL_CATEGORIES_PROPERTY)) {
        const std::string text = text_of(icalproperty_get_categories(p));
        if (!text.empty()) e.categories.push_back(text);
    }
}

// KIVEL's own export: the name of the file it came from, and its bytes
// when nothing changed since.
void take_own_export(icalcomponent* comp, const LocalTime& when, const std::string& summary,
                     const std::string& description, IcsEntry& e) {
    std::string name, file;
    bool has_file = false;
    for (icalproperty* p = icalcomponent_get_first_property(comp, ICAL_X_PROPERTY); p != nullptr;
         p = icalcomponent_get_next_property(comp, ICAL_X_PROPERTY)) {
        const char* x = icalproperty_get_x_name(p);
        const char* value = icalproperty_get_x(p);
        if (x == nullptr || value == nullptr) continue;
        if (upper(x) == "X-KIVEL-NOTE") name = value;
        if (upper(x) == "X-KIVEL-FILE") {
            file = value;
            has_file = true;
        }
    }
    core::NoteName n;
    if (!core::parse_note_name(name, n) || n.date != when.date || n.priority < 1 || n.priority > 5 || when.timed)
        return;
    e.note_name = name;
    if (!has_file) return;
    const auto bytes = base64_decode(file);
    if (!bytes) return;
    const NoteText text = note_text_of(*bytes);
    if (value_as_read(text.description) == description &&
        value_as_read(text.summary) == std::string_view(summary).substr(0, summary.find('\n')))
        e.exact = *bytes;
}

// Whether a date and time exist as the file gives them (libical keeps a
// 99th day or a 25th hour, which a conversion would move to another day).
bool possible(icaltimetype t) {
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > icaltime_days_in_month(t.month, t.year)) return false;
    return t.is_date ||
           (t.hour >= 0 && t.hour < 24 && t.minute >= 0 && t.minute < 60 && t.second >= 0 && t.second <= 60);
}

std::string as_given(icaltimetype t) {
    char text[40];
    if (t.is_date)
        std::snprintf(text, sizeof text, "%04d%02d%02d", t.year, t.month, t.day);
    else
        std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute,
                      t.second);
    return text;
}

std::string clock(int hour, int minute) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", hour, minute);
    return text;
}

// An event over several days: a note on each. All day: up to the day before
// DTEND. Timed: its times on the first day ("22:00-03/18 08:00 Night
// shift"), "(goes on)" before the text on the days between and "(goes on to
// 08:00)" on the last. false when it takes one day.
bool several_days(const std::string& summary, const std::string& description, const LocalTime& start,
                  const LocalTime& end, IcsEntry& e) {
    // The days it covers: up to the day its end falls on, or the day before
    // when that end is the day's first moment (an all-day DTEND always is).
    const bool midnight = end.hour == 0 && end.minute == 0;
    const bool to_day_before = !start.timed || midnight;
    if (start.timed != end.timed) return false;
    const dos::Date second = dos::add_days(start.date, 1);
    if (to_day_before ? !(second < end.date) : !(start.date < end.date)) return false;
    std::vector<dos::Date> dates;
    bool longer = false;
    for (dos::Date d = start.date; to_day_before ? d < end.date : !(end.date < d); d = dos::add_days(d, 1)) {
        if (dates.size() >= static_cast<std::size_t>(REPEAT_DAYS)) {
            longer = true;
            break;
        }
        dates.push_back(d);
    }
    note_lines(summary, description, LocalTime{start.date}, LocalTime{}, e);
    if (e.lines.empty()) return true;
    if (longer)
        e.changes.push_back("it lasts more than " + std::to_string(REPEAT_DAYS) + " days: the later days are left out");
    if (start.timed) {
        const std::vector<std::string> lines = e.lines;
        e.lines_of.clear();
        for (const dos::Date& d : dates) {
            std::vector<std::string> day = lines;
            char on[8];
            std::snprintf(on, sizeof on, "%02d/%02d", end.date.month, end.date.day);
            if (d == start.date)
                day.front() =
                    clock(start.hour, start.minute) + "-" + on + " " + clock(end.hour, end.minute) + " " + day.front();
            else if (d == end.date && !midnight)
                day.front() = "(goes on to " + clock(end.hour, end.minute) + ") " + day.front();
            else
                day.front() = "(goes on) " + day.front();
            e.lines_of.push_back(std::move(day));
        }
        e.lines = e.lines_of.front();
    }
    std::erase_if(dates, [](const dos::Date& d) { return !core::note_can_carry(d.year); });
    e.dates = std::move(dates);
    return true;
}

// An instance of a repeating event in an event of its own: the event
// leaves that instance to it. Whether this is one (kept in the reader).
bool take_override(IcsReader& r, icalcomponent* comp) {
    const icaltimetype instance = icalcomponent_get_recurrenceid(comp);
    if (icaltime_is_null_time(instance) || !possible(instance)) return false;
    const char* uid = icalcomponent_get_uid(comp);
    if (uid != nullptr && r.overridden.size() < OVERRIDES_MAX) r.overridden.insert({uid, local_time(instance).date});
    return true;
}

// When an event begins or a to-do is due; false, with why, when it has no
// date that exists.
bool start_of(icalcomponent* comp, icalcomponent_kind kind, icaltimetype& start, IcsEntry& e) {
    start = icalcomponent_get_dtstart(comp);
    if (kind == ICAL_VTODO_COMPONENT) {
        const icaltimetype due = icalcomponent_get_due(comp);
        if (!icaltime_is_null_time(due)) start = due;
    }
    if (icaltime_is_null_time(start) || !icaltime_is_valid_time(start)) {
        e.skipped = kind == ICAL_VTODO_COMPONENT ? "a to-do without a date" : "an event without a date";
        return false;
    }
    if (!possible(start)) {
        e.skipped = "its date " + as_given(start) + " does not exist";
        return false;
    }
    return true;
}

// Only an end the event gives (libical makes one up for a day).
LocalTime end_of(icalcomponent* comp) {
    const bool ends = icalcomponent_get_first_property(comp, ICAL_DTEND_PROPERTY) != nullptr ||
                      icalcomponent_get_first_property(comp, ICAL_DURATION_PROPERTY) != nullptr;
    const icaltimetype t = ends ? icalcomponent_get_dtend(comp) : icaltime_null_time();
    return !icaltime_is_null_time(t) && possible(t) ? local_time(t) : LocalTime{};
}

// A note of one date: it needs its text and a date the note files carry.
void one_date(IcsReader& r, icalcomponent* comp, icaltimetype start, const LocalTime& when, bool repeats,
              const std::string& summary, const std::string& description, IcsEntry& e) {
    if (e.lines.empty()) {
        e.skipped = "it has no text";
        return;
    }
    read_priority_and_categories(comp, e);
    if (repeats) {
        repeat_dates(r, comp, start, e);
        return;
    }
    if (!core::note_can_carry(when.date.year) || when.date.month < 1 || when.date.month > 12 || when.date.day < 1 ||
        when.date.day > 31) {
        e.skipped = "its date " + core::date_text(when.date) + " lies outside 1987 to 2086";
        return;
    }
    e.dates.push_back(when.date);
    take_own_export(comp, when, summary, description, e);
}

void read_entry(IcsReader& r, icalcomponent* comp, icalcomponent_kind kind, IcsEntry& e) {
    const std::string summary = text_of(icalcomponent_get_summary(comp));
    const std::string description = text_of(icalcomponent_get_description(comp));
    e.title = summary.substr(0, summary.find('\n'));
    const bool override = take_override(r, comp);
    if (icalcomponent_get_status(comp) == ICAL_STATUS_CANCELLED) {
        if (!override) e.skipped = "it is cancelled";  // a cancelled instance is simply gone
        return;
    }
    icaltimetype start;
    if (!start_of(comp, kind, start, e)) return;
    const LocalTime when = local_time(start);
    const LocalTime end = kind == ICAL_VEVENT_COMPONENT ? end_of(comp) : LocalTime{};
    const bool repeats = icalcomponent_get_first_property(comp, ICAL_RRULE_PROPERTY) != nullptr ||
                         icalcomponent_get_first_property(comp, ICAL_RDATE_PROPERTY) != nullptr;
    if (override && !repeats) {
        // Only within the days the repeating events are taken for.
        const dos::Date last = dos::add_days(r.today, REPEAT_DAYS - 1);
        if (when.date < r.today || last < when.date) return;
    }
    if (!repeats && end.date.year != 0 && core::note_can_carry(when.date.year) &&
        several_days(summary, description, when, end, e)) {
        if (e.lines.empty()) {
            e.skipped = "it has no text";
            return;
        }
        read_priority_and_categories(comp, e);
        return;
    }
    note_lines(summary, description, when, end, e);
    one_date(r, comp, start, when, repeats, summary, description, e);
}

// Whether a time zone's rule reaches ZONE_LAST_YEAR within ZONE_STEPS
// steps and changes; one that does is given that year as its end, so that
// libical, which follows it from its start to the year a time is in, never
// goes further.
bool zone_rule_bounded(icalrecurrencetype& rule, icaltimetype start) {
    if (icaltime_is_null_time(start)) return true;
    icaltimetype last = start;
    last.year = std::max(ZONE_LAST_YEAR, start.year);
    last.month = 12;
    last.day = 31;
    last.zone = nullptr;
    const bool count_ends_it = rule.count > 0 && rule.count <= ZONE_STEPS && !has_by_parts(rule);
    if (!count_ends_it) {
        const icaltimetype end =
            icaltime_is_null_time(rule.until) || seconds_between(last, rule.until) > 0 ? last : rule.until;
        if (seconds_between(start, end) / step_seconds(rule) > ZONE_STEPS) return false;
        until_at_most(rule, last);
    }
    // Its steps are few, but each may give many changes: they are counted.
    icalrecur_iterator* it = icalrecur_iterator_new(rule, start);
    if (it == nullptr) return true;  // libical follows no rule it cannot read
    int changes = 0;
    while (changes <= ZONE_STEPS && !icaltime_is_null_time(icalrecur_iterator_next(it))) ++changes;
    icalrecur_iterator_free(it);
    return changes <= ZONE_STEPS;
}

// How a time zone's rules were followed.
enum class ZoneCut { NONE, TOO_OFTEN, OUT_OF_TIME };

// The zone's rules within the bound; a rule past it, or past the reading's
// time for rules, is cut to its first change, at its start.
ZoneCut bound_zone(IcsReader& r, icalcomponent* zone) {
    ZoneCut cut = ZoneCut::NONE;
    for (const icalcomponent_kind kind : {ICAL_XSTANDARD_COMPONENT, ICAL_XDAYLIGHT_COMPONENT})
        for (icalcomponent* part = icalcomponent_get_first_component(zone, kind); part != nullptr;
             part = icalcomponent_get_next_component(zone, kind)) {
            const icaltimetype start = icalcomponent_get_dtstart(part);
            std::vector<icalproperty*> gone;
            for (icalproperty* p = icalcomponent_get_first_property(part, ICAL_RRULE_PROPERTY); p != nullptr;
                 p = icalcomponent_get_next_property(part, ICAL_RRULE_PROPERTY)) {
                icalrecurrencetype rule = icalproperty_get_rrule(p);
                bool bounded = false;
                if (!in_rules_time(r, [&] { bounded = zone_rule_bounded(rule, start); }))
                    cut = ZoneCut::OUT_OF_TIME;
                else if (!bounded && cut == ZoneCut::NONE)
                    cut = ZoneCut::TOO_OFTEN;
                if (bounded)
                    icalproperty_set_rrule(p, rule);
                else
                    gone.push_back(p);
            }
            for (icalproperty* p : gone) {
                icalcomponent_remove_property(part, p);
                icalproperty_free(p);
            }
        }
    return cut;
}

// A time zone cut: said once, with its name.
void report_zone_cut(const IcsReader& r, icalcomponent* zone, ZoneCut cut, const IcsSink& sink) {
    const icalproperty* tzid = icalcomponent_get_first_property(zone, ICAL_TZID_PROPERTY);
    std::string name = tzid != nullptr ? text_of(icalproperty_get_tzid(tzid)) : "";
    if (const std::size_t keep = kit::text_prefix_bytes(name, kit::ECHOED_VALUE_MAX); keep < name.size())
        name = name.substr(0, keep) + "...";
    IcsEntry e;
    e.line = r.part_line;
    e.changes.push_back("the time zone \"" + name +
                        (cut == ZoneCut::TOO_OFTEN
                             ? "\" repeats a change too often to follow: that change is taken once, where it begins"
                             : "\" is taken as it begins: the rules before it took the time one reading gives them"));
    sink(e);
}

void finish_part(IcsReader& r, const std::string& kind, const IcsSink& sink) {
    const bool event = kind == "VEVENT";
    const bool todo = kind == "VTODO";
    if (kind == "VTIMEZONE") {
        if (r.part_too_long || r.zone_bytes + r.part.size() > ZONES_MAX) return;
        icalcomponent* zone = icalparser_parse_string(r.part.c_str());
        if (zone == nullptr) return;
        if (icalcomponent_isa(zone) != ICAL_VTIMEZONE_COMPONENT) {
            icalcomponent_free(zone);
            return;
        }
        if (const ZoneCut cut = bound_zone(r, zone); cut != ZoneCut::NONE) report_zone_cut(r, zone, cut, sink);
        icalcomponent_add_component(zones_root(r), zone);
        r.zone_bytes += r.part.size();
        return;
    }
    IcsEntry e;
    e.line = r.part_line;
    if (kind == "VJOURNAL" || kind == "VFREEBUSY") {
        e.skipped = kind == "VJOURNAL" ? "a journal entry (VJOURNAL) is no note"
                                       : "free and busy times (VFREEBUSY) are no note";
        sink(e);
        return;
    }
    if (!event && !todo) return;
    if (r.part_too_long) {
        e.skipped = "it is larger than " + std::to_string(ICS_COMPONENT_MAX / 1024) + " KiB";
        sink(e);
        return;
    }
    icalcomponent* comp = icalparser_parse_string(r.part.c_str());
    const icalcomponent_kind want = event ? ICAL_VEVENT_COMPONENT : ICAL_VTODO_COMPONENT;
    if (comp == nullptr || icalcomponent_isa(comp) != want) {
        if (comp != nullptr) icalcomponent_free(comp);
        e.skipped = "it cannot be read";
        sink(e);
        return;
    }
    // Inside the calendar of the time zones, so that its TZIDs are found.
    icalcomponent* root = zones_root(r);
    icalcomponent_add_component(root, comp);
    if (const char* uid = icalcomponent_get_uid(comp)) e.uid = uid;
    read_entry(r, comp, want, e);
    icalcomponent_remove_component(root, comp);
    icalcomponent_free(comp);
    sink(e);
}

bool fail(IcsReader& r, const std::string& why) {
    r.error = why;
    return false;
}

// A BEGIN or END line: what it does and the part it names.
struct Marker {
    bool is = false;
    std::string what, name;
};

// A line before the calendar begins or after it ends.
bool outside_calendar(IcsReader& r, const std::string& line, bool too_long, const Marker& m, const IcsSink& sink) {
    if (blank(line) && !too_long) return true;
    if (m.is && m.what == "BEGIN" && m.name == "VCALENDAR") {
        r.depth = 1;
        if (r.calendar_seen) {
            IcsEntry e;
            e.line = r.line;
            e.changes.push_back("another calendar begins here; its events are taken too");
            sink(e);
        }
        r.calendar_seen = true;
        r.stray_said = false;
        return true;
    }
    if (!r.calendar_seen) return fail(r, "not an iCalendar file: it does not begin with BEGIN:VCALENDAR");
    // What follows the calendar is said once and left out.
    if (!r.stray_said) {
        IcsEntry e;
        e.line = r.line;
        e.skipped = "text after the end of the calendar";
        sink(e);
        r.stray_said = true;
    }
    return true;
}

// A line of the calendar's own: its end, its properties, or the start of a part.
bool in_calendar(IcsReader& r, const std::string& line, const Marker& m, const std::string& at) {
    if (m.is && m.what == "END") {
        if (m.name != "VCALENDAR") return fail(r, at + "END:" + m.name + " where END:VCALENDAR is due");
        r.depth = 0;
        return true;
    }
    if (m.is) {
        r.depth = 2;
        r.open = {m.name};
        r.part = line + "\r\n";
        r.part_line = r.line;
        r.part_too_long = false;
    }
    return true;
}

// A line inside a part: kept with it (unless it grows too large); the
// part's end hands it on.
bool in_part(IcsReader& r, const std::string& line, bool too_long, const Marker& m, const std::string& at,
             const IcsSink& sink) {
    if (too_long || r.part.size() + line.size() + 2 > ICS_COMPONENT_MAX) {
        r.part_too_long = true;
        r.part.clear();
    } else if (!r.part_too_long) {
        r.part += line + "\r\n";
    }
    if (!m.is) return true;
    if (m.what == "BEGIN") {
        r.open.push_back(m.name);
        ++r.depth;
        return true;
    }
    if (m.name != r.open.back()) return fail(r, at + "END:" + m.name + " where END:" + r.open.back() + " is due");
    const std::string kind = r.open.front();
    r.open.pop_back();
    if (--r.depth == 1) {
        finish_part(r, kind, sink);
        r.part.clear();
        r.part_too_long = false;
    }
    return true;
}

bool take_line(IcsReader& r, std::string line, bool too_long, const IcsSink& sink) {
    ++r.line;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (r.line == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
    for (char& c : line)
        if (c == '\0') c = ' ';  // libical reads up to a NUL
    const bool continued = !line.empty() && (line[0] == ' ' || line[0] == '\t');
    Marker m;
    m.is = !continued && !too_long && begin_or_end(line, m.what, m.name);
    const std::string at = "line " + std::to_string(r.line) + ": ";
    if (r.depth == 0) return outside_calendar(r, line, too_long, m, sink);
    if (m.is && m.what == "BEGIN" && m.name == "VCALENDAR") return fail(r, at + "BEGIN:VCALENDAR inside a calendar");
    if (r.depth == 1) return in_calendar(r, line, m, at);
    return in_part(r, line, too_long, m, at, sink);
}

}  // namespace

bool ics_feed(IcsReader& r, std::string_view bytes, const IcsSink& sink) {
    if (!r.error.empty()) return false;
    static const bool quiet = [] {
        icalerror_set_errors_are_fatal(0);
        return true;
    }();
    (void)quiet;
    while (!bytes.empty()) {
        std::optional<CutLine> line = r.lines.next(bytes, ICS_COMPONENT_MAX);
        // Before the calendar begins no line is that long: junk, refused at once.
        if ((line ? line->too_long : r.lines.too_long) && r.depth == 0 && !r.calendar_seen)
            return fail(r, "not an iCalendar file: it does not begin with BEGIN:VCALENDAR");
        if (line && !take_line(r, std::move(line->text), line->too_long, sink)) return false;
    }
    return true;
}

bool ics_finish(IcsReader& r, const IcsSink& sink) {
    if (!r.error.empty()) return false;
    if (std::optional<CutLine> line = r.lines.rest())
        if (!take_line(r, std::move(line->text), line->too_long, sink)) return false;
    if (!r.calendar_seen) return fail(r, "not an iCalendar file: it holds no BEGIN:VCALENDAR");
    if (r.depth > 0) {
        const std::string inside = r.open.empty() ? "VCALENDAR" : r.open.front();
        return fail(r, "the file ends inside " + inside +
                           (r.open.empty() ? "" : " of line " + std::to_string(r.part_line)) + ": it is cut short");
    }
    return true;
}

}  // namespace exchange
