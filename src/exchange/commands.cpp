// The exchange commands: the notes out as iCalendar and in from it, the
// phone list out as vCards and in from them. An import reads its file
// twice: once to see that all of it can be read (nothing is written for a
// damaged, foreign or oversized file), once to write. What is written is
// only appended, as Write and the phone list form append, and what is
// there already is not written again.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "category/category.h"
#include "core/core.h"
#include "dos/dos.h"
#include "exchange/exchange.h"
#include "exchange/exchange_internal.h"
#include "kit/kit.h"
#include "notes/notes.h"
#include "phone/phone.h"

namespace exchange {

using namespace command_detail;

void command_detail::say(const ExchangeRun& run, const std::string& text) {
    std::fprintf(run.err, "%.*s: %s\n", static_cast<int>(run.program.size()), run.program.data(),
                 kit::escaped_value(text, std::string::npos).c_str());
}

// "1 note", "2 notes".
std::string command_detail::count_of(long n, std::string_view thing) {
    return std::to_string(n) + " " + std::string(thing) + (n == 1 ? "" : "s");
}

namespace {

// What an import gathers before it writes: few writes, little memory.
constexpr std::size_t WRITE_BATCH = 1024 * 1024;

void put(std::FILE* out, std::string_view text) { std::fwrite(text.data(), 1, text.size(), out); }

// The notes of a note file's bytes; a file cut at the bound ends in the
// part of its last note that was read, then the line the display shows
// after it.
std::vector<std::string> blocks_of(const notes::NoteBytes& note) {
    std::vector<std::string> blocks;
    for (std::string_view block : notes::note_blocks(note.bytes)) blocks.emplace_back(block);
    if (note.cut) {
        if (blocks.empty()) blocks.emplace_back();
        std::string& last = blocks.back();
        if (!last.empty() && last.back() != '\n') last += "\r\n";
        last += std::string(notes::REST_NOT_SHOWN) + "\r\n";
    }
    return blocks;
}

// A note file's bytes as they are, as far as a note may hold; nullopt
// (said on run.err) when it cannot be read. A file that holds more is said
// once, and its notes are those read.
std::optional<notes::NoteBytes> note_bytes(const core::State& state, const core::NoteName& name,
                                           const ExchangeRun& run) {
    const std::string path = notes::note_path(notes::note_store(state), name);
    std::optional<notes::NoteBytes> note = notes::read_note_bytes(notes::note_store(state), name);
    if (!note)
        say(run, "cannot read the note file " + path + ": " + std::strerror(errno != 0 ? errno : EIO));
    else if (note->cut)
        say(run, "the note file " + path + " holds more than " + std::to_string(notes::NOTE_READ_MAX / 1024) +
                     " KiB, more than a note may: its last note is exported as far as that, ending in \"" +
                     std::string(notes::REST_NOT_SHOWN) + "\"");
    return note;
}

// ---------------------------------------------------------------- notes

// Every note of the current category, in date order.
std::optional<notes::NoteIndex> every_note(const core::State& state) {
    return notes::list_notes_of(notes::note_store(state), state.current_category, notes::NoteCount::EVERY);
}

std::string name_key(std::string_view text) { return caseless(kit::copy_trimmed(text, text.size())); }

// The note's lines as they show, in UTF-8: what "the same text" compares.
std::string shown_text(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + kit::text_as_utf8(lines[i]);
    return text;
}

struct NoteImport {
    const core::Session& s;
    const ExchangeRun& run;
    std::string_view file;
    core::CategoryList list;  // as this import finds and extends it
    int added = 0, there = 0, reported = 0, past = 0;
    bool failed = false;
    std::set<std::string> named;                                              // categories a report line has named
    std::optional<std::map<dos::Date, std::vector<core::NoteName>>> by_date;  // every note, once asked
    std::map<dos::Date, std::set<std::string>> texts;                         // the texts of a date's notes, once read
    std::map<dos::Date, std::vector<std::string>> cut_texts;                  // those of its notes cut at the bound
    std::map<std::string, int> written;      // a file's name and a block's hash: how often met
    std::vector<notes::NoteAppend> pending;  // notes taken, not yet written
    std::size_t pending_bytes = 0;

    NoteImport(const core::Session& session, const ExchangeRun& out, std::string_view name)
        : s(session), run(out), file(name), list(session.category) {}

    void report(const IcsEntry& e, const std::string& what) {
        const std::string title = e.title.empty() ? "" : " \"" + e.title + "\":";
        say(run, std::string(file) + ":" + std::to_string(e.line) + ":" + title + " " + what);
    }

