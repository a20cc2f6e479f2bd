// The notes with a vdir of iCalendar items, both ways. Each side is read
// once (a file whose size and time the memory knows is taken as it was),
// the changes since the last sync are found on both, then carried over:
// the vdir's items are written aside and renamed, the notes changed through
// the note store, the memory saved last. A sync cut short redoes, on the
// next run, only what is not there yet: a note or item already there with
// the bytes or UID this sync would give it is taken as the one it wanted.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <tuple>

#include "category/category.h"
#include "core/core.h"
#include "dos/dos.h"
#include "exchange/exchange.h"
#include "exchange/exchange_internal.h"
#include "exchange/sync.h"
#include "exchange/sync_common.h"
#include "kit/kit.h"
#include "notes/notes.h"

namespace exchange {

namespace {

using namespace sync_detail;

constexpr std::string_view KIND = "ics";
constexpr std::string_view EXTENSION = ".ics";

struct Unit {
    uint64_t hash = 0;
    int twin = 0;
    std::optional<std::string> bytes;
    bool taken = false;  // paired with one the memory knows, or claimed
};
struct Group {
    core::NoteName name;
    std::vector<Unit> units;
    bool readable = true;
    std::optional<dos::HostEntry> stat;  // as the scan found the file
};

enum class State { SAME, CHANGED, GONE };
struct UnitState {
    State state = State::GONE;
    std::string group;
    int index = -1;  // the unit now (SAME, CHANGED)
};

struct Wanted {
    core::NoteName name;
    std::string block;
};
struct ItemNotes {
    std::vector<Wanted> notes;
    std::string title;
    std::vector<std::string> reports;
    bool repeats = false;
    bool unreadable = false;  // no calendar this program can read
};

std::string uid_of(std::string_view bytes) {
    std::string uid = property_value(bytes, "VEVENT", "UID");
    if (uid.empty()) uid = property_value(bytes, "VTODO", "UID");
    return uid;
}

std::vector<uint64_t> hashes_of(const Group& g) {
    std::vector<uint64_t> out;
    for (const Unit& u : g.units) out.push_back(u.hash);
    return out;
}

void set_twins(std::vector<Unit>& units) {
    std::map<uint64_t, int> seen;
    for (Unit& u : units) u.twin = seen[u.hash]++;
}

std::string title_of(std::string_view block) {
    const std::vector<std::string> lines = notes::block_lines(block);
    return lines.empty() ? "" : kit::text_as_utf8(lines.front());
}

// The block's position among the file's blocks: the twin-th one of that hash.
std::optional<std::size_t> find_block(const std::vector<std::string_view>& blocks, uint64_t hash, int twin) {
    int seen = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i)
        if (sync_hash(blocks[i]) == hash && seen++ == twin) return i;
    return std::nullopt;
}

// Whether a block ends with the "..." line that closes a note.
bool closed(std::string_view block) {
    while (!block.empty() && (block.back() == '\n' || block.back() == '\r' || block.back() == '\x1a'))
        block.remove_suffix(1);
    return block == "..." || block.ends_with("\n...");
}

// An item's text as one note.
std::string one_block(const std::vector<std::string>& utf8_lines) { return one_note_block(text_for_file(utf8_lines)); }

// A note file's bytes with notes appended, as Write appends them; the
// twin of each (how many of its bytes come before it).
std::string appended(std::string bytes, const std::vector<const std::string*>& adds, std::vector<int>& twins) {
    while (!bytes.empty() && bytes.back() == '\x1a') bytes.pop_back();
    const std::vector<std::string_view> blocks = notes::note_blocks(bytes);
    std::map<std::string, int> seen;
    for (const std::string* a : adds) seen[*a] = 0;
    for (std::string_view b : blocks)
        if (auto at = seen.find(std::string(b)); at != seen.end()) ++at->second;
    // Text after the last "..." line would become part of the new notes:
    // they go before it, and it stays the file's end.
    std::string tail;
    if (!blocks.empty() && !closed(blocks.back())) {
        tail = std::string(blocks.back());
        bytes.resize(bytes.size() - tail.size());
    } else if (!bytes.empty() && bytes.back() != '\n') {
        bytes += "\r\n";
    }
    for (const std::string* a : adds) {
        twins.push_back(seen[*a]++);
        bytes += *a;
    }
    return bytes + tail;
}

int twin_at(const std::vector<std::string_view>& blocks, std::size_t at) {
    return static_cast<int>(std::count(blocks.begin(), blocks.begin() + static_cast<long>(at), blocks[at]));
}

// The date as iCalendar writes it in place of the date of a DATE or DATE-TIME value.
std::string with_date(std::string value, const dos::Date& d) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d%02d", d.year % 10000, d.month % 100, d.day % 100);
    if (value.size() >= 8) value.replace(0, 8, text);
    return value;
}

// A line after its name: "DTSTART;TZID=X:20240101T090000" as another name's.
std::string renamed(const std::string& line, std::string_view name, const dos::Date& d) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) return "";
    const std::size_t params = std::min(line.find(';'), colon);
    return fold_line(std::string(name) + line.substr(params, colon - params) + ":" +
                     with_date(line.substr(colon + 1), d));
}

