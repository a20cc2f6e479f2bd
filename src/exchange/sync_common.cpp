// The parts the two syncs share: the vdir read by file times, the memory's
// file and its lock.
#include "exchange/sync_common.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace exchange::sync_detail {

// Turns a folder of item files into a map keyed by UID, and keeps what the last sync agreed on in
// a locked file of its own. The path is open_pair, which checks both sides, locks and loads the
// memory, then scan_pair, which lists the vdir against that memory. Items are changed through
// write_item and remove_item, and save_memory and summary close the run. File size and time decide
// whether a file has to be read at all, so the times stored in the memory must be ones that can be
// relied on. Failures are reported through say and come back as nullopt, false or a set flag.
int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A file touched shortly before the run, or during it, could change again without its time showing
// it. Its time becomes 0, which scan_vdir takes as no match, so the file is read again next time.
int64_t settled(int64_t mtime, int64_t started) { return mtime + SETTLED_NS < started ? mtime : 0; }

namespace {

// The name must be longer than the tail: "a.ICS" matches ".ics", but a file named just ".ics" does
// not.
bool ends_with_caseless(std::string_view name, std::string_view tail) {
    return name.size() > tail.size() && dos::same_ignoring_case(name.substr(name.size() - tail.size()), tail);
}

}  // namespace

// scan_vdir leaves bytes unset for files it recognised by size and time, so this must succeed
// before item.bytes is used. Bytes already loaded are kept and not read twice.
bool read_item(const std::string& dir, Item& item) {
    if (!item.bytes) {
        bool too_big = false;
        item.bytes = dos::read_host_file(dir + "/" + item.file, ITEM_MAX, too_big);
    }
    return item.bytes.has_value();
}

// Gives nullopt only when the folder cannot be listed. Trouble with a single file is reported and
// counted in left_out, and the scan goes on. Names added to passed_over are not in the result but
// still occupy the folder, which file_names takes into account.
std::optional<std::map<std::string, Item>> scan_vdir(const ExchangeRun& run, const std::string& dir,
                                                     std::string_view extension, const SyncMemory& memory,
                                                     std::string (*uid_of)(std::string_view), int& left_out,
                                                     std::set<std::string>& passed_over) {
    const auto entries = dos::list_host_dir(dir);
    if (!entries) {
        say(run, dir + ": cannot be read: " + std::strerror(errno));
        return std::nullopt;
    }
    std::map<std::string, const SyncItem*> known;  // by file name
    // The pointers lead into memory.items, so the memory has to stay unchanged while the scan
    // runs.
    for (const SyncItem& i : memory.items) known[i.file] = &i;
    std::map<std::string, Item> items;
    for (const dos::HostEntry& e : *entries) {
        // Other files (".tmp", "color", "displayname") are no items; a
        // folder or device under an item's name is no item either, and
        // keeps its name from the items written.
        if (!ends_with_caseless(e.name, extension)) continue;
        if (!e.regular) {
            passed_over.insert(e.name);
            continue;
        }
        Item item;
        item.file = e.name;
        item.size = e.size;
        item.mtime = e.mtime_ns;
        const auto k = known.find(e.name);
        // A remembered time of 0 forces a read even if the size agrees. On a match the UID and
        // hash come from the memory, and bytes stays empty until read_item fetches it.
        if (k != known.end() && k->second->mtime != 0 && k->second->mtime == e.mtime_ns && k->second->size == e.size) {
            item.uid = k->second->uid;
            item.hash = k->second->hash;
        } else {
            bool too_big = false;
            auto bytes = dos::read_host_file(dir + "/" + e.name, ITEM_MAX, too_big);
            if (!bytes) {
                if (errno == ENOENT) continue;  // gone meanwhile
                say(run, dir + "/" + e.name + ": left out: " +
                             (too_big ? "it holds more than " + std::to_string(ITEM_MAX / 1024) + " KiB"
                                      : std::string(std::strerror(errno))));
                ++left_out;
                passed_over.insert(e.name);
                continue;
            }
            item.uid = uid_of(*bytes);
            item.hash = sync_hash(*bytes);
            item.bytes = std::move(bytes);
            if (item.uid.empty()) {
                say(run, dir + "/" + e.name + ": left out: it has no UID");
                ++left_out;
                passed_over.insert(e.name);
                continue;
            }
        }
        // Of several files with one UID, the first in listing order stands for it; the later ones
        // are left out, since the map can hold one item per UID.
        if (const auto there = items.find(item.uid); there != items.end()) {
            say(run, dir + "/" + e.name + ": left out: its UID is that of " + there->second.file);
            ++left_out;
            passed_over.insert(e.name);
            continue;
        }
        // The key is copied before the item is moved, because a pair builds its first member
        // before its second.
        items.emplace(item.uid, std::move(item));
    }
    return items;
}

