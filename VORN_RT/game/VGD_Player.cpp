#include "VORN_RT/game/VGD_Player.h"

#include <algorithm>
#include <memory>

#include "VORN_RT/data/DataBaseObj.h"

TVyrgPlayer* VyrgPlayer = nullptr;

namespace {

const TVyrItemItem* EquippedItem(int32_t itemId) { return itemId > 0 && VyrItem ? VyrItem->Find(itemId) : nullptr; }

}  // namespace

void TVyrgPlayerItem::DescribeField(int32_t id, TCatalogVarData& vd, bool) {
    switch (id) {
    case 1: vd.SetString(&ActorName, false); break;
    case 2: vd.SetString(&Title, false); break;
    case 11: vd.SetString(&CharsetName, true); break;
    case 12: vd.SetInteger(&CharsetIndex, 0); break;
    case 13: vd.SetInteger(&CharsetTransparency, 0); break;
    case 21: vd.SetString(&FaceName, true); break;
    case 22: vd.SetInteger(&FaceIndex, 0); break;
    case 31: vd.SetData(ckInteger, &Level, 0); break;  // written whatever its value
    case 61: vd.SetRaw(Equipment, sizeof(Equipment)); break;
    case 71: vd.SetData(ckInteger, &Hp, 0); break;
    case 72: vd.SetData(ckInteger, &Sp, 0); break;
    case 90: vd.SetInteger(&ClassId, -1); break;
    default: break;
    }
}

const TVyrPlayerItem& TVyrgPlayerItem::Hero() const {
    static const auto reset = [] {
        auto row = std::make_unique<TVyrPlayerItem>();
        row->Clear();
        return row;
    }();
    const TVyrPlayerItem* hero = VyrPlayer ? VyrPlayer->Find(Id) : nullptr;
    return hero ? *hero : *reset;
}

void TVyrgPlayerItem::Clear() {
    const TVyrPlayerItem& hero = Hero();
    ActorName = kFollowDataBase;
    Title = kFollowDataBase;
    CharsetName.clear();
    CharsetIndex = 0;
    CharsetTransparency = 0;
    FaceName.clear();
    FaceIndex = 0;
    ClassId = 0;
    Level = std::clamp(hero.InitialLevel, 1, TVyrGrowthItem::kLevels);
    Hp = Curve(0);
    Sp = Curve(1);
    for (int32_t slot = 0; slot < kSlots; ++slot)
        Equipment[slot] = static_cast<uint16_t>(std::clamp(hero.GetInitialEquipment(slot), 0, 0xFFFF));
}

std::string TVyrgPlayerItem::GetName() const { return ActorName == kFollowDataBase ? Hero().Name : ActorName; }

void TVyrgPlayerItem::SetName(const std::string& name) { ActorName = name == Hero().Name ? kFollowDataBase : name; }

std::string TVyrgPlayerItem::GetTitle() const { return Title == kFollowDataBase ? Hero().Title : Title; }

std::string TVyrgPlayerItem::GetCharsetName() const { return CharsetName.empty() ? Hero().CharSheet : CharsetName; }

int32_t TVyrgPlayerItem::GetCharsetIndex() const { return CharsetName.empty() ? Hero().CharIndex : CharsetIndex; }

int32_t TVyrgPlayerItem::GetCharsetTransparency() const {
    if (!CharsetName.empty()) return CharsetTransparency;
    return Hero().Transparent ? 3 : 0;
}

void TVyrgPlayerItem::SetCharset(const std::string& name, int32_t index, bool transparent) {
    const TVyrPlayerItem& hero = Hero();
    if (name == hero.CharSheet && index == hero.CharIndex && transparent == (hero.Transparent != 0)) {
        CharsetName.clear();
        CharsetIndex = 0;
        CharsetTransparency = 0;
        return;
    }
    CharsetName = name;
    CharsetIndex = index;
    CharsetTransparency = transparent ? 3 : 0;
}

std::string TVyrgPlayerItem::GetFaceName() const { return FaceName.empty() ? Hero().FaceSheet : FaceName; }

int32_t TVyrgPlayerItem::GetFaceIndex() const { return FaceName.empty() ? Hero().FaceIndex : FaceIndex; }

void TVyrgPlayerItem::SetFace(const std::string& name, int32_t index) {
    const TVyrPlayerItem& hero = Hero();
    if (name == hero.FaceSheet && index == hero.FaceIndex) {
        FaceName.clear();
        FaceIndex = 0;
        return;
    }
    FaceName = name;
    FaceIndex = index;
}