// The position just before the END:VEVENT of the event without RECURRENCE-ID,
// and before END:VCALENDAR; npos when not found.
std::pair<std::size_t, std::size_t> ends_of(const std::string& text) {
    std::size_t master_end = std::string::npos, calendar_end = std::string::npos;
    bool in_event = false, overrides = false;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t nl = text.find('\n', at);
        if (nl == std::string::npos) nl = text.size();
        std::string line = dos::upper_case(text.substr(at, nl - at));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line == "BEGIN:VEVENT") {
            in_event = true;
            overrides = false;
        } else if (in_event && line.starts_with("RECURRENCE-ID")) {
            overrides = true;
        } else if (line == "END:VEVENT") {
            if (!overrides && master_end == std::string::npos) master_end = at;
            in_event = false;
        } else if (line == "END:VCALENDAR") {
            calendar_end = at;
        }
        at = nl + 1;
    }
    return {master_end, calendar_end};
}

// A note's text without the time KIVEL put before a timed event's first line.
std::string without_time(std::string summary) {
    const auto digits = [&](std::size_t at) {
        return at + 5 <= summary.size() && std::isdigit(static_cast<unsigned char>(summary[at])) &&
               std::isdigit(static_cast<unsigned char>(summary[at + 1])) && summary[at + 2] == ':' &&
               std::isdigit(static_cast<unsigned char>(summary[at + 3])) &&
               std::isdigit(static_cast<unsigned char>(summary[at + 4]));
    };
    if (digits(0) && summary.size() > 6 && summary[5] == ' ') return summary.substr(6);
    if (digits(0) && summary.size() > 12 && summary[5] == '-' && digits(6) && summary[11] == ' ')
        return summary.substr(12);
    return summary;
}

struct IcsSync : SyncCounts {
    const core::Session& s;
    const ExchangeRun& run;
    std::string dir;  // the vdir, its real path
    std::string_view stamp, version;
    int64_t started = now_ns();
    notes::NoteStore store;
    SyncMemory memory;
    SyncMemory next;
    std::map<std::string, Group> groups;  // by file name
    std::map<std::string, Item> items;    // by UID
    std::set<std::string> names;          // the vdir's item files
    std::map<std::tuple<std::string, uint64_t, int>, UnitState> states;
    std::set<std::string> touched;
    std::set<std::string> passed_over;               // item names that could not be read, or are no files
    std::map<std::string, ItemNotes> changed_notes;  // by UID: what an item changed there holds, read once
    std::map<std::string, std::string> codes;        // a category's description, trimmed, ignoring case: its code

    IcsSync(const core::Session& session, const ExchangeRun& r) : s(session), run(r), store(notes::note_store(s.core)) {
        // The first slot of a description takes it.
        for (int slot = 0; slot < core::CATEGORY_SLOTS; ++slot) {
            const std::string code = category::category_code(slot);
            std::string d = category::category_description(s.category, code);
            if (slot == 0 && d.empty()) d = category::GENERAL_DESCRIPTION;
            if (!d.empty()) codes.emplace(caseless(kit::copy_trimmed(kit::text_as_utf8(d), d.size() * 3)), code);
        }
    }

    // ------------------------------------------------------------ reading both sides

    bool scan_notes() {
        const auto names =
            notes::list_notes_of(store, core::ALL_CATEGORIES, notes::NoteCount::EVERY, {}, notes::NoteOrder::AS_FOUND);
        if (!names) {
            say(run, "the note directory " + core::base_dir_host(s.core) + " is missing; nothing was done");
            return false;
        }
        std::map<std::string, const SyncGroup*> known;
        for (const SyncGroup& g : memory.groups) known[g.name] = &g;
        for (const core::NoteName& n : *names) {
            const std::string file = core::note_file_name(n);
            Group g{n, {}, true, dos::file_stat(notes::note_path(store, n))};
            const auto& stat = g.stat;
            const auto k = known.find(file);
            if (stat && k != known.end() && k->second->mtime != 0 && k->second->mtime == stat->mtime_ns &&
                k->second->size == stat->size) {
                for (uint64_t h : k->second->units) g.units.push_back({h, 0, std::nullopt, false});
            } else if (!read_group(g)) {
                continue;
            }
            set_twins(g.units);
            groups.emplace(file, std::move(g));
        }
        return true;
    }

    bool read_group(Group& g) {
        const std::optional<notes::NoteBytes> read = notes::read_note_bytes(store, g.name);
        if (!read || read->cut) {
            if (!read && errno == ENOENT) return false;  // gone meanwhile
            say(run, "the note file " + notes::note_path(store, g.name) + " is left out: " +
                         (read ? "it holds more than a note may" : std::string(std::strerror(errno))));
            ++left_out;
            g.readable = false;
            return true;
        }
        for (std::string_view b : notes::note_blocks(read->bytes))
            g.units.push_back({sync_hash(b), 0, std::string(b), false});
        return true;
    }

