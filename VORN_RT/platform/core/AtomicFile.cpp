#include "VORN_RT/platform/core/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <system_error>

#include "VORN_RT/platform/core/Files.h"

EFReplaceError::EFReplaceError(const std::string& fileName, int errorCode)
    : EFCreateError(fileName, std::system_category().message(errorCode)), errorCode_(errorCode) {}

namespace {

// A name beside Target that no other writer picks at the same moment: the
// process id, a per-process counter and the clock.
std::string TemporaryName(const std::string& target, unsigned attempt) {
    static std::atomic<unsigned> counter{0};
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const unsigned long tag = static_cast<unsigned long>(now.tv_nsec) ^ (counter++ * 2654435761u) ^ attempt;
    return ExtractFilePath(target) + "." + ExtractFileName(target) + "." + std::to_string(::getpid()) + "." +
           std::to_string(tag % 1000000u) + ".tmp";
}

bool WriteAll(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

void SyncFolderOf(const std::string& file) {
    const std::string folder = ExtractFilePath(file);
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    // The rename is done either way; a folder that cannot be flushed (some
    // network file systems) loses only the durability, not the content.
    ::fsync(fd);
    ::close(fd);
}

// Writes Bytes into a new temporary file beside Target and flushes it; with
// Mode >= 0 the file gets exactly those bits. Returns its name; raises
// EFReplaceError naming Target, with nothing left behind, on failure.
std::string WriteTemporary(const std::string& target, std::string_view bytes, int mode) {
    std::string temp;
    int fd = -1;
    for (unsigned attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = TemporaryName(target, attempt);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) throw EFReplaceError(target, errno);
    const bool ok = WriteAll(fd, bytes) && (mode < 0 || ::fchmod(fd, static_cast<mode_t>(mode)) == 0) &&
                    ::fsync(fd) == 0;
    const int error = errno;
    if (::close(fd) != 0 && ok) {
        const int closeError = errno;
        ::unlink(temp.c_str());
        throw EFReplaceError(target, closeError);
    }
    if (!ok) {
        ::unlink(temp.c_str());
        throw EFReplaceError(target, error);
    }
    return temp;
}

}  // namespace

std::string ReplaceTarget(const std::string& fileName) {
    const std::string resolved = ResolveFileName(fileName);
    struct stat st;
    if (::lstat(resolved.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return resolved;
    char real[PATH_MAX];
    // A dangling link is replaced by the file itself, as a rename does.
    return ::realpath(resolved.c_str(), real) ? std::string(real) : resolved;
}

void ReplaceFileAtomically(const std::string& fileName, std::string_view bytes) {
    const std::string target = ReplaceTarget(fileName);
    struct stat st;
    const int mode = ::stat(target.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
    const std::string temp = WriteTemporary(target, bytes, mode);
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        throw EFReplaceError(target, error);
    }
    SyncFolderOf(target);
}

bool CreateFileOnce(const std::string& fileName, std::string_view bytes, mode_t mode) {
    struct stat st;
    if (::lstat(fileName.c_str(), &st) == 0) return false;
    const std::string temp = WriteTemporary(fileName, bytes, static_cast<int>(mode & 07777));
    // link, unlike rename, refuses an existing name: a backup that another
    // writer made in the meantime stays as it is.
    bool linked = ::link(temp.c_str(), fileName.c_str()) == 0;
    int error = errno;
    // File systems without hard links (FAT) still refuse an existing name
    // through rename's no-replace flag.
    if (!linked && (error == EPERM || error == EOPNOTSUPP || error == ENOSYS)) {
        linked = ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, fileName.c_str(), RENAME_NOREPLACE) == 0;
        error = errno;
    }
    ::unlink(temp.c_str());
    if (!linked && error == EEXIST) return false;
    if (!linked) throw EFReplaceError(fileName, error);
    SyncFolderOf(fileName);
    return true;
}
