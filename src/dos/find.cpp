// Directory search over 8.3 names with DOS wildcards.
#include "dos/dos.h"
#include "dos/dos_internal.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace dos {
namespace {

using Padded = std::array<char, 11>;  // 8 name + 3 extension, blank-padded

bool valid_83_char(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
        case '!':
        case '#':
        case '$':
        case '%':
        case '&':
        case '\'':
        case '(':
        case ')':
        case '-':
        case '@':
        case '^':
        case '_':
        case '`':
        case '{':
        case '}':
        case '~': return true;
        default: return false;
    }
}

// A name already known to be 8.3 in its padded, capitalised form.
Padded pad_name(std::string_view name) {
    Padded p;
    p.fill(' ');
    std::size_t dot = name.find('.');
    std::string_view base = name.substr(0, dot);
    for (std::size_t i = 0; i < base.size() && i < 8; ++i) p[i] = to_upper(base[i]);
    if (dot != std::string_view::npos) {
        std::string_view ext = name.substr(dot + 1);
        for (std::size_t i = 0; i < ext.size() && i < 3; ++i) p[8 + i] = to_upper(ext[i]);
    }
    return p;
}

// A pattern in padded form: "*" fills the rest of its field with "?";
// characters beyond a field's width are dropped, as DOS does.
Padded pad_pattern(std::string_view pattern) {
    Padded p;
    p.fill(' ');
    auto fill = [&p](std::string_view part, std::size_t start, std::size_t width) {
        for (std::size_t i = 0; i < part.size() && i < width; ++i) {
            if (part[i] == '*') {
                for (std::size_t k = i; k < width; ++k) p[start + k] = '?';
                return;
            }
            p[start + i] = to_upper(part[i]);
        }
    };
    std::size_t dot = pattern.find('.');
    fill(pattern.substr(0, dot), 0, 8);
    if (dot != std::string_view::npos) {
        std::string_view ext = pattern.substr(dot + 1);
        ext = ext.substr(0, ext.find('.'));
        fill(ext, 8, 3);
    }
    return p;
}

bool match_padded(const Padded& pattern, const Padded& name) {
    for (std::size_t i = 0; i < pattern.size(); ++i)
        if (pattern[i] != '?' && pattern[i] != name[i]) return false;
    return true;
}

}  // namespace

bool is_83_name(std::string_view name) {
    std::size_t dot = name.find('.');
    std::string_view base = name.substr(0, dot);
    if (base.empty() || base.size() > 8) return false;
    if (!std::all_of(base.begin(), base.end(), [](char c) { return valid_83_char(static_cast<unsigned char>(c)); }))
        return false;
    if (dot == std::string_view::npos) return true;
    std::string_view ext = name.substr(dot + 1);
    if (ext.empty() || ext.size() > 3) return false;
    return std::all_of(ext.begin(), ext.end(), [](char c) { return valid_83_char(static_cast<unsigned char>(c)); });
}

bool wildcard_match(std::string_view pattern, std::string_view name) {
    if (!is_83_name(name)) return false;
    return match_padded(pad_pattern(pattern), pad_name(name));
}

namespace detail {

bool matches_pattern(const PaddedPattern& pattern, std::string_view name) {
    return is_83_name(name) && match_padded(pattern, pad_name(name));
}

}  // namespace detail

namespace {

std::size_t scans = 0;

// Whether a listing the watch keeps may answer the search instead of a read.
enum class Listing { USE, NONE };

// Calls fn(host path, name) for each name of the listing the watch keeps of
// the directory for the pattern; false when it keeps none. path holds the
// directory and its "/".
template <typename Fn>
bool each_listed(const std::string& dir, const Padded& pat, std::string& path, Fn& fn) {
    const auto listed = detail::listed_files(dir, pat);
    if (!listed) return false;
    const std::size_t dir_len = path.size();
    for (const std::string& n : *listed) {
        path.resize(dir_len);
        path += n;
        fn(path, n);
    }
    return true;
}

// Calls fn(host path, name) for each regular file of the pattern's
// directory whose 8.3 name matches, every spelling of a name; false when
// the directory cannot be read.
template <typename Fn>
bool each_match(std::string_view dos_pattern, Fn fn, Listing listing = Listing::NONE) {
    if (dos_pattern.size() > MAX_PATH) return false;
    std::string_view pattern = detail::last_component(dos_pattern);
    std::string_view dir_part = dos_pattern.substr(0, dos_pattern.size() - pattern.size());
    if (pattern.empty()) return false;
    auto resolved = detail::resolve(dir_part, detail::Want::DIRECTORY);
    if (!resolved) return false;
    const std::string* dir = &resolved->host;
    const Padded pat = pad_pattern(pattern);
    std::string path = *dir;
    if (path.back() != '/') path += '/';
    const std::size_t dir_len = path.size();
    if (listing == Listing::USE && each_listed(*dir, pat, path, fn)) return true;
    DIR* d = opendir(dir->c_str());
    if (d == nullptr) return false;
    ++scans;
    detail::IndexFill index(*dir);

    // One pass over the directory: the cheap name tests come first, so only
    // matching names cost a stat (when the directory does not tell the type).
    std::vector<detail::ListedName> kept;
    bool whole = true;
    for (;;) {
        errno = 0;
        const dirent* e = readdir(d);
        if (e == nullptr) {
            if (errno != 0) {
                index.drop();  // a part unread: the index would miss names
                whole = false;
            }
            break;
        }
        std::string_view n = e->d_name;
        index.add(n);
        if (!is_83_name(n)) continue;
        if (!match_padded(pat, pad_name(n))) continue;
        path.resize(dir_len);
        path += n;
        bool regular = e->d_type == DT_REG;
        const bool looked_at = e->d_type == DT_UNKNOWN || e->d_type == DT_LNK;
        if (looked_at) {
            struct stat st {};
            regular = stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
        }
        // A link is looked at again on every listing: its target may change without an event here.
        if (listing == Listing::USE && (regular || looked_at)) kept.push_back({std::string(n), !looked_at});
        if (regular) fn(path, n);
    }
    closedir(d);
    if (listing == Listing::USE && whole) index.keep_listing(pat, std::move(kept));
    return true;
}

}  // namespace

int find_first(std::string_view dos_pattern, FindState& state, std::string& name) {
    state = FindState{};
    name.clear();
    if (!each_match(
            dos_pattern, [&state](const std::string&, std::string_view n) { state.names.push_back(upper_case(n)); },
            Listing::USE))
        return -1;
    std::sort(state.names.begin(), state.names.end());
    // Names differing only in case are one name to a DOS program.
    state.names.erase(std::unique(state.names.begin(), state.names.end()), state.names.end());
    return find_next(state, name);
}

std::optional<FileId> file_id(std::string_view dos_path) {
    auto r = detail::resolve(dos_path, detail::Want::FILE);
    struct stat st {};
    if (!r || stat(r->host.c_str(), &st) != 0) return std::nullopt;
    return FileId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

std::vector<FileId> file_ids(std::string_view dos_pattern) {
    std::vector<FileId> ids;
    each_match(dos_pattern, [&ids](const std::string& path, std::string_view) {
        struct stat st {};
        if (stat(path.c_str(), &st) == 0)
            ids.push_back({static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)});
    });
    return ids;
}

namespace detail {
std::size_t directory_scans() { return scans; }
}  // namespace detail

int find_next(FindState& state, std::string& name) {
    if (state.next >= state.names.size()) return -1;
    name = state.names[state.next++];
    return 0;
}

}  // namespace dos
