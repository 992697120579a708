#include "VORN_RT/platform/SafePath.h"

#include "VORN_RT/platform/TextCodec.h"
#include "VORN_RT/platform/core/Files.h"

bool GameNameToFileName(const std::string& name, std::string& fileName) {
    if (name.empty()) return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F) return false;
    std::string converted;
    if (!Cp932ToUtf8(name, converted)) converted = name;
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
