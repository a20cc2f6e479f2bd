// Drive letters mapped to host directories, each with its own current
// directory, and DOS paths resolved against them.
#include "dos/dos.h"
#include "dos/dos_internal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace dos {

bool same_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (to_upper(a[i]) != to_upper(b[i])) return false;
    return true;
}

std::string upper_case(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = to_upper(c);
    return out;
}

namespace detail {

std::string join(const std::string& dir, std::string_view name) {
    std::string path = dir;
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
    return path;
}

}  // namespace detail

namespace {

constexpr int DRIVES = 26;

struct Drive {
    std::optional<std::string> root;  // host directory, no trailing slash except "/"
    std::vector<std::string> cwd;     // host names below the root
};

std::array<Drive, DRIVES> drives;
int current_drive = 2;

// Where the program was started, for the names typed relative to it: the
// drive that held the working directory and its directory then (-1: no
// drive held it), and the host folder itself ("" before init).
struct Start {
    int drive = -1;
    std::vector<std::string> cwd;
    std::string host;
};
Start start;

std::string clean_root(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

// The root as the working directory would spell it (symbolic links
// resolved), for matching the start-up directory.
std::string canonical(const std::string& dir) {
    char* real = realpath(dir.c_str(), nullptr);
    if (real == nullptr) return dir;
    std::string out = real;
    std::free(real);
    return out;
}

bool is_sep(char c) { return c == '\\' || c == '/'; }

bool valid_drive(int drive) { return drive >= 0 && drive < DRIVES && drives[drive].root.has_value(); }

}  // namespace

namespace {

// The drive settings of the environment: KIVEL_DRIVE_<L>, else C: the home
// directory and Z: the host's root.
void read_drive_settings() {
    for (auto& d : drives) d = Drive{};
    for (int i = 0; i < DRIVES; ++i) {
        std::string var = "KIVEL_DRIVE_";
        var += static_cast<char>('A' + i);
        const char* value = std::getenv(var.c_str());
        if (value != nullptr) {
            if (*value != '\0') drives[i].root = clean_root(value);
        } else if (i == 2) {
            // Without HOME, the home of the user's password entry.
            if (const auto home = detail::home_directory()) drives[i].root = clean_root(*home);
        } else if (i == 25) {
            drives[i].root = "/";
        }
    }
}

// The drive whose root holds the host directory, the longest root, and the
// length of that root; -1 for none.
std::pair<int, std::size_t> drive_holding(const std::string& wd) {
    int found = -1;
    std::size_t best = 0;
    for (int i = 0; i < DRIVES && !wd.empty(); ++i) {
        if (!drives[i].root) continue;
        std::string root = canonical(*drives[i].root);
        const bool holds = root == "/" || (wd.compare(0, root.size(), root) == 0 &&
                                           (wd.size() == root.size() || wd[root.size()] == '/'));
        if (holds && (found < 0 || root.size() > best)) {
            found = i;
            best = root.size();
        }
    }
    return {found, best};
}

std::vector<std::string> components(std::string_view rest) {
    std::vector<std::string> comps;
    std::size_t pos = 0;
    while (pos < rest.size()) {
        std::size_t next = rest.find('/', pos);
        if (next == std::string_view::npos) next = rest.size();
        if (next > pos) comps.emplace_back(rest.substr(pos, next - pos));
        pos = next + 1;
    }
    return comps;
}

}  // namespace

void init() {
    read_drive_settings();
    // The current drive is the one whose root holds the working directory;
    // the longest root wins.
    std::string wd;
    if (char* p = getcwd(nullptr, 0)) {
        wd = p;
        std::free(p);
    }
    start = Start{-1, {}, wd};
    const auto [holder, root_length] = drive_holding(wd);
    current_drive = holder;
    if (current_drive >= 0) {
        drives[current_drive].cwd = components(std::string_view(wd).substr(root_length == 1 ? 1 : root_length));
        start.drive = current_drive;
        start.cwd = drives[current_drive].cwd;
        return;
    }
    for (int i = 0; i < DRIVES; ++i) {
        if (drives[i].root) {
            current_drive = i;
            return;
        }
    }
    current_drive = 2;  // no drive at all: C: is current but does not exist
}

void set_drive_root(int drive, std::optional<std::string> host_dir) {
    if (drive < 0 || drive >= DRIVES) return;
    if (host_dir && host_dir->empty()) host_dir.reset();
    drives[drive].root = host_dir ? std::optional<std::string>(clean_root(*host_dir)) : std::nullopt;
    drives[drive].cwd.clear();
}

bool drive_exists(int drive) { return valid_drive(drive); }

std::optional<std::string> drive_root(int drive) {
    if (!valid_drive(drive)) return std::nullopt;
    return drives[drive].root;
}

int get_drive() { return current_drive; }

int select_drive(int drive) {
    if (!valid_drive(drive)) return -1;
    current_drive = drive;
    return 0;
}

std::string get_dir(int drive) {
    if (drive < 0) drive = current_drive;
    if (!valid_drive(drive)) return "";
    std::string out;
    for (const auto& c : drives[drive].cwd) {
        if (!out.empty()) out += '\\';
        out += c;
    }
    return out;
}

namespace detail {

namespace {

enum class Kind { NONE, FILE, DIRECTORY, OTHER };

// What a directory entry is, links followed (a dangling link is OTHER).
// The entry itself is looked at first: a missing name, the usual answer
// for a spelling tried, costs one call, and only a link a second.
Kind kind_of(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return Kind::NONE;
    if (S_ISLNK(st.st_mode) && stat(path.c_str(), &st) != 0) return Kind::OTHER;
    if (S_ISREG(st.st_mode)) return Kind::FILE;
    if (S_ISDIR(st.st_mode)) return Kind::DIRECTORY;
    return Kind::OTHER;
}

bool fits(Kind kind, Want want) {
    switch (want) {
        case Want::ANY: return kind != Kind::NONE;
        case Want::FILE: return kind == Kind::FILE;
        case Want::DIRECTORY: return kind == Kind::DIRECTORY;
    }
    return false;
}

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The spellings of a name found in a directory, kept while the directory is
// unchanged: the drive root may hold thousands of entries, and every note
// opened under C:\NOTES\ looks up NOTES there. A remembered spelling is
// checked on the disk before it is used, so a stale one is never taken.
struct Spellings {
    dev_t dev = 0;
    ino_t ino = 0;
    timespec mtime{};
    std::vector<std::string> names;  // in name order
};
constexpr std::size_t REMEMBERED_MAX = 256;
std::map<std::pair<std::string, std::string>, Spellings> remembered;

bool same_directory(const Spellings& s, const struct stat& st) {
    return s.dev == st.st_dev && s.ino == st.st_ino && s.mtime.tv_sec == st.st_mtim.tv_sec &&
           s.mtime.tv_nsec == st.st_mtim.tv_nsec;
}

struct Entry {
    std::string name;
    Kind kind = Kind::NONE;
};

// The entry of dir for name: the first spelling that is what is wanted of
// the exact one, the one in small letters ("notes": host names are mostly
// small), the one in capitals (KIVEL.CAT, as a DOS copy leaves it), the one
// with a capital first ("Notes", as desktops name folders), each one stat,
// else of the others in name order, else whatever exists under that name.
// So the common spellings never cost a read of a crowded directory.
std::optional<Entry> lookup(const std::string& dir, const std::string& name, Want want) {
    const Kind exact = kind_of(join(dir, name));
    if (fits(exact, want)) return Entry{name, exact};
    // A name in no case there (every new note's): the watch says so at once.
    if (exact == Kind::NONE && surely_absent(dir, name)) return std::nullopt;
    const std::string small = lower(name);
    if (small != name) {
        const Kind k = kind_of(join(dir, small));
        if (fits(k, want)) return Entry{small, k};
    }
    std::string big = upper_case(name);
    std::string capital = small;
    if (!capital.empty()) capital[0] = to_upper(capital[0]);
    for (const std::string* other : {&big, &capital}) {
        if (*other == name || *other == small || (other == &capital && capital == big)) continue;
        const Kind k = kind_of(join(dir, *other));
        if (fits(k, want)) return Entry{*other, k};
    }

    struct stat dir_st {};
    if (stat(dir.c_str(), &dir_st) != 0 || !S_ISDIR(dir_st.st_mode)) {
        if (exact != Kind::NONE) return Entry{name, exact};
        return std::nullopt;
    }
    const auto key = std::make_pair(dir, upper_case(name));
    auto it = remembered.find(key);
    bool from_memory = it != remembered.end() && same_directory(it->second, dir_st);
    std::vector<std::string> names = from_memory ? it->second.names : spellings(dir, name);
    for (int pass = 0; pass < 2; ++pass) {
        std::optional<Entry> fallback;
        if (exact != Kind::NONE) fallback = Entry{name, exact};
        bool any_gone = false;
        for (const std::string& n : names) {
            if (n == name) continue;
            const Kind k = kind_of(join(dir, n));
            if (k == Kind::NONE) any_gone = true;
            if (fits(k, want)) {
                if (!from_memory) {
                    if (remembered.size() >= REMEMBERED_MAX) remembered.clear();
                    remembered[key] = Spellings{dir_st.st_dev, dir_st.st_ino, dir_st.st_mtim, names};
                }
                return Entry{n, k};
            }
            if (!fallback && k != Kind::NONE) fallback = Entry{n, k};
        }
        // What was remembered no longer holds: read the directory once.
        if (from_memory && (any_gone || names.empty())) {
            remembered.erase(key);
            names = spellings(dir, name);
            from_memory = false;
            continue;
        }
        return fallback;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> find_entry(const std::string& dir, const std::string& name, Want want) {
    auto e = lookup(dir, name, want);
    if (!e) return std::nullopt;
    return e->name;
}

std::string_view last_component(std::string_view dos_path) {
    if (dos_path.size() >= 2 && dos_path[1] == ':') dos_path.remove_prefix(2);
    std::size_t pos = dos_path.find_last_of("\\/");
    return pos == std::string_view::npos ? dos_path : dos_path.substr(pos + 1);
}

std::optional<Resolved> resolve(std::string_view dos_path, Want last_want) {
    if (dos_path.size() > MAX_PATH) return std::nullopt;
    if (dos_path.find('\0') != std::string_view::npos) return std::nullopt;
    // A host path is used as typed: no drive, no lookup.
    if (is_host_path(dos_path)) {
        auto host = typed_host_path(dos_path);
        if (!host) return std::nullopt;
        return Resolved{-1, {}, std::move(*host)};
    }
    Resolved r;
    r.drive = current_drive;
    if (dos_path.size() >= 2 && dos_path[1] == ':') {
        char l = to_upper(dos_path[0]);
        if (l < 'A' || l > 'Z') return std::nullopt;
        r.drive = l - 'A';
        dos_path.remove_prefix(2);
    }
    if (!valid_drive(r.drive)) return std::nullopt;
    const Drive& d = drives[r.drive];

    // Name the components first ("." and ".." are plain text on DOS), then
    // look each one up on the host.
    std::vector<std::string> names;
    if (dos_path.empty() || !is_sep(dos_path[0])) names = d.cwd;
    std::size_t pos = 0;
    while (pos <= dos_path.size()) {
        std::size_t next = pos;
        while (next < dos_path.size() && !is_sep(dos_path[next])) ++next;
        std::string_view comp = dos_path.substr(pos, next - pos);
        if (comp == "..") {
            if (!names.empty()) names.pop_back();
        } else if (!comp.empty() && comp != ".") {
            names.emplace_back(comp);
        }
        pos = next + 1;
    }

    std::string host = *d.root;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const bool last = i + 1 == names.size();
        auto found = lookup(host, names[i], last ? last_want : Want::DIRECTORY);
        if (!last && (!found || found->kind != Kind::DIRECTORY)) return std::nullopt;
        const std::string& name = found ? found->name : names[i];
        r.components.push_back(name);
        host = join(host, name);
    }
    r.host = host;
    return r;
}

}  // namespace detail

std::optional<std::string> host_path(std::string_view dos_path) {
    auto r = detail::resolve(dos_path);
    if (!r) return std::nullopt;
    return r->host;
}

std::optional<std::string> host_entry(const std::string& host_dir, std::string_view name) {
    auto found = detail::find_entry(host_dir, std::string(name), detail::Want::FILE);
    if (!found) return std::nullopt;
    return detail::join(host_dir, *found);
}

std::string in_start_folder(std::string_view name) {
    const bool relative =
        !name.empty() && !is_sep(name[0]) && !is_host_path(name) && !(name.size() >= 2 && name[1] == ':');
    if (!relative || start.host.empty()) return std::string(name);
    // On the drive that held it, as a DOS path: names there are looked up
    // ignoring case, as every DOS path is.
    if (valid_drive(start.drive)) {
        std::string path{static_cast<char>('A' + start.drive), ':', '\\'};
        bool plain = true;
        for (const std::string& c : start.cwd) {
            plain = plain && c.find('\\') == std::string::npos;
            path += c + '\\';
        }
        path += name;
        if (plain && path.size() <= MAX_PATH) return path;
    }
    std::string rest(name);
    std::replace(rest.begin(), rest.end(), '\\', '/');
    return detail::join(start.host, rest);
}

int change_dir(std::string_view path) {
    auto r = detail::resolve(path, detail::Want::DIRECTORY);
    if (!r || r->drive < 0) return -1;  // a host directory is no drive's
    struct stat st {};
    if (stat(r->host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return -1;
    drives[r->drive].cwd = std::move(r->components);
    return 0;
}

bool file_exists(std::string_view dos_path) {
    auto p = host_path(dos_path);
    struct stat st {};
    return p && stat(p->c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool dir_exists(std::string_view dos_path) {
    auto r = detail::resolve(dos_path, detail::Want::DIRECTORY);
    struct stat st {};
    return r && stat(r->host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool name_exists(std::string_view dos_path) {
    auto r = detail::resolve(dos_path, detail::Want::ANY);
    struct stat st {};
    return r && lstat(r->host.c_str(), &st) == 0;
}

int remove_file(std::string_view dos_path) {
    auto p = host_path(dos_path);
    if (!p) return -1;
    struct stat st {};
    if (lstat(p->c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
    return unlink(p->c_str()) == 0 ? 0 : -1;
}

int remove_every_spelling(std::string_view dos_path) {
    int removed = 0;
    while (remove_file(dos_path) == 0) ++removed;
    return removed;
}

namespace {

// Copies `from` into a new file beside `target` and renames it over
// `target`, for a target on another file system. `from` goes when done.
int copy_over(const std::string& from, const std::string& target) {
    const std::string tmp = target + ".kivel-" + std::to_string(getpid());
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return -1;
    int out = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0) {
        ::close(in);
        return -1;
    }
    bool ok = true;
    std::array<char, 16384> buf;
    for (;;) {
        ssize_t n = ::read(in, buf.data(), buf.size());
        if (n < 0 && detail::retry(errno)) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = detail::write_all(out, buf.data(), static_cast<std::size_t>(n), false);
        if (!ok) break;
    }
    ::close(in);
    ok = fsync(out) == 0 && ok;
    ok = ::close(out) == 0 && ok;
    if (!ok || std::rename(tmp.c_str(), target.c_str()) != 0) {
        unlink(tmp.c_str());
        return -1;
    }
    unlink(from.c_str());
    return 0;
}

}  // namespace

int rename_file(std::string_view from, std::string_view to) {
    auto a = host_path(from);
    auto b = host_path(to);
    if (!a || !b) return -1;
    // A link to a file kept elsewhere stays a link: the linked file is the
    // one replaced. A link to anything else is replaced itself.
    std::string target = *b;
    struct stat link {
    }, st{};
    if (lstat(b->c_str(), &link) == 0 && S_ISLNK(link.st_mode) && stat(b->c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        if (char* real = realpath(b->c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
    }
    if (std::rename(a->c_str(), target.c_str()) == 0) return 0;
    if (errno == EXDEV && target != *b) return copy_over(*a, target);
    return -1;
}

}  // namespace dos
