#pragma once
// The demo game's own pictures and music, drawn and composed here: each
// function writes its file into Folder's asset subfolder (made when missing)
// and returns the asset name the database refers to.
#include <cstdint>
#include <string>
#include <vector>

class TVyrChipSetItem;

// ChipSet/Meadow.png: water, animated flowers, twelve autotile kinds, floors
// and trees, rocks and bushes. Lower tile kDemoOpenLowerTile (tile id 5000 +
// it) is all colour 0: a map's parallax shows through it.
inline constexpr int32_t kDemoOpenLowerTile = 143;
// Upper tiles that show things rather than plants: a crate, a chest shut
// and the same chest open.
inline constexpr int32_t kDemoCrateUpperTile = 20;
inline constexpr int32_t kDemoChestUpperTile = 21;
inline constexpr int32_t kDemoChestOpenUpperTile = 22;
// Woods: a stand of trees drawn as one canopy over upper tiles of its own.
// Each cell of a stand shows the tile for the sides on which the stand goes
// on (the TDemoWoodsSide bits; past the map's edge it goes on): every crown
// hangs over the cell below it, the cells with open ground below show the
// trunks, and the cells with open ground above are crowns only, which the
// party may walk behind. The crowns grow their leaves in two ways, laid
// out as a chequer (Kind, 0 or 1), so that a stand does not repeat itself
// from cell to cell.
enum TDemoWoodsSide : int32_t { dwNorth = 1, dwEast = 2, dwSouth = 4, dwWest = 8 };
inline constexpr int32_t kDemoWoodsFirstTile = 48;
inline constexpr int32_t kDemoWoodsTiles = 32;
inline constexpr int32_t DemoWoodsTile(int32_t sides, int32_t kind) {
    return kDemoWoodsFirstTile + 16 * (kind & 1) + (sides & 15);
}
inline constexpr bool DemoWoodsCrownOnly(int32_t sides) { return (sides & dwNorth) == 0 && (sides & dwSouth) != 0; }
std::string MakeTileset(const std::string& folder);
// The passages that go with those tiles: water of every kind is left to
// boats; the upper layer's trees, rocks and bushes stand in the way, but for
// the woods' crowns over open ground, which the party walks behind.
void SetMeadowPassages(TVyrChipSetItem& tiles);
// CharSet/Townsfolk.png: eight walkers in four directions and three steps.
std::string MakeCharSet(const std::string& folder);
// The heroes: the demo's Aren and Mira, then the sample game's four. Each
// wears the same hair and clothes as his walker in his face and on his
// battler sheet; these are his figures' indexes in the Townsfolk walkers
// and the Heroes faces.
enum class TDemoHero { Aren, Mira, Aldo, Brisa, Corin, Dela };
struct TDemoHeroFigures {
    int32_t Walker, Face;
};
TDemoHeroFigures DemoHeroFigures(TDemoHero hero);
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
// Title/Sample.png: the same landscape saying "SAMPLE GAME", for the
// builder's sample game.
std::string MakeSampleTitlePicture(const std::string& folder);
// FaceSet/Heroes.png: eight 48x48 faces, four a row, index 0 around them.
std::string MakeFaceSet(const std::string& folder);
// Panorama/Sky.png: a 160x64 sky with clouds that wraps on both axes.
std::string MakePanorama(const std::string& folder);
// Picture/Emblem.png: a 64x64 shield with a star, index 0 around and inside it.
std::string MakeEmblemPicture(const std::string& folder);
// GameOver/Fallen.png: a 320x240 night over a fallen sword and the words
// "THE END" in the titles' block letters.
std::string MakeGameOverPicture(const std::string& folder);
// Music/Dawn.mid: the title tune, a standard MIDI file of one track that loops.
std::string MakeTitleTune(const std::string& folder);
// The bytes of that tune.
std::vector<uint8_t> TitleTuneBytes();
// Music/Clash.mid: the battle tune, four driving bars that loop.
std::string MakeBattleTune(const std::string& folder);
// Music/Field.mid: the meadow's tune, eight calm bars that loop.
std::string MakeFieldTune(const std::string& folder);
// Music/Fanfare.mid: the victory fanfare, played once.
std::string MakeVictoryTune(const std::string& folder);
// Sound/<name>.wav, 16-bit mono: the battle's sounds.
enum class TDemoBattleSound { Clash, Hit, Miss, Flee, Fall };
std::string MakeBattleSound(const std::string& folder, TDemoBattleSound kind);

// ---- battle art
// BattleCharSet/Name.png: 32 poses of three 48x48 cells, one pose per row,
// the hero facing left: standing, a swing of either hand, casting, lying
// dead, recoiling, slumped, guarding, stepping forward and back, cheering and
// holding an item up; the rows after those stand, in the hero's look.
std::string MakeBattlerSheet(const std::string& folder, const std::string& name, TDemoHero hero);
// BattleWeapon/Sword.png: three 64x64 cells of a sword swung down.
std::string MakeSwordSprite(const std::string& folder);
enum class TDemoMonsterArt { Slime, Bat, Ghost, Golem, Imp, Wisp };
// Monster/Slime.png (48x40), Monster/Bat.png (64x40), Monster/Ghost.png (40x56),
// Monster/Golem.png (56x58, stone), Monster/Imp.png (60x48, a winged devil),
// Monster/Wisp.png (48x52, a spark of storm cloud), each opaque at its centre.
// The slime is the one of the map's things, larger. Hue is the hue of the
// monster shown with the picture: the battle shows the picture in the
// colours it was painted in whatever that hue.
std::string MakeMonsterPicture(const std::string& folder, TDemoMonsterArt kind, int32_t hue = 0);
// Backdrop/Meadow.png: 320x240 of sky, hills and grass, without colour 0.
std::string MakeBackdrop(const std::string& folder);
