#pragma once
// The game folder, asset lookup in the game and runtime-package folders, the
// runtime-package setting, the game's full-package flag and small folder
// helpers. Every folder this unit returns ends in '/'.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TFileStream;

using TExtensionList = std::vector<std::string>;
extern const TExtensionList ImageExtensions;  // "bmp", "png", "xyz"
extern const TExtensionList MusicExtensions;  // "mid", "wav", "mp3"
extern const TExtensionList SoundExtensions;  // "wav"
extern const TExtensionList MovieExtensions;  // "avi", "mpg"

// The process-wide game folder, set once by start-up (and by tests); made
// absolute, with a trailing '/'.
std::string GamePath();
void SetGamePath(const std::string& path);

// Where the runtime-package setting is kept: the ini file Valdren/Vorncraft.ini
// in the user's config folder, section "Software\Valdren\Vorncraft".
std::string RegistryFileName();
// The same file below another config folder (the demo writes one of its own).
std::string RegistryFileIn(const std::string& configFolder);
extern const char* const RegistryKey;

// Name in Folder of the game, else of the runtime package, trying each
// extension in order; the bare Name when nothing exists (an empty Name gives
// ""). A name that could reach outside those folders counts as missing and
// comes back as the game wrote it, which then fails to open.
std::string FindAssetFile(const std::string& name, const std::string& folder, const TExtensionList& extensions);
// True for a path that FindAssetFile can have found: an absolute path inside
// the game folder or the runtime package, with no "." or ".." component.
// While no game folder is set (tools, tests) any absolute path counts. Bare
// names never do: the current folder is never searched.
bool IsAssetPath(const std::string& fileName);
// Raises EFOpenError naming FileName when it is not an asset path.
void CheckAssetPath(const std::string& fileName);
// Opens an asset path for reading; anything else raises EFOpenError naming it.
std::unique_ptr<TFileStream> OpenAssetFile(const std::string& fileName);

std::string GetRuntimePackagePath();
void SetRuntimePackagePath(const std::string& path);
bool ReadFullPackageFlag();
// False on any error: a missing file, a short one, a bare name (never looked
// for in the current folder).
bool IsRiffFile(const std::string& fileName);

// The executable's folder: /proc/self/exe unless start-up set the folder of
// the executable as invoked.
std::string GetExeFolder();
void SetExeFolder(const std::string& folder);
std::string IncludeBackslash(const std::string& path);
std::string GetTempFolder();

// Folder identifiers of GetSpecialFolder.
inline constexpr int32_t FolderDesktop = 0x0000;
inline constexpr int32_t FolderPersonal = 0x0005;
inline constexpr int32_t FolderDesktopDirectory = 0x0010;
// Raises EVornError for an unknown identifier or a folder that cannot be found.
std::string GetSpecialFolder(int32_t id);
// The documents folder, or the desktop when there is none.
std::string GetPersonalFolder();

int32_t Clamp(int32_t value, int32_t lo, int32_t hi);
bool IsLetter(uint8_t c);