int32_t TVyrgPlayerItem::Curve(int32_t param) const {
    if (ClassId > 0 && VyrJob)
        if (const TVyrJobItem* job = VyrJob->Find(ClassId)) return job->GetParam(param, Level);
    return Hero().GetParam(param, Level);
}

int32_t TVyrgPlayerItem::MaxHp() const { return std::clamp(Curve(0), 1, 9999); }

int32_t TVyrgPlayerItem::MaxSp() const { return std::clamp(Curve(1), 0, 999); }

int32_t TVyrgPlayerItem::BattleValue(int32_t param, int32_t TVyrItemItem::*bonus) const {
    int64_t value = Curve(param);
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        const TVyrItemItem* item = EquippedItem(Equipment[slot]);
        // The second hand's weapon does not strike now, so it adds nothing.
        if (item && !(slot == 1 && item->IsWeapon())) value += item->*bonus;
    }
    return static_cast<int32_t>(std::clamp<int64_t>(value, 1, 999));
}

int32_t TVyrgPlayerItem::BattleAttack() const { return BattleValue(2, &TVyrItemItem::Attack); }
int32_t TVyrgPlayerItem::BattleDefense() const { return BattleValue(3, &TVyrItemItem::Defence); }
int32_t TVyrgPlayerItem::BattleSpirit() const { return BattleValue(4, &TVyrItemItem::Spirit); }
int32_t TVyrgPlayerItem::BattleAgility() const { return BattleValue(5, &TVyrItemItem::Agility); }

bool TVyrgPlayerItem::KnowsSkill(int32_t skillId) const {
    const TVyrGrowthItem* growth = &Hero();
    if (ClassId > 0 && VyrJob)
        if (const TVyrJobItem* job = VyrJob->Find(ClassId)) growth = job;
    for (int32_t i = 0; i < growth->Learning.Count(); ++i) {
        const TVyrLearningItem* learned = growth->Learning.ItemAt(i);
        if (learned->Skill == skillId && learned->Level <= Level) return true;
    }
    return false;
}

bool TVyrgPlayerItem::IsEquipped(int32_t itemId) const {
    if (itemId <= 0) return false;
    for (uint16_t id : Equipment)
        if (id == itemId) return true;
    return false;
}

int32_t TVyrgPlayerItem::EquipmentAt(int32_t slot) const { return slot >= 0 && slot < kSlots ? Equipment[slot] : 0; }

bool TVyrgPlayerItem::ArmorBlocksTerrainDamage() const {
    for (uint16_t id : Equipment) {
        const TVyrItemItem* item = EquippedItem(id);
        if (item && item->IsArmour() && item->ArmorBlocksTerrainDamage) return true;
    }
    return false;
}

int32_t TVyrgPlayerItem::Heal(int32_t amount) {
    if (Hp == 0) return 0;
    const int32_t old = Hp;
    Hp = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(Hp) + amount, 1, MaxHp()));
    return Hp - old;
}

int32_t TVyrgPlayerItem::Damage(int32_t amount, bool mayDie) {
    if (Hp == 0) return 0;
    const int32_t old = Hp;
    Hp = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(Hp) - amount, 0, MaxHp()));
    if (Hp == 0 && !mayDie) Hp = 1;
    return old - Hp;
}

// Conditions come with the battler base; without them a step changes nothing.
void TVyrgPlayerItem::StepConditionEffects() {}

void TVyrgPlayer::InitAll() {
    const int32_t heroes = VyrPlayer ? VyrPlayer->Count() : 0;
    for (int32_t i = 0; i < heroes; ++i) GetOrCreate(i + 1)->Clear();
}

void TVyrgPlayer::LoadFromStream(TStream& stream) {
    TCatalog::LoadFromStream(stream);
    const int32_t heroes = VyrPlayer ? VyrPlayer->Count() : 0;
    for (int32_t id = 1; id <= heroes; ++id) GetOrCreate(id);
}

namespace {
constexpr char kHeroMissing[] = "Event script referenced a hero that does not exist.";
}

TVyrgPlayerItem& TVyrgPlayer::ItemById(int32_t id) const { return FindOrRaise(*this, id, kHeroMissing); }

TVyrgPlayerItem& TVyrgPlayer::ItemByIndex(int32_t index) const { return ItemAtOrRaise(*this, index, kHeroMissing); }
