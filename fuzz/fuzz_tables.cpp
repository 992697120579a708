// Loads one of the world-side database tables from arbitrary bytes (the first
// byte picks it), reads every indexed accessor at and around its bounds, then
// saves what was read and loads it back.
#include <cstddef>
#include <cstdint>

#include "VORN_RT/data/VD_Animation.h"
#include "VORN_RT/data/VD_Attrib.h"
#include "VORN_RT/data/VD_ChipSet.h"
#include "VORN_RT/data/VD_CmnEvent.h"
#include "VORN_RT/data/VD_Ground.h"
#include "VORN_RT/data/VD_Status.h"
#include "VORN_RT/data/VD_Switch.h"
#include "VORN_RT/data/VD_System.h"
#include "VORN_RT/data/VD_Vocabulary.h"
#include "fuzz/OwnBytes.h"

namespace {

volatile int64_t sink;

const int32_t kProbes[] = {-1, 0, 1, 2, 161, 162, 5200, 10143, 65535, INT32_MAX, INT32_MIN};

void Probe(TVyrSystem& sys) {
    for (int32_t i : kProbes) sink = sink + sys.GetPartyMember(i) + sys.GetMenuCommand(i);
    for (int32_t i = 0; i < sys.BattleTestParty.Count(); ++i)
        for (int32_t slot : kProbes) sink = sink + sys.BattleTestParty.GetItem(i)->GetEquipment(slot);
}

void Probe(TVyrVocabulary& v) {
    for (int32_t i : kProbes) sink = sink + (v.GetShopTerms(i) != nullptr) + (v.GetInnTerms(i) != nullptr);
}

void Probe(TVyrAttrib& t) {
    for (int32_t i = 0; i < t.Count(); ++i)
        for (int32_t rank : kProbes) sink = sink + t.ItemAt(i)->GetRate(rank);
}

void Probe(TVyrChipSet& t) {
    for (int32_t i = 0; i < t.Count(); ++i)
        for (int32_t tile : kProbes) {
            auto* c = t.ItemAt(i);
            sink = sink + c->GetTerrain(tile) + c->GetLowerPassage(tile) + c->GetUpperPassage(tile);
        }
}

void Probe(TVyrAnimation& t) {
    for (int32_t i = 0; i < t.Count(); ++i) {
        auto& a = t.GetItem(i);
        for (int32_t f = 0; f < a.FrameCount(); ++f) sink = sink + a.Frames.GetItem(f)->Cells.Count();
    }
}

template <class T>
void Probe(T&) {}

// Load, probe, save, load the saved bytes into a fresh object; that last
// load must succeed.
template <class T>
void RoundTrip(TStream& stream, bool save = true) {
    T first;
    first.LoadFromStream(stream);
    Probe(first);
    if (!save) return;
    TMemoryStream again;
    first.SaveToStream(again);
    again.SetPosition(0);
    T second;
    ReloadOwnBytes("tables", [&] { second.LoadFromStream(again); });
    Probe(second);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    TMemoryStream stream(data + 1, static_cast<int64_t>(size - 1));
    try {
        switch (data[0] % 10) {
        // A party or menu count may claim far more than its block holds, and
        // the writer pads to the count: the system record is only read here.
        case 0: RoundTrip<TVyrSystem>(stream, false); break;
        case 1: RoundTrip<TVyrVocabulary>(stream); break;
        case 2: RoundTrip<TVyrSwitch>(stream); break;
        case 3: RoundTrip<TVyrGround>(stream); break;
        case 4: RoundTrip<TVyrAttrib>(stream); break;
        case 5: RoundTrip<TVyrStatus>(stream); break;
        case 6: RoundTrip<TVyrChipSet>(stream); break;
        case 7: RoundTrip<TVyrCommonEvent>(stream); break;
        case 8: RoundTrip<TVyrAnimation>(stream); break;
        case 9: {
            // The same animation table loaded twice from other bytes.
            TVyrAnimation table;
            table.LoadFromStream(stream);
            TMemoryStream tail(data + 1, static_cast<int64_t>((size - 1) / 2));
            table.LoadFromStream(tail);
            Probe(table);
            break;
        }
        }
    } catch (const EVornError&) {
    }
    return 0;
}
