#include "VORN_RT/platform/core/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <set>
#include <system_error>

#include "VORN_RT/platform/core/Files.h"

EFReplaceError::EFReplaceError(const std::string& fileName, int errorCode)
    : EFCreateError(fileName, std::system_category().message(errorCode)), errorCode_(errorCode) {}

TAtomicFileSeams AtomicFileSeams;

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

// The temporary names this process has given out and not yet taken back:
// those of its own id that are not among them were left by a crash of an
// earlier process with the same id.
std::mutex g_livingMutex;
std::set<std::string> g_living;

void Living(const std::string& temp, bool alive) {
    const std::lock_guard<std::mutex> lock(g_livingMutex);
    if (alive)
        g_living.insert(temp);
    else
        g_living.erase(temp);
}

// The process id in a temporary name of Target's ("." NAME "." PID "." N
// ".tmp"), or 0 when Entry is no such name.
long TemporaryOwner(const std::string& entry, const std::string& name) {
    const std::string head = "." + name + ".", tail = ".tmp";
    if (entry.size() <= head.size() + tail.size() || entry.compare(0, head.size(), head) != 0 ||
        entry.compare(entry.size() - tail.size(), tail.size(), tail) != 0)
        return 0;
    const std::string middle = entry.substr(head.size(), entry.size() - head.size() - tail.size());
    const size_t dot = middle.find('.');
    if (dot == 0 || dot == std::string::npos || dot + 1 == middle.size() || dot > 9) return 0;
    for (size_t i = 0; i < middle.size(); ++i)
        if (i != dot && (middle[i] < '0' || middle[i] > '9')) return 0;
    return std::strtol(middle.substr(0, dot).c_str(), nullptr, 10);
}

// Removes what an interrupted write of Target left: its temporary files whose
// writer is gone. A writer still running keeps its file.
void RemoveLeftovers(const std::string& target) {
    const std::string folder = ExtractFilePath(target), name = ExtractFileName(target);
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return;
    const long self = ::getpid();
    while (const dirent* e = ::readdir(dir)) {
        const long owner = TemporaryOwner(e->d_name, name);
        if (owner <= 0) continue;
        const std::string full = folder + e->d_name;
        if (owner == self) {
            const std::lock_guard<std::mutex> lock(g_livingMutex);
            if (g_living.count(full)) continue;
        } else if (::kill(static_cast<pid_t>(owner), 0) == 0 || errno != ESRCH) {
            continue;
        }
        struct stat st;
        if (::lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(full.c_str());
    }
    ::closedir(dir);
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

// Gives the open file Owner where the process may, then Mode (negative: the
// bits it has). Linux clears the set-id bits on a change of owner, so the
// mode comes last; a set-id bit whose owner or group could not be kept is
// not handed to the writer's.
bool SetOwnerAndMode(int fd, TFileOwner owner, int mode) {
    const uid_t none = static_cast<uid_t>(-1);
    if (owner.Uid != none || owner.Gid != static_cast<gid_t>(-1)) {
        // A user who may not give the file away may still keep its group.
        if (::fchown(fd, owner.Uid, owner.Gid) != 0 && owner.Gid != static_cast<gid_t>(-1))
            ::fchown(fd, none, owner.Gid);
        struct stat st;
        if (::fstat(fd, &st) != 0) return false;
        if (mode >= 0 && owner.Uid != none && st.st_uid != owner.Uid) mode &= ~S_ISUID;
        if (mode >= 0 && owner.Gid != static_cast<gid_t>(-1) && st.st_gid != owner.Gid) mode &= ~S_ISGID;
    }
    return mode < 0 || ::fchmod(fd, static_cast<mode_t>(mode)) == 0;
}

// Where unnamed files can be given a name: through /proc's view of the
// process's descriptors.
bool CanNameUnnamedFiles() {
    static const bool can = ::access("/proc/self/fd", X_OK) == 0;
    return can && !AtomicFileSeams.NamedOnly;
}

// The content of a write: an open file, complete and flushed, either unnamed
// (Temp empty) or under the temporary name Temp. Closing it without a name
// leaves nothing behind.
class TPendingFile {
public:
    explicit TPendingFile(std::string target) : target_(std::move(target)) {}
    ~TPendingFile() {
        if (fd_ >= 0) ::close(fd_);
        Forget();
    }
    TPendingFile(const TPendingFile&) = delete;
    TPendingFile& operator=(const TPendingFile&) = delete;

    // Opens, writes, sets the owner and mode, flushes; EFReplaceError naming
    // the target on failure.
    void Write(std::string_view bytes, TFileOwner owner, int mode) {
        if (CanNameUnnamedFiles()) {
            const std::string folder = ExtractFilePath(target_);
            fd_ = ::open(folder.empty() ? "." : folder.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666);
            // File systems without unnamed files refuse with one of these;
            // anything else is the folder's own failure.
            if (fd_ < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) Fail(errno);
        }
        for (unsigned attempt = 0; fd_ < 0 && attempt < 100; ++attempt) {
            temp_ = TemporaryName(target_, attempt);
            fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ >= 0) Living(temp_, true);
            if (fd_ < 0) temp_.clear();
            if (fd_ < 0 && errno != EEXIST) break;
        }
        if (fd_ < 0) Fail(errno);
        if (!WriteAll(fd_, bytes) || !SetOwnerAndMode(fd_, owner, mode) || ::fsync(fd_) != 0) Fail(errno);
        if (AtomicFileSeams.Reached) AtomicFileSeams.Reached(target_, false);
    }

    // Names the unnamed file Name; false with errno set when that fails
    // (EEXIST when the name is taken).
    bool LinkUnnamed(const std::string& name) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
    }

    // The complete content under its temporary name, for a rename.
    const std::string& Named() {
        if (temp_.empty()) {
            for (unsigned attempt = 0; temp_.empty() && attempt < 100; ++attempt) {
                const std::string name = TemporaryName(target_, attempt);
                Living(name, true);
                if (LinkUnnamed(name)) {
                    temp_ = name;
                } else {
                    const int error = errno;
                    Living(name, false);
                    if (error != EEXIST) Fail(error);
                }
            }
            if (temp_.empty()) Fail(EEXIST);
        }
        if (AtomicFileSeams.Reached) AtomicFileSeams.Reached(target_, true);
        return temp_;
    }

    bool Unnamed() const { return temp_.empty(); }

    // Removes the temporary name; the content lives on under any other name
    // it was linked to.
    void Forget() {
        if (temp_.empty()) return;
        ::unlink(temp_.c_str());
        Living(temp_, false);
        temp_.clear();
    }
    // The temporary name has been renamed away: nothing of it to remove.
    void Released() {
        Living(temp_, false);
        temp_.clear();
    }

    [[noreturn]] void Fail(int error) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        Forget();
        throw EFReplaceError(target_, error);
    }

