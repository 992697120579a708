#include "glyfix/GlyfixCore.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <thread>

#include "VORN_RT/platform/core/AtomicFile.h"

extern char** environ;

namespace {

// A runtime is a few megabytes; a file far beyond that is not one, and is not
// read into memory whole.
constexpr off_t kLargestRuntime = off_t(1) << 30;

void Trace(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

[[noreturn]] void Fatal(const std::string& file, int code) {
    throw EGlyfixFatal(file + ": " + std::system_category().message(code), code);
}

// Up to Limit bytes from Fd; false with errno set when it cannot be read.
bool ReadAll(int fd, std::string& out, size_t limit) {
    out.clear();
    char buffer[65536];
    while (out.size() < limit) {
        const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, limit - out.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        out.append(buffer, static_cast<size_t>(n));
    }
    return true;
}

// Up to Limit bytes of File; false with errno set when it cannot be opened
// or read.
bool ReadFile(const std::string& file, std::string& out, size_t limit) {
    out.clear();
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ReadAll(fd, out, limit);
    const int error = errno;
    ::close(fd);
    errno = error;
    return ok;
}

class TOpenFile {
public:
    explicit TOpenFile(int fd) : fd_(fd) {}
    ~TOpenFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    TOpenFile(const TOpenFile&) = delete;
    TOpenFile& operator=(const TOpenFile&) = delete;
    int Fd() const { return fd_; }

private:
    int fd_;
};

// The target opened for reading and writing, as a patch needs it, and read
// through that descriptor into Data (nothing when it is larger than any
// runtime); St is its status. A file that another writer changes meanwhile
// would be backed up and patched cut short or mixed: the length read and a
// second status must agree with the first, else EIO.
void ReadTarget(const std::string& file, std::string& data, struct stat& st) {
    const TOpenFile target(::open(file.c_str(), O_RDWR | O_CLOEXEC));
    if (target.Fd() < 0 || ::fstat(target.Fd(), &st) != 0) Fatal(file, errno);
    if (GlyfixReadSeam) GlyfixReadSeam(file, false);
    data.clear();
    if (st.st_size > kLargestRuntime) return;
    const size_t size = static_cast<size_t>(st.st_size);
    if (!ReadAll(target.Fd(), data, size + 1)) Fatal(file, errno);
    if (GlyfixReadSeam) GlyfixReadSeam(file, true);
    struct stat after;
    if (::fstat(target.Fd(), &after) != 0) Fatal(file, errno);
    if (data.size() != size || after.st_size != st.st_size || after.st_mtim.tv_sec != st.st_mtim.tv_sec ||
        after.st_mtim.tv_nsec != st.st_mtim.tv_nsec)
        Fatal(file, EIO);
}

// An existing Backup that CreateFileOnce left alone is the backup when it is
// a file or a link to one; a folder or a dangling link there can never
// become one, and patching on would leave no copy of the original.
void CheckKeptBackup(const std::string& backup) {
    struct stat st;
    const bool found = ::stat(backup.c_str(), &st) == 0;
    if (found && S_ISREG(st.st_mode)) return;
    Fatal(backup, found && S_ISDIR(st.st_mode) ? EISDIR : EEXIST);
}

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool IsElf(const std::string& data) { return data.compare(0, 4, "\x7f" "ELF") == 0; }

// The block of both fields lies inside the file, and its second field starts
// where the first one's room ends.
bool BlockFits(const std::string& data, size_t at) {
    return at <= data.size() && data.size() - at >= kGlyfixBlockSize &&
           data.compare(at + kGlyfixSecondMarkAt, 4, "\xff\xff\xff\xff") == 0;
}

}  // namespace

void (*GlyfixReadSeam)(const std::string& file, bool read) = nullptr;

void GlyfixGuarded(const std::function<void()>& step) {
    try {
        step();
    } catch (const EGlyfixFatal& e) {
        std::fprintf(stderr, "glyfix: %s\n", e.Message().c_str());
        std::fflush(stderr);
        std::exit(e.Code);
    }
}

std::vector<std::string> GlyfixTestPlayArguments() { return {"TestPlay", "ShowTitle", "Window"}; }

std::string GlyfixRoom(const std::string& name, size_t size) {
    size_t n = std::min(name.size(), size);
    // Never half a character: the bytes of one that does not fit go.
    while (n > 0 && n < name.size() && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
    std::string room = name.substr(0, n);
    while (!room.empty() && room.back() == ' ') room.pop_back();
    room.resize(size, '\0');
    return room;
}

size_t GlyfixFindSignature(const std::string& data, std::string signature) {
    const size_t from = kGlyfixSearchFrom - 1;
    if (data.size() <= from) return std::string::npos;
    size_t at = data.find(signature, from);
    if (at == std::string::npos) {
        // A signature taken from a runtime whose first field has another
        // length still finds one whose first field has length 9.
        signature[8] = 9;
        at = data.find(signature, from);
    }
    return at;
}

TGlyfixResult GLYFIXS(const TGlyfixTool& tool, const std::string& path, const std::string& font1,
                      const std::string& font2) {
    TGlyfixUser& user = *tool.User;
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        user.Message(kGlyfixNotFound, TGlyfixIcon::Error, TGlyfixButtons::Ok);
        return TGlyfixResult::NotFound;
    }
    // Behind a link: the backup goes beside the real file, and the link keeps
    // pointing at the patched one.
    const std::string file = ReplaceTarget(path);

    const std::string headerFile = tool.Folder + "/header.dat";
    std::string signature;
    if (!ReadFile(headerFile, signature, kGlyfixSignatureSize) && errno != ENOENT) Fatal(headerFile, errno);
    // A short signature would be padded with zero bytes, which match at some
    // unrelated place of any executable.
    if (signature.size() < kGlyfixSignatureSize) {
        user.Message(kGlyfixHeaderMissing, TGlyfixIcon::Error, TGlyfixButtons::Ok);
        return TGlyfixResult::Refused;
    }
    if (EndsWith(path, ".bak") || EndsWith(file, ".bak")) {
        user.Message(kGlyfixBackupTarget, TGlyfixIcon::Error, TGlyfixButtons::Ok);
        return TGlyfixResult::Refused;
    }

    std::string data;
    ReadTarget(file, data, st);
    const bool tooLarge = st.st_size > kLargestRuntime;
    Trace(path);
    Trace(std::to_string(data.size()));
    const std::string room1 = GlyfixRoom(font1, kGlyfixRoom1);
    const std::string room2 = GlyfixRoom(font2, kGlyfixRoom2);
    Trace(room1.c_str());
    Trace(room2.c_str());
    const size_t at = GlyfixFindSignature(data, signature);
    const size_t position = at == std::string::npos ? 0 : at + 1;  // 1-based, 0 for none
    Trace(std::to_string(position + kGlyfixRoom1At));
    if (tooLarge || !IsElf(data) || position == 0 || !BlockFits(data, at)) {
        user.Message(kGlyfixUnknown, TGlyfixIcon::Error, TGlyfixButtons::Ok);
        return TGlyfixResult::Refused;
    }

    try {
        // Complete before it appears, and never over an older backup.
        if (!CreateFileOnce(file + ".bak", data, st.st_mode & 07777, TFileOwner{st.st_uid, st.st_gid}))
            CheckKeptBackup(file + ".bak");
        data.replace(at + kGlyfixRoom1At, kGlyfixRoom1, room1);
        data.replace(at + kGlyfixRoom2At, kGlyfixRoom2, room2);
        // Renamed over the old file: an interruption leaves the old or the
        // new runtime, and a running runtime keeps its own copy.
        ReplaceFileAtomically(file, data);
    } catch (const EFReplaceError& e) {
        throw EGlyfixFatal(e.Message(), e.ErrorCode());
    }

    if (path != tool.Folder + "/vorn_rt.exe") {
        const bool yes = user.Message(std::string(kGlyfixFound) + std::to_string(position + kGlyfixRoom1At) + "\n" +
                                          kGlyfixAskTest,
                                      TGlyfixIcon::Information, TGlyfixButtons::YesNo);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (yes) user.StartAndWait(path, GlyfixTestPlayArguments());
    }
    return TGlyfixResult::Patched;
}

void GlyfixTestFont(const TGlyfixTool& tool, bool second, const std::string& font1, const std::string& font2) {
    namespace fs = std::filesystem;
    const std::string x = tool.Folder + "/";
    std::error_code ignored;
    fs::remove(x + "vorn_rt.vdb", ignored);
    fs::remove(x + "vorn_rt.exe", ignored);
    fs::copy_file(x + (second ? "vorn_rt.vdb2" : "vorn_rt.vdb1"), x + "vorn_rt.vdb",
                  fs::copy_options::overwrite_existing, ignored);
    fs::copy_file(x + "vorn_rt.exe0", x + "vorn_rt.exe", fs::copy_options::overwrite_existing, ignored);
    if (second)
        GLYFIXS(tool, x + "vorn_rt.exe", "Arial", font2);
    else
        GLYFIXS(tool, x + "vorn_rt.exe", font1, "Arial");
    tool.User->StartAndWait(x + "vorn_rt.exe", GlyfixTestPlayArguments());
}

int GlyfixSpawn(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

int GlyfixSpawnAndWait(const std::string& program, const std::vector<std::string>& arguments) {
    const int pid = GlyfixSpawn(program, arguments);
    if (pid < 0) return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string GlyfixOwnFolder() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : exe.parent_path().string();
}