// Different UIDs can give the same base: "a/b" and "a:b" both become "a_b". With ".ics" the first
// gets "a_b.ics" and the second "a_b-2.ics". The chosen name is added to taken, so one set must be
// passed along for all new items of a run.
std::string item_file_name(std::string_view uid, std::string_view extension, std::set<std::string>& taken) {
    std::string base;
    for (char c : uid)
        base += (std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '-' || c == '_' || c == '@')
                    ? c
                    : '_';
    // 180 bytes, a dash and at most 10 digits make 191 at most, which leaves room for the
    // extension and a counter. The number comes from the whole UID, so long UIDs that begin alike
    // still tend to differ.
    if (base.size() > 200) base = base.substr(0, 180) + "-" + std::to_string(sync_hash(uid) % 1000000007);
    std::string name = base + std::string(extension);
    for (int n = 2; taken.contains(name); ++n) name = base + "-" + std::to_string(n) + std::string(extension);
    taken.insert(name);
    return name;
}

// Marks the units of the present file that stayed as they were. now_size must be the size of the
// list that d was made from, as the indexes in became are used unchecked.
std::vector<bool> kept_units(const UnitDiff& d, std::size_t now_size) {
    std::vector<bool> kept(now_size, false);
    for (std::size_t i = 0; i < d.same.size(); ++i)
        if (d.same[i]) kept[static_cast<std::size_t>(d.became[i])] = true;
    return kept;
}

// Redirects a changed or gone unit i to the first present unit that has a wanted hash and is not
// kept. A unit that is unchanged, or already paired with a wanted hash, is left alone.
void prefer_wanted(UnitDiff& d, const std::vector<uint64_t>& now, const std::vector<bool>& kept, std::size_t i,
                   const std::set<uint64_t>& want) {
    if (d.same[i] || (d.became[i] >= 0 && want.contains(now[static_cast<std::size_t>(d.became[i])]))) return;
    for (std::size_t j = 0; j < now.size(); ++j) {
        if (kept[j] || !want.contains(now[j])) continue;
        const auto other = std::find(d.became.begin(), d.became.end(), static_cast<int>(j));
        // The earlier unit that had j takes over the index of i, so no two units share one. With
        // became {0, 1}, i = 0 and only the hash at 1 wanted, the result is {1, 0}. Had i been -1,
        // the other unit would now count as gone.
        if (other != d.became.end()) *other = d.became[i];
        d.became[i] = static_cast<int>(j);
        return;
    }
}

std::set<std::string> file_names(const std::map<std::string, Item>& items, const std::set<std::string>& passed_over) {
    std::set<std::string> out = passed_over;
    for (const auto& [uid, item] : items) out.insert(item.file);
    return out;
}

// Gives the first match, or "" both for a missing property and for an empty value. inside and name
// must be in upper case, since they are compared with upper-cased text. The value stays escaped as
// it stands in the file; whole gives the entire unfolded line, parameters included.
std::string property_value(std::string_view text, std::string_view inside, std::string_view name, bool whole) {
    // Unfolded line by line; the property counts only inside that component.
    int depth = 0;
    bool in = false;
    std::string line;
    const auto take = [&](const std::string& l) -> std::optional<std::string> {
        const std::size_t colon = l.find(':');
        if (colon == std::string::npos) return std::nullopt;
        const std::string head = dos::upper_case(l.substr(0, colon));
        if (head == "BEGIN") {
            ++depth;
            if (dos::upper_case(l.substr(colon + 1)) == inside && !in) {
                in = true;
                // Counting starts anew here, whatever encloses the component. In a VEVENT its own
                // properties are at depth 1, while those of a VALARM within it are at depth 2 and
                // are skipped.
                depth = 1;
            }
            return std::nullopt;
        }
        if (head == "END") {
            --depth;
            if (in && depth == 0) in = false;
            return std::nullopt;
        }
        if (!in || depth != 1) return std::nullopt;
        const std::string prop = head.substr(0, head.find(';'));
        if (prop == name) return whole ? l : l.substr(colon + 1);
        return std::nullopt;
    };
    for (std::size_t at = 0; at <= text.size();) {
        std::size_t nl = text.find('\n', at);
        if (nl == std::string_view::npos) nl = text.size();
        std::string_view raw = text.substr(at, nl - at);
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        at = nl + 1;
        if (!raw.empty() && (raw[0] == ' ' || raw[0] == '\t')) {
            // Just the one folding blank is dropped: "SUMMARY:ab" followed by " cd" gives
            // "SUMMARY:abcd".
            line.append(raw.substr(1));
        } else {
            // A line is known to be complete only when the next one does not continue it, so the
            // collected line is examined here, and the last one after the loop.
            if (auto v = take(line)) return *v;
            line = std::string(raw);
        }
        if (nl == text.size()) break;
    }
    if (auto v = take(line)) return *v;
    return "";
}

