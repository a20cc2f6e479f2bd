// Paths as the host writes them: typed by a Linux user at a prompt, they
// name the host file as typed, before any DOS lookup; and a host directory
// written as the DOS path of the drive that holds it.
#include "dos/dos.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace dos {

namespace {

std::optional<std::string> home_directory() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return std::string(home);
    if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr && *pw->pw_dir != '\0')
        return std::string(pw->pw_dir);
    return std::nullopt;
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

bool is_host_path(std::string_view path) { return path.starts_with('/') || path.starts_with("~/"); }

std::optional<std::string> typed_host_path(std::string_view path) {
    if (!is_host_path(path) || path.size() > MAX_PATH || path.find('\0') != std::string_view::npos)
        return std::nullopt;
    if (path.front() == '/') return std::string(path);
    const auto home = home_directory();
    if (!home) return std::nullopt;
    std::string out = *home;
    if (out.back() != '/') out += '/';
    out.append(path.substr(2));
    return out;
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
