// The phone list with a vdir of vCards, both ways: one line is one card.
// The list is read and rewritten under the note directory's lock (aside,
// then renamed, every other line byte for byte); the cards are written
// first, the list next, the memory last, and a line or card already there
// as this sync would make it is taken as the one it wanted.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <unordered_map>

#include "core/core.h"
#include "dos/dos.h"
#include "exchange/exchange.h"
#include "exchange/exchange_internal.h"
#include "exchange/sync.h"
#include "exchange/sync_common.h"
#include "kit/kit.h"
#include "phone/phone.h"

namespace exchange {

namespace {

using namespace sync_detail;

constexpr std::string_view KIND = "vcf";
constexpr std::string_view EXTENSION = ".vcf";
constexpr std::size_t LIST_MAX = 64 * 1024 * 1024;

std::string uid_of(std::string_view bytes) { return property_value(bytes, "VCARD", "UID"); }

// One line of the list, its end kept as it was.
struct Line {
    std::string text, end;
    bool unit = false;  // a line with an entry (blank ones are none)
    bool taken = false;
    bool gone = false;
    int link = -1;  // the item (of `next`) it is
};

struct PhoneList {
    std::vector<Line> lines;
    std::string tail;  // a ^Z and whatever follows it
};

PhoneList split_list(const std::string& bytes) {
    PhoneList list;
    std::string_view rest = bytes;
    if (const std::size_t z = rest.find('\x1a'); z != std::string_view::npos) {
        list.tail = std::string(rest.substr(z));
        rest = rest.substr(0, z);
    }
    while (!rest.empty()) {
        const std::size_t nl = rest.find('\n');
        Line l;
        std::string_view text = rest.substr(0, nl);
        rest = nl == std::string_view::npos ? std::string_view{} : rest.substr(nl + 1);
        if (nl != std::string_view::npos) l.end = "\n";
        if (!text.empty() && text.back() == '\r') {
            text.remove_suffix(1);
            l.end = "\r" + l.end;
        }
        l.text = std::string(text);
        l.unit = !kit::copy_trimmed(l.text, l.text.size()).empty();
        list.lines.push_back(std::move(l));
    }
    return list;
}

struct VcfSync : SyncCounts {
    const core::State& state;
    const ExchangeRun& run;
    std::string dir, list_path;
    int64_t started = now_ns();
    SyncMemory memory, next;
    PhoneList list;
    std::vector<std::size_t> unit_lines;  // the list's entries: their line numbers
    std::map<std::string, Item> items;
    std::set<std::string> names;  // the vdir's item files
    std::set<std::string> passed_over;
    std::map<std::string, std::optional<std::string>> lines_of;  // by UID
    std::unordered_map<uint64_t, std::vector<std::size_t>>
        entries_by_hash;  // the list's entries, once a line is wanted
    bool list_changed = false;

    VcfSync(const core::State& s, const ExchangeRun& r) : state(s), run(r) {}

    std::vector<uint64_t> unit_hashes() const {
        std::vector<uint64_t> out;
        for (std::size_t i : unit_lines) out.push_back(sync_hash(list.lines[i].text));
        return out;
    }

    void report_card(const std::string& file, const std::string& what) { say(run, dir + "/" + file + ": " + what); }
    void report_line(const std::string& text, const std::string& what) {
        say(run, list_path + ": \"" + kit::text_as_utf8(text) + "\": " + what);
    }

    // The line of a card; nullopt (said) when it holds none.
    // Once per card: what it says is said once.
    std::optional<std::string> line_of(Item& item) {
        const auto known = lines_of.find(item.uid);
        if (known != lines_of.end()) return known->second;
        return lines_of[item.uid] = first_line_of(item);
    }