    // Which note of the memory is which now.
    // For each note the memory knows whose item changed there: the hashes
    // of the notes the item now wants in its file.
    using Wants = std::map<std::tuple<std::string, uint64_t, int>, std::set<uint64_t>>;
    Wants wants_of_changed_items() {
        Wants wants;
        for (const SyncItem& m : memory.items) {
            const auto f = items.find(m.uid);
            if (f == items.end() || f->second.hash == m.hash || !read_item(dir, f->second)) continue;
            const ItemNotes& want =
                changed_notes.insert_or_assign(m.uid, notes_of_item(*f->second.bytes)).first->second;
            for (const SyncUnit& u : m.units)
                for (const Wanted& w : want.notes)
                    if (core::note_file_name(w.name) == u.group)
                        wants[{u.group, u.hash, u.twin}].insert(sync_hash(w.block));
        }
        return wants;
    }

    void diff_notes() {
        const Wants wants = wants_of_changed_items();
        for (const SyncGroup& g : memory.groups) {
            std::map<uint64_t, int> seen;
            const auto cur = groups.find(g.name);
            if (cur != groups.end() && !cur->second.readable) {
                for (uint64_t h : g.units) states[{g.name, h, seen[h]++}] = {State::SAME, g.name, -1};
                continue;
            }
            const std::vector<uint64_t> now = cur == groups.end() ? std::vector<uint64_t>{} : hashes_of(cur->second);
            UnitDiff d = diff_units(g.units, now);
            std::vector<int> twins;
            for (uint64_t h : g.units) twins.push_back(seen[h]++);
            // A note whose item changed there takes the note of its file
            // that is already as the item wants it; the others pair up in place.
            const std::vector<bool> kept = kept_units(d, now.size());
            for (std::size_t i = 0; i < g.units.size(); ++i)
                if (const auto w = wants.find({g.name, g.units[i], twins[i]}); w != wants.end())
                    prefer_wanted(d, now, kept, i, w->second);
            for (std::size_t i = 0; i < g.units.size(); ++i) {
                UnitState st{State::GONE, g.name, d.became[i]};
                if (d.became[i] >= 0) {
                    st.state = d.same[i] ? State::SAME : State::CHANGED;
                    cur->second.units[static_cast<std::size_t>(d.became[i])].taken = true;
                }
                states[{g.name, g.units[i], twins[i]}] = st;
            }
        }
    }

    // A note of a day before today.
    bool past(const SyncUnit& u) const {
        core::NoteName n;
        return core::parse_note_name(u.group, n) && n.date < s.core.today_date;
    }

    UnitState state_of(const SyncUnit& u) const {
        const auto found = states.find({u.group, u.hash, u.twin});
        return found == states.end() ? UnitState{State::GONE, u.group, -1} : found->second;
    }

    Unit* unit_at(const UnitState& st) {
        const auto g = groups.find(st.group);
        if (g == groups.end() || st.index < 0 || static_cast<std::size_t>(st.index) >= g->second.units.size())
            return nullptr;
        return &g->second.units[static_cast<std::size_t>(st.index)];
    }

    // ------------------------------------------------------------ items as notes and back

    std::string code_for(const IcsEntry& e) const {
        if (!e.note_name.empty()) return e.note_name.substr(0, 2);
        for (const std::string& wanted : e.categories)
            if (const auto c = codes.find(caseless(kit::copy_trimmed(wanted, wanted.size()))); c != codes.end())
                return c->second;
        return std::string(category::GENERAL_CODE);
    }

    ItemNotes notes_of_item(const std::string& bytes) const {
        ItemNotes out;
        out.repeats =
            !property_value(bytes, "VEVENT", "RRULE").empty() || !property_value(bytes, "VEVENT", "RDATE").empty();
        std::set<std::pair<std::string, dos::Date>> overridden;
        {
            IcsReader first;
            first.today = s.core.today_date;
            const IcsSink none = [](const IcsEntry&) {};
            if (!ics_feed(first, bytes, none) || !ics_finish(first, none)) {
                out.reports.push_back("left out: " + first.error);
                out.unreadable = true;
                return out;
            }
            overridden = std::move(first.overridden);
        }
        IcsReader reader;
        reader.today = s.core.today_date;
        reader.overridden = std::move(overridden);
        const IcsSink take = [&](const IcsEntry& e) {
            if (out.title.empty()) out.title = e.title;
            if (!e.skipped.empty()) {
                out.reports.push_back("not taken: " + e.skipped);
                return;
            }
            for (const std::string& c : e.changes) out.reports.push_back(c);
            const std::string code = code_for(e);
            const int priority = !e.note_name.empty() ? e.note_name.back() - '0' : e.priority;
            const std::string text = one_block(e.lines);
            const bool exact = e.exact && notes::note_blocks(*e.exact).size() == 1;
            for (std::size_t i = 0; i < e.dates.size(); ++i) {
                const std::string block = exact                            ? *e.exact
                                          : i > 0 && i < e.lines_of.size() ? one_block(e.lines_of[i])
                                                                           : text;
                out.notes.push_back({core::NoteName{code[0], code[1], e.dates[i], priority}, block});
            }
        };
        ics_feed(reader, bytes, take);
        ics_finish(reader, take);
        return out;
    }

    std::string category_of(const core::NoteName& n) const {
        const std::string code{n.letter1, n.letter2};
        std::string c = category::category_description(s.category, code);
        if (c.empty() && code == category::GENERAL_CODE) c = category::GENERAL_DESCRIPTION;
        return c;
    }

