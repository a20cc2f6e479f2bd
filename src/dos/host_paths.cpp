// Paths as the host writes them: typed by a Linux user at a prompt, they
// name the host file as typed, before any DOS lookup; and a host directory
// written as the DOS path of the drive that holds it.
#include "dos/dos.h"
#include "dos/dos_internal.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace dos {

namespace detail {

namespace {

// The home directory of a password entry looked up by get (getpwuid_r or
// getpwnam_r), with a buffer that grows while the entry does not fit.
template <class Get>
std::optional<std::string> entry_home(const Get& get) {
    std::vector<char> buffer(1024);
    for (;;) {
        passwd entry{};
        passwd* found = nullptr;
        const int error = get(entry, buffer, found);
        if (error == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 4);
            continue;
        }
        if (error != 0 || found == nullptr || found->pw_dir == nullptr || *found->pw_dir == '\0') return std::nullopt;
        return std::string(found->pw_dir);
    }
}

}  // namespace

std::optional<std::string> own_home() {
    return entry_home([](passwd& entry, std::vector<char>& buffer, passwd*& found) {
        return getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found);
    });
}

std::optional<std::string> home_of(const std::string& user) {
    return entry_home([&user](passwd& entry, std::vector<char>& buffer, passwd*& found) {
        return getpwnam_r(user.c_str(), &entry, buffer.data(), buffer.size(), &found);
    });
}

std::optional<std::string> home_directory() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return std::string(home);
    return own_home();
}

}  // namespace detail

namespace {

// The home directory a path begins with: "~/" the user's own, "~name/"
// that user's; with the rest of the path after its "/". A name the system
// does not know leaves the path a DOS one (DOS names may hold a "~").
struct TildeHome {
    std::optional<std::string> home;
    std::string_view rest;
};
std::optional<TildeHome> tilde_home(std::string_view path) {
    if (!path.starts_with('~')) return std::nullopt;
    const std::size_t slash = path.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view user = path.substr(1, slash - 1);
    if (user.empty()) return TildeHome{detail::home_directory(), path.substr(2)};
    if (user.starts_with('-')) return std::nullopt;
    for (const char c : user)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) return std::nullopt;
    auto home = detail::home_of(std::string(user));
    if (!home) return std::nullopt;
    return TildeHome{std::move(home), path.substr(slash + 1)};
}

// The path below root, when root holds it ("" for root itself).
std::optional<std::string> below(const std::string& path, std::string root) {
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    if (root == "/") return path.substr(1);
    if (path.compare(0, root.size(), root) != 0) return std::nullopt;
    if (path.size() == root.size()) return std::string();
    if (path[root.size()] != '/') return std::nullopt;
    return path.substr(root.size() + 1);
}

}  // namespace

bool is_host_path(std::string_view path) {
    return path.starts_with('/') || path.starts_with("~/") || (path.starts_with('~') && tilde_home(path));
}

std::optional<std::string> typed_host_path(std::string_view path) {
    if (path.size() > MAX_PATH || path.find('\0') != std::string_view::npos) return std::nullopt;
    if (path.starts_with('/')) return std::string(path);
    // A "~" path is a host one exactly when its home is found: one look-up.
    const auto tilde = tilde_home(path);
    if (!tilde || !tilde->home) return std::nullopt;
    std::string out = *tilde->home;
    if (out.back() != '/') out += '/';
    out.append(tilde->rest);
    return out;
}

int host_dir_error(const std::string& host_dir) {
    struct stat st {};
    if (::stat(host_dir.c_str(), &st) != 0) {
        const int error = errno;
        // Missing where it could not be made: the directory that would hold it says why.
        std::string parent = host_dir;
        while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
        parent = parent.substr(0, parent.find_last_of('/') + 1);
        if (error == ENOENT && !parent.empty() && ::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
            ::access(parent.c_str(), W_OK) != 0)
            return errno;
        return error;
    }
    if (!S_ISDIR(st.st_mode)) return ENOTDIR;
    if (::access(host_dir.c_str(), R_OK | W_OK | X_OK) != 0) return errno;
    return 0;
}

std::optional<std::string> dos_path_of(std::string_view host_dir) {
    const auto typed = typed_host_path(host_dir);
    if (!typed) return std::nullopt;
    std::string path = std::filesystem::path(*typed).lexically_normal().string();
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // The drive whose root holds it, the longest root first; a root is
    // also tried as the host resolves it (a link to the home directory).
    int best = -1;
    std::string rest;
    std::size_t best_length = 0;
    for (int drive = 0; drive < 26; ++drive) {
        const auto root = drive_root(drive);
        if (!root) continue;
        std::vector<std::string> roots{*root};
        if (char* real = realpath(root->c_str(), nullptr)) {
            roots.emplace_back(real);
            std::free(real);
        }
        for (const auto& r : roots) {
            const auto part = below(path, r);
            if (part && (best < 0 || r.size() > best_length)) {
                best = drive;
                best_length = r.size();
                rest = *part;
            }
        }
    }
    if (best < 0 || rest.find('\\') != std::string::npos) return std::nullopt;
    std::string out{static_cast<char>('A' + best), ':', '\\'};
    for (char c : rest) out.push_back(c == '/' ? '\\' : c);
    return out;
}

}  // namespace dos