// The file name is a hash of both real paths, so each pair and kind has its own memory. The
// returned MemoryFile carries the lock and must be held until the memory is saved.
std::optional<MemoryFile> open_memory(const ExchangeRun& run, const std::string& kind, const std::string& notes_real,
                                      const std::string& vdir_real) {
    const auto dir = sync_memory_dir();
    if (!dir) {
        say(run, "no place for the sync's memory: neither XDG_STATE_HOME nor HOME is set");
        return std::nullopt;
    }
    if (dos::make_host_dirs(*dir) != 0) {
        say(run, *dir + ": cannot be made: " + std::strerror(errno));
        return std::nullopt;
    }
    MemoryFile m;
    m.dir = *dir;
    char hex[17];
    // A path cannot contain a zero byte, so with one between them "/a" and "/b/c" cannot run
    // together into the same text as "/a/b" and "/c".
    std::snprintf(hex, sizeof hex, "%016llx",
                  static_cast<unsigned long long>(sync_hash(notes_real + std::string(1, '\0') + vdir_real)));
    m.name = std::string(hex) + "-" + kind + ".txt";
    m.path = m.dir + "/" + m.name;
    // One sync of a pair at a time: a folder of its own to lock, beside the memory.
    const std::string lock_dir = m.dir + "/" + std::string(hex) + "-" + kind + ".lock";
    if (dos::make_host_dirs(lock_dir) == 0) m.lock = dos::lock_host_dir(lock_dir);
    if (!m.lock) {
        say(run, "another sync of the pair holds " + lock_dir + "; nothing was done");
        return std::nullopt;
    }
    return m;
}

std::optional<SyncMemory> load_memory(const ExchangeRun& run, MemoryFile& file, const std::string& kind) {
    bool too_big = false;
    const auto text = dos::read_host_file(file.path, SYNC_MEMORY_MAX, too_big);
    if (!text) {
        // No file means a first sync and gives an empty memory. found stays false, which makes
        // save_memory write the file even if nothing was added.
        if (errno == ENOENT) return SyncMemory{kind, {}, {}};
        say(run, file.path + ": the sync's memory cannot be read: " + std::strerror(errno));
        return std::nullopt;
    }
    file.found = true;
    std::string why;
    auto memory = read_sync_memory(*text, why);
    // Damage must not pass for an empty memory: with nothing remembered, what was removed on one
    // side would look like something new on the other.
    if (!memory || memory->kind != kind) {
        say(run, file.path + ": the sync's memory is damaged (" + (memory ? "another kind" : why) +
                     "); nothing was done. Remove it to sync this pair anew");
        return std::nullopt;
    }
    return memory;
}

bool save_memory(const ExchangeRun& run, const MemoryFile& file, const SyncMemory& memory, const SyncMemory& loaded) {
    if (file.found && memory == loaded) return true;
    if (dos::write_host_file(file.dir, file.name, sync_memory_text(memory)) == 0) return true;
    say(run, file.path + ": the sync's memory cannot be written: " + std::strerror(errno));
    return false;
}

