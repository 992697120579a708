/*
 * Turns a name from game data into a single file name and looks such a name up in a folder. There
 * are two routes: the UTF-8 form goes through ResolveFileName, while the raw bytes are matched
 * here against the directory's own entries. The raw check builds on the converted one. The
 * functions share no state, and both lookups return an empty string when nothing matches.
 */
#include "VORN_RT/platform/SafePath.h"

#include <dirent.h>
#include <sys/stat.h>

#include "VORN_RT/platform/TextCodec.h"
#include "VORN_RT/platform/core/Files.h"

namespace {

// The gap 0xA0..0xDF matters: the half-width katakana in it are single bytes, and taking one for a
// lead byte would swallow the character after it.
bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The byte count of the character at Pos: 2 for a lead byte with its trail
// byte, 1 otherwise.
size_t CharSize(const std::string& s, size_t pos) {
    const auto c = static_cast<unsigned char>(s[pos]);
    // A lead byte at the very end counts as one byte, so a walk that steps by this size lands
    // exactly on the end of the string.
    if (!IsLeadByte(c) || pos + 1 >= s.size()) return 1;
    const auto t = static_cast<unsigned char>(s[pos + 1]);
    return (t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFC) ? 2 : 1;
}

unsigned char FoldAscii(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }

bool SameIgnoringSingleByteCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size();) {
        const size_t n = CharSize(a, i);
        if (n == 2) {
            // Both bytes must match exactly: 0x83 0x41 and 0x83 0x61 are different characters,
            // though folding their trail bytes would make them equal.
            if (a.compare(i, 2, b, i, 2) != 0) return false;
        } else if (FoldAscii(static_cast<unsigned char>(a[i])) != FoldAscii(static_cast<unsigned char>(b[i]))) {
            return false;
        }
        i += n;
    }
    return true;
}

bool IsRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool GameNameToFileName(const std::string& name, std::string& fileName) {
    if (name.empty()) return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F) return false;
    std::string converted;
    if (!Cp932ToUtf8(name, converted)) converted = name;
    // Searched after conversion, when a 0x5C trail byte is no longer there to be mistaken: 0x83
    // 0x5C has become 0xE3 0x82 0xBD and passes.
    if (converted.find('/') != std::string::npos || converted.find('\\') != std::string::npos ||
        converted.find("..") != std::string::npos)
        return false;
    const unsigned char first = static_cast<unsigned char>(converted[0]);
    if (converted.size() >= 2 && converted[1] == ':' && ((first | 0x20) >= 'a' && (first | 0x20) <= 'z')) return false;
    fileName = converted;
    return true;
}

std::string FindFileInFolder(const std::string& folder, const std::string& fileName) {
    if (folder.empty() || fileName.empty() || fileName.find('/') != std::string::npos || fileName == "." || fileName == "..") return {};
    const std::string path = ResolveFileName(IncludeTrailingPathDelimiter(folder) + fileName);
    return FileExists(path) ? path : std::string();
}

bool GameNameToRawFileName(const std::string& name, std::string& fileName) {
    std::string converted;
    // This call has already refused an empty name and control bytes, so name[0] below exists.
    if (!GameNameToFileName(name, converted) || converted == name) return false;
    // Trail bytes are 0x40 and above: '/', '.' and ':' in the raw bytes are
    // characters of their own, and only 0x5C can hide in a trail byte.
    for (size_t i = 0; i < name.size(); i += CharSize(name, i))
        if (CharSize(name, i) == 1 && name[i] == '\\') return false;
    if (name.find('/') != std::string::npos || name.find("..") != std::string::npos) return false;
    const auto first = static_cast<unsigned char>(name[0]);
    if (name.size() >= 2 && name[1] == ':' && (first | 0x20) >= 'a' && (first | 0x20) <= 'z') return false;
    fileName = name;
    return true;
}

std::string FindRawFileInFolder(const std::string& folder, const std::string& fileName) {
    if (folder.empty() || fileName.empty() || fileName.find('/') != std::string::npos || fileName == "." ||
        fileName == "..")
        return {};
    const std::string dir = ResolveFileName(IncludeTrailingPathDelimiter(folder));
    // The exact spelling goes first: with both A.DAT and a.dat in the folder, the scan below would
    // take whichever readdir lists first.
    if (IsRegularFile(dir + fileName)) return dir + fileName;
    DIR* entries = ::opendir(dir.c_str());
    if (!entries) return {};
    std::string found;
    while (const dirent* e = ::readdir(entries))
        if (SameIgnoringSingleByteCase(e->d_name, fileName) && IsRegularFile(dir + e->d_name)) {
            found = dir + e->d_name;
            break;
        }
    ::closedir(entries);
    return found;
}