    // The item of one note, under the UID given (an item's own, kept).
    std::string item_of(const core::NoteName& n, const std::string& bytes, int twin, const std::string& uid) const {
        const std::string file = core::note_file_name(n);
        std::string event = ics_event({file, bytes, category_of(n), twin}, stamp);
        const std::string own = note_uid(file, bytes, twin);
        if (uid != own) {
            const std::size_t at = event.find("UID:" + own + "\r\n");
            if (at != std::string::npos) event.replace(at, 4 + own.size() + 2, fold_line("UID:" + uid));
        }
        return ics_calendar_begin(version) + event + ics_calendar_end();
    }

    // ------------------------------------------------------------ changes to the notes

    void report_item(const std::string& file, const std::string& title, const std::string& what) {
        say(run, dir + "/" + file + ":" + (title.empty() ? "" : " \"" + title + "\":") + " " + what);
    }
    void report_note(const std::string& group, const std::string& title, const std::string& what) {
        say(run, store.dir + group + ":" + (title.empty() ? "" : " \"" + title + "\":") + " " + what);
    }

    bool note_failed(const core::NoteName& n) {
        say(run, "cannot write the note file " + notes::note_path(store, n) + ": " +
                     std::strerror(errno != 0 ? errno : EIO));
        failed = true;
        return false;
    }

    // The note's block changed in its file under the directory's lock, the
    // rest byte for byte: edit is given the file's blocks and the block's
    // place and returns the file's new bytes. found: the block was there.
    using BlockEdit = std::function<std::string(const std::vector<std::string_view>&, std::size_t)>;
    notes::Changed edit_unit(const SyncUnit& u, const core::NoteName& n, bool& found, const BlockEdit& edit) const {
        found = false;
        return notes::change_note_file(store, n, [&](const std::optional<std::string>& old) {
            std::optional<std::string> out;
            if (!old) return out;
            const std::vector<std::string_view> blocks = notes::note_blocks(*old);
            const auto at = find_block(blocks, u.hash, u.twin);
            if (!at) return out;
            found = true;
            out = edit(blocks, *at);
            return out;
        });
    }

    std::optional<SyncUnit> replace_unit(const SyncUnit& u, const std::string& block) {
        core::NoteName n;
        if (!core::parse_note_name(u.group, n)) return std::nullopt;
        int twin = 0;
        bool found = false;
        const auto r = edit_unit(u, n, found, [&](const std::vector<std::string_view>& blocks, std::size_t at) {
            std::string bytes;
            for (std::size_t i = 0; i < blocks.size(); ++i) bytes += i == at ? std::string_view(block) : blocks[i];
            const std::vector<std::string_view> now = notes::note_blocks(bytes);
            twin = at < now.size() ? twin_at(now, at) : 0;
            return bytes;
        });
        if (r == notes::Changed::NOT_READ || r == notes::Changed::NOT_WRITTEN || !found) {
            if (found || r != notes::Changed::LEFT_AS_IT_IS) note_failed(n);
            return std::nullopt;
        }
        touched.insert(u.group);
        ++changed;
        return SyncUnit{u.group, sync_hash(block), twin};
    }

    bool remove_unit(const SyncUnit& u) {
        core::NoteName n;
        if (!core::parse_note_name(u.group, n)) return false;
        bool found = false;
        const auto r = edit_unit(u, n, found, [](const std::vector<std::string_view>& blocks, std::size_t at) {
            std::string bytes;
            for (std::size_t i = 0; i < blocks.size(); ++i)
                if (i != at) bytes += blocks[i];
            // What is left without a note (a ^Z) is no note file.
            if (notes::text_lines(bytes).empty()) bytes.clear();
            return bytes;
        });
        if (r == notes::Changed::NOT_READ || r == notes::Changed::NOT_WRITTEN) return note_failed(n);
        if (found) {
            touched.insert(u.group);
            ++removed;
        }
        return true;
    }

    // A note wanted that is new in KIVEL with those bytes in that file (a
    // sync cut short wrote it): that one.
    std::optional<SyncUnit> already_there(const Wanted& w) {
        const std::string file = core::note_file_name(w.name);
        const uint64_t hash = sync_hash(w.block);
        if (auto g = groups.find(file); g != groups.end())
            for (Unit& u : g->second.units)
                if (!u.taken && u.hash == hash && u.bytes == w.block) {
                    u.taken = true;
                    return SyncUnit{file, hash, u.twin};
                }
        return std::nullopt;
    }

    // Notes appended to one file in one write, as Write appends them: their
    // twins, or nullopt (said, failed).
    std::optional<std::vector<int>> append_units(const core::NoteName& name,
                                                 const std::vector<const std::string*>& adds) {
        std::vector<int> twins;
        const auto r = notes::change_note_file(store, name, [&](const std::optional<std::string>& old) {
            twins.clear();
            return std::optional<std::string>(appended(old.value_or(""), adds, twins));
        });
        if (r != notes::Changed::DONE) {
            note_failed(name);
            return std::nullopt;
        }
        touched.insert(core::note_file_name(name));
        added += static_cast<int>(adds.size());
        return twins;
    }

    // A note wanted: already there, else appended.
    std::optional<SyncUnit> add_unit(const Wanted& w) {
        if (auto there = already_there(w)) return there;
        const auto twins = append_units(w.name, {&w.block});
        if (!twins) return std::nullopt;
        return SyncUnit{core::note_file_name(w.name), sync_hash(w.block), twins->front()};
    }

