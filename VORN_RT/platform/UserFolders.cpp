/*
 * Finds the user's folders from environment variables, the password database and the
 * user-dirs.dirs file in the config folder. Lookups go from the most specific source to a
 * fallback, and each public result passes through WithSlash so that callers can append a file name
 * directly. Nothing is cached, so a changed environment or file shows at the next call.
 */
#include "VORN_RT/platform/UserFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "VORN_RT/platform/core/Errors.h"
#include "VORN_RT/platform/core/Files.h"

namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    // An unset variable and an empty one look the same to callers.
    return v ? std::string(v) : std::string();
}

std::string Home() {
    std::string home = Env("HOME");
    if (home.empty())
        if (const passwd* pw = ::getpwuid(::getuid())) home = pw->pw_dir ? pw->pw_dir : "";
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    // Trailing slashes are cut above, so "/home/u/" gives "/home/u" and "$HOME/Docs" expands
    // without a double slash.
    return home.empty() ? std::string("/") : home;
}

std::string WithSlash(const std::string& path) { return IncludeTrailingPathDelimiter(path); }

// One entry of user-dirs.dirs: NAME="$HOME/Folder" or an absolute path;
// empty when it is not there.
std::string UserDir(const std::string& name) {
    std::ifstream file(GetConfigFolder() + "user-dirs.dirs");
    std::string line;
    while (std::getline(file, line)) {
        // Comparing with the '=' included keeps a longer name that begins alike from matching.
        if (line.compare(0, name.size() + 1, name + "=") != 0) continue;
        std::string value = line.substr(name.size() + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        if (value.compare(0, 5, "$HOME") == 0) value = Home() + value.substr(5);
        // The first matching line decides: a relative value ends the search as not found.
        if (value.empty() || value[0] != '/') return {};
        return value;
    }
    return {};
}

}  // namespace

std::string GetConfigFolder() {
    std::string config = Env("XDG_CONFIG_HOME");
    if (config.empty() || config[0] != '/') config = WithSlash(Home()) + ".config";
    return WithSlash(config);
}

std::string GetDocumentsFolder() {
    const std::string dir = UserDir("XDG_DOCUMENTS_DIR");
    if (dir.empty() || !DirectoryExists(dir)) throw EVornError("The documents folder could not be found");
    return WithSlash(dir);
}

std::string GetDesktopFolder() {
    std::string dir = UserDir("XDG_DESKTOP_DIR");
    if (dir.empty() || !DirectoryExists(dir)) dir = WithSlash(Home()) + "Desktop";
    // Home is returned without an existence check, so this fallback does not raise.
    if (!DirectoryExists(dir)) dir = Home();
    return WithSlash(dir);
}

std::string GetTempDirectory() {
    std::string dir = Env("TMPDIR");
    if (dir.empty() || !DirectoryExists(dir)) dir = "/tmp";
    return WithSlash(dir);
}