int summary(const ExchangeRun& run, const SyncCounts& c, std::string_view unit, std::string_view item) {
    std::vector<std::string> parts;
    if (c.added) parts.push_back(count_of(c.added, unit) + " added");
    if (c.changed) parts.push_back(count_of(c.changed, unit) + " changed");
    if (c.removed) parts.push_back(count_of(c.removed, unit) + " removed");
    if (c.written) parts.push_back(count_of(c.written, item) + " written");
    if (c.deleted) parts.push_back(count_of(c.deleted, item) + " deleted");
    if (c.conflicts) parts.push_back(count_of(c.conflicts, "conflict"));
    if (c.left_out) parts.push_back(count_of(c.left_out, "thing") + " left out");
    std::string line;
    for (const std::string& p : parts) line += (line.empty() ? "" : ", ") + p;
    std::fprintf(run.out, "%s\n", line.empty() ? "nothing new" : line.c_str());
    // A failed write or removal outranks the rest: one conflict alone gives 1, the same conflict
    // with failed set gives 2.
    return c.failed ? 2 : c.conflicts > 0 || c.left_out > 0 ? 1 : 0;
}

// The item's hash, size and time are updated only after the write succeeded, so a failure leaves
// them describing the earlier file. If the new file cannot be examined, its time is 0 and the next
// scan reads it.
bool write_item(const ExchangeRun& run, const std::string& dir, Item& item, const std::string& bytes,
                SyncCounts& counts) {
    if (dos::write_host_file(dir, item.file, bytes) != 0) {
        say(run, "cannot write " + dir + "/" + item.file + ": " + std::strerror(errno));
        counts.failed = true;
        return false;
    }
    item.hash = sync_hash(bytes);
    const auto st = dos::file_stat(dir + "/" + item.file);
    item.size = st ? st->size : 0;
    item.mtime = st ? st->mtime_ns : 0;
    ++counts.written;
    return true;
}

bool remove_item(const ExchangeRun& run, const std::string& dir, const std::string& file, SyncCounts& counts) {
    if (dos::remove_host_file(dir + "/" + file) != 0) {
        say(run, "cannot remove " + dir + "/" + file + ": " + std::strerror(errno));
        counts.failed = true;
        return false;
    }
    ++counts.deleted;
    return true;
}

// Both folders are checked before the memory is touched, so a missing one leaves no lock or file
// behind. Real paths are used so that a link and its target lead to the same memory.
std::optional<Pair> open_pair(const ExchangeRun& run, std::string_view host_dir, const core::State& state,
                              const std::string& kind) {
    const auto vdir = dos::real_host_path(host_dir);
    if (!vdir || !dos::host_dir_readable(*vdir)) {
        // errno may be 0 if the check failed without a system error; ENOENT then keeps the message
        // from reporting success.
        say(run, std::string(host_dir) + ": no folder to sync with: " + std::strerror(errno != 0 ? errno : ENOENT) +
                     "; nothing was done");
        return std::nullopt;
    }
    const auto notes_host = dos::host_path(state.base_dir);
    const auto notes_real = notes_host ? dos::real_host_path(*notes_host) : std::nullopt;
    if (!notes_real || !dos::dir_exists(state.base_dir)) {
        say(run, "the note directory " + core::base_dir_host(state) + " is missing; nothing was done");
        return std::nullopt;
    }
    auto memory_file = open_memory(run, kind, *notes_real, *vdir);
    if (!memory_file) return std::nullopt;
    auto memory = load_memory(run, *memory_file, kind);
    if (!memory) return std::nullopt;
    return Pair{*vdir, std::move(*memory_file), std::move(*memory)};
}

std::optional<std::map<std::string, Item>> scan_pair(const ExchangeRun& run, const std::string& vdir,
                                                     const SyncMemory& memory, std::string_view extension,
                                                     std::string (*uid_of)(std::string_view), std::string_view things,
                                                     int& left_out, std::set<std::string>& passed_over) {
    auto items = scan_vdir(run, vdir, extension, memory, uid_of, left_out, passed_over);
    // A side read as empty that held items is no reason to empty the other.
    if (items && !memory.items.empty() && items->empty()) {
        say(run, vdir + " holds no " + std::string(things) + " where it held " + std::to_string(memory.items.size()) +
                     "; nothing was done");
        return std::nullopt;
    }
    return items;
}

}  // namespace exchange::sync_detail

namespace exchange {

std::optional<std::string> sync_memory_dir() {
    // A relative XDG_STATE_HOME is passed over in favour of HOME, as it would put the memory in a
    // different place for each working folder.
    if (auto state = dos::get_env("XDG_STATE_HOME"); state && state->starts_with("/")) return *state + "/kivel/sync";
    if (auto home = dos::get_env("HOME"); home && !home->empty()) return *home + "/.local/state/kivel/sync";
    return std::nullopt;
}

}  // namespace exchange