    // ------------------------------------------------------------ changes to the vdir

    bool put_item(Item& item, const std::string& bytes) {
        if (!write_item(run, dir, item, bytes, *this)) return false;
        item.bytes = bytes;
        return true;
    }

    bool drop_item(const std::string& file) { return remove_item(run, dir, file, *this); }

    void remember(const Item& item, std::vector<SyncUnit> units, bool repeats = false) {
        next.items.push_back(
            {item.uid, item.file, item.size, settled(item.mtime, started), item.hash, std::move(units), repeats});
    }

    // ------------------------------------------------------------ the pairs the memory knows

    void release(const UnitState& st) {
        if (st.state == State::CHANGED && unit_at(st) != nullptr) unit_at(st)->taken = false;
    }

    void one_pair(const SyncItem& m) {
        const auto found = items.find(m.uid);
        if (found == items.end() && passed_over.contains(m.file)) {
            // Not read this time, so not gone: a note changed here becomes an
            // item of its own, and the old item goes once it can be read.
            next.items.push_back(m);
            for (const SyncUnit& u : m.units) release(state_of(u));
            return;
        }
        const bool item_gone = found == items.end();
        std::vector<UnitState> st;
        for (const SyncUnit& u : m.units) st.push_back(state_of(u));
        if (item_gone) {
            for (std::size_t k = 0; k < st.size(); ++k) {
                if (st[k].state == State::SAME) {
                    remove_unit(m.units[k]);
                } else if (st[k].state == State::CHANGED) {
                    const Unit* u = unit_at(st[k]);
                    report_note(st[k].group, u && u->bytes ? title_of(*u->bytes) : "",
                                "conflict: changed here, its item deleted there; it is kept as a new item");
                    ++conflicts;
                    release(st[k]);
                }
            }
            return;
        }
        Item& item = found->second;
        item.claimed = true;
        const bool item_same = item.hash == m.hash;
        if (item_same) {
            same_item(m, item, st);
            return;
        }
        if (!read_item(dir, item)) {
            remember(item, m.units, m.repeats);
            return;
        }
        changed_item(m, item, st);
    }

    // The item as it was: KIVEL's changes go to it.
    void same_item(const SyncItem& m, Item& item, const std::vector<UnitState>& st) {
        const auto is = [&](State want) {
            return std::all_of(st.begin(), st.end(), [&](const UnitState& u) { return u.state == want; });
        };
        if (m.repeats) {
            repeating_same_item(m, item, st);
            return;
        }
        if (is(State::SAME)) {
            remember(item, m.units);
            return;
        }
        if (is(State::GONE) && !st.empty()) {
            // Notes of days gone by leave here when the program ends: their
            // item stays, and stays known.
            if (std::all_of(m.units.begin(), m.units.end(), [&](const SyncUnit& u) { return past(u); }))
                remember(item, m.units);
            else
                drop_item(item.file);
            return;
        }
        if (m.units.size() == 1 && st[0].state == State::CHANGED) {
            Unit* u = unit_at(st[0]);
            core::NoteName n;
            if (u == nullptr || !u->bytes || !core::parse_note_name(st[0].group, n)) {
                remember(item, m.units);
                return;
            }
            if (put_item(item, item_of(n, *u->bytes, u->twin, item.uid)))
                remember(item, {SyncUnit{st[0].group, u->hash, u->twin}});
            return;
        }
        // A day of an event over several days: what KIVEL changed there stays
        // its own, the event as it is.
        std::vector<SyncUnit> kept;
        for (std::size_t k = 0; k < st.size(); ++k) {
            if (st[k].state == State::SAME) kept.push_back(m.units[k]);
            if (const Unit* u = unit_at(st[k]); st[k].state == State::CHANGED && u != nullptr)
                kept.push_back({st[k].group, u->hash, u->twin});
        }
        remember(item, std::move(kept));
    }

    // A repeating item as it was: a note deleted here leaves its date out
    // of it, one changed replaces that date; a note deleted once its day
    // has passed (by the automatic deletion, say) leaves the item alone.
    // The days that came within the year since are added.
    void repeating_same_item(const SyncItem& m, Item& item, const std::vector<UnitState>& st) {
        const dos::Date today = s.core.today_date;
        std::vector<core::NoteName> names(st.size());
        bool any_left = false, deleted_ahead = false;
        for (std::size_t k = 0; k < st.size(); ++k) {
            if (!core::parse_note_name(m.units[k].group, names[k])) continue;
            if (st[k].state != State::GONE) any_left = true;
            if (st[k].state == State::GONE && !(names[k].date < today)) deleted_ahead = true;
        }
        if (!any_left && deleted_ahead) {
            drop_item(item.file);
            return;
        }
        if (!read_item(dir, item)) {
            remember(item, m.units, true);
            return;
        }
        std::string text = *item.bytes;
        std::vector<SyncUnit> kept;
        bool rewrite = false;
        for (std::size_t k = 0; k < st.size(); ++k) {
            if (st[k].state == State::SAME) {
                kept.push_back(m.units[k]);
            } else if (st[k].state == State::GONE) {
                if (!(names[k].date < today)) rewrite = exdate(text, names[k].date) || rewrite;
            } else if (Unit* u = unit_at(st[k]); u != nullptr && u->bytes) {
                rewrite = override_date(text, names[k].date, *u->bytes, item.uid) || rewrite;
                kept.push_back({st[k].group, u->hash, u->twin});
            }
        }
        if (rewrite && !put_item(item, text)) return;
        std::set<std::string> held;
        for (const SyncUnit& u : kept) held.insert(u.group);
        const ItemNotes want = notes_of_item(text);
        if (!want.unreadable)
            for (const Wanted& w : want.notes)
                if (!(w.name.date < today) && !held.contains(core::note_file_name(w.name)))
                    if (auto r = add_unit(w)) kept.push_back(*r);
        remember(item, std::move(kept), true);
    }

