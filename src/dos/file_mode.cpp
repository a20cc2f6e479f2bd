// A file's permission bits and owner handed to the file written in its place.
#include "dos/dos.h"
#include "dos/dos_internal.h"

#include <sys/stat.h>
#include <unistd.h>

namespace dos {

int copy_mode_and_owner(std::string_view from, std::string_view to) {
    const auto a = host_path(from);
    const auto b = host_path(to);
    struct stat old {};
    if (!a || !b || stat(a->c_str(), &old) != 0) return -1;
    // Only the superuser may give a file away; a group of one's own is fine.
    if (chown(b->c_str(), old.st_uid, old.st_gid) != 0) (void)!chown(b->c_str(), static_cast<uid_t>(-1), old.st_gid);
    return chmod(b->c_str(), old.st_mode & 07777) == 0 ? 0 : -1;
}

}  // namespace dos
