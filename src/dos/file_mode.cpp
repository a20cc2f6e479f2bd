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

bool replace_file(std::string_view dos_path, std::string_view tmp, const std::vector<std::string_view>& parts,
                  const std::function<void()>& before_rename) {
    remove_file(tmp);
    auto out = open_file(tmp, Mode::WRITE, Content::BINARY);
    if (!out) return false;
    bool ok = true;
    for (std::string_view part : parts) ok = ok && write_bytes(*out, part.data(), part.size());
    ok = close_file(std::move(out)) && ok;  // on the disk before it takes the old file's place
    if (ok && file_exists(dos_path)) ok = copy_mode_and_owner(dos_path, tmp) == 0;
    if (ok && before_rename) before_rename();
    if (!ok || rename_file(tmp, dos_path) != 0) {
        remove_file(tmp);
        return false;
    }
    return true;
}

}  // namespace dos
