/*
 * Turns the names a game uses for its assets into full file paths, searching the game folder
 * before the runtime package, and refuses to open paths outside those two. A failed lookup hands
 * back the name itself, which the check before opening then rejects unless it is an acceptable
 * absolute path. The game and executable folders are process-wide strings behind one mutex, while
 * the package folder is read from an ini file on each request. The game folder has to be set
 * before assets are looked up: while it is empty, its search is skipped and the check accepts any
 * absolute path.
 */
#include "VORN_RT/media/NimbraFolders.h"

#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <string_view>
#include <system_error>

#include "VORN_RT/platform/Ini.h"
#include "VORN_RT/platform/SafePath.h"
#include "VORN_RT/platform/UserFolders.h"
#include "VORN_RT/platform/core/Errors.h"
#include "VORN_RT/platform/core/Files.h"
#include "VORN_RT/platform/core/Streams.h"

const TExtensionList ImageExtensions = {"bmp", "png", "xyz"};
const TExtensionList MusicExtensions = {"mid", "wav", "mp3"};
const TExtensionList SoundExtensions = {"wav"};
const TExtensionList MovieExtensions = {"avi", "mpg"};

const char* const RegistryKey = "Software\\Valdren\\Vorncraft";

namespace {

const char* const kPackageValue = "RuntimePackagePath";

// Guards both strings below. It is not recursive, so no function here may call GamePath or
// GetExeFolder while holding it.
std::mutex gLock;
std::string gGamePath;
std::string gExeFolder;

// An empty path stays empty instead of becoming the current folder, and a path that cannot be made
// absolute comes back unchanged.
std::string Absolute(const std::string& path) {
    if (path.empty()) return path;
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path, ec);
    return ec ? path : p.string();
}

// Empty stays empty, so callers can still recognise an unset folder.
std::string WithSlash(const std::string& path) { return path.empty() ? path : IncludeTrailingPathDelimiter(path); }

std::string FindIn(const std::string& base, const std::string& folder, const std::string& fileName,
                   const TExtensionList& extensions,
                   std::string (*find)(const std::string&, const std::string&) = FindFileInFolder) {
    // List order is priority: with ImageExtensions, "Title" is tried as Title.bmp, Title.png, then
    // Title.xyz. Base and folder are joined without a separator, so base must already end in '/'.
    for (const std::string& e : extensions) {
        std::string found = find(base + folder, fileName + "." + e);
        if (!found.empty()) return found;
    }
    return {};
}

// The converted name, then the raw bytes of the name where they differ.
std::string FindNamesIn(const std::string& base, const std::string& folder, const std::string& fileName,
                        const std::string& rawName, const TExtensionList& extensions) {
    std::string found = FindIn(base, folder, fileName, extensions);
    // The raw name gets its turn only after the converted one has failed with every extension.
    if (found.empty() && !rawName.empty()) found = FindIn(base, folder, rawName, extensions, FindRawFileInFolder);
    return found;
}

}  // namespace

std::string GamePath() {
    std::lock_guard<std::mutex> guard(gLock);
    return gGamePath;
}

void SetGamePath(const std::string& path) {
    std::lock_guard<std::mutex> guard(gLock);
    gGamePath = WithSlash(Absolute(path));
}

std::string RegistryFileName() { return RegistryFileIn(GetConfigFolder()); }

std::string RegistryFileIn(const std::string& configFolder) {
    return WithSlash(configFolder) + "Valdren/Vorncraft.ini";
}

std::string FindAssetFile(const std::string& name, const std::string& folder, const TExtensionList& extensions) {
    if (name.empty()) return {};
    std::string fileName, rawName;
    if (!GameNameToFileName(name, fileName)) return name;
    // A failure here only drops the raw-name attempt; the converted name is still searched.
    if (!GameNameToRawFileName(name, rawName)) rawName.clear();
    const std::string game = GamePath();
    if (!game.empty()) {
        // The game folder is exhausted first, so a .xyz in the game wins over a .bmp in the
        // package.
        std::string found = FindNamesIn(game, folder, fileName, rawName, extensions);
        if (!found.empty()) return found;
    }
    // No package folder means no package step: relative candidates would be
    // looked up in whatever the current folder happens to be.
    const std::string package = GetRuntimePackagePath();
    if (!package.empty()) {
        std::string found = FindNamesIn(package, folder, fileName, rawName, extensions);
        if (!found.empty()) return found;
    }
    return name;
}

