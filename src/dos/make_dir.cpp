// DOS MD: one new directory.
#include <sys/stat.h>

#include "dos/dos.h"

namespace dos {

int make_dir(std::string_view dos_path) {
    const auto path = host_path(dos_path);
    return path && ::mkdir(path->c_str(), 0777) == 0 ? 0 : -1;
}

}  // namespace dos