    bool exdate(std::string& text, const dos::Date& d) const {
        const std::string start = property_value(text, "VEVENT", "DTSTART", true);
        const auto [master, end] = ends_of(text);
        if (start.empty() || master == std::string::npos) return false;
        text.insert(master, renamed(start, "EXDATE", d));
        return true;
    }

    // An instance of that date the item gives an event of its own: it goes.
    static void drop_override(std::string& text, const dos::Date& d) {
        const std::string day = with_date("00000000", d);
        std::size_t event = std::string::npos;
        bool match = false;
        for (std::size_t at = 0; at < text.size();) {
            std::size_t nl = text.find('\n', at);
            nl = nl == std::string::npos ? text.size() : nl + 1;
            std::string line = dos::upper_case(text.substr(at, nl - at));
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
            if (line == "BEGIN:VEVENT") {
                event = at;
                match = false;
            } else if (event != std::string::npos && line.starts_with("RECURRENCE-ID")) {
                const std::size_t colon = line.find(':');
                match = colon != std::string::npos && line.compare(colon + 1, 8, day) == 0;
            } else if (line == "END:VEVENT" && event != std::string::npos) {
                if (match) {
                    text.erase(event, nl - event);
                    at = event;
                    event = std::string::npos;
                    continue;
                }
                event = std::string::npos;
            }
            at = nl;
        }
    }

    bool override_date(std::string& text, const dos::Date& d, const std::string& bytes, const std::string& uid) const {
        const std::string start = property_value(text, "VEVENT", "DTSTART", true);
        if (start.empty()) return false;
        drop_override(text, d);
        const auto [master, end] = ends_of(text);
        if (end == std::string::npos) return false;
        const NoteText note = note_text_of(bytes);
        const bool timed = start.find('T', start.find(':')) != std::string::npos;
        std::string summary = timed ? without_time(note.summary) : note.summary;
        std::string description = note.description;
        if (timed && description.starts_with(note.summary))
            description = summary + description.substr(note.summary.size());
        const std::string event = "BEGIN:VEVENT\r\n" + fold_line("UID:" + uid) + renamed(start, "RECURRENCE-ID", d) +
                                  "DTSTAMP:" + std::string(stamp) + "\r\n" + renamed(start, "DTSTART", d) +
                                  fold_line("SUMMARY:" + escape_text(summary)) +
                                  fold_line("DESCRIPTION:" + escape_text(description)) + "END:VEVENT\r\n";
        text.insert(end, event);
        return true;
    }

    // The item changed there: it goes to its notes that KIVEL left as they were.
    // An item changed there, as its notes are brought in line with it.
    struct ItemChange {
        const SyncItem& m;
        Item& item;
        ItemNotes want;
        std::vector<bool> used;  // per note wanted: one of the item's notes is it
        std::vector<SyncUnit> now;
        std::string text;     // the item, as it is to be sent back
        bool resend = false;  // with KIVEL's dates in it
    };

    // The note the item wants in place of one of its notes: the same file
    // first, else (a note alone) the same date, else its one note.
    static std::optional<std::size_t> wanted_for(ItemChange& c, const std::string& group) {
        core::NoteName n;
        if (!core::parse_note_name(group, n)) return std::nullopt;
        const bool alone = c.m.units.size() == 1;
        const auto first = [&](const auto& fits) -> std::optional<std::size_t> {
            for (std::size_t i = 0; i < c.want.notes.size(); ++i)
                if (!c.used[i] && fits(c.want.notes[i])) return i;
            return std::nullopt;
        };
        auto w = first([&](const Wanted& x) { return core::note_file_name(x.name) == group; });
        if (!w && alone) w = first([&](const Wanted& x) { return x.name.date == n.date; });
        if (!w && alone && c.want.notes.size() == 1) w = first([](const Wanted&) { return true; });
        if (w) c.used[*w] = true;
        return w;
    }

    // A note KIVEL left alone follows the item.
    void follow_item(ItemChange& c, const SyncUnit& u, const std::optional<std::size_t>& w) {
        if (!w) {
            remove_unit(u);
        } else if (sync_hash(c.want.notes[*w].block) == u.hash) {
            c.now.push_back(u);
        } else if (core::note_file_name(c.want.notes[*w].name) == u.group) {
            if (auto r = replace_unit(u, c.want.notes[*w].block)) c.now.push_back(*r);
        } else if (auto r = add_unit(c.want.notes[*w])) {
            // Moved to another date, priority or category.
            c.now.push_back(*r);
            remove_unit(u);
        }
    }

