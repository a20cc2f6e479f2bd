// The spellings a directory holds of a name, ignoring case. A name that is
// not there in any case (every new note file) is answered from an index of
// the directory's names instead of reading the whole directory each time.
//
// The index of a directory is a set of hashes of its names in capitals. It
// stays true through inotify: the watch is set before the directory is
// read, so every entry another program (or this one) adds later arrives as
// an event and goes into the set. Removed entries stay in it: the set may
// hold more than the directory, never less, and a hash found only costs
// the read it would have cost anyway. Changes that raise no event (a
// network file system changed from another machine) show in the
// directory's mtime or ctime, nanoseconds and inode compared on every use;
// the index is then dropped. Without inotify there is no index and every
// such lookup reads the directory.
//
// An index also keeps what the last searches for a few patterns found (the
// note list of a crowded directory is a handful of names among many), and
// the same events add and remove names there: after a write, a delete or a
// copy the list is known without reading the directory again. A lost watch
// or an overflowed queue drops the index, and the next search reads.
#include "dos/dos.h"
#include "dos/dos_internal.h"

#include <dirent.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>

namespace dos::detail {

namespace {

std::size_t reads = 0;

// A hash of the name in capitals, eight bytes at a time: it runs over
// every name of a crowded directory each time the directory is listed.
uint32_t name_hash(std::string_view name) {
    constexpr uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    uint64_t h = 0x9E3779B97F4A7C15ull ^ name.size();
    for (std::size_t at = 0; at < name.size(); at += 8) {
        uint64_t w = 0;
        std::memcpy(&w, name.data() + at, std::min<std::size_t>(8, name.size() - at));
        // Bytes 'a' to 'z' (the high bit clear) lose their 0x20, as to_upper does.
        const uint64_t low7 = w & ~highs;
        const uint64_t small = (low7 + (0x80 - 'a') * ones) & ~(low7 + (0x80 - 'z' - 1) * ones) & ~w & highs;
        w ^= small >> 2;
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    const auto folded = static_cast<uint32_t>(h ^ (h >> 29));
    return folded == 0 ? 1 : folded;  // 0 marks a free slot
}

}  // namespace

// Hashes of names. A fill only gathers them; the table (open addressing,
// at most half full) is made when a name is first looked up, so that a
// listing that no lookup follows costs little more than the listing.
struct NameSet {
    std::vector<uint32_t> gathered;
    std::vector<uint32_t> slots;
    std::size_t used = 0;

