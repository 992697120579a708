#pragma once
// File names that come from game data, turned into names on the file system
// and kept inside the folder they are meant for.
#include <string>

// The file-system form (UTF-8) of a name from game data (code page 932), or
// false when the name is unsafe: empty, a path separator ('/' or '\' as a
// character, not a trail byte), a drive prefix, "..", NUL or another control
// byte. Bytes that are not valid code page 932 are taken as they stand.
bool GameNameToFileName(const std::string& name, std::string& fileName);

// The existing regular file Folder + FileName, where FileName is one safe
// component matched ignoring case (and Folder's own components likewise);
// empty when there is none.
std::string FindFileInFolder(const std::string& folder, const std::string& fileName);
