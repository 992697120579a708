#pragma once
// A game folder with one map, entered through the real save state: the
// builder's database is the process database, the map file is written and
// loaded back as the runtime loads it, and the party is placed on it.
#include <gtest/gtest.h>

#include <memory>

#include "VORN_RT/data/VD_Map.h"
#include "VORN_RT/data/VD_MapTree.h"
#include "VORN_RT/game/SaveData.h"
#include "VORN_RT/game/VGD_Event.h"
#include "VORN_RT/media/NimbraFolders.h"
#include "support/FakeGlyphs.h"
#include "support/TempFolder.h"
#include "tools/lib/EventBuilder.h"
#include "tools/lib/GameBuilder.h"
#include "tools/lib/MapBuilder.h"

// The map state over a written game folder: its map tree, the runtime's map
// object (with the renderers given, or stand-ins) and the save state, each
// published where the game reaches it; all of it undone in reverse.
class TMapSession {
public:
    TMapSession(const std::string& gameFolder, std::unique_ptr<TVyrMapChipSetGraphic> chips = nullptr,
                std::unique_ptr<TVyrMapCharSetCache> chars = nullptr) {
        SetGamePath(gameFolder);
        Tree.LoadFromGameFolder(GamePath());
        VyrMapTree = &Tree;
        Map = std::make_unique<TVyrMap>(0, std::move(chips), std::move(chars));
        VyrMap = Map.get();
        Save = std::make_unique<TVyrgSaveData>(std::make_unique<TFakeRasterizer>());
    }
    ~TMapSession() {
        Save.reset();
        VyrMap = nullptr;
        VyrMapTree = nullptr;
        Map.reset();
        SetGamePath("");
    }
    TMapSession(const TMapSession&) = delete;
    TMapSession& operator=(const TMapSession&) = delete;

    // One frame of the walkers in the map scene's order.
    static void Frame() {
        const int32_t n = VyrgMap->CharacterCount();
        for (int32_t i = 0; i < n; ++i) VyrgMap->CharacterAt(i)->UpdatedThisFrame = 0;
        for (int32_t i = 0; i < n; ++i) VyrgMap->CharacterAt(i)->Update();
        ++VyrgSystem->FrameCount;
    }

    TVyrMapTree Tree;
    std::unique_ptr<TVyrMap> Map;
    std::unique_ptr<TVyrgSaveData> Save;
};

class MapWorldTest : public TempFolderTest {
protected:
    // A map of plain lower tile 0 (id 5000) and no upper tiles.
    TVyrMap& NewMap(int32_t width, int32_t height, uint8_t wrap = 0) {
        file = &builder.AddMap(1, "Test", 0, width, height);
        file->TileSetId = 1;
        file->WrapKind = wrap;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) file->LowerLayer.SetTile(x, y, 5000);
        return *file;
    }
    TVyrChipSetItem& Tileset() { return *builder.DataBase.ChipSet->ItemAt(0); }

    // Writes the game and puts the party on (X, Y) of map 1.
    void Enter(int32_t x, int32_t y) {
        builder.WriteGame(folder_.string());
        session = std::make_unique<TMapSession>(folder_.string());
        VyrgParty->MoveTo(1, x, y);
    }

    void Frame() { TMapSession::Frame(); }
    void Frames(int32_t n) {
        for (int32_t i = 0; i < n; ++i) Frame();
    }
    // Frames until a started step or jump has landed.
    int32_t FramesToLand(TVyrgCharacter& c) {
        int32_t frames = 0;
        for (; c.Remaining > 0 && frames < 1000; ++frames) Frame();
        return frames;
    }
    TVyrgEventItem& Event(int32_t id) { return VyrgMap->Events->FindById(id); }

    void TearDown() override {
        session.reset();
        TempFolderTest::TearDown();
    }

    TGameBuilder builder;
    TVyrMap* file = nullptr;  // the builder's map 1
    std::unique_ptr<TMapSession> session;
};
