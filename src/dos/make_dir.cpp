// DOS MD: one new directory.
#include <sys/stat.h>

#include "dos/dos.h"

namespace dos {

int make_dir(std::string_view dos_path, unsigned permissions) {
    const auto path = host_path(dos_path);
    return path && ::mkdir(path->c_str(), static_cast<mode_t>(permissions & 07777)) == 0 ? 0 : -1;
}

}  // namespace dos
