/*
 * Runs the map the party stands on. EnterMap drops the old events, loads the map file, places the
 * view and builds the new events; the queries and scrolls then work over that file and the
 * overrides kept here, an override taking the place of the file's value while it is set. Tile
 * queries go through the substitution tables before passability is judged. Every change of the
 * view passes through PlaceView, and the background, pictures and weather follow only when the
 * position really changed. Tileset is a plain pointer to a row, so it has to be bound again
 * whenever the map or the tileset override changes.
 */
#include "VORN_RT/game/VGD_Map.h"

#include <algorithm>

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/data/VD_Map.h"
#include "VORN_RT/data/VD_MapTree.h"
#include "VORN_RT/game/VGD_CmnEvent.h"
#include "VORN_RT/game/VGD_Common.h"
#include "VORN_RT/game/VGD_Event.h"
#include "VORN_RT/game/VGD_Panorama.h"
#include "VORN_RT/game/VGD_Party.h"
#include "VORN_RT/game/VGD_Picture.h"
#include "VORN_RT/game/VGD_Screen.h"
#include "VORN_RT/game/VGD_Scripter.h"
#include "VORN_RT/game/VGD_Ship.h"
#include "VORN_RT/media/GR_CharSet.h"
#include "VORN_RT/media/GR_ChipSet.h"
#include "VORN_RT/media/NimbraFolders.h"
#include "VORN_RT/data/LookupMessages.h"

TVyrgMap* VyrgMap = nullptr;

namespace {
// The map's interpreter, the battle's and every common event's process drop
// the map events their frames ran for (the events' own processes go with them).
void ForgetMapEvents() {
    if (VyrgScripter) VyrgScripter->ForgetEvents();
    if (VyrgBattleScripter) VyrgBattleScripter->ForgetEvents();
    if (VyrgCommonEvent) VyrgCommonEvent->ForgetEvents();
}

// What follows the view: the parallax background moves with it, the
// map-following pictures and the weather pattern against it.
enum TScrollWay { swDown, swUp, swLeft, swRight };
void MoveFollowers(TScrollWay way, int32_t amount) {
    switch (way) {
    case swDown:
        if (VyrgPanorama) VyrgPanorama->ScrollDown(amount);
        if (VyrgPicture) VyrgPicture->ScrollUp(amount);
        if (VyrgScreen) VyrgScreen->ScrollUp(amount);
        break;
    case swUp:
        if (VyrgPanorama) VyrgPanorama->ScrollUp(amount);
        if (VyrgPicture) VyrgPicture->ScrollDown(amount);
        if (VyrgScreen) VyrgScreen->ScrollDown(amount);
        break;
    case swLeft:
        if (VyrgPanorama) VyrgPanorama->ScrollLeft(amount);
        if (VyrgPicture) VyrgPicture->ScrollRight(amount);
        if (VyrgScreen) VyrgScreen->ScrollRight(amount);
        break;
    case swRight:
        if (VyrgPanorama) VyrgPanorama->ScrollRight(amount);
        if (VyrgPicture) VyrgPicture->ScrollLeft(amount);
        if (VyrgScreen) VyrgScreen->ScrollLeft(amount);
        break;
    }
}

// The effective parallax settings to the parallax background; Reload loads
// its picture again and places it on the view.
void SetUpPanorama(const TVyrgMap& map, bool reload) {
    if (!VyrgPanorama) return;
    VyrgPanorama->SetUp(map.ParallaxName(), map.HasParallax(), map.ParallaxHorizontalScroll(),
                        map.ParallaxVerticalScroll(), map.ParallaxHorizontalAuto(), map.ParallaxVerticalAuto(),
                        map.LoopsHorizontally(), map.LoopsVertically(), false, true, map.ParallaxHorizontalSpeed(),
                        map.ParallaxVerticalSpeed(), map.Width(), map.Height());
    // Without a reload only the settings change: the picture already loaded and its scroll
    // position stay as they are.
    if (!reload) return;
    VyrgPanorama->LoadImage();
    VyrgPanorama->SetScrollX(map.ScrollX);
    VyrgPanorama->SetScrollY(map.ScrollY);
    VyrgPanorama->FollowView();
}

// Scroll on one axis: a true modulo on a looping one; otherwise clamped to
// the map, the upper bound first (a map narrower than the screen gets the
// negative upper bound for a non-negative value, which keeps it pinned).
int32_t PlaceView(int32_t value, int32_t tiles, bool loops, int32_t screen) {
    const int64_t size = static_cast<int64_t>(tiles) * 256;
    // Adding size once is enough for small steps back: with 20 tiles (size 5120) a value of -256
    // gives 4864. A value below -size still leaves a negative remainder, -6000 giving -880, which
    // the second addition turns into 4240.
    if (loops) {
        if (size <= 0) return 0;
        int64_t r = (static_cast<int64_t>(value) + size) % size;
        if (r < 0) r += size;
        return static_cast<int32_t>(r);
    }
    // Both tests read value, not r. For 25 tiles and a screen of 5120 the last position is 6400 -
    // 5120 = 1280, so 2000 becomes 1280 and -50 becomes 0.
    int64_t r = value;
    if (value > size - screen) r = size - screen;
    if (value < 0) r = 0;
    // Only a hugely negative tile count can push the upper bound below the 32-bit range; the clamp
    // keeps the cast exact even then.
    return static_cast<int32_t>(std::clamp<int64_t>(r, INT32_MIN, INT32_MAX));
}

// The remainder in C++ takes the sign of the dividend, so -1 % 20 is -1 and needs the size added
// to become 19. A size of 0, as with no map loaded, returns the value unchanged instead of
// dividing by zero.
int32_t TrueModulo(int32_t value, int32_t size) {
    if (size <= 0) return value;
    const int32_t r = value % size;
    return r < 0 ? r + size : r;
}

// Maps the 144 ids from base on through the table and leaves other ids alone. With base 5000 and
// table[7] = 12, tile 5007 becomes 5012, while 4999 and 5144 pass through. The result is not
// looked up a second time.
int32_t Substitute(int32_t tile, int32_t base, const std::array<uint8_t, TVyrgMap::kSubstitutions>& table) {
    if (tile < base || tile >= base + TVyrgMap::kSubstitutions) return tile;
    return base + table[static_cast<size_t>(tile - base)];
}

// An entry that holds its own index means that the tile is not substituted.
void Identity(std::array<uint8_t, TVyrgMap::kSubstitutions>& table) {
    for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<uint8_t>(i);
}

}  // namespace

