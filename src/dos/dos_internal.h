// Helpers shared by the DOS service files; not part of the public face.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dos::detail {

char to_upper(char c);
bool iequal(std::string_view a, std::string_view b);

// A DOS path taken apart: its drive and the host names of its components
// below the drive root, and the whole host path.
struct Resolved {
    int drive = 0;
    std::vector<std::string> components;
    std::string host;
};
std::optional<Resolved> resolve(std::string_view dos_path);

// Last component of a DOS path (after any drive and separator).
std::string_view last_component(std::string_view dos_path);

// The entry of `dir` named `name`, exactly or else ignoring case; nullopt
// when there is none.
std::optional<std::string> find_entry(const std::string& dir, const std::string& name);

}  // namespace dos::detail
