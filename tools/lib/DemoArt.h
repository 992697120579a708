#pragma once
// The demo game's own pictures and music, drawn and composed here: each
// function writes its file into Folder's asset subfolder (made when missing)
// and returns the asset name the database refers to.
#include <cstdint>
#include <string>
#include <vector>

// ChipSet/Meadow.png: water, animated flowers, twelve autotile kinds, floors
// and trees, rocks and bushes.
std::string MakeTileset(const std::string& folder);
// CharSet/Townsfolk.png: eight walkers in four directions and three steps.
std::string MakeCharSet(const std::string& folder);
// System/Skin.png (window skin, cursor, arrows, digits, text colours) and
// System2/Gauges.png (gauges and large digits).
void MakeSystem(const std::string& folder);
inline constexpr char kDemoSystemName[] = "Skin";
inline constexpr char kDemoSystem2Name[] = "Gauges";
// Battle/Burst.png: a five-cell explosion.
std::string MakeAnimationPicture(const std::string& folder);
// Title/Dawn.png: a 320x240 landscape at dawn with the game's name.
std::string MakeTitlePicture(const std::string& folder);
// FaceSet/Heroes.png: eight 48x48 faces, four a row, index 0 around them.
std::string MakeFaceSet(const std::string& folder);
// Panorama/Sky.png: a 160x64 sky with clouds that wraps on both axes.
std::string MakePanorama(const std::string& folder);
// Picture/Emblem.png: a 64x64 shield with a star, index 0 around and inside it.
std::string MakeEmblemPicture(const std::string& folder);
// GameOver/Fallen.png: a 320x240 night over a fallen sword and the words
// "THE END" in block letters.
std::string MakeGameOverPicture(const std::string& folder);
// Music/Dawn.mid: the title tune, a standard MIDI file of one track that loops.
std::string MakeTitleTune(const std::string& folder);
// The bytes of that tune.
std::vector<uint8_t> TitleTuneBytes();