// The event list must exist before a load, since DescribeField hands out Events.get() for chunk
// 11. The qualified call to Clear names this class's version outright, as virtual dispatch in a
// constructor would not reach a derived class anyway.
TVyrgMap::TVyrgMap() : Events(std::make_unique<TVyrgEvent>()) { TVyrgMap::Clear(); }

// Defaulted here and not in the header, where TVyrgEvent is only declared: unique_ptr needs the
// complete type to delete it.
TVyrgMap::~TVyrgMap() = default;

// Ties each chunk id to its member, in the same way for reading and writing. The numbers beside
// the integers and flags equal the values Clear sets, -1 for the encounter rate and 0 for the
// others, so keep the two in step. An id not listed here is left undescribed.
void TVyrgMap::DescribeField(int32_t id, TCatalogVarData& vd, bool) {
    switch (id) {
    case 1: vd.SetInteger(&ScrollX, 0); break;
    case 2: vd.SetInteger(&ScrollY, 0); break;
    case 3: vd.SetInteger(&EncounterRateOverride, -1); break;
    case 5: vd.SetInteger(&TilesetOverride, 0); break;
    case 11: vd.SetList(Events.get()); break;
    case 21: vd.SetRaw(LowerSubstitution.data(), kSubstitutions); break;
    case 22: vd.SetRaw(UpperSubstitution.data(), kSubstitutions); break;
    case 32: vd.SetString(&ParallaxNameOverride, true); break;
    case 33: vd.SetBoolean(&ParallaxHorizontalScrollOverride, 0); break;
    case 34: vd.SetBoolean(&ParallaxVerticalScrollOverride, 0); break;
    case 35: vd.SetBoolean(&ParallaxHorizontalAutoOverride, 0); break;
    case 36: vd.SetInteger(&ParallaxHorizontalSpeedOverride, 0); break;
    case 37: vd.SetBoolean(&ParallaxVerticalAutoOverride, 0); break;
    case 38: vd.SetInteger(&ParallaxVerticalSpeedOverride, 0); break;
    default: break;
    }
}