namespace {

// Path lies below Root (which ends in '/') without stepping out of it again.
bool InsideFolder(const std::string& path, const std::string& root) {
    // The size test rejects an empty root, as when no package is set, and "/" itself, which would
    // admit every path. The root's final '/' keeps "/g/" from matching "/game/x".
    if (root.size() < 2 || path.size() <= root.size() || path.compare(0, root.size(), root) != 0) return false;
    size_t start = root.size();
    // Checks each component after the root. For root "/g/", "/g/a/b.png" yields "a" and "b.png"
    // and passes; "/g/a/" ends in an empty part and is refused, which is why the loop also runs
    // when start equals the size.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string_view part(path.data() + start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

bool IsAssetPath(const std::string& fileName) {
    if (fileName.empty() || fileName[0] != '/') return false;
    const std::string game = GamePath();
    // Without a game folder there is no game data: tools and tests open the
    // files they name themselves.
    if (game.empty()) return true;
    // The package setting is read only when the path is not in the game folder.
    return InsideFolder(fileName, game) || InsideFolder(fileName, GetRuntimePackagePath());
}

void CheckAssetPath(const std::string& fileName) {
    if (!IsAssetPath(fileName)) throw EFOpenError(fileName);
}

std::unique_ptr<TFileStream> OpenAssetFile(const std::string& fileName) {
    CheckAssetPath(fileName);
    return std::make_unique<TFileStream>(fileName, TFileStream::Mode::Read);
}

std::string GetRuntimePackagePath() {
    TIniFile registry(RegistryFileName());
    std::string path = registry.ReadString(RegistryKey, kPackageValue, "");
    // A stored path is used without testing that it exists; only an empty setting leads to the RTP
    // folder beside the executable.
    if (path.empty()) {
        const std::string beside = GetExeFolder() + "RTP";
        if (DirectoryExists(beside)) {
            path = ResolveFileName(beside);
            try {
                SetRuntimePackagePath(path);
            } catch (const EVornError&) {
                // An unwritable config folder only means the folder is found again next time.
            }
        }
    }
    // Still empty when there is neither a setting nor an RTP folder.
    return WithSlash(Absolute(path));
}

void SetRuntimePackagePath(const std::string& path) {
    TIniFile registry(RegistryFileName());
    registry.WriteString(RegistryKey, kPackageValue, path);
}

bool ReadFullPackageFlag() {
    TIniFile ini(GamePath() + "VORN_RT.ini");
    return ini.ReadBool("VORN_RT", "FullPackageFlag", false);
}

bool IsRiffFile(const std::string& fileName) {
    // Any file may be tested, but a bare name is never looked for in the
    // current folder.
    if (fileName.empty() || fileName[0] != '/') return false;
    try {
        TFileStream stream(fileName, TFileStream::Mode::Read);
        char magic[4];
        // The length is compared first, so a file under four bytes never has unread bytes of magic
        // examined.
        return stream.Read(magic, 4) == 4 && magic[0] == 'R' && magic[1] == 'I' && magic[2] == 'F' && magic[3] == 'F';
    } catch (const EVornError&) {
        return false;
    }
}

std::string GetExeFolder() {
    {
        // The inner block releases the lock before the link is read.
        std::lock_guard<std::mutex> guard(gLock);
        if (!gExeFolder.empty()) return gExeFolder;
    }
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("/") : WithSlash(exe.parent_path().string());
}

void SetExeFolder(const std::string& folder) {
    std::lock_guard<std::mutex> guard(gLock);
    gExeFolder = WithSlash(Absolute(folder));
}

std::string IncludeBackslash(const std::string& path) { return IncludeTrailingPathDelimiter(path); }

std::string GetTempFolder() { return GetTempDirectory(); }

std::string GetSpecialFolder(int32_t id) {
    switch (id) {
    case FolderPersonal: return GetDocumentsFolder();
    case FolderDesktop:
    case FolderDesktopDirectory: return GetDesktopFolder();
    default: throw EVornError("Special folder " + std::to_string(id) + " not found");
    }
}

std::string GetPersonalFolder() {
    try {
        return GetSpecialFolder(FolderPersonal);
    } catch (const EVornError&) {
        // An error from the desktop lookup is not caught and reaches the caller.
        return GetSpecialFolder(FolderDesktopDirectory);
    }
}

int32_t Clamp(int32_t value, int32_t lo, int32_t hi) {
    // The lower bound is tested first, so it wins for a small value if the bounds are reversed:
    // Clamp(5, 10, 3) gives 10.
    if (value < lo) return lo;
    if (value > hi) return hi;
    return value;
}

// ASCII only, whatever the locale: bytes from 0x80 up are not letters.
bool IsLetter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