    std::optional<std::string> first_line_of(Item& item) {
        if (!read_item(dir, item)) return std::nullopt;
        VcardReader reader;
        std::vector<VcardCard> cards;
        const VcardSink take = [&](const VcardCard& c) { cards.push_back(c); };
        if (!vcard_feed(reader, *item.bytes, take) || !vcard_finish(reader, take) || cards.empty()) {
            report_card(item.file,
                        "left out: " + (reader.error.empty() ? std::string("it holds no card") : reader.error));
            ++left_out;
            return std::nullopt;
        }
        bool odd = false;
        const std::string file = dir + "/" + item.file;
        if (cards.front().name.empty()) {
            report_card(item.file, "left out: a card without a name");
            ++left_out;
            return std::nullopt;
        }
        std::string line = phone_line_of(cards.front(), run, file, odd);
        if (odd) ++left_out;
        return line;
    }

    bool put_card(Item& item, const std::string& text) {
        return write_item(run, dir, item, vcard_of(phone_card_of(text, item.uid)), *this);
    }

    bool drop_card(const std::string& file) { return remove_item(run, dir, file, *this); }

    int remember(const Item& item) {
        next.items.push_back({item.uid, item.file, item.size, settled(item.mtime, started), item.hash, {}});
        return static_cast<int>(next.items.size() - 1);
    }

    // An entry of the list of that text that no card has yet; nullptr when none.
    Line* free_entry(const std::string& text) {
        if (entries_by_hash.empty())
            for (std::size_t i : unit_lines) entries_by_hash[sync_hash(list.lines[i].text)].push_back(i);
        const auto alike = entries_by_hash.find(sync_hash(text));
        if (alike == entries_by_hash.end()) return nullptr;
        for (std::size_t i : alike->second)
            if (Line& l = list.lines[i]; !l.taken && !l.gone && l.text == text) return &l;
        return nullptr;
    }

    // A line wanted: a new one of that text is it; else it is added.
    void add_line(const std::string& text, int link) {
        if (Line* l = free_entry(text)) {
            l->taken = true;
            l->link = link;
            return;
        }
        // After a line break the last line lacks.
        if (!list.lines.empty() && list.lines.back().end.empty()) list.lines.back().end = "\r\n";
        Line l{text, "\r\n", true, true, false, link};
        list.lines.push_back(std::move(l));
        list_changed = true;
        ++added;
    }

    // A line whose card changed there takes the line already as the card
    // wants it (a sync cut short wrote it), whatever its place.
    void prefer_agreement(const std::vector<uint64_t>& before, const std::vector<uint64_t>& now, UnitDiff& d) {
        std::map<std::pair<uint64_t, int>, std::set<uint64_t>> wants;  // a line before: the hash its card wants
        for (const SyncItem& m : memory.items) {
            const auto f = items.find(m.uid);
            if (m.units.empty() || f == items.end() || f->second.hash == m.hash) continue;
            if (const auto text = line_of(f->second)) wants[{m.units[0].hash, m.units[0].twin}] = {sync_hash(*text)};
        }
        const std::vector<bool> kept = kept_units(d, now.size());
        std::map<uint64_t, int> seen;
        for (std::size_t i = 0; i < before.size(); ++i)
            if (const auto w = wants.find({before[i], seen[before[i]]++}); w != wants.end())
                prefer_wanted(d, now, kept, i, w->second);
    }

    void run_pairs() {
        // The lines the memory knows, and which of them is which now.
        const std::vector<uint64_t> before = memory.groups.empty() ? std::vector<uint64_t>{} : memory.groups[0].units;
        const std::vector<uint64_t> now = unit_hashes();
        UnitDiff d = diff_units(before, now);
        prefer_agreement(before, now, d);
        std::map<std::pair<uint64_t, int>, int> now_of;  // (hash, twin) before: the entry now, -1 gone
        std::map<std::pair<uint64_t, int>, bool> same_of;
        std::map<uint64_t, int> seen;
        for (std::size_t i = 0; i < before.size(); ++i) {
            const auto key = std::make_pair(before[i], seen[before[i]]++);
            now_of[key] = d.became[i];
            same_of[key] = d.same[i];
            if (d.became[i] >= 0) list.lines[unit_lines[static_cast<std::size_t>(d.became[i])]].taken = true;
        }
        for (const SyncItem& m : memory.items) {
            if (failed) return;
            int now = -1;
            bool same = false;
            if (!m.units.empty()) {
                const auto key = std::make_pair(m.units[0].hash, m.units[0].twin);
                if (auto f = now_of.find(key); f != now_of.end()) {
                    now = f->second;
                    same = same_of[key];
                }
            }
            one_card(m, now >= 0 ? &list.lines[unit_lines[static_cast<std::size_t>(now)]] : nullptr, same);
        }
    }

