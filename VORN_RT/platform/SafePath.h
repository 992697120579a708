#pragma once
// File names that come from game data, turned into names on the file system
// and kept inside the folder they are meant for.
#include <string>

// The file-system form (UTF-8) of a name from game data (code page 932), or
// false when the name is unsafe: empty, a path separator ('/' or '\' as a
// character, not a trail byte), a drive prefix, "..", NUL or another control
// byte. Bytes that are not valid code page 932 are taken as they stand.
bool GameNameToFileName(const std::string& name, std::string& fileName);

// The raw form of a game name: its bytes as they stand, as a folder unpacked
// without converting names keeps them (they are the file's name where the
// games were made). Refused on the grounds above, read character by
// character: 0x5C as the trail byte of a double-byte character belongs to
// it, a lone 0x5C is a separator. False as well when the raw form is the
// converted one (plain ASCII, or bytes that are not code page 932).
bool GameNameToRawFileName(const std::string& name, std::string& fileName);

// The existing regular file Folder + FileName, where FileName is one safe
// component matched ignoring case (and Folder's own components likewise);
// empty when there is none.
std::string FindFileInFolder(const std::string& folder, const std::string& fileName);

// FindFileInFolder for a raw code page 932 FileName: case is ignored on its
// single-byte letters only, never on a trail byte (which may be a letter's
// byte and still be another character).
std::string FindRawFileInFolder(const std::string& folder, const std::string& fileName);
