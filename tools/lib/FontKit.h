#pragma once
// The font changer's test kit: a small game that carries everything itself
// (full-package flag set), with two databases that differ only in the font
// setting, so that a test play of each shows the title window's text in the
// face of the first or the second font-name field.
#include <string>

inline constexpr char kFontKitTitle[] = "Font Kit";
// The database files the changer copies to "vorn_rt.vdb" for its Test buttons.
inline constexpr char kFontKitDataBase1[] = "vorn_rt.vdb1";  // font setting 0
inline constexpr char kFontKitDataBase2[] = "vorn_rt.vdb2";  // font setting 1

// Writes into Folder (made when missing): the two databases, the map tree,
// one map, "VORN_RT.ini" with FullPackageFlag=1, and the System, System2,
// Title, ChipSet and CharSet pictures. Existing files are replaced.
void WriteFontKit(const std::string& folder);