    // The code whose description is this name, ignoring case; "" for none.
    std::string find_category(std::string_view wanted) const {
        const std::string key = name_key(wanted);
        // A long name is found as it was stored when it was added.
        const std::string cut = kit::text_as_utf8(category::stored_description(wanted));
        const std::string cut_key = name_key(cut);
        for (int slot = 0; slot < core::CATEGORY_SLOTS; ++slot) {
            const std::string code = category::category_code(slot);
            std::string description = category::category_description(list, code);
            if (slot == 0 && description.empty()) description = category::GENERAL_DESCRIPTION;
            if (description.empty()) continue;
            const std::string have = name_key(kit::text_as_utf8(description));
            if (have == key || (cut.size() < wanted.size() && have == cut_key)) return code;
        }
        return "";
    }

    // A category the list lacks, added in the slot of `code` when that is
    // free; said once per name. "" when the list has no room for it.
    std::string add_category(const std::string& wanted, std::string_view code) {
        const std::string description = kit::utf8_as_cp437(wanted).value_or(wanted);
        const std::string added_as = category::add_named_category(list, s.core.base_dir, description, code);
        if (named.insert(name_key(wanted)).second) {
            if (!added_as.empty())
                say(run, std::string(file) + ": the category \"" + wanted + "\" is added to the category list as " +
                             added_as);
            else
                say(run, std::string(file) + ": the category \"" + wanted +
                             "\" cannot be added to the category list; its events go to " +
                             std::string(category::GENERAL_CODE));
        }
        return added_as;
    }

    // Where an entry's notes go: a code the list has, or a name it is to
    // gain (in the slot of `own` when that is free) at the first note
    // written, so that a category comes only with a note in it.
    struct Filing {
        std::string code, to_add, own;
    };

    // The category a note from a calendar is filed under: the one its
    // categories name (a peer may split a name holding a comma); else the
    // code of KIVEL's own export when that slot is free here; else a new
    // category of the first name; else the general category.
    Filing category_for(const IcsEntry& e) const {
        std::vector<std::string> names = e.categories;
        if (names.size() > 1) {
            std::string joined = names[0], tight = names[0];
            for (std::size_t i = 1; i < names.size(); ++i) {
                joined += ", " + names[i];
                tight += "," + names[i];
            }
            names.insert(names.begin(), {joined, tight});
        }
        for (const std::string& wanted : names)
            if (std::string code = find_category(wanted); !code.empty()) return {code, "", ""};
        std::string own;
        if (!e.note_name.empty()) {
            own = e.note_name.substr(0, 2);
            const int slot = category::category_slot(own);
            if (slot == 0) return {own, "", ""};
            if (slot < 0 || !category::category_text(list, own).empty())
                own.clear();
            else if (names.empty())
                return {own, "", ""};
        }
        if (names.empty()) return {std::string(category::GENERAL_CODE), "", ""};
        return {"", names.front(), own};
    }

    // The code of a filing, its category added now when it is new.
    const std::string& code_of(Filing& f, bool& changed) {
        if (f.code.empty()) {
            f.code = add_category(f.to_add, f.own);
            if (f.code.empty()) {
                changed = true;
                f.code = std::string(category::GENERAL_CODE);
            }
        }
        return f.code;
    }

    // The texts of the notes of that date, in any category and priority,
    // read when first asked.
    std::set<std::string>& texts_of(const dos::Date& d) {
        if (!by_date) {
            by_date.emplace();
            const auto every =
                notes::list_notes_of(notes::note_store(s.core), core::ALL_CATEGORIES, notes::NoteCount::EVERY);
            for (const core::NoteName& n : every.value_or(notes::NoteIndex{})) (*by_date)[n.date].push_back(n);
        }
        auto known = texts.find(d);
        if (known == texts.end()) {
            known = texts.emplace(d, std::set<std::string>{}).first;
            for (const core::NoteName& n : (*by_date)[d]) {
                // As far as a note may hold: what lies past that is no note of the program's.
                const notes::NoteBytes note =
                    notes::read_note_bytes(notes::note_store(s.core), n).value_or(notes::NoteBytes{});
                const std::vector<std::string> blocks = blocks_of(note);
                for (const std::string& block : blocks) known->second.insert(shown_text(notes::block_lines(block)));
                if (note.cut) cut_texts[d].push_back(shown_text(notes::block_lines(blocks.back())));
            }
            // And the notes taken that are still to be written.
            for (const notes::NoteAppend& a : pending)
                if (a.name.date == d) known->second.insert(shown_text(notes::block_lines(a.block)));
        }
        return known->second;
    }