    // A note changed here too: the same change is none; else KIVEL's stays,
    // and a note alone gets the item's version beside it.
    void both_changed(ItemChange& c, const UnitState& st, const SyncUnit& u, const std::optional<std::size_t>& w) {
        Unit* cur = unit_at(st);
        if (w && cur && cur->bytes == c.want.notes[*w].block &&
            core::note_file_name(c.want.notes[*w].name) == u.group) {
            c.now.push_back({u.group, cur->hash, cur->twin});
            return;
        }
        ++conflicts;
        const std::string title = cur && cur->bytes ? title_of(*cur->bytes) : c.want.title;
        if (c.m.units.size() == 1 && w) {
            report_note(u.group, title,
                        "conflict: changed here and there; this note stays, the other version is added");
            release(st);
            if (auto r = add_unit(c.want.notes[*w])) c.now.push_back(*r);
            return;
        }
        report_note(u.group, title, "conflict: changed here and there; this note's version stays");
        if (cur) c.now.push_back({u.group, cur->hash, cur->twin});
        // Its date of the repeating item becomes this note's.
        core::NoteName n;
        if (cur && cur->bytes && c.want.repeats && core::parse_note_name(u.group, n))
            c.resend = override_date(c.text, n.date, *cur->bytes, c.item.uid) || c.resend;
    }

    // A note deleted here: a note alone comes back as the item's version; a
    // date of a repeating item stays left out of it. A note gone with its
    // day comes back only for a day still to come.
    void deleted_here(ItemChange& c, const SyncUnit& u, const std::optional<std::size_t>& w) {
        if (!w) return;
        const bool ahead = !(c.want.notes[*w].name.date < s.core.today_date);
        if (c.m.units.size() == 1 && past(u)) {
            if (!ahead) return;
            if (auto r = add_unit(c.want.notes[*w])) c.now.push_back(*r);
        } else if (c.m.units.size() == 1) {
            report_item(c.item.file, c.want.title,
                        "conflict: its note was deleted here and the item changed there; the item's version is added");
            ++conflicts;
            if (auto r = add_unit(c.want.notes[*w])) c.now.push_back(*r);
        } else if (c.want.repeats && ahead) {
            c.resend = exdate(c.text, c.want.notes[*w].name.date) || c.resend;
        }
    }

    // The item changed there: it goes to its notes that KIVEL left as they were.
    void changed_item(const SyncItem& m, Item& item, const std::vector<UnitState>& st) {
        const auto read = changed_notes.find(item.uid);
        ItemNotes want = read != changed_notes.end() ? std::move(read->second) : notes_of_item(*item.bytes);
        ItemChange c{m, item, std::move(want), {}, {}, *item.bytes};
        for (const std::string& r : c.want.reports) report_item(item.file, c.want.title, r);
        if (!c.want.reports.empty()) ++left_out;
        if (c.want.unreadable) {
            // Its notes stay as they were, and it is read again next time.
            next.items.push_back({item.uid, item.file, item.size, 0, m.hash, m.units, m.repeats});
            return;
        }
        c.used.assign(c.want.notes.size(), false);
        for (std::size_t k = 0; k < st.size(); ++k) {
            const auto w = wanted_for(c, m.units[k].group);
            if (st[k].state == State::SAME)
                follow_item(c, m.units[k], w);
            else if (st[k].state == State::CHANGED)
                both_changed(c, st[k], m.units[k], w);
            else
                deleted_here(c, m.units[k], w);
        }
        if (c.resend && !put_item(item, c.text)) return;
        for (std::size_t i = 0; i < c.want.notes.size(); ++i)
            if (!c.used[i])
                if (auto r = add_unit(c.want.notes[i])) c.now.push_back(*r);
        remember(item, std::move(c.now), c.want.repeats);
    }

    // ------------------------------------------------------------ what is new on either side

    // The items new there, as notes: those of one file appended in one write.
    void new_items() {
        struct New {
            Item* item;
            ItemNotes want;
            std::vector<std::optional<SyncUnit>> units;
        };
        std::vector<New> fresh;
        std::map<std::string, std::vector<std::pair<std::size_t, std::size_t>>> to_append;  // by file: new, note
        for (auto& [uid, item] : items) {
            if (item.claimed) continue;
            item.claimed = true;
            if (!read_item(dir, item)) continue;
            New n{&item, notes_of_item(*item.bytes), {}};
            for (const std::string& r : n.want.reports) report_item(item.file, n.want.title, r);
            if (!n.want.reports.empty()) ++left_out;
            if (n.want.unreadable) continue;  // tried again next time
            for (std::size_t k = 0; k < n.want.notes.size(); ++k) {
                n.units.push_back(already_there(n.want.notes[k]));
                if (!n.units.back())
                    to_append[core::note_file_name(n.want.notes[k].name)].emplace_back(fresh.size(), k);
            }
            fresh.push_back(std::move(n));
        }
        for (const auto& [file, adds] : to_append) {
            std::vector<const std::string*> blocks;
            for (const auto& [f, k] : adds) blocks.push_back(&fresh[f].want.notes[k].block);
            const auto twins = append_units(fresh[adds[0].first].want.notes[adds[0].second].name, blocks);
            if (!twins) return;
            for (std::size_t a = 0; a < adds.size(); ++a)
                fresh[adds[a].first].units[adds[a].second] = SyncUnit{file, sync_hash(*blocks[a]), (*twins)[a]};
        }
        for (New& n : fresh) {
            std::vector<SyncUnit> units;
            for (const auto& u : n.units)
                if (u) units.push_back(*u);
            remember(*n.item, std::move(units), n.want.repeats);
        }
    }

