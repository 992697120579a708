#pragma once
// The demo game: a game folder and its own runtime package, written from code.
// The game folder holds the database, the map tree, one map, the title
// picture and tune and the ini with its title; the package holds the system
// graphics, the tileset and the characters, which the game finds through the
// runtime-package lookup.
#include <string>

inline constexpr char kDemoGameTitle[] = "Vorn Demo";

// Both folders are made when missing; existing files are replaced.
void WriteDemoGame(const std::string& gameFolder, const std::string& packageFolder);

// Writes the runtime-package setting into ConfigFolder (the folder that
// stands for the user's config folder), pointing at PackageFolder made
// absolute.
void WriteRuntimePackageSetting(const std::string& configFolder, const std::string& packageFolder);