void TVyrgMap::Clear() {
    ScrollX = ScrollY = 0;
    // -1 and not 0 marks the absence of an override, so that a rate of 0 can be set and is then
    // returned by EncounterRate.
    EncounterRateOverride = -1;
    TilesetOverride = 0;
    // A table of zeros would turn each tile of the substituted range into the first one, so a
    // reset has to write the identity.
    Identity(LowerSubstitution);
    Identity(UpperSubstitution);
    ParallaxNameOverride.clear();
    ParallaxHorizontalScrollOverride = ParallaxVerticalScrollOverride = 0;
    ParallaxHorizontalAutoOverride = ParallaxVerticalAutoOverride = 0;
    ParallaxHorizontalSpeedOverride = ParallaxVerticalSpeedOverride = 0;
}

void TVyrgMap::LoadFromStream(TStream& stream) {
    TCatalogBaseItem::LoadFromStream(stream);
    // Entries hold tile numbers; one past the table came from a damaged save.
    for (auto* table : {&LowerSubstitution, &UpperSubstitution})
        for (size_t i = 0; i < table->size(); ++i)
            if ((*table)[i] >= kSubstitutions) (*table)[i] = static_cast<uint8_t>(i);
    // The map was entered with the file's tileset; an override from the save
    // must rule drawing and passability alike.
    if (TilesetOverride != 0) BindTileset();
    SetUpParallax();
}

// ---- queries ---------------------------------------------------------------

int32_t TVyrgMap::Width() const { return VyrMap ? VyrMap->Width : 0; }
int32_t TVyrgMap::Height() const { return VyrMap ? VyrMap->Height : 0; }
bool TVyrgMap::LoopsHorizontally() const { return VyrMap && VyrMap->WrapsHorizontally(); }
bool TVyrgMap::LoopsVertically() const { return VyrMap && VyrMap->WrapsVertically(); }

// On a looping axis any coordinate counts as inside; WrapX and WrapY bring it back into 0..size -
// 1. Without a loaded map nothing loops and the size is 0, so every position is outside.
bool TVyrgMap::IsInside(int32_t x, int32_t y) const {
    return (LoopsHorizontally() || (x >= 0 && x < Width())) && (LoopsVertically() || (y >= 0 && y < Height()));
}

int32_t TVyrgMap::WrapX(int32_t x) const { return LoopsHorizontally() ? TrueModulo(x, Width()) : x; }
int32_t TVyrgMap::WrapY(int32_t y) const { return LoopsVertically() ? TrueModulo(y, Height()) : y; }

int32_t TVyrgMap::LowerTileAt(int32_t x, int32_t y) const {
    if (!VyrMap) return -1;
    return Substitute(VyrMap->LowerLayer.GetTile(x, y), 5000, LowerSubstitution);
}

int32_t TVyrgMap::UpperTileAt(int32_t x, int32_t y) const {
    if (!VyrMap) return -1;
    return Substitute(VyrMap->UpperLayer.GetTile(x, y), 10000, UpperSubstitution);
}

int32_t TVyrgMap::EncounterRate() const {
    if (EncounterRateOverride != -1) return EncounterRateOverride;
    if (!VyrMapTree || !VyrgParty) return 0;
    return VyrMapTree->FindByID(VyrgParty->MapId).EncounterSteps;
}

int32_t TVyrgMap::TilesetId() const {
    if (TilesetOverride != 0) return TilesetOverride;
    return VyrMap ? VyrMap->TileSetId : 0;
}

// dynamic_cast gives nullptr for an empty pointer as well as for a graphic of another class, so
// callers have one test for both. CharSetGraphics works the same way.
TVyrChipSetGraphic* TVyrgMap::ChipSetGraphics() const {
    return VyrMap ? dynamic_cast<TVyrChipSetGraphic*>(VyrMap->ChipSetGraphic.get()) : nullptr;
}

TVyrCharSetGraphic* TVyrgMap::CharSetGraphics() const {
    return VyrMap ? dynamic_cast<TVyrCharSetGraphic*>(VyrMap->CharSetGraphic.get()) : nullptr;
}

// A named override turns the parallax on even where the map file has it disabled; an empty name
// means no override.
bool TVyrgMap::HasParallax() const {
    return !ParallaxNameOverride.empty() || (VyrMap && VyrMap->ParallaxEnabled);
}

