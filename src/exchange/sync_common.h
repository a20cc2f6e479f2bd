// Inside the sync: what the iCalendar and the vCard sync share (the scan
// of a vdir, the memory's file, the report).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/core.h"
#include "dos/dos.h"
#include "exchange/exchange.h"
#include "exchange/exchange_internal.h"
#include "exchange/sync.h"

namespace exchange::sync_detail {

constexpr int64_t SETTLED_NS = 2'000'000'000;  // a file changed this close to a sync may change unseen
constexpr std::size_t ITEM_MAX = 4 * ICS_COMPONENT_MAX;

using command_detail::count_of;
using command_detail::say;

// A time to remember: 0 (not to be trusted) when it lies too close to the sync.
int64_t settled(int64_t mtime, int64_t started);
int64_t now_ns();

// An item file of the vdir as this sync found it.
struct Item {
    std::string file, uid;
    uint64_t size = 0;
    int64_t mtime = 0;
    uint64_t hash = 0;
    std::optional<std::string> bytes;  // read only when the memory did not know it
    bool claimed = false;
};
// The item's bytes, read from the vdir `dir` when the scan did not need
// them; false when it cannot be read now.
bool read_item(const std::string& dir, Item& item);
// The items of a vdir with that extension (".ics"): by UID. nullopt (said)
// when the folder cannot be read. uid_of finds the UID in an item's bytes.
// The files that could not be taken (said, counted in left_out) are in
// passed_over: an item the memory knows there is not gone.
std::optional<std::map<std::string, Item>> scan_vdir(const ExchangeRun& run, const std::string& dir,
                                                     std::string_view extension, const SyncMemory& memory,
                                                     std::string (*uid_of)(std::string_view), int& left_out,
                                                     std::set<std::string>& passed_over);
// A UID as a file name of the vdir (letters, digits and ".-_@" kept,
// others "_") that none of the names taken has; it joins them.
std::string item_file_name(std::string_view uid, std::string_view extension, std::set<std::string>& taken);
// The units now that stay as they were, and a unit before whose other side
// changed taking the unit now that is already as that side wants it (a
// sync cut short wrote it), whatever its place: the unit it had goes to
// the one that held that place.
std::vector<bool> kept_units(const UnitDiff& d, std::size_t now_size);
void prefer_wanted(UnitDiff& d, const std::vector<uint64_t>& now, const std::vector<bool>& kept, std::size_t i,
                   const std::set<uint64_t>& want);
// The file names a new item may not take: the items' and those passed over.
std::set<std::string> file_names(const std::map<std::string, Item>& items, const std::set<std::string>& passed_over);

// The property's value in a text of content lines, unfolded (the first one
// of that name inside the component `inside`); "" when there is none.
// whole: the line itself, name and parameters too.
std::string property_value(std::string_view text, std::string_view inside, std::string_view name, bool whole = false);

// Where the memory of this pair lives, and its lock (held while it lives). nullopt (said) when
// there is no place for it.
struct MemoryFile {
    std::string dir, name, path;
    dos::LockHandle lock;
    bool found = false;  // the file was there when it was loaded
};
std::optional<MemoryFile> open_memory(const ExchangeRun& run, const std::string& kind, const std::string& notes_real,
                                      const std::string& vdir_real);
// The memory as the file holds it (empty for a first sync); nullopt (said) when it is damaged.
std::optional<SyncMemory> load_memory(const ExchangeRun& run, MemoryFile& file, const std::string& kind);
// Written unless the file holds it already (`loaded`: what it held).
bool save_memory(const ExchangeRun& run, const MemoryFile& file, const SyncMemory& memory, const SyncMemory& loaded);

// What a sync did, for its last line and its exit code.
struct SyncCounts {
    int added = 0, changed = 0, removed = 0, written = 0, deleted = 0, conflicts = 0, left_out = 0;
    bool failed = false;
};
// The line ("2 notes added, 1 item written") on run.out, "nothing new"
// when nothing was done; the exit code.
int summary(const ExchangeRun& run, const SyncCounts& counts, std::string_view unit, std::string_view item);

// An item of the vdir written aside and renamed, its hash, size and time
// taken; or removed. false (said, failed) when it could not be.
bool write_item(const ExchangeRun& run, const std::string& dir, Item& item, const std::string& bytes,
                SyncCounts& counts);
bool remove_item(const ExchangeRun& run, const std::string& dir, const std::string& file, SyncCounts& counts);

// Both sides of a pair found and its memory read: the vdir's real path,
// the memory's file (held) and what it holds. nullopt (said) when there is
// nothing to sync with: the command ends with 2.
struct Pair {
    std::string vdir;
    MemoryFile memory_file;
    SyncMemory memory;
};
std::optional<Pair> open_pair(const ExchangeRun& run, std::string_view host_dir, const core::State& state,
                              const std::string& kind);
// The vdir as scanned, or nullopt (said) when it cannot be read or reads
// as empty where it held items (`things`: "items", "cards").
std::optional<std::map<std::string, Item>> scan_pair(const ExchangeRun& run, const std::string& vdir,
                                                     const SyncMemory& memory, std::string_view extension,
                                                     std::string (*uid_of)(std::string_view), std::string_view things,
                                                     int& left_out, std::set<std::string>& passed_over);

}  // namespace exchange::sync_detail