    void clear() {
        gathered.clear();
        slots.clear();
        used = 0;
    }
    void add(uint32_t h) {
        if (slots.empty())
            gathered.push_back(h);
        else
            insert(h);
    }
    bool contains(uint32_t h) {
        if (!gathered.empty()) build();
        if (slots.empty()) return false;
        const std::size_t mask = slots.size() - 1;
        for (std::size_t i = h & mask;; i = (i + 1) & mask) {
            if (slots[i] == h) return true;
            if (slots[i] == 0) return false;
        }
    }

private:
    void build() {
        std::size_t size = 64;
        while (size < 2 * (gathered.size() + 1)) size *= 2;
        slots.assign(size, 0);
        used = 0;
        for (uint32_t h : gathered) insert(h);
        std::vector<uint32_t>().swap(gathered);
    }
    void insert(uint32_t h) {
        if ((used + 1) * 2 > slots.size()) grow();
        const std::size_t mask = slots.size() - 1;
        for (std::size_t i = h & mask;; i = (i + 1) & mask) {
            if (slots[i] == h) return;
            if (slots[i] == 0) {
                slots[i] = h;
                ++used;
                return;
            }
        }
    }
    void grow() {
        std::vector<uint32_t> old = std::move(slots);
        slots.assign(std::max<std::size_t>(64, old.size() * 2), 0);
        used = 0;
        for (uint32_t h : old)
            if (h != 0) insert(h);
    }
};

namespace {

struct Index {
    std::string path;  // as it was watched: a path no index has needs no stat to say so
    dev_t dev = 0;
    ino_t ino = 0;
    timespec mtime{}, ctime{};  // the directory as the set accounts for it
    int watch = -1;
    bool changed = false;  // events taken in since those times
    uint64_t last_use = 0;
    NameSet names;
    struct Listing {
        PaddedPattern pattern{};
        std::vector<ListedName> names;  // in name order, every spelling
        uint64_t last_use = 0;
    };
    std::vector<Listing> listings;
    // Every entry of a small directory, from the read that made the index:
    // the first search of any pattern is answered from it instead of a
    // second read. Events keep it as they keep the listings.
    std::optional<std::vector<ListedName>> entries;
};

constexpr std::size_t INDEXES_MAX = 8;
constexpr std::size_t LISTINGS_MAX = 4;    // per directory: the categories looked at last
constexpr std::size_t ENTRIES_MAX = 1024;  // a larger directory keeps only its listings
// Only events of the directory itself: one for its entries' own changes
// (IN_ATTRIB, say) would have the kernel mark every entry when the watch is
// set, milliseconds in a crowded directory.
constexpr uint32_t WATCHED = IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM | IN_DELETE_SELF | IN_ONLYDIR;

std::vector<std::unique_ptr<Index>> indexes;  // stable addresses for a fill
int notify_fd = -1;
bool notify_failed = false;
// Set in a forked child: the inotify queue is its parent's too, and every
// event it took in would be lost to the parent.
volatile bool forked = false;
bool watching = true;
uint64_t uses = 0;

bool same_time(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

void drop(std::size_t i, bool remove_watch) {
    if (remove_watch) inotify_rm_watch(notify_fd, indexes[i]->watch);
    indexes.erase(indexes.begin() + static_cast<std::ptrdiff_t>(i));
}

void drop_all() {
    while (!indexes.empty()) drop(indexes.size() - 1, true);
}

bool name_less(const ListedName& a, std::string_view b) { return a.name < b; }
// In name order, as a listing keeps them: one sort for both callers.
[[gnu::noinline]] void sort_listed(std::vector<ListedName>& names) {
    std::sort(names.begin(), names.end(), [](const ListedName& a, const ListedName& b) { return a.name < b.name; });
}

void names_add(std::vector<ListedName>& names, std::string_view name) {
    const auto at = std::lower_bound(names.begin(), names.end(), name, name_less);
    if (at != names.end() && at->name == name)
        at->regular = false;  // something else under the old name
    else
        names.insert(at, {std::string(name), false});
}

void names_remove(std::vector<ListedName>& names, std::string_view name) {
    const auto at = std::lower_bound(names.begin(), names.end(), name, name_less);
    if (at != names.end() && at->name == name) names.erase(at);
}

// A name that came into the directory: what it is is looked at when it is next listed.
void listing_add(Index& index, std::string_view name) {
    for (Index::Listing& l : index.listings)
        if (matches_pattern(l.pattern, name)) names_add(l.names, name);
    if (index.entries && index.entries->size() >= ENTRIES_MAX)
        index.entries.reset();  // grown large: its listings are kept from now on
    else if (index.entries)
        names_add(*index.entries, name);
}

void listing_remove(Index& index, std::string_view name) {
    for (Index::Listing& l : index.listings) names_remove(l.names, name);
    if (index.entries) names_remove(*index.entries, name);
}

// Keeps names (in name order) as the pattern's listing, in place of the
// one used longest ago when there are as many as kept; it is the last one.
void add_listing(Index& index, const PaddedPattern& pattern, std::vector<ListedName> names) {
    auto& listings = index.listings;
    const auto l =
        std::find_if(listings.begin(), listings.end(), [&](const Index::Listing& x) { return x.pattern == pattern; });
    if (l != listings.end())
        listings.erase(l);
    else if (listings.size() >= LISTINGS_MAX)
        listings.erase(std::min_element(listings.begin(), listings.end(),
                                        [](const auto& a, const auto& b) { return a.last_use < b.last_use; }));
    listings.push_back({pattern, std::move(names), uses});
}

// A forked child starts without indexes and with a queue of its own,
// leaving the parent's queue and watches as they were.
void leave_parents_queue() {
    if (!forked) return;
    forked = false;
    indexes.clear();
    if (notify_fd >= 0) ::close(notify_fd);
    notify_fd = -1;
    notify_failed = false;
}

// Takes in every event waiting.
void take_events() {
    leave_parents_queue();
    if (notify_fd < 0) return;
    alignas(inotify_event) std::array<char, 16384> buf;
    for (;;) {
        const ssize_t n = ::read(notify_fd, buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        for (ssize_t off = 0; off + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
            inotify_event e;
            std::copy_n(buf.data() + off, sizeof e, reinterpret_cast<char*>(&e));
            const char* name = buf.data() + off + sizeof e;
            off += static_cast<ssize_t>(sizeof e + e.len);
            if (e.mask & IN_Q_OVERFLOW) {
                drop_all();  // events were lost: nothing is known any more
                continue;
            }
            const int wd = e.wd;
            const auto it =
                std::find_if(indexes.begin(), indexes.end(), [wd](const auto& x) { return x->watch == wd; });
            if (it == indexes.end()) continue;
            if (e.mask & (IN_IGNORED | IN_DELETE_SELF | IN_UNMOUNT)) {
                drop(static_cast<std::size_t>(it - indexes.begin()), !(e.mask & IN_IGNORED));
                continue;
            }
            const std::string_view entry(name, e.len > 0 ? strnlen(name, e.len) : 0);
            if ((e.mask & (IN_CREATE | IN_MOVED_TO)) && !entry.empty()) {
                (*it)->names.add(name_hash(entry));
                if (!(e.mask & IN_ISDIR)) listing_add(**it, entry);
            }
            if ((e.mask & (IN_DELETE | IN_MOVED_FROM)) && !entry.empty() && !(e.mask & IN_ISDIR))
                listing_remove(**it, entry);
            (*it)->changed = true;
        }
    }
}

// A new index for dir, watched before it is read; nullptr without inotify.
Index* make_index(const std::string& dir, const struct stat& st) {
    if (!watching) return nullptr;
    leave_parents_queue();
    if (notify_fd < 0 && !notify_failed) {
        static const bool marks_children = pthread_atfork(nullptr, nullptr, [] { forked = true; }) == 0;
        notify_fd = marks_children ? inotify_init1(IN_NONBLOCK | IN_CLOEXEC) : -1;
        notify_failed = notify_fd < 0;
    }
    if (notify_fd < 0) return nullptr;
    if (indexes.size() >= INDEXES_MAX) {
        const auto oldest = std::min_element(indexes.begin(), indexes.end(),
                                             [](const auto& a, const auto& b) { return a->last_use < b->last_use; });
        drop(static_cast<std::size_t>(oldest - indexes.begin()), true);
    }
    const int watch = inotify_add_watch(notify_fd, dir.c_str(), WATCHED);
    // A watch another index has: the path now names that directory.
    if (watch < 0 || std::any_of(indexes.begin(), indexes.end(), [&](const auto& x) { return x->watch == watch; }))
        return nullptr;
    auto x = std::make_unique<Index>();
    x->path = dir;
    x->dev = st.st_dev;
    x->ino = st.st_ino;
    x->watch = watch;
    indexes.push_back(std::move(x));
    return indexes.back().get();
}

// The index of the directory st describes, as far as it still holds:
// events explain a change of its times, else it is dropped.
Index* current_index(const struct stat& st) {
    ++uses;
    const auto it = std::find_if(indexes.begin(), indexes.end(),
                                 [&](const auto& x) { return x->dev == st.st_dev && x->ino == st.st_ino; });
    if (it == indexes.end()) return nullptr;
    Index* index = it->get();
    if (index->changed) {
        index->mtime = st.st_mtim;
        index->ctime = st.st_ctim;
        index->changed = false;
    } else if (!same_time(index->mtime, st.st_mtim) || !same_time(index->ctime, st.st_ctim)) {
        drop(static_cast<std::size_t>(it - indexes.begin()), true);
        return nullptr;
    }
    index->last_use = uses;
    return index;
}

// The index about to be filled from a whole read of the directory.
Index* index_to_fill(const std::string& dir, const struct stat& st) {
    Index* index = current_index(st);
    if (index == nullptr) index = make_index(dir, st);
    if (index == nullptr) return nullptr;
    index->mtime = st.st_mtim;
    index->ctime = st.st_ctim;
    index->changed = false;
    index->last_use = uses;
    index->names.clear();
    index->entries.reset();
    return index;
}

// Reads dir whole: the entries equal to name ignoring case, in name order;
// every name goes into the index when there is one.
// A small directory's entries are kept too (those that may be regular
// files: a link or an unknown type is looked at when listed).
std::vector<std::string> read_spellings(const std::string& dir, std::string_view name, Index* index) {
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return names;
    ++reads;
    std::optional<std::vector<ListedName>> entries;
    if (index) entries.emplace();
    for (;;) {
        errno = 0;
        const dirent* e = readdir(d);
        if (e == nullptr) {
            if (errno != 0) entries.reset();  // a part unread
            break;
        }
        const std::string_view n = e->d_name;
        if (index) index->names.add(name_hash(n));
        if (same_ignoring_case(n, name)) names.emplace_back(n);
        if (!entries) continue;
        if (entries->size() >= ENTRIES_MAX)
            entries.reset();
        else if (e->d_type == DT_REG || e->d_type == DT_LNK || e->d_type == DT_UNKNOWN)
            entries->push_back({std::string(n), e->d_type == DT_REG});
    }
    closedir(d);
    if (entries) {
        sort_listed(*entries);
        index->entries = std::move(entries);
    }
    std::sort(names.begin(), names.end());
    return names;
}

Index* index_of(const std::string& dir) {
    take_events();
    struct stat st {};
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
    return current_index(st);
}

}  // namespace

std::size_t directory_reads() { return reads; }

namespace {

// The listing kept for the pattern, else one taken from the directory's
// entries when they are kept; nullptr for none.
Index::Listing* listing_for(Index& index, const PaddedPattern& pattern) {
    const auto l = std::find_if(index.listings.begin(), index.listings.end(),
                                [&](const Index::Listing& x) { return x.pattern == pattern; });
    if (l != index.listings.end()) return &*l;
    if (!index.entries) return nullptr;
    std::vector<ListedName> names;
    for (const ListedName& n : *index.entries)
        if (matches_pattern(pattern, n.name)) names.push_back(n);
    add_listing(index, pattern, std::move(names));
    return &index.listings.back();
}

}  // namespace

std::optional<std::vector<std::string>> listed_files(const std::string& dir, const PaddedPattern& pattern) {
    Index* index = index_of(dir);
    if (index == nullptr) return std::nullopt;
    Index::Listing* l = listing_for(*index, pattern);
    if (l == nullptr) return std::nullopt;
    l->last_use = uses;
    std::vector<std::string> files;
    std::string path = join(dir, "");
    const std::size_t dir_len = path.size();
    for (ListedName& n : l->names) {
        if (!n.regular) {
            path.resize(dir_len);
            path += n.name;
            struct stat st {};
            if (lstat(path.c_str(), &st) != 0) continue;
            // A regular file stays one until an event says otherwise; a link is looked at each time.
            if (S_ISREG(st.st_mode))
                n.regular = true;
            else if (!S_ISLNK(st.st_mode) || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
                continue;
        }
        files.push_back(n.name);
    }
    return files;
}

std::vector<std::string> spellings(const std::string& dir, std::string_view name) {
    take_events();
    struct stat st {};
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
    if (Index* index = current_index(st); index != nullptr && !index->names.contains(name_hash(name))) return {};
    return read_spellings(dir, name, index_to_fill(dir, st));
}

bool surely_absent(const std::string& dir, std::string_view name) {
    if (std::none_of(indexes.begin(), indexes.end(), [&](const auto& x) { return x->path == dir; })) return false;
    Index* index = index_of(dir);
    return index != nullptr && !index->names.contains(name_hash(name));
}

IndexFill::IndexFill(const std::string& dir) {
    take_events();
    struct stat st {};
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
    if (Index* index = index_to_fill(dir, st)) {
        set_ = &index->names;
        dev_ = st.st_dev;
        ino_ = st.st_ino;
    }
}

void IndexFill::drop() {
    if (set_ == nullptr) return;
    set_ = nullptr;
    const auto it =
        std::find_if(indexes.begin(), indexes.end(), [&](const auto& x) { return x->dev == dev_ && x->ino == ino_; });
    if (it != indexes.end()) dos::detail::drop(static_cast<std::size_t>(it - indexes.begin()), true);
}

void IndexFill::keep_listing(const PaddedPattern& pattern, std::vector<ListedName> names) {
    if (set_ == nullptr) return;
    const auto it =
        std::find_if(indexes.begin(), indexes.end(), [&](const auto& x) { return x->dev == dev_ && x->ino == ino_; });
    if (it == indexes.end()) return;
    sort_listed(names);
    add_listing(**it, pattern, std::move(names));
}

void IndexFill::add(std::string_view name) {
    if (set_ != nullptr) set_->add(name_hash(name));
}

}  // namespace dos::detail

namespace dos {

void watch_directories(bool on) { detail::watching = on; }

}  // namespace dos
