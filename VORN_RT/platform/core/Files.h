#pragma once
// File names on a case-sensitive file system for games authored on a
// case-insensitive one.
#include <cstdint>
#include <string>

// Path itself when it exists; otherwise the existing path whose components
// match Path's case-insensitively (ASCII letters), found component by
// component; otherwise Path unchanged. Never fails.
std::string ResolveFileName(const std::string& path);

bool FileExists(const std::string& path);   // a regular file, found as above
bool DirectoryExists(const std::string& path);
// A stamp that changes when the file is rewritten; 0 when there is no file.
int64_t FileAge(const std::string& path);
// Folder part with its trailing separator ("" when there is none).
std::string ExtractFilePath(const std::string& path);
std::string ExtractFileName(const std::string& path);
std::string IncludeTrailingPathDelimiter(const std::string& path);