    // Whether a note of that date, in any category and priority, holds this text.
    bool text_there(const dos::Date& d, const std::string& text) { return texts_of(d).contains(text); }

    // Whether a note of that date cut at the bound is this text: the text
    // of its part read, as an export gives it, or its first lines (as an
    // import cuts a long text).
    bool cut_note_there(const dos::Date& d, const std::string& text) {
        texts_of(d);  // the date's notes read
        const auto cut = cut_texts.find(d);
        if (cut == cut_texts.end() || text.empty()) return false;
        return std::any_of(cut->second.begin(), cut->second.end(),
                           [&](const std::string& have) { return have == text || have.starts_with(text + "\n"); });
    }

    // A note written: its text joins its date's when those are read, and a
    // file it began joins the date's files, for a date read later.
    void noted(const core::NoteName& name, const std::string& shown) {
        if (!by_date) return;  // the files are listed when first asked, this one with them
        if (auto known = texts.find(name.date); known != texts.end()) known->second.insert(shown);
        std::vector<core::NoteName>& files = (*by_date)[name.date];
        const std::string file = core::note_file_name(name);
        if (std::none_of(files.begin(), files.end(),
                         [&](const core::NoteName& n) { return core::note_file_name(n) == file; }))
            files.push_back(name);
    }

    void take(const IcsEntry& e) {
        if (failed) return;
        if (!e.skipped.empty()) {
            report(e, "not taken: " + e.skipped);
            ++reported;
            return;
        }
        bool changed = false;
        for (const std::string& change : e.changes) {
            report(e, change);
            changed = true;
        }
        Filing filing = category_for(e);
        const int priority = !e.note_name.empty() ? e.note_name.back() - '0' : e.priority;
        const FileText text = text_for_file(e.lines);
        if (!e.exact && text.utf8) {
            report(e, "kept in UTF-8: CP437 cannot hold all of its text");
            changed = true;
        }
        // Without KIVEL's own name for it, the same text on the same day is
        // the same note, whoever changed its category or priority.
        const bool foreign = e.note_name.empty();
        for (std::size_t i = 0; i < e.dates.size(); ++i) {
            const dos::Date& d = e.dates[i];
            const std::string block = e.exact                          ? *e.exact
                                      : i > 0 && i < e.lines_of.size() ? one_note_block(text_for_file(e.lines_of[i]))
                                                                       : one_note_block(text);
            const std::string shown = shown_text(notes::block_lines(block));
            // A note of KIVEL's own export cut at the bound has no bytes to
            // give back: it is there when its date's cut note is its text.
            if (foreign ? text_there(d, shown) : !e.exact && cut_note_there(d, shown)) {
                ++there;
                continue;
            }
            const std::string& code = code_of(filing, changed);
            const core::NoteName name{code[0], code[1], d, priority};
            if (!write(name, block)) return;
            noted(name, shown);
        }
        if (changed) ++reported;
    }

    // A note to write: gathered, and written with the others at the end or
    // once they hold WRITE_BATCH bytes, each file then read, appended to and
    // made durable once. A note that its file holds twice comes twice: the
    // second time it is there only when the file holds it twice. Keyed on
    // the block's hash (with the file's name), not on the block: a note may
    // be large, and one import writes thousands.
    bool write(const core::NoteName& name, const std::string& block) {
        const int met = ++written[note_uid(core::note_file_name(name), block, 0)];
        pending_bytes += block.size();
        pending.push_back({name, block, met});
        return pending_bytes < WRITE_BATCH || flush();
    }

