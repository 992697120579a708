// Loads a whole database file from arbitrary bytes, then uses the lookups and
// set accessors that the rest of the runtime reads rows through.
#include <cstddef>
#include <cstdint>

#include "VORN_RT/data/DataBaseObj.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TVyrDataBase db;
    TMemoryStream stream(data, static_cast<int64_t>(size));
    try {
        db.LoadFromStream(stream);
    } catch (const EVornError&) {
    }
    int64_t sum = 0;
    for (int32_t i = 0; i < db.Item->Count(); ++i) {
        const TVyrItemItem* item = db.Item->ItemAt(i);
        for (int32_t id = -1; id < 4; ++id)
            sum += item->UsableByHero(id) + item->UsableByClass(id) + item->GetConditionFlag(id) + item->GetAttributeFlag(id);
    }
    for (int32_t i = 0; i < db.Skill->Count(); ++i) sum += db.Skill->ItemAt(i)->GetAttributeFlag(i);
    for (int32_t i = 0; i < db.Player->Count(); ++i) {
        const TVyrPlayerItem* hero = db.Player->ItemAt(i);
        // The values are the file's own and may be anything: add them wide.
        sum += int64_t{hero->GetParam(i % 7, i % 101)} + hero->GetConditionRank(i) + hero->GetBattleCommand(i % 8) +
               hero->GetInitialEquipment(i % 6);
    }
    for (int32_t i = 0; i < db.Monster->Count(); ++i) sum += db.Monster->ItemAt(i)->GetConditionRank(i);
    for (int32_t i = 0; i < db.MonGroup->Count(); ++i) {
        const TVyrMonGroupItem* group = db.MonGroup->ItemAt(i);
        sum += group->AllowedOnTerrain(i);
        int32_t members = group->Members.Count();
        for (int32_t m = 0; m < members && m < 8; ++m) {
            try {
                sum += TVyrBattle::GetEnemyX(m % 5, 0, 0, m, members, m % 3) +
                       TVyrBattle::GetEnemyY(m % 5, 2, m, members, m % 3);
            } catch (const EVornError&) {
            }
        }
    }
    return sum == 42 ? 0 : 0;
}