std::string TVyrgMap::ParallaxName() const {
    if (!ParallaxNameOverride.empty()) return ParallaxNameOverride;
    return VyrMap ? VyrMap->ParallaxName : std::string();
}

// Each getter asks whether the override name is set, not whether its own override value is. A
// picture set by name therefore brings its whole group of settings with it, zeros included, and
// values stored by the setters have no effect while the name is empty.
#define VYRG_PARALLAX_GETTER(type, name, field)                                  \
    type TVyrgMap::Parallax##name() const {                                      \
        if (!ParallaxNameOverride.empty()) return Parallax##name##Override;      \
        return VyrMap ? VyrMap->field : type{};                                  \
    }
VYRG_PARALLAX_GETTER(uint8_t, HorizontalScroll, ParallaxHorizontalScroll)
VYRG_PARALLAX_GETTER(uint8_t, VerticalScroll, ParallaxVerticalScroll)
VYRG_PARALLAX_GETTER(uint8_t, HorizontalAuto, ParallaxHorizontalAutoScroll)
VYRG_PARALLAX_GETTER(int32_t, HorizontalSpeed, ParallaxHorizontalSpeed)
VYRG_PARALLAX_GETTER(uint8_t, VerticalAuto, ParallaxVerticalAutoScroll)
VYRG_PARALLAX_GETTER(int32_t, VerticalSpeed, ParallaxVerticalSpeed)
#undef VYRG_PARALLAX_GETTER

int32_t TVyrgMap::CharacterCount() const {
    int32_t count = Events->Count() + (VyrgParty ? 1 : 0);
    for (int32_t kind = 1; kind <= 3; ++kind)
        if (const TVyrgShip* v = VyrgVehicle(kind); v && v->OnPartyMap()) ++count;
    return count;
}

// Counts index down past each walker present, in the order CharacterCount adds them up. With 5
// events, the party and only vehicle kind 2 on the map, index 5 is the party, 6 is that vehicle
// and 7 gives nullptr. The decrement stands last in each condition so that an absent vehicle uses
// up no index.
TVyrgCharacter* TVyrgMap::CharacterAt(int32_t index) const {
    const int32_t events = Events->Count();
    if (index < 0) return nullptr;
    if (index < events) return Events->ItemAt(index);
    index -= events;
    if (VyrgParty && index-- == 0) return VyrgParty;
    // Then the vehicles on the party's map, boat, ship, airship.
    for (int32_t kind = 1; kind <= 3; ++kind)
        if (TVyrgShip* v = VyrgVehicle(kind); v && v->OnPartyMap() && index-- == 0) return v;
    return nullptr;
}

// Searches from the end, so the last event on the tile wins. Only the coordinates are compared:
// events that are phasing or have no page are found too.
int32_t TVyrgMap::EventIdAt(int32_t x, int32_t y) const {
    for (int32_t i = Events->Count() - 1; i >= 0; --i) {
        const TVyrgEventItem* e = Events->ItemAt(i);
        if (e->X == x && e->Y == y) return e->Id;
    }
    return 0;
}

int32_t TVyrgMap::EventTileAt(int32_t x, int32_t y, int32_t askerId) const {
    int32_t tile = 0;
    for (int32_t i = 0; i < Events->Count(); ++i) {
        const TVyrgEventItem* e = Events->ItemAt(i);
        // An event shows a tile when its graphic name is empty. The loop runs to the end and
        // overwrites, so the last match wins: graphic index 5 gives 10005. The unsigned sum avoids
        // signed overflow for an extreme index.
        if (!e->Phasing && e->X == x && e->Y == y && e->Layer == 0 && e->GraphicName.empty() && e->Id != askerId)
            tile = static_cast<int32_t>(10000u + static_cast<uint32_t>(e->GraphicIndex));
    }
    return tile;
}