    // The gathered notes written; false once one could not be.
    bool flush() {
        if (pending.empty() || failed) return !failed;
        const notes::NoteStore store = notes::note_store(s.core);
        notes::append_blocks(store, pending, [&](const notes::NoteAppend& a, notes::Appended done) {
            if (failed) return;
            switch (done) {
                case notes::Appended::THERE_ALREADY: ++there; return;
                case notes::Appended::DONE:
                    ++added;
                    if (s.settings.auto_delete && a.name.date < s.core.today_date) ++past;
                    return;
                default:
                    say(run, "cannot write the note file " + notes::note_path(store, a.name) + ": " +
                                 std::strerror(errno != 0 ? errno : EIO) + "; " + count_of(added, "note") +
                                 (added == 1 ? " was" : " were") + " added before it");
                    failed = true;
            }
        });
        pending.clear();
        pending_bytes = 0;
        return !failed;
    }
};

}  // namespace

[[gnu::cold]] int export_ics(const core::Session& s, const ExchangeRun& run, std::optional<dos::Date> first, int days,
                             std::string_view stamp, std::string_view version) {
    int code = 0;
    const dos::Date last = first ? dos::add_days(*first, days - 1) : dos::Date{};
    put(run.out, ics_calendar_begin(version));
    const std::optional<notes::NoteIndex> index = every_note(s.core);
    for (const core::NoteName& n : index.value_or(notes::NoteIndex{})) {
        if (first && (n.date < *first || last < n.date)) continue;
        const std::string name = core::note_file_name(n);
        const auto bytes = note_bytes(s.core, n, run);
        if (!bytes) {
            code = 2;
            continue;
        }
        if (bytes->cut) code = std::max(code, 1);
        std::string category = category::category_description(s.category, name.substr(0, 2));
        if (category.empty() && name.starts_with(category::GENERAL_CODE))
            category = category::GENERAL_DESCRIPTION;  // always there
        // Each note an event of its own, so that a calendar shows it alone.
        const std::vector<std::string> blocks = blocks_of(*bytes);
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            const int twin =
                static_cast<int>(std::count(blocks.begin(), blocks.begin() + static_cast<long>(i), blocks[i]));
            const bool cut = bytes->cut && i + 1 == blocks.size();
            put(run.out, ics_event({name, blocks[i], category, twin, cut}, stamp));
        }
    }
    put(run.out, ics_calendar_end());
    return code;
}

namespace {

// What one reading of a calendar found: the instances its events replace,
// and its entries themselves while they are few enough to keep.
struct IcsChecked {
    std::set<std::pair<std::string, dos::Date>> overridden;
    std::optional<std::vector<IcsEntry>> entries;
};

// The bytes of an entry's texts, as the entries kept are counted.
std::size_t entry_bytes(const IcsEntry& e) {
    std::size_t n = sizeof e + e.title.size() + e.uid.size() + e.skipped.size() + (e.exact ? e.exact->size() : 0);
    for (const auto* texts : {&e.lines, &e.categories, &e.changes})
        for (const std::string& t : *texts) n += sizeof t + t.size();
    for (const auto& day : e.lines_of)
        for (const std::string& t : day) n += sizeof t + t.size();
    return n + e.dates.size() * sizeof(dos::Date);
}

// The whole file read once, writing nothing: can it be read, and is it no
// more than one import takes? nullopt (said on run.err) when it is not to
// be imported. Its entries are kept, up to KEPT_ENTRIES_MAX bytes, so that
// most files need no second reading: not when an instance is replaced by
// an event that comes after the one it repeats, which the second reading
// knows from the start.
[[gnu::cold]] std::optional<IcsChecked> ics_checked(const ExchangeRun& run, std::string_view host_path,
                                                    const dos::Date& today) {
    const std::string file(run.input_name.empty() ? host_path : run.input_name);
    IcsReader reader;
    reader.today = today;
    long notes = 0;
    IcsChecked checked;
    checked.entries.emplace();
    std::vector<std::size_t> overrides_before;  // of each entry kept, its UID's replaced instances then
    std::size_t kept_bytes = 0;
    const auto overrides_of = [&reader](const std::string& uid) {
        std::size_t n = 0;
        for (auto it = reader.overridden.lower_bound({uid, dos::Date{}});
             it != reader.overridden.end() && it->first == uid; ++it)
            ++n;
        return n;
    };
    const IcsSink count = [&](const IcsEntry& e) {
        notes += static_cast<long>(e.dates.size());
        if (!checked.entries) return;
        kept_bytes += entry_bytes(e);
        if (kept_bytes > KEPT_ENTRIES_MAX) {
            checked.entries.reset();
            return;
        }
        checked.entries->push_back(e);
        overrides_before.push_back(e.uid.empty() ? 0 : overrides_of(e.uid));
    };
    std::string why;
    const bool read = feed_file(host_path, why, [&](std::string_view bytes) {
        return ics_feed(reader, bytes, count) && notes <= IMPORT_NOTES_MAX;
    });
    if (!read) {
        say(run, file + ": cannot be read: " + why);
        return std::nullopt;
    }
    if (notes > IMPORT_NOTES_MAX) {
        say(run,
            file + ": more than " + std::to_string(IMPORT_NOTES_MAX) + " notes in one import; nothing was imported");
        return std::nullopt;
    }
    if (!ics_finish(reader, count)) {
        say(run, file + ": " + reader.error + "; nothing was imported");
        return std::nullopt;
    }
    if (checked.entries)
        for (std::size_t i = 0; i < checked.entries->size(); ++i) {
            const std::string& uid = (*checked.entries)[i].uid;
            if (!uid.empty() && overrides_of(uid) != overrides_before[i]) {
                checked.entries.reset();
                break;
            }
        }
    checked.overridden = std::move(reader.overridden);
    return checked;
}

// What an import that read its whole file did, and its exit code; one
// that could not write has said why: 1, or 2 when nothing was imported.
int ics_summary(const NoteImport& import, const std::string& file, const dos::Date& today) {
    if (import.failed) return import.added > 0 ? 1 : 2;
    const ExchangeRun& run = import.run;
    std::fprintf(run.out, "%s: %s added, %d already there\n", file.c_str(), count_of(import.added, "note").c_str(),
                 import.there);
    if (import.past > 0)
        say(run, file + ": " + count_of(import.past, "note") + " added " + (import.past == 1 ? "is" : "are") +
                     " dated before today (" + core::date_text(today) + "); KIVEL deletes " +
                     (import.past == 1 ? "it" : "them") + " when it ends, as its automatic deletion is on");
    if (import.reported > 0) {
        say(run, file + ": " + count_of(import.reported, "event") + " not taken as " +
                     (import.reported == 1 ? "it was" : "they were") + " (see above)");
        return 1;
    }
    return 0;
}

}  // namespace