    // A card the memory knows and its line (nullptr: gone), same when as it was.
    void one_card(const SyncItem& m, Line* line, bool same) {
        const auto found = items.find(m.uid);
        if (found == items.end() && passed_over.contains(m.file)) {
            // Not read this time, so not gone: a line changed here becomes
            // a card of its own, and the old card goes once it can be read.
            const int link = static_cast<int>(next.items.size());
            next.items.push_back(m);
            if (line && same) line->link = link;
            if (line && !same) line->taken = false;
            return;
        }
        if (found == items.end()) {
            if (line && same) {
                line->gone = true;
                list_changed = true;
                ++removed;
            } else if (line) {
                report_line(line->text, "conflict: changed here, its card deleted there; it is kept as a new card");
                ++conflicts;
                line->taken = false;
            }
            return;
        }
        Item& item = found->second;
        item.claimed = true;
        if (item.hash == m.hash)
            card_as_it_was(m, item, line, same);
        else
            card_changed(item, line, same);
    }

    // The card as it was: the line's change or deletion goes to it.
    void card_as_it_was(const SyncItem& m, Item& item, Line* line, bool same) {
        if (line && same) {
            line->link = remember(item);
        } else if (line) {
            if (put_card(item, line->text)) line->link = remember(item);
        } else if (!m.units.empty()) {
            drop_card(item.file);
        } else {
            remember(item);
        }
    }

    // The card changed there: its line follows, or stays beside it when it
    // changed here too.
    void card_changed(Item& item, Line* line, bool same) {
        const auto text = line_of(item);
        if (!text) {
            const int link = remember(item);
            if (line) line->link = link;
            return;
        }
        const int link = remember(item);
        if (line && same) {
            if (line->text != *text) {
                line->text = *text;
                list_changed = true;
                ++changed;
            }
            line->link = link;
        } else if (line && line->text == *text) {
            line->link = link;
        } else {
            if (line) {
                report_line(line->text, "conflict: changed here and there; this line stays, the card's is added");
                line->taken = false;
            } else {
                report_card(item.file, "conflict: its line was deleted here and the card changed there; the "
                                       "card's line is added");
            }
            ++conflicts;
            add_line(*text, link);
        }
    }

    // Per entry of the list: how many entries of the same text come before it.
    std::vector<int> line_twins() const {
        std::map<std::string_view, int> seen;
        std::vector<int> out;
        out.reserve(unit_lines.size());
        for (std::size_t i : unit_lines) out.push_back(seen[list.lines[i].text]++);
        return out;
    }

    void run_new() {
        // Lines no card has whose card a cut-short sync wrote.
        const std::vector<int> twins = line_twins();
        for (std::size_t k = 0; k < unit_lines.size(); ++k) {
            Line& l = list.lines[unit_lines[k]];
            if (l.taken || l.gone) continue;
            const std::string uid = note_uid(phone::PHONE_FILE, l.text, twins[k]);
            if (auto there = items.find(uid); there != items.end() && !there->second.claimed) {
                there->second.claimed = true;
                l.taken = true;
                l.link = remember(there->second);
            }
        }
        for (auto& [uid, item] : items) {
            if (item.claimed) continue;
            item.claimed = true;
            const auto text = line_of(item);
            const int link = remember(item);
            if (text) add_line(*text, link);
        }
        for (std::size_t k = 0; k < unit_lines.size(); ++k) {
            if (failed) return;
            Line& l = list.lines[unit_lines[k]];
            if (l.taken || l.gone) continue;
            l.taken = true;
            Item item;
            item.uid = note_uid(phone::PHONE_FILE, l.text, twins[k]);
            item.file = item_file_name(item.uid, EXTENSION, names);
            if (!put_card(item, l.text)) return;
            l.link = remember(item);
            item.claimed = true;
            items.emplace(item.uid, std::move(item));
        }
    }

