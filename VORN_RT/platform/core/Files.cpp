/*
 * Finds files whose names differ from those on disk only in ASCII letter case, and splits paths at
 * '/'. The queries about files and folders first pass their path through ResolveFileName, which
 * searches a folder only for a component that does not exist as spelled. Nothing is cached, so
 * each call sees the disk as it is at that moment.
 */
#include "VORN_RT/platform/core/Files.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>

namespace {

bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Only A to Z are folded; other bytes, such as accented letters in UTF-8, must match exactly.
bool SameIgnoringAsciiCase(const char* a, const std::string& b) {
    size_t n = std::strlen(a);
    if (n != b.size()) return false;
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

// The entry of Folder named Name ignoring case, or "" when there is none. An
// exact match wins over a case-folded one.
std::string FindEntry(const std::string& folder, const std::string& name) {
    // An empty folder is the start of a relative path, so the current directory is searched.
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return {};
    std::string found;
    while (dirent* e = ::readdir(dir)) {
        if (name == e->d_name) { found = name; break; }
        // The first folded match is kept while the loop goes on looking for an exact one.
        if (found.empty() && SameIgnoringAsciiCase(e->d_name, name)) found = e->d_name;
    }
    ::closedir(dir);
    return found;
}

}  // namespace

std::string ResolveFileName(const std::string& path) {
    if (path.empty() || Exists(path)) return path;
    std::string resolved;
    size_t pos = 0;
    if (path[0] == '/') { resolved = "/"; pos = 1; }
    // With "data/map.dat" on disk, "Data/MAP.dat" first becomes "data/", then "data/map.dat".
    // Empty parts are skipped, so a doubled slash collapses into one.
    while (pos <= path.size()) {
        size_t next = path.find('/', pos);
        if (next == std::string::npos) next = path.size();
        std::string part = path.substr(pos, next - pos);
        if (!part.empty()) {
            std::string candidate = resolved + part;
            if (part != "." && part != ".." && !Exists(candidate)) {
                std::string entry = FindEntry(resolved, part);
                // One missing component gives back the whole path as passed, never a half-resolved
                // one.
                if (entry.empty()) return path;
                candidate = resolved + entry;
            }
            resolved = candidate;
            if (next < path.size()) resolved += '/';
        }
        pos = next + 1;
    }
    return resolved;
}

bool FileExists(const std::string& path) {
    struct stat st;
    return ::stat(ResolveFileName(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
    struct stat st;
    return ::stat(ResolveFileName(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int64_t FileAge(const std::string& path) {
    struct stat st;
    if (::stat(ResolveFileName(path).c_str(), &st) != 0) return 0;
    // Nanoseconds since the epoch, so two writes within one second can still differ.
    return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

std::string ExtractFilePath(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ExtractFileName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string IncludeTrailingPathDelimiter(const std::string& path) {
    if (!path.empty() && path.back() == '/') return path;
    return path + '/';
}