[[gnu::cold]] int import_ics(const core::Session& s, const ExchangeRun& run, std::string_view host_path) {
    const std::string file(run.input_name.empty() ? host_path : run.input_name);
    if (std::string why; !ics_module_ready(why)) {
        say(run, why);
        return 2;
    }
    const dos::Date today = s.core.today_date;
    // The first reading finds every instance replaced.
    std::optional<IcsChecked> checked = ics_checked(run, host_path, today);
    if (!checked) return 2;
    NoteImport import(s, run, file);
    if (checked->entries) {
        // Its entries are as a second reading would give them.
        for (const IcsEntry& e : *checked->entries)
            if (import.take(e); import.failed) break;
        import.flush();
        return ics_summary(import, file, today);
    }
    IcsReader reader;
    reader.today = today;
    reader.overridden = std::move(checked->overridden);
    const IcsSink take = [&](const IcsEntry& e) { import.take(e); };
    std::string why;
    const bool read = feed_file(
        host_path, why, [&](std::string_view bytes) { return ics_feed(reader, bytes, take) && !import.failed; });
    const bool whole = read && !import.failed && ics_finish(reader, take);
    import.flush();  // what was taken is written, also from a file that broke off
    if (!import.failed && !whole) {
        say(run, file + ": " + (read ? reader.error : why) + " (it changed while it was read); " +
                     count_of(import.added, "note") + (import.added == 1 ? " was" : " were") + " added");
        return import.added > 0 ? 1 : 2;
    }
    return ics_summary(import, file, today);
}

PhoneCard phone_card_of(std::string_view line, std::string uid) {
    const phone::PhoneEntry e = phone::split_entry(line);
    std::string info = e.info == phone::NO_INFO ? "" : e.info;
    while (!info.empty() && (info.back() == '\n' || info.back() == '\r' || info.back() == ' ')) info.pop_back();
    info.erase(0, std::min(info.find_first_not_of(' '), info.size()));
    std::string shown;
    for (const std::string& part : split_lines(info)) shown += (shown.empty() ? "" : "\n") + kit::text_as_utf8(part);
    return {kit::text_as_utf8(e.name), e.number, shown, std::move(uid)};
}

[[gnu::cold]] int export_vcf(const core::State& state, const ExchangeRun& run) {
    auto file = dos::open_file(phone::phone_list_path(state), dos::Mode::READ);
    if (!file) return 0;  // no phone list yet: no cards
    std::string line;
    std::map<std::string, int> seen;  // a line twice in the list is two cards
    while (dos::read_line(*file, line, phone::PHONE_LINE_MAX + 1)) {
        const std::string text = line.substr(0, line.find_first_of("\r\n"));
        if (kit::copy_trimmed(text, line.size()).empty()) continue;
        put(run.out, vcard_of(phone_card_of(line, note_uid(phone::PHONE_FILE, text, seen[text]++))));
    }
    dos::close_file(std::move(file));
    return 0;
}

}  // namespace exchange