    // The list as the file holds it (none: empty); false (said) when it cannot be read.
    bool read_list() {
        bool too_big = false;
        const auto host_list = dos::host_path(list_path);
        const std::optional<std::string> bytes = dos::file_exists(list_path) && host_list
                                                     ? dos::read_host_file(*host_list, LIST_MAX, too_big)
                                                     : std::optional<std::string>("");
        if (!bytes) {
            say(run, "cannot read the phone list " + list_path + ": " + std::strerror(errno));
            return false;
        }
        list = split_list(*bytes);
        for (std::size_t i = 0; i < list.lines.size(); ++i)
            if (list.lines[i].unit) unit_lines.push_back(i);
        return true;
    }

    std::string list_bytes() const {
        std::string out;
        for (const Line& l : list.lines)
            if (!l.gone) out += l.text + l.end;
        return out + list.tail;
    }

    bool save_list() {
        const std::string bytes = list_bytes();
        if (kit::copy_trimmed(bytes, bytes.size()).empty() ||
            bytes.find_first_not_of("\r\n\x1a \t") == std::string::npos) {
            // No list is left empty: it goes.
            return dos::remove_file(list_path) == 0 || !dos::name_exists(list_path) ? true : list_failed();
        }
        std::string tmp = list_path;
        tmp.replace(tmp.size() - 3, 3, "KTM");
        return dos::replace_file(list_path, tmp, {bytes}) || list_failed();
    }

    bool list_failed() {
        say(run, "cannot write the phone list " + list_path + ": " + std::strerror(errno != 0 ? errno : EIO));
        failed = true;
        return false;
    }

    void remember_list() {
        SyncGroup g{std::string(phone::PHONE_FILE), 0, 0, {}};
        std::map<uint64_t, int> seen;
        for (const Line& l : list.lines) {
            if (l.gone || !l.unit) continue;
            const uint64_t h = sync_hash(l.text);
            const int twin = seen[h]++;
            g.units.push_back(h);
            if (l.link >= 0) next.items[static_cast<std::size_t>(l.link)].units = {{g.name, h, twin}};
        }
        if (const auto st = dos::file_stat(list_path)) {
            g.size = st->size;
            g.mtime = settled(st->mtime_ns, started);
        }
        next.groups.push_back(std::move(g));
        std::sort(next.items.begin(), next.items.end(),
                  [](const SyncItem& a, const SyncItem& b) { return a.uid < b.uid; });
    }
};

}  // namespace

int sync_vcf(const core::State& state, const ExchangeRun& run, std::string_view host_dir) {
    auto pair = open_pair(run, host_dir, state, std::string(KIND));
    if (!pair) return 2;
    VcfSync sync(state, run);
    sync.dir = pair->vdir;
    sync.list_path = phone::phone_list_path(state);
    sync.memory = std::move(pair->memory);
    sync.next.kind = KIND;
    // The list's look and its rewrite under one lock, as the list's other writers take it.
    const auto lock = dos::lock_directory(state.base_dir);
    if (!lock) {
        say(run,
            "the note directory " + core::base_dir_host(state) + " stays held by another program; nothing was done");
        return 2;
    }
    if (!sync.read_list()) return 2;
    auto items = scan_pair(run, sync.dir, sync.memory, EXTENSION, uid_of, "cards", sync.left_out, sync.passed_over);
    if (!items) return 2;
    sync.items = std::move(*items);
    sync.names = file_names(sync.items, sync.passed_over);
    const bool held_lines = !sync.memory.groups.empty() && !sync.memory.groups[0].units.empty();
    if (held_lines && sync.unit_lines.empty()) {
        say(run, "the phone list " + sync.list_path + " holds no lines where it held some; nothing was done");
        return 2;
    }
    sync.run_pairs();
    if (!sync.failed) sync.run_new();
    if (!sync.failed && sync.list_changed) sync.save_list();
    if (!sync.failed) {
        sync.remember_list();
        if (!save_memory(run, pair->memory_file, sync.next, sync.memory)) return 2;
    }
    return summary(run, sync, "line", "card");
}

}  // namespace exchange
