// The two-way sync of the notes with a vdir of iCalendar items, and of the
// phone list with a vdir of vCards: what changed on either side since the
// last sync of that pair goes to the other. What the sync remembers of a
// pair (which note is which item, and how both looked when they last
// agreed) is one plain text file outside the note directory.
//
// Errors: the commands print one line for each thing left out or in
// conflict, "PROGRAM: ...", and give an exit code: 0 all went, 1 something
// was left out or in conflict, 2 nothing could be done.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/core.h"
#include "exchange/exchange.h"

namespace exchange {

// ---------------------------------------------------------------- the memory of a pair
// A note (or phone list line) as the memory knows it: its file, the hash
// of its bytes, and how many of the same bytes come before it there.
struct SyncUnit {
    std::string group;
    uint64_t hash = 0;
    int twin = 0;
    bool operator==(const SyncUnit&) const = default;
};
// An item of the vdir as last agreed: its UID, its file, that file's size
// and time (0: not to be trusted), the hash of its bytes, and its notes.
struct SyncItem {
    std::string uid, file;
    uint64_t size = 0;
    int64_t mtime = 0;
    uint64_t hash = 0;
    std::vector<SyncUnit> units;
    bool repeats = false;  // its notes follow the days as they come
    bool operator==(const SyncItem&) const = default;
};
// A note file (or the phone list) as last seen: its size and time, and the
// hashes of its notes in order.
struct SyncGroup {
    std::string name;
    uint64_t size = 0;
    int64_t mtime = 0;
    std::vector<uint64_t> units;
    bool operator==(const SyncGroup&) const = default;
};
struct SyncMemory {
    std::string kind;  // "ics" or "vcf"
    std::vector<SyncGroup> groups;
    std::vector<SyncItem> items;
    bool operator==(const SyncMemory&) const = default;
};
constexpr std::size_t SYNC_MEMORY_MAX = 256 * 1024 * 1024;
// The file's text, and back: nullopt with why when it is none this
// program wrote (damaged, cut short, another version).
std::string sync_memory_text(const SyncMemory& memory);
std::optional<SyncMemory> read_sync_memory(std::string_view text, std::string& error);
uint64_t sync_hash(std::string_view bytes);

// How a file's units (notes, lines) before and now pair up: the same bytes
// in the same order stay; of the rest, one gone and one new in its place
// (between the same units that stayed) is that unit changed.
struct UnitDiff {
    std::vector<int> became;  // per unit before: its index now, -1 when it is gone
    std::vector<bool> same;   // per unit before: its bytes are as they were
    std::vector<bool> added;  // per unit now: it is new
};
UnitDiff diff_units(const std::vector<uint64_t>& before, const std::vector<uint64_t>& now);

// ---------------------------------------------------------------- the commands
// The note directory of the session with the vdir (a host folder); repeating
// items from the session's today.
// stamp and version as for export_ics.
int sync_ics(const core::Session& s, const ExchangeRun& run, std::string_view host_dir, std::string_view stamp,
             std::string_view version);
// The phone list of the note directory with the vdir.
int sync_vcf(const core::State& state, const ExchangeRun& run, std::string_view host_dir);
// The folder the memories are kept in: $XDG_STATE_HOME/kivel/sync, else
// ~/.local/state/kivel/sync; nullopt without either.
std::optional<std::string> sync_memory_dir();

}  // namespace exchange
