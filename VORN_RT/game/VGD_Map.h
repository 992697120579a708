#pragma once
// The map state: the run-time side of the map the party stands on, over the
// one loaded map file (VyrMap). It holds the view position, the run-time map
// events, the event commands' overrides of tileset, encounter rate and
// parallax, and the two tile-substitution tables; it answers the walkers'
// queries (size and wrapping, tiles after substitution, passability, who
// stands where) and scrolls the view, carrying the parallax background, the
// map-following pictures and the weather with it.
//
// Main thread only. Scroll values are 1/16 pixel (256 per tile).
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "VORN_RT/data/Catalog.h"

class TVyrChipSetItem;
class TVyrChipSetGraphic;
class TVyrCharSetGraphic;
class TVyrgCharacter;
class TVyrgEvent;

class TVyrgMap : public TCatalogBaseItem {
public:
    static constexpr int32_t kSubstitutions = 144;

    int32_t ScrollX = 0;
    int32_t ScrollY = 0;
    int32_t EncounterRateOverride = -1;
    int32_t TilesetOverride = 0;
    const TVyrChipSetItem* Tileset = nullptr;  // the tileset in force; not owned
    std::unique_ptr<TVyrgEvent> Events;
    std::array<uint8_t, kSubstitutions> LowerSubstitution{};
    std::array<uint8_t, kSubstitutions> UpperSubstitution{};
    std::string ParallaxNameOverride;
    uint8_t ParallaxHorizontalScrollOverride = 0;
    uint8_t ParallaxVerticalScrollOverride = 0;
    uint8_t ParallaxHorizontalAutoOverride = 0;
    int32_t ParallaxHorizontalSpeedOverride = 0;
    uint8_t ParallaxVerticalAutoOverride = 0;
    int32_t ParallaxVerticalSpeedOverride = 0;

    TVyrgMap();
    ~TVyrgMap() override;
    TVyrgMap(const TVyrgMap&) = delete;
    TVyrgMap& operator=(const TVyrgMap&) = delete;

    void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
    // Scroll, overrides and substitution to the new-map state; the events and
    // the tileset row are kept.
    void Clear() override;
    // The chunks, then the parallax set-up; a tileset override is bound as
    // SetTileset binds it.
    void LoadFromStream(TStream& stream) override;

    // ---- queries over the loaded map file
    int32_t Width() const;
    int32_t Height() const;
    bool LoopsHorizontally() const;
    bool LoopsVertically() const;
    bool IsInside(int32_t x, int32_t y) const;
    // A true modulo on a looping axis; unchanged otherwise.
    int32_t WrapX(int32_t x) const;
    int32_t WrapY(int32_t y) const;
    // Tile ids after substitution; -1 outside the map.
    int32_t LowerTileAt(int32_t x, int32_t y) const;
    int32_t UpperTileAt(int32_t x, int32_t y) const;
    int32_t EncounterRate() const;
    int32_t TilesetId() const;
    TVyrChipSetGraphic* ChipSetGraphics() const;
    TVyrCharSetGraphic* CharSetGraphics() const;
    std::string ParallaxName() const;
    bool HasParallax() const;
    uint8_t ParallaxHorizontalScroll() const;
    uint8_t ParallaxVerticalScroll() const;
    uint8_t ParallaxHorizontalAuto() const;
    int32_t ParallaxHorizontalSpeed() const;
    uint8_t ParallaxVerticalAuto() const;
    int32_t ParallaxVerticalSpeed() const;
    // Map events, then the party walker, then the boat, the ship and the
    // airship, each while it is on the party's map.
    int32_t CharacterCount() const;
    TVyrgCharacter* CharacterAt(int32_t index) const;
    // The last event in list order standing on (X, Y); 0 when none.
    int32_t EventIdAt(int32_t x, int32_t y) const;
    // Tile passability through Side (0 down, 1 left, 2 right, 3 up, 4 none)
    // for the walker AskerId (its own tile is not an event tile to it).
    bool CanPass(int32_t x, int32_t y, int32_t side, int32_t askerId) const;
    // 10000 + the tile of the last tile-showing layer-0 event on (X, Y); 0 when none.
    int32_t EventTileAt(int32_t x, int32_t y, int32_t askerId) const;
    // Some walker on the map has a forced route whose cycle is not done; the
    // events that are never updated (inactive or without a page) do not count.
    bool RoutesPending() const;
    // The party walker's recorded map save count matches the loaded map file:
    // a save's events and interpreter belong to this map as it stands.
    bool SaveCountsMatch() const;

    // ---- changes
    void EnterMap(bool reset);
    void SetScrollX(int32_t value);
    void SetScrollY(int32_t value);
    bool ScrollDown(int32_t amount);
    bool ScrollUp(int32_t amount);
    bool ScrollLeft(int32_t amount);
    bool ScrollRight(int32_t amount);
    void SetEncounterRate(int32_t value);
    void SetTileset(int32_t id);
    void SetParallax(const std::string& name);
    void SetParallaxHorizontalScroll(uint8_t value) { ParallaxHorizontalScrollOverride = value; }
    void SetParallaxVerticalScroll(uint8_t value) { ParallaxVerticalScrollOverride = value; }
    void SetParallaxHorizontalAuto(uint8_t value) { ParallaxHorizontalAutoOverride = value; }
    void SetParallaxHorizontalSpeed(int32_t value) { ParallaxHorizontalSpeedOverride = value; }
    void SetParallaxVerticalAuto(uint8_t value) { ParallaxVerticalAutoOverride = value; }
    void SetParallaxVerticalSpeed(int32_t value) { ParallaxVerticalSpeedOverride = value; }
    // Layer 0 lower, 1 upper; From or To outside 0..143 changes nothing.
    void SubstituteTile(int32_t layer, int32_t from, int32_t to);

private:
    // Gives the effective parallax settings to the parallax background.
    void SetUpParallax() const;
    void BindTileset();
};

// The map state; nil while no save state exists.
extern TVyrgMap* VyrgMap;