private:
    std::string target_, temp_;
    int fd_ = -1;
};

}  // namespace

void IgnoreFileSizeSignal() { ::signal(SIGXFSZ, SIG_IGN); }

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
    RemoveLeftovers(target);
    struct stat st;
    const bool exists = ::stat(target.c_str(), &st) == 0;
    TPendingFile file(target);
    file.Write(bytes, exists ? TFileOwner{st.st_uid, st.st_gid} : TFileOwner{},
               exists ? static_cast<int>(st.st_mode & 07777) : -1);
    const std::string& temp = file.Named();
    if (::rename(temp.c_str(), target.c_str()) != 0) file.Fail(errno);
    file.Released();
    SyncFolderOf(target);
}

bool CreateFileOnce(const std::string& fileName, std::string_view bytes, mode_t mode, TFileOwner owner) {
    struct stat st;
    if (::lstat(fileName.c_str(), &st) == 0) return false;
    RemoveLeftovers(fileName);
    TPendingFile file(fileName);
    file.Write(bytes, owner, static_cast<int>(mode & 07777));
    bool linked = false;
    int error = 0;
    if (file.Unnamed()) {
        // linkat refuses an existing name: a backup that another writer made
        // in the meantime stays as it is.
        linked = file.LinkUnnamed(fileName);
        error = errno;
    } else {
        const std::string& temp = file.Named();
        linked = ::link(temp.c_str(), fileName.c_str()) == 0;
        error = errno;
        // File systems without hard links (FAT) still refuse an existing
        // name through rename's no-replace flag.
        if (!linked && (error == EPERM || error == EOPNOTSUPP || error == ENOSYS)) {
            linked = ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, fileName.c_str(), RENAME_NOREPLACE) == 0;
            error = errno;
            if (linked) file.Released();
        }
    }
    file.Forget();
    if (!linked && error == EEXIST) return false;
    if (!linked) file.Fail(error);
    SyncFolderOf(fileName);
    return true;
}
