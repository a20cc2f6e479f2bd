// Helpers shared by the DOS service files; not part of the public face.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// Services no other folder calls (dos.h says what each family does).
constexpr std::size_t MAX_PATH = 260;  // longer DOS paths are refused
bool drive_exists(int drive);          // drive 0 = A
bool wildcard_match(std::string_view pattern, std::string_view name);
bool is_83_name(std::string_view name);
int serial_open(int port_index);  // 0 or -1; serial_send opens the port itself
int stop_requested();             // the signal request_stop was given, or 0
void clear_stop();
bool is_leap_year(int year);

}  // namespace dos

namespace dos::detail {

// dir + "/" + name, without doubling a "/" that ends dir.
std::string join(const std::string& dir, std::string_view name);

// A DOS path taken apart: its drive and the host names of its components
// below the drive root, and the whole host path. A host path typed as such
// has no drive (-1) and no components.
struct Resolved {
    int drive = 0;
    std::vector<std::string> components;
    std::string host;
};
// What the last component of a path is to be. Among the names that differ
// only in case the one of that kind is taken (the exact spelling first,
// then the one in small letters, in capitals, with a capital first, then
// the others in name order), so that a name the directory search listed
// opens the regular file it saw; the components on the way must be
// directories.
enum class Want { ANY, FILE, DIRECTORY };
std::optional<Resolved> resolve(std::string_view dos_path, Want last = Want::FILE);

// Last component of a DOS path (after any drive and separator).
std::string_view last_component(std::string_view dos_path);

// The entry of `dir` named `name`, exactly or else ignoring case; nullopt
// when there is none.
std::optional<std::string> find_entry(const std::string& dir, const std::string& name, Want want = Want::ANY);

// The home directory of a user's password entry (this process's user, or
// the one named); nullopt when there is none or it is empty.
std::optional<std::string> own_home();
// $HOME, else the home of the user's password entry.
std::optional<std::string> home_directory();
std::optional<std::string> home_of(const std::string& user);

// A regular file this process may run.
bool is_executable(const std::string& path);
// The directories of PATH in order, empty entries left out; a default
// list when PATH is not set.
std::vector<std::string> path_dirs();

// The entries of the host directory `dir` equal to `name` ignoring case, in
// name order. A name the directory holds in no case is mostly answered
// without reading it (name_index.cpp says how).
std::vector<std::string> spellings(const std::string& dir, std::string_view name);
// True when the watch of the host directory vouches that it holds the name
// in no case; false when it may, or when nothing is watched there (known
// without a call for a directory never indexed).
bool surely_absent(const std::string& dir, std::string_view name);
// The index of a directory filled from a whole read of it made for another
// purpose (the directory search), so that the notes written next need no
// read of their own: made once the directory is open, before its entries
// are read, then given every name read; dropped when the read fails.
struct NameSet;
// A search pattern as its 8 + 3 blank-padded capitals, "?" for any.
using PaddedPattern = std::array<char, 11>;
// An 8.3 name the padded pattern matches (find.cpp).
bool matches_pattern(const PaddedPattern& pattern, std::string_view name);
// A name a whole read found for a pattern: known to be a regular file
// (the directory said so), or to be looked at on every listing (a link).
struct ListedName {
    std::string name;
    bool regular = false;
};
class IndexFill {
public:
    explicit IndexFill(const std::string& dir);
    void add(std::string_view name);
    void drop();
    // The read is whole: what it found for the pattern is kept with the
    // index, so that the next search for it needs no read while the watch
    // tells what came and went.
    void keep_listing(const PaddedPattern& pattern, std::vector<ListedName> names);

private:
    dev_t dev_ = 0;
    ino_t ino_ = 0;
    NameSet* set_ = nullptr;
};
// The regular files of a watched directory whose names the pattern
// matches, every spelling, from a listing kept by an earlier search and
// brought up to date from the watch's events; nullopt when there is none
// to trust (no watch, the watch lost, its queue overflowed, the directory
// changed in a way no event told).
std::optional<std::vector<std::string>> listed_files(const std::string& dir, const PaddedPattern& pattern);
// Directories read so far to match a name ignoring case (tests and benchmarks).
std::size_t directory_reads();
// Directories read whole for a directory search so far (tests and benchmarks).
std::size_t directory_scans();

// Writes all of data to fd; false on a failure (errno says why) or when
// the program is to end. A pipe whose reader has gone gives EPIPE instead
// of killing the program with SIGPIPE.
bool write_all(int fd, const char* data, std::size_t size, bool is_pipe);

// An exclusive flock on fd, waited for at most wait_ms; false when it was
// not had (errno EWOULDBLOCK). True at once where the file system has no locks.
bool lock_fd(int fd, int wait_ms);

// The folder for temporary files: $TMPDIR, else /tmp.
std::string temp_dir();

// True when an interrupted call may be retried: the error is EINTR and no
// signal has asked the program to end.
bool retry(int error);

// In a forked child: runs the printer command as its own child and stays
// its parent, and the parent of whatever it leaves behind, until all of
// them have ended (exiting with the command's code); SIGTERM ends them all.
[[noreturn]] void keep_printer(const char* program, char* const argv[]);

}  // namespace dos::detail
