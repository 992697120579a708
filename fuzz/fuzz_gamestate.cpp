// Reads one screen-state record of a save file from arbitrary bytes (the first
// byte picks it: screen effects, pictures, party info or teleport list), then
// runs the frames and operations that use what was read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/game/SaveData.h"
#include "VORN_RT/game/VGD_Hooks.h"
#include "VORN_RT/media/NimbraFolders.h"
#include "VORN_RT/platform/Glyph.h"

namespace {

// Leaves every mask as it was handed over, so text drawing runs without a font.
class TNoGlyphs : public TGlyphRasterizer {
public:
    void Draw(const std::string&, TGlyphFaceRole, char32_t, TGlyphMask&) override {}
};

// A fixed animation target: y 300 lies 60 below the 240-high board, so what is placed around it
// starts from a point off the board.
class TWalker : public TVyrgScreenTarget {
public:
    void SetFlash(int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    int32_t ScreenX() const override { return 40; }
    int32_t ScreenY() const override { return 300; }
};

struct TGame {
    TVyrDataBase db;
    std::unique_ptr<TVyrgSaveData> save;
    TWalker walker;
    TNimbraBoard board;
    TNimbraSheet sheet;
    // The environment variable and game path are set before the save state is built, so anything
    // its constructor looks up already sees these folders.
    TGame() {
        // A config folder and a game folder of their own: nothing to find.
        const std::filesystem::path base = std::filesystem::temp_directory_path() / "vorn_fuzz_gamestate";
        std::filesystem::create_directories(base / "config");
        ::setenv("XDG_CONFIG_HOME", (base / "config").c_str(), 1);
        SetGamePath(base.string());
        db.Animation->Find(1)->Frames.SetCount(3);
        // Item 3 is the row that the party case gains and then uses.
        db.Item->GetOrCreate(3)->Uses = 2;
        db.System->Party = {1, 0};
        save = std::make_unique<TVyrgSaveData>(std::make_unique<TNoGlyphs>());
        // Only id 7 finds a walker; every other id read from a record gets null. The hook keeps
        // this object's address, so the game must stay where it was built.
        TVyrgHooks::WalkerById = [this](int32_t id) -> TVyrgScreenTarget* { return id == 7 ? &walker : nullptr; };
        board.SetSize(320, 240);
    }
};

// Built on the first input and shared by all later ones, which is why each run has to end with a
// reset.
TGame& Game() {
    static TGame game;
    return game;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    TGame& g = Game();
    TVyrgSaveData& s = *g.save;
    TMemoryStream stream(data + 1, static_cast<int64_t>(size - 1));
    try {
        // The remainder picks the record: a first byte of 6 gives 2, the party info, and 7 gives
        // 3, the teleport list.
        switch (data[0] % 4) {
        case 0:
            s.Screen->LoadFromStream(stream);
            s.Screen->SetWeatherPalette();
            s.Screen->RebindAnimation();
            for (int i = 0; i < 3; ++i) {
                s.Screen->Update();
                s.Screen->DrawWeather(g.board);
                s.Screen->DrawAnimation(g.board);
            }
            s.Screen->ScrollLeft(2559);
            s.Screen->ScrollDown(2559);
            s.Screen->ApplyToneAndFlash(g.sheet);
            break;
        case 1:
            s.Picture->LoadFromStream(stream);
            for (int i = 0; i < 2; ++i) {
                s.Picture->UpdateAll();
                s.Picture->DrawAll(g.board);
            }
            s.Picture->ScrollUp(16);
            break;
        case 2:
            s.PartyInfo->LoadFromStream(stream);
            s.PartyInfo->GainItem(3, 5);
            s.PartyInfo->UseItem(3);
            s.PartyInfo->LoseItem(1, 1);
            s.PartyInfo->AddMember(1);
            s.PartyInfo->RemoveMember(1);
            s.PartyInfo->UpdateTimers();
            s.PartyInfo->IsTurn(s.PartyInfo->Turns, s.PartyInfo->Steps);
            s.PartyInfo->Exhaustion();
            break;
        default:
            s.Teleport->LoadFromStream(stream);
            s.Teleport->SetEntry(5, 1, 1, 0, 0);
            // The entry set just before keeps the list from being empty here, even when the record
            // held none.
            s.Teleport->RemoveEntry(s.Teleport->EntryAt(s.Teleport->Count() - 1).Id);
            s.Teleport->EscapeTarget();
            break;
        }
    } catch (const EVornError&) {
        // a damaged record, a face or picture that is not there
    }
    // All four records are written whichever one was read, also after a load that stopped halfway.
    // This is outside the try, so an error while saving ends the run.
    TMemoryStream again;
    s.Screen->SaveToStream(again);
    s.Picture->SaveToStream(again);
    s.PartyInfo->SaveToStream(again);
    s.Teleport->SaveToStream(again);
    // Without this, one input's leftovers would reach the next, and a failure could not be
    // repeated from its own bytes alone.
    s.ResetAll();
    return 0;
}
