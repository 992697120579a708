#pragma once
// The demo game's own pictures and music, drawn and composed here: each
// function writes its file into Folder's asset subfolder (made when missing)
// and returns the asset name the database refers to.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// ChipSet/Meadow.png: water, animated flowers, twelve autotile kinds, floors
// and trees, rocks and bushes. Lower tile kDemoOpenLowerTile (tile id 5000 +
// it) is all colour 0: a map's parallax shows through it.
inline constexpr int32_t kDemoOpenLowerTile = 143;
std::string MakeTileset(const std::string& folder);
// CharSet/Townsfolk.png: eight walkers in four directions and three steps.
std::string MakeCharSet(const std::string& folder);
// CharSet/Things.png, in the same layout: the figures of the demo's objects
// and creatures that are not people. Things that never walk show the same
// picture in every step.
inline constexpr char kDemoThingsName[] = "Things";
enum TDemoThing : int32_t { dtSign, dtBook, dtIdol, dtSlime, dtDeer, dtBrambles, dtLampDark, dtLampLit };
std::string MakeThingsCharSet(const std::string& folder);
// CharSet/Travel.png: the way-back stone and the vehicles; its other figures
// are empty.
inline constexpr char kDemoTravelName[] = "Travel";
enum TDemoTravel : int32_t { dvWayStone, dvBoat, dvAirship };
std::string MakeTravelCharSet(const std::string& folder);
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
// Music/Clash.mid: the battle tune, four driving bars that loop.
std::string MakeBattleTune(const std::string& folder);
// Music/Fanfare.mid: the victory fanfare, played once.
std::string MakeVictoryTune(const std::string& folder);
// Sound/<name>.wav, 16-bit mono: the battle's sounds.
enum class TDemoBattleSound { Clash, Hit, Miss, Flee, Fall };
std::string MakeBattleSound(const std::string& folder, TDemoBattleSound kind);

// ---- battle art
// Each 48x48 cell of a battler sheet is a hero facing left with the pose's
// mark, a kDemoMarkSize square at (kDemoMarkX, kDemoMarkY) of the cell, and
// cell + 1 white dots at its bottom left, so that a picture shows which pose,
// cell and facing was drawn.
inline constexpr int32_t kDemoMarkX = 5;
inline constexpr int32_t kDemoMarkY = 5;
inline constexpr int32_t kDemoMarkSize = 4;
uint8_t DemoPoseMarkIndex(int32_t pose);
std::array<uint8_t, 3> DemoPoseMarkRgb(int32_t pose);
// BattleCharSet/Name.png: 32 poses of three cells, one pose per 48-pixel row;
// ClothColour 0..4 picks the hero's clothes.
std::string MakeBattlerSheet(const std::string& folder, const std::string& name, int32_t clothColour);
// BattleWeapon/Sword.png: three 64x64 cells of a sword swung down.
std::string MakeSwordSprite(const std::string& folder);
enum class TDemoMonsterArt { Slime, Bat, Ghost };
// Monster/Slime.png (48x40), Monster/Bat.png (64x40), Monster/Ghost.png (40x56),
// each opaque at its centre.
std::string MakeMonsterPicture(const std::string& folder, TDemoMonsterArt kind);
// Backdrop/Meadow.png: 320x240 of sky, hills and grass, without colour 0.
std::string MakeBackdrop(const std::string& folder);