// Bits 1, 2, 4 and 8 of a passage value open the four sides. The upper tile is asked first: a
// closed side blocks at once, an open side without flag 16 passes whatever lies below, and with
// flag 16 the lower tile decides, by its own side bit or by its autotile shape. For side 2 the bit
// is 4: upper value 11 blocks, 15 passes and 31 leaves it to the lower tile.
bool TVyrgMap::CanPass(int32_t x, int32_t y, int32_t side, int32_t askerId) const {
    if (!Tileset) return false;
    const int32_t lower = LowerTileAt(x, y);
    int32_t upper = UpperTileAt(x, y);
    const int32_t t = EventTileAt(x, y, askerId);
    // An event tile replaces the map's upper tile only when its flag 16 is clear; with the flag
    // set, the map's own two tiles decide.
    if (t > 0 && (Tileset->GetUpperPassage(t) & 16) == 0) upper = t;
    const int32_t lp = Tileset->GetLowerPassage(lower);
    const int32_t up = Tileset->GetUpperPassage(upper);
    const bool shape = (lp & 32) != 0 && AutotileShapePasses(lower);
    // Without a side, one open side of the four is enough.
    if (side < 0 || side > 3) {
        if ((up & 15) == 0) return false;
        if ((up & 16) == 0) return true;
        if ((lp & 15) != 0) return true;
        return shape;
    }
    const int32_t bit = 1 << side;
    if ((up & bit) == 0) return false;
    if ((up & 16) == 0) return true;
    if ((lp & bit) != 0) return true;
    return shape;
}

bool TVyrgMap::RoutesPending() const {
    // CharacterAt lists the events first, which is what allows i to index Events directly in the
    // page test below.
    const int32_t count = CharacterCount();
    for (int32_t i = 0; i < count; ++i) {
        const TVyrgCharacter* c = CharacterAt(i);
        if (!c || !c->Active || !c->RouteWaitPending()) continue;
        // An event without a page is never updated: its route could never end.
        if (i < Events->Count() && !Events->ItemAt(i)->ActivePage) continue;
        return true;
    }
    return false;
}

bool TVyrgMap::SaveCountsMatch() const {
    return VyrgParty && VyrMap && VyrgParty->MapSaveCount == VyrMap->SaveCounter;
}

// ---- changes ---------------------------------------------------------------

void TVyrgMap::EnterMap(bool reset) {
    // The reset has to come first, because the parallax and tileset set up further down read the
    // overrides.
    if (reset) Clear();
    if (!VyrgParty || VyrgParty->MapId == 0) throw EVyrLookupError(missing::kMap);
    // No run-time event may outlive the records of the map being replaced
    // (one whose update is running is held until it returns), and no frame
    // of any interpreter may still name one: a running list then ends or
    // raises instead of reaching another map's event of the same id.
    ForgetMapEvents();
    Events->Clear();
    VyrMap->LoadByID(VyrgParty->MapId, GamePath());
    if (VyrMap->GeneratorEnabled) {
        // The file's generator slots are dealt out to the two layers: 0 to 5 go to the lower one,
        // 0, 2 and 6 to 17 to the upper one. The upper entries that are skipped stay 0.
        std::array<uint16_t, 18> upper{}, lower{};
        upper[0] = VyrMap->GetGeneratorTile(0);
        upper[2] = VyrMap->GetGeneratorTile(2);
        for (int32_t i = 6; i < 18; ++i) upper[static_cast<size_t>(i)] = VyrMap->GetGeneratorTile(i);
        for (int32_t i = 0; i < 6; ++i) lower[static_cast<size_t>(i)] = VyrMap->GetGeneratorTile(i);
        // An empty tree takes the place of the map tree when none is loaded.
        static const TVyrMapTree kNoTree;
        const TVyrMapTree& tree = VyrMapTree ? *VyrMapTree : kNoTree;
        VyrMap->UpperLayer.Generate(true, VyrMap->GeneratorStyle, -1, -1, VyrMap->Events, tree, upper);
        VyrMap->LowerLayer.Generate(false, VyrMap->GeneratorStyle, VyrgParty->X, VyrgParty->Y, VyrMap->Events, tree,
                                    lower);
    }
    if (TVyrCharSetGraphic* chars = CharSetGraphics()) chars->ColorKey = true;
    if (TVyrChipSetGraphic* chips = ChipSetGraphics()) chips->SetColorKey(true);
    VyrgParty->RefreshGraphic();
    // The pan returns to the same constants that offset the view below, so party walker and view
    // start out in agreement.
    VyrgParty->SetPanX(TVyrgParty::kPanX);
    VyrgParty->SetPanY(TVyrgParty::kPanY);
    // A saved position may lie anywhere; the view is placed within the map anyway.
    SetScrollX(ClampedInt(int64_t{VyrgParty->X} * 256 - TVyrgParty::kPanX));
    SetScrollY(ClampedInt(int64_t{VyrgParty->Y} * 256 - TVyrgParty::kPanY));
    SetUpPanorama(*this, true);
    // TilesetId falls back on the file's tileset, so the row can be bound only after LoadByID. It
    // stays nullptr without a tileset table, and CanPass then refuses every tile.
    Tileset = VyrChipSet ? &VyrChipSet->FindByID(TilesetId()) : nullptr;
    // Runs after the load because each run-time event finds its map file record by this id.
    for (int32_t i = 0; i < VyrMap->Events.Count(); ++i) Events->GetOrCreate(VyrMap->Events.ItemAt(i)->Id);
}

