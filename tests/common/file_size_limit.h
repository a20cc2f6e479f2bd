// A file size limit for the test's process: writes past it fail with EFBIG,
// as on a full disk. Restored (and SIGXFSZ with it) when it goes out of scope.
#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <cstddef>

namespace test_files {

class FileSizeLimit {
public:
    explicit FileSizeLimit(std::size_t bytes) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &old_action_);
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit small = saved_;
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        sigaction(SIGXFSZ, &old_action_, nullptr);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    struct sigaction old_action_ {};
};

}  // namespace test_files
