#pragma once
// A piece of a test run in a forked child: as another user (the tests run as
// root, and a case of another owner needs one that is not), under limits or
// with signal dispositions the test process itself must not take, or to be
// killed part-way.
#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

inline constexpr uid_t kOtherUser = 65534;  // nobody

inline bool RunningAsRoot() { return ::geteuid() == 0; }

// Runs Body in a child, as kOtherUser (no supplementary groups) when AsOther;
// its standard error goes into Errors when that is given. Body's result is
// the exit status. Returns the wait status.
inline int RunInChild(const std::function<int()>& body, bool asOther = false, const std::string& errors = "") {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (!errors.empty()) {
            const int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || ::dup2(fd, 2) < 0) ::_exit(120);
        }
        if (asOther && (::setgroups(0, nullptr) != 0 || ::setresgid(kOtherUser, kOtherUser, kOtherUser) != 0 ||
                        ::setresuid(kOtherUser, kOtherUser, kOtherUser) != 0))
            ::_exit(121);
        int code = 122;
        try {
            code = body();
        } catch (...) {
        }
        ::_exit(code);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return status;
}

// The wait status as the test reads it: "exit N" or "signal N".
inline std::string ChildEnd(int status) {
    if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(status);
}
