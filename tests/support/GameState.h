#pragma once
// A game to test the game-state records in: its own game folder, a database
// with heroes, items and skills made by the test, the save state with every
// singleton, and picture files written into the folder's asset subfolders.
// The hooks to the map are unset before and after each test.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/game/SaveData.h"
#include "VORN_RT/game/VGD_Hooks.h"
#include "VORN_RT/media/NimbraFolders.h"
#include "support/FakeGlyphs.h"
#include "support/SheetFixtures.h"
#include "support/TempFolder.h"

class GameStateTest : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        SetGamePath(folder_.string());
        TVyrgHooks::ResetAll();
        db = std::make_unique<TVyrDataBase>();
    }
    void TearDown() override {
        save.reset();
        db.reset();
        TVyrgHooks::ResetAll();
        SetGamePath("");
        TempFolderTest::TearDown();
    }

    // The save state over the database as the test has filled it.
    TVyrgSaveData& MakeSave() {
        save = std::make_unique<TVyrgSaveData>(std::make_unique<TFakeRasterizer>());
        return *save;
    }

    // Hero Id with a flat curve: max HP Hp, max SP Sp, agility Agility at every level.
    TVyrPlayerItem& Hero(int32_t id, int32_t hp = 100, int32_t sp = 10, int32_t agility = 20) {
        TVyrPlayerItem& hero = *db->Player->GetOrCreate(id);
        hero.Name = "Hero" + std::to_string(id);
        for (int32_t level = 1; level <= TVyrGrowthItem::kLevels; ++level) {
            hero.SetParam(0, level, hp);
            hero.SetParam(1, level, sp);
            hero.SetParam(5, level, agility);
        }
        return hero;
    }

    // The database's starting party.
    void StartingParty(std::initializer_list<uint16_t> ids) {
        db->System->PartyCount = static_cast<int32_t>(ids.size());
        db->System->Party.clear();
        for (uint16_t id : ids) {
            db->System->Party.push_back(static_cast<uint8_t>(id & 0xFF));
            db->System->Party.push_back(static_cast<uint8_t>(id >> 8));
        }
    }

    // Sheet written as Folder/Name.png in the game folder.
    void WriteSheet(const std::string& folder, const std::string& name, const TNimbraSheet& sheet) {
        std::filesystem::create_directories(folder_ / folder);
        const auto png = SheetPng(sheet);
        std::ofstream(folder_ / folder / (name + ".png"), std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }

    // A W x H sheet whose pixel (x, y) is Pixel(x, y), under the tracing palette.
    template <class F>
    static void Paint(TNimbraSheet& sheet, int32_t w, int32_t h, F pixel) {
        sheet.SetSize(w, h);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) sheet.ScanLine(y)[x] = static_cast<uint8_t>(pixel(x, y));
        SetTracingPalette(sheet);
    }

    std::unique_ptr<TVyrDataBase> db;
    std::unique_ptr<TVyrgSaveData> save;
};

// A board of the game screen's size, cleared to black.
inline std::unique_ptr<TNimbraBoard> ScreenBoard() {
    auto board = std::make_unique<TNimbraBoard>();
    board->SetSize(320, 240);
    return board;
}
