#pragma once
// Makes every write past Limit bytes into a file fail with EFBIG (instead of
// raising the signal), as a full disk would, for as long as the object lives.
// The signal is ignored here as both programs ignore it at start
// (IgnoreFileSizeSignal); the tests that run the runtime's binary, or the
// font changer in a child, under a limit show that they do. Process-wide:
// only for tests that run alone in their process (each CTest test does).
#include <sys/resource.h>

#include <csignal>

class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t limit) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lower = saved_;
        lower.rlim_cur = limit;
        ::setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~TFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
};