    // The notes no item has: each becomes one, unless the item it would
    // be is there already (a sync cut short wrote it).
    void new_notes() {
        std::vector<std::tuple<std::string, Unit*>> fresh;
        for (auto& [file, g] : groups)
            for (Unit& u : g.units)
                if (!u.taken && u.bytes && g.readable) fresh.emplace_back(file, &u);
        for (auto& [file, u] : fresh) {
            const std::string uid = note_uid(file, *u->bytes, u->twin);
            if (auto there = items.find(uid); there != items.end() && !there->second.claimed) {
                there->second.claimed = true;
                u->taken = true;
                remember(there->second, {SyncUnit{file, u->hash, u->twin}});
            }
        }
        new_items();
        if (failed) return;
        for (auto& [file, u] : fresh) {
            if (u->taken) continue;
            u->taken = true;
            core::NoteName n;
            if (!core::parse_note_name(file, n)) continue;
            const std::string uid = note_uid(file, *u->bytes, u->twin);
            Item item;
            item.uid = uid;
            item.file = item_file_name(uid, EXTENSION, names);
            if (!put_item(item, item_of(n, *u->bytes, u->twin, uid))) return;
            remember(item, {SyncUnit{file, u->hash, u->twin}});
            item.claimed = true;
            items.emplace(uid, std::move(item));
        }
    }

    // ------------------------------------------------------------ the memory

    void remember_groups() {
        for (auto& [file, g] : groups) {
            if (touched.contains(file) || !g.stat || !g.readable) continue;
            next.groups.push_back({file, g.stat->size, settled(g.stat->mtime_ns, started), hashes_of(g)});
        }
        std::set<std::pair<std::string, uint64_t>> linked;
        for (const SyncItem& i : next.items)
            for (const SyncUnit& u : i.units) linked.insert({u.group, u.hash});
        for (const std::string& file : touched) {
            core::NoteName n;
            if (!core::parse_note_name(file, n)) continue;
            Group g{n, {}, true, dos::file_stat(notes::note_path(store, n))};
            if (!g.stat || !read_group(g) || !g.readable) continue;
            // A note another program added meanwhile is not known yet: the
            // next sync finds it new.
            std::set<uint64_t> seen;
            if (const auto scanned = groups.find(file); scanned != groups.end())
                for (const Unit& u : scanned->second.units) seen.insert(u.hash);
            std::erase_if(g.units, [&](const Unit& u) {
                return !linked.contains({file, u.hash}) && !seen.contains(u.hash);
            });
            next.groups.push_back({file, g.stat->size, 0, hashes_of(g)});
        }
        std::sort(next.groups.begin(), next.groups.end(),
                  [](const SyncGroup& a, const SyncGroup& b) { return a.name < b.name; });
        std::sort(next.items.begin(), next.items.end(),
                  [](const SyncItem& a, const SyncItem& b) { return a.uid < b.uid; });
    }
};

}  // namespace

int sync_ics(const core::Session& s, const ExchangeRun& run, std::string_view host_dir, std::string_view stamp,
             std::string_view version) {
    if (std::string why; !ics_module_ready(why)) {
        say(run, why);
        return 2;
    }
    auto pair = open_pair(run, host_dir, s.core, std::string(KIND));
    if (!pair) return 2;
    IcsSync sync(s, run);
    sync.dir = pair->vdir;
    sync.stamp = stamp;
    sync.version = version;
    sync.memory = std::move(pair->memory);
    sync.next.kind = KIND;
    if (!sync.scan_notes()) return 2;
    auto items = scan_pair(run, sync.dir, sync.memory, EXTENSION, uid_of, "items", sync.left_out, sync.passed_over);
    if (!items) return 2;
    sync.items = std::move(*items);
    sync.names = file_names(sync.items, sync.passed_over);
    // Notes of days gone by may all have left (the automatic deletion).
    const bool held_notes = std::any_of(sync.memory.items.begin(), sync.memory.items.end(), [&](const SyncItem& i) {
        return std::any_of(i.units.begin(), i.units.end(), [&](const SyncUnit& u) { return !sync.past(u); });
    });
    if (held_notes && sync.groups.empty()) {
        say(run, "the note directory " + core::base_dir_host(s.core) +
                     " holds no notes where it held some; nothing was done");
        return 2;
    }
    sync.diff_notes();
    for (const SyncItem& m : sync.memory.items) {
        if (sync.failed) break;
        sync.one_pair(m);
    }
    if (!sync.failed) sync.new_notes();
    // Cut short, the memory stays as it was: the next sync redoes what is missing.
    if (!sync.failed) {
        sync.remember_groups();
        if (!save_memory(run, pair->memory_file, sync.next, sync.memory)) return 2;
    }
    return summary(run, sync, "note", "item");
}

}  // namespace exchange