// The visible area is 20 by 15 tiles: 20 * 256 = 5120 and 15 * 256 = 3840.
void TVyrgMap::SetScrollX(int32_t value) { ScrollX = PlaceView(value, Width(), LoopsHorizontally(), 5120); }
void TVyrgMap::SetScrollY(int32_t value) { ScrollY = PlaceView(value, Height(), LoopsVertically(), 3840); }

namespace {
// Adds as unsigned, where overflow wraps instead of being undefined. INT32_MAX plus 1 wraps to
// INT32_MIN, which PlaceView sets to 0 on an axis that does not loop.
int32_t Plus(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
}  // namespace

// Returns false when the view ends up where it was, at the edge of the map for instance, and then
// the followers stay put as well. The other three directions work alike, up and left with the
// amount negated.
bool TVyrgMap::ScrollDown(int32_t amount) {
    const int32_t old = ScrollY;
    SetScrollY(Plus(ScrollY, amount));
    if (ScrollY == old) return false;
    MoveFollowers(swDown, amount);
    return true;
}

bool TVyrgMap::ScrollUp(int32_t amount) {
    const int32_t old = ScrollY;
    SetScrollY(Plus(ScrollY, -amount));
    if (ScrollY == old) return false;
    MoveFollowers(swUp, amount);
    return true;
}

bool TVyrgMap::ScrollLeft(int32_t amount) {
    const int32_t old = ScrollX;
    SetScrollX(Plus(ScrollX, -amount));
    if (ScrollX == old) return false;
    MoveFollowers(swLeft, amount);
    return true;
}

bool TVyrgMap::ScrollRight(int32_t amount) {
    const int32_t old = ScrollX;
    SetScrollX(Plus(ScrollX, amount));
    if (ScrollX == old) return false;
    MoveFollowers(swRight, amount);
    return true;
}

void TVyrgMap::SetEncounterRate(int32_t value) { EncounterRateOverride = value; }

// Passability reads Tileset and drawing uses the graphic's own tileset; both get the same row here
// so that they cannot disagree.
void TVyrgMap::BindTileset() {
    Tileset = VyrChipSet ? &VyrChipSet->FindByID(TilesetId()) : nullptr;
    if (TVyrChipSetGraphic* chips = ChipSetGraphics()) chips->SetChipSet(Tileset);
}

// The override is stored first because BindTileset reads it through TilesetId. An id of 0 goes
// back to the map file's tileset.
void TVyrgMap::SetTileset(int32_t id) {
    TilesetOverride = id;
    BindTileset();
}

// The other parallax setters only store their values and this call passes them on, so it belongs
// after them. The picture is loaded again only when the override name changes; the same name keeps
// the current picture and position.
void TVyrgMap::SetParallax(const std::string& name) {
    const std::string old = ParallaxNameOverride;
    ParallaxNameOverride = name;
    SetUpPanorama(*this, name != old);
}

void TVyrgMap::SetUpParallax() const { SetUpPanorama(*this, false); }

// Compares the entries' values, not their indexes, so substitutions chain. From the identity, 3 to
// 7 makes entry 3 hold 7; a following 7 to 9 then changes entries 3 and 7 both to 9.
void TVyrgMap::SubstituteTile(int32_t layer, int32_t from, int32_t to) {
    if (from < 0 || from >= kSubstitutions || to < 0 || to >= kSubstitutions) return;
    auto* table = layer == 0 ? &LowerSubstitution : layer == 1 ? &UpperSubstitution : nullptr;
    if (!table) return;
    for (uint8_t& entry : *table)
        if (entry == from) entry = static_cast<uint8_t>(to);
}
