#pragma once
// Holds the process's file-size limit at `bytes` while alive, as a full disk would: a write past it
// fails (EFBIG) instead of raising SIGXFSZ, which is ignored meanwhile. Restores both when destroyed.
#include <signal.h>
#include <sys/resource.h>

#include <cstddef>

namespace KerfuzzTest {

class FileSizeLimit {
public:
    explicit FileSizeLimit(size_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        previous_ = signal(SIGXFSZ, SIG_IGN);
        rlimit small = old_;
        small.rlim_cur = bytes;
        active_ = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit() { Lift(); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    /// The limit took effect.
    bool Active() const { return active_; }
    /// Back to the limit before (also done when destroyed).
    void Lift() {
        if (!active_) return;
        setrlimit(RLIMIT_FSIZE, &old_);
        signal(SIGXFSZ, previous_);
        active_ = false;
    }

private:
    rlimit old_{};
    sighandler_t previous_ = SIG_DFL;
    bool active_ = false;
};

}  // namespace KerfuzzTest
