// Reads a party walker's record of a save file from arbitrary bytes into a
// small map with one map event beside it, then lets both walk, jump and run
// their routes for a while and saves the walker again.
#include <cstddef>
#include <cstdint>

#include "VORN_RT/data/VD_ChipSet.h"
#include "VORN_RT/data/VD_Map.h"
#include "VORN_RT/game/VGD_Event.h"
#include "VORN_RT/game/VGD_Map.h"
#include "VORN_RT/game/VGD_Party.h"
#include "VORN_RT/game/VGD_Scripter.h"

namespace {

struct TWorld {
    TVyrMap file;
    TVyrChipSetItem tileset;
    TVyrgMap map;
    TVyrgParty party;

    TWorld() {
        file.Width = file.Height = 6;
        file.SetWrap(3);
        file.LowerLayer.Resize(6, 6);
        file.UpperLayer.Resize(6, 6);
        file.UpperLayer.SetTile(2, 2, 10001);
        tileset.UpperPassages[1] = 0;
        TVyrEventItem& record = *file.Events.GetOrCreate(1);
        record.X = 3;
        record.Y = 3;
        VyrMap = &file;
        VyrgMap = &map;
        VyrgParty = &party;
        map.Tileset = &tileset;
        map.Events->GetOrCreate(1);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TWorld world;
    TVyrgParty& party = world.party;
    TMemoryStream stream(data, static_cast<int64_t>(size));
    try {
        party.LoadFromStream(stream);
    } catch (const EVornError&) {
        return 0;
    }
    TVyrgEventItem& event = *world.map.Events->ItemAt(0);
    event.Clear();
    for (int32_t frame = 0; frame < 64; ++frame) {
        for (TVyrgCharacter* c : {static_cast<TVyrgCharacter*>(&event), static_cast<TVyrgCharacter*>(&party)}) {
            c->UpdatedThisFrame = 0;
            c->Update();
        }
        if (party.Remaining == 0) party.Move(frame % 9);
        (void)party.ScreenX();
        (void)party.ScreenY();
        (void)party.JumpHeight();
    }
    TMemoryStream out;
    party.SaveToStream(out);
    return 0;
}
