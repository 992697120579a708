/*
 * Keeps the party's part of a save: its members, items, gold, timers and counters, with the
 * portraits that go with the members. Members are only actor ids here; the actors live in
 * VyrgPlayer, which has to exist before Clear can put anyone in the party. Members and items sit
 * in byte blocks, each used up to a separate count, and the three item blocks are parallel, so one
 * position means the same item in all of them. The methods that change them keep counts, blocks
 * and portraits in step, and LoadFromStream restores that agreement after reading.
 */
#include "VORN_RT/game/VGD_PartyInfo.h"

#include <algorithm>

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/game/VGD_Common.h"
#include "VORN_RT/game/VGD_Hooks.h"
#include "VORN_RT/game/VGD_Player.h"
#include "VORN_RT/game/VGD_System.h"
#include "VORN_RT/game/VGD_Teleport.h"

TVyrgPartyInfo* VyrgPartyInfo = nullptr;

namespace {

constexpr char kUnit[] = "VGD_PartyInfo";
constexpr int32_t kMaxItemId = 0xFFFF;  // ids are stored in 16 bits

uint16_t U16At(const TCatalogBlock& block, int32_t index) { return BlockElement<uint16_t>(block, INT32_MAX, index, 0); }

// Index counts elements, not bytes, and must name an existing one: element 3 of a 2-byte block is
// bytes 6 and 7. Lowering the matching count is left to the caller.
void EraseElement(TCatalogBlock& block, int32_t index, int32_t size) {
    const auto at = block.begin() + static_cast<std::ptrdiff_t>(index) * size;
    block.erase(at, at + size);
}

// Low byte first, so 300 goes in as 0x2C, 0x01. An index equal to the number of elements appends;
// the caller raises the count.
void InsertU16(TCatalogBlock& block, int32_t index, uint16_t value) {
    const uint8_t bytes[2] = {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>(value >> 8)};
    block.insert(block.begin() + static_cast<std::ptrdiff_t>(index) * 2, bytes, bytes + 2);
}

}  // namespace

TVyrgPartyInfo::TVyrgPartyInfo() {
    // The sheets get their size before Clear runs, because Clear may already load the portraits of
    // the starting members.
    for (TNimbraSheet& face : faces_) {
        face.SetSize(48, 48);
        face.Transparent = true;
    }
    TVyrgPartyInfo::Clear();
}

// Each timer takes four consecutive ids: id 29 is 29 - 27 = 2, the Visible flag of Timers[1]. A
// count and its block are separate fields, so a stream can deliver them in disagreement;
// LoadFromStream settles that.
void TVyrgPartyInfo::DescribeField(int32_t id, TCatalogVarData& vd, bool reading) {
    auto timerField = [&](int32_t first, TTimer& t) {
        switch (id - first) {
        case 0: vd.SetInteger(&t.Frames, 0); break;
        case 1: vd.SetBoolean(&t.Running, 0); break;
        case 2: vd.SetBoolean(&t.Visible, 0); break;
        case 3: vd.SetBoolean(&t.InBattle, 0); break;
        default: break;
        }
    };
    if (id >= 23 && id <= 26) return timerField(23, Timers[0]);
    if (id >= 27 && id <= 30) return timerField(27, Timers[1]);
    switch (id) {
    case 1: vd.SetData(ckInteger, &memberCount_, 0); break;  // written whatever its value
    case 2: vd.SetBlock(&members_, reading ? 0 : BlockWriteSize(members_, memberCount_, 2)); break;
    case 11: vd.SetData(ckInteger, &inventoryCount_, 0); break;
    case 12: vd.SetBlock(&itemIds_, reading ? 0 : BlockWriteSize(itemIds_, inventoryCount_, 2)); break;
    case 13: vd.SetBlock(&itemCounts_, reading ? 0 : BlockWriteSize(itemCounts_, inventoryCount_, 1)); break;
    case 14: vd.SetBlock(&itemUses_, reading ? 0 : BlockWriteSize(itemUses_, inventoryCount_, 1)); break;
    case 21: vd.SetInteger(&Gold, 0); break;
    case 32: vd.SetInteger(&Battles, 0); break;
    case 33: vd.SetInteger(&Defeats, 0); break;
    case 34: vd.SetInteger(&Escapes, 0); break;
    case 35: vd.SetInteger(&Victories, 0); break;
    case 41: vd.SetInteger(&Turns, 0); break;
    case 42: vd.SetInteger(&Steps, 0); break;
    default: break;
    }
}

void TVyrgPartyInfo::Clear() {
    memberCount_ = 0;
    members_.clear();
    for (TNimbraSheet& face : faces_) face.Clear();
    // The party goes back to the database's starting members, not to an empty one. Ids beyond
    // VyrgPlayer's actors are skipped, so without VyrgPlayer nobody joins.
    const int32_t actors = VyrgPlayer ? VyrgPlayer->Count() : 0;
    if (VyrSystem)
        for (int32_t i = 0; i < VyrSystem->PartyCount; ++i) {
            const int32_t id = VyrSystem->GetPartyMember(i);
            if (id >= 1 && id <= actors) AddMember(id);
        }
    inventoryCount_ = 0;
    itemIds_.clear();
    itemCounts_.clear();
    itemUses_.clear();
    Gold = 0;
    Timers = {};
    Battles = Victories = Defeats = Escapes = Turns = Steps = 0;
}

void TVyrgPartyInfo::LoadFromStream(TStream& stream) {
    TCatalogBaseItem::LoadFromStream(stream);
    // A damaged save can claim more members or entries than its blocks hold;
    // every operation below trusts the counts, so they are cut to the blocks.
    memberCount_ = std::clamp<int32_t>(memberCount_, 0,
                                       std::min<int32_t>(kMaxMembers, static_cast<int32_t>(members_.size() / 2)));
    members_.resize(static_cast<size_t>(memberCount_) * 2);
    // The shortest block sets the limit, since an entry needs its id, count and use counter: 10
    // ids, 10 counts and 8 use counters leave at most 8 entries.
    const size_t entries = std::min({itemIds_.size() / 2, itemCounts_.size(), itemUses_.size()});
    inventoryCount_ = std::clamp<int32_t>(inventoryCount_, 0, static_cast<int32_t>(entries));
    itemIds_.resize(static_cast<size_t>(inventoryCount_) * 2);
    itemCounts_.resize(static_cast<size_t>(inventoryCount_));
    itemUses_.resize(static_cast<size_t>(inventoryCount_));
    // Positions past the last member are included so that their old portraits are cleared. The
    // faces come from VyrgPlayer's actors as they stand now, so those must be loaded earlier for
    // the portraits to match the save.
    for (int32_t position = 0; position < kMaxMembers; ++position) LoadFace(position);
    TVyrgHooks::CallRefreshPartyGraphic();
}

// ---- members

int32_t TVyrgPartyInfo::MemberId(int32_t position) const {
    return position >= 0 && position < memberCount_ ? U16At(members_, position) : 0;
}

TVyrgPlayerItem* TVyrgPartyInfo::GetMember(int32_t position) const {
    if (position < 0 || position >= memberCount_ || !VyrgPlayer) return nullptr;
    return &VyrgPlayer->ItemById(MemberId(position));
}

bool TVyrgPartyInfo::HasMember(int32_t actorId) const {
    for (int32_t i = 0; i < memberCount_; ++i)
        if (MemberId(i) == actorId) return true;
    return false;
}

// New members go to the end. A full party, an id that does not fit 16 bits and an actor already
// present are ignored without a report. The count has to rise before LoadFace, because GetMember
// refuses positions at or beyond it.
void TVyrgPartyInfo::AddMember(int32_t actorId) {
    if (memberCount_ >= kMaxMembers || actorId < 1 || actorId > 0xFFFF || HasMember(actorId)) return;
    InsertU16(members_, memberCount_, static_cast<uint16_t>(actorId));
    ++memberCount_;
    LoadFace(memberCount_ - 1);
}

void TVyrgPartyInfo::RemoveMember(int32_t actorId) {
    for (int32_t i = 0; i < memberCount_; ++i) {
        if (MemberId(i) != actorId) continue;
        EraseElement(members_, i, 2);
        --memberCount_;
        // Everyone behind the gap moves up one place, so their portraits are reloaded. The loop
        // runs through memberCount_ itself: removing position 1 of 3 members reloads 1 and then 2,
        // which is now vacant and gets cleared.
        for (int32_t position = i; position <= memberCount_; ++position) LoadFace(position);
        return;
    }
}

// A position out of range yields the nearest sheet, so DrawFace and LoadFace check first;
// otherwise they would draw or overwrite another position's portrait.
TNimbraSheet& TVyrgPartyInfo::FaceSheet(int32_t position) {
    return faces_[static_cast<size_t>(std::clamp(position, 0, kMaxMembers - 1))];
}

void TVyrgPartyInfo::DrawFace(TNimbraBoard& board, int32_t position, int32_t x, int32_t y) {
    if (position < 0 || position >= kMaxMembers) return;
    TNimbraSheet& face = FaceSheet(position);
    board.DrawSheet(x, y, face, face.GetBounds());
}

void TVyrgPartyInfo::LoadFace(int32_t position) {
    if (position < 0 || position >= kMaxMembers) return;
    TNimbraSheet& face = FaceSheet(position);
    const TVyrgPlayerItem* actor = GetMember(position);
    if (!actor) {
        face.Clear();
        return;
    }
    LoadFaceCell(face, actor->GetFaceName(), actor->GetFaceIndex());
}

// The mean is cut to a whole number: 10, 15 and 21 give 46 / 3 = 15. A mean of 0, the empty
// party's included, is returned as 1.
int32_t TVyrgPartyInfo::AverageAgility() const {
    int64_t sum = 0;
    for (int32_t i = 0; i < memberCount_; ++i) sum += GetMember(i)->BattleAgility();
    const int64_t average = memberCount_ > 0 ? sum / memberCount_ : 0;
    return average == 0 ? 1 : ClampedInt(average);
}

int32_t TVyrgPartyInfo::AverageLevel() const {
    int64_t sum = 0;
    for (int32_t i = 0; i < memberCount_; ++i) sum += GetMember(i)->GetLevel();
    const int64_t average = memberCount_ > 0 ? sum / memberCount_ : 0;
    return average == 0 ? 1 : ClampedInt(average);
}

int32_t TVyrgPartyInfo::Exhaustion() const {
    double hp = 0, maxHp = 0, sp = 0, maxSp = 0;
    for (int32_t i = 0; i < memberCount_; ++i) {
        const TVyrgPlayerItem* m = GetMember(i);
        hp += m->Hp;
        maxHp += m->MaxHp();
        sp += m->Sp;
        maxSp += m->MaxSp();
    }
    // An event can empty the party in the middle of a battle: a party with
    // nothing left to lose counts as fully exhausted.
    if (memberCount_ == 0 || maxHp <= 0) return 100;
    // HP weighs two thirds and SP one third, both as party totals. With 50 of 100 HP and 20 of 40
    // SP this is (1 + 0.5) * 100 / 3 = 50, so the result is 50. The floor of 1 avoids dividing by
    // zero when nobody has SP; such a party at full HP still gets 100 - 66 = 34.
    const int32_t result = 100 - TruncatedInt((hp / maxHp * 2 + sp / std::max(maxSp, 1.0)) * 100 / 3);
    if (result < 0 || result > 100) throw EVyrAssertion(kUnit);
    return result;
}

// ---- inventory

int32_t TVyrgPartyInfo::FindItem(int32_t itemId) const {
    for (int32_t i = 0; i < inventoryCount_; ++i)
        if (U16At(itemIds_, i) == itemId) return i;
    return -1;
}

// All three blocks must lose the same position, or later items would take over their neighbours'
// counts and uses.
void TVyrgPartyInfo::RemoveItemAt(int32_t position) {
    EraseElement(itemIds_, position, 2);
    EraseElement(itemCounts_, position, 1);
    EraseElement(itemUses_, position, 1);
    --inventoryCount_;
}

void TVyrgPartyInfo::GainItem(int32_t itemId, int32_t count) {
    if (itemId < 1 || itemId > kMaxItemId || count <= 0) return;
    const int32_t at = FindItem(itemId);
    if (at >= 0) {
        itemCounts_[static_cast<size_t>(at)] =
            static_cast<uint8_t>(std::min<int64_t>(kMaxItemCount, int64_t{itemCounts_[static_cast<size_t>(at)]} + count));
        return;
    }
    // Inserting before the first larger id keeps the list ascending: 5 joins 3, 7, 9 at position
    // 1. The count and a fresh use counter must go in at that same position.
    int32_t position = 0;
    while (position < inventoryCount_ && U16At(itemIds_, position) < itemId) ++position;
    InsertU16(itemIds_, position, static_cast<uint16_t>(itemId));
    itemCounts_.insert(itemCounts_.begin() + position, static_cast<uint8_t>(std::min(kMaxItemCount, count)));
    itemUses_.insert(itemUses_.begin() + position, 0);
    ++inventoryCount_;
}

// Any real loss also resets the use counter, so a partly used item starts over. An entry that
// reaches 0 is removed, and losing more than is held stops at 0.
void TVyrgPartyInfo::LoseItem(int32_t itemId, int32_t count) {
    const int32_t at = count > 0 ? FindItem(itemId) : -1;
    if (at < 0) return;
    const auto i = static_cast<size_t>(at);
    itemCounts_[i] = static_cast<uint8_t>(std::max<int64_t>(0, int64_t{itemCounts_[i]} - count));
    itemUses_[i] = 0;
    if (itemCounts_[i] == 0) RemoveItemAt(at);
}

void TVyrgPartyInfo::UseItem(int32_t itemId) {
    const int32_t at = FindItem(itemId);
    if (at < 0) return;  // nothing held, nothing to wear down
    const TVyrItemItem& item = VyrItem->FindByID(itemId);
    if (item.Uses == 0 || item.UsableEquipment) return;
    uint8_t& uses = itemUses_[static_cast<size_t>(at)];
    ++uses;
    // With Uses at 3, two uses only raise the counter; the third takes one item away, and LoseItem
    // resets the counter for the next. LoseItem may erase the entry, so the uses reference must
    // not be touched after this call.
    if (uses >= item.Uses) LoseItem(itemId, 1);
}

int32_t TVyrgPartyInfo::ItemCount(int32_t itemId) const {
    const int32_t at = FindItem(itemId);
    return at < 0 ? 0 : itemCounts_[static_cast<size_t>(at)];
}

int32_t TVyrgPartyInfo::ItemIdAt(int32_t position) const {
    return position >= 0 && position < inventoryCount_ ? U16At(itemIds_, position) : 0;
}

int32_t TVyrgPartyInfo::ItemCountAt(int32_t position) const {
    return position >= 0 && position < inventoryCount_ ? itemCounts_[static_cast<size_t>(position)] : 0;
}

int32_t TVyrgPartyInfo::ItemUsesAt(int32_t position) const {
    return position >= 0 && position < inventoryCount_ ? itemUses_[static_cast<size_t>(position)] : 0;
}

// Counts slots, not wearers: one member with the item in two slots adds 2.
int32_t TVyrgPartyInfo::EquippedCount(int32_t itemId) const {
    int32_t n = 0;
    for (int32_t i = 0; i < memberCount_; ++i)
        for (int32_t slot = 0; slot < TVyrgPlayerItem::kSlots; ++slot)
            if (GetMember(i)->EquipmentAt(slot) == itemId) ++n;
    return n;
}

bool TVyrgPartyInfo::HasItem(int32_t itemId) const { return ItemCount(itemId) > 0 || EquippedCount(itemId) > 0; }

// Judges only the item and the current scene; whether the party holds the item is not checked.
// Scenes other than battle and menu refuse everything.
bool TVyrgPartyInfo::CanUseItemNow(int32_t itemId) const {
    if (itemId == 0 || !VyrgSystem) return false;
    const TVyrItemItem& item = VyrItem->FindByID(itemId);
    if (VyrgSystem->SceneId == TVyrgSystem::sceneBattle) {
        if (item.UsableEquipment) return true;
        if (item.Kind == 6 && !item.MapOnly) return true;
        if (item.Kind == 10) return item.SwitchInBattle != 0;
        if (item.Kind == 9) {
            const TVyrSkillItem& skill = VyrSkill->FindByID(item.Skill);
            return skill.IsPlainKind() || (skill.Kind == 3 && skill.UsableInBattle);
        }
        return false;
    }
    if (VyrgSystem->SceneId != TVyrgSystem::sceneMenu) return false;
    // Usable equipment whose skill has another scope is not refused here; it goes on to the checks
    // by Kind below.
    if (item.UsableEquipment) {
        const TVyrSkillItem& skill = VyrSkill->FindByID(item.Skill);
        if (skill.Scope >= 2 && skill.Scope <= 4) return true;
    }
    if (item.Kind >= 6 && item.Kind <= 8) return true;
    if (item.Kind == 10) return item.SwitchOnMap != 0;
    if (item.Kind != 9) return false;
    const TVyrSkillItem& skill = VyrSkill->FindByID(item.Skill);
    switch (skill.Kind) {
    case 1:
        return VyrgSystem->TeleportAllowed && VyrgTeleport && VyrgTeleport->DestinationCount() > 0 &&
               !TVyrgHooks::CallPartyFlying();
    case 2:
        return VyrgSystem->EscapeAllowed && VyrgTeleport && VyrgTeleport->EscapeTarget().MapId > 0 &&
               !TVyrgHooks::CallPartyFlying();
    case 3: return skill.UsableOnMap != 0;
    default: break;
    }
    // What remains must have a scope of at least 2, at least one member who can act and may use
    // the item, and a skill that touches a condition, HP or SP.
    if (skill.Scope < 2) return false;
    bool someone = false;
    for (int32_t i = 0; i < memberCount_ && !someone; ++i) {
        const TVyrgPlayerItem* m = GetMember(i);
        someone = m->UsableByActor(item) && m->CanAct();
    }
    if (!someone) return false;
    bool changesCondition = false;
    for (int32_t c = 1; c <= skill.ConditionCount && !changesCondition; ++c) changesCondition = skill.GetConditionFlag(c);
    return changesCondition || skill.AffectsHp || skill.AffectsSp;
}

// ---- gold

// Either sign keeps the gold within 0..kMaxGold.
void TVyrgPartyInfo::GainGold(int32_t amount) {
    Gold = ClampedInt(std::clamp<int64_t>(int64_t{Gold} + amount, 0, kMaxGold));
}

// Subtracts in 64 bits instead of calling GainGold with -amount, because negating the smallest
// int32_t would overflow.
void TVyrgPartyInfo::LoseGold(int32_t amount) {
    Gold = ClampedInt(std::clamp<int64_t>(int64_t{Gold} - amount, 0, kMaxGold));
}

// ---- timers

void TVyrgPartyInfo::SetTimer(int32_t timer, int32_t seconds) {
    // The extra 59 frames let the first second show in full: 10 seconds become 659 frames, and 659
    // / 60 is still 10 until 60 updates have passed.
    TimerOf(timer).Frames =
        static_cast<int32_t>(std::clamp<int64_t>(int64_t{seconds} * 60 + 59, 0, kMaxTimerFrames));
}

void TVyrgPartyInfo::StartTimer(int32_t timer, bool visible, bool inBattle) {
    TTimer& t = TimerOf(timer);
    t.Running = 1;
    t.Visible = visible ? 1 : 0;
    t.InBattle = inBattle ? 1 : 0;
}

// Frames is left alone, so StartTimer later resumes from the same point.
void TVyrgPartyInfo::StopTimer(int32_t timer) {
    TTimer& t = TimerOf(timer);
    t.Running = t.Visible = t.InBattle = 0;
}

void TVyrgPartyInfo::UpdateTimers() {
    for (TTimer& t : Timers) {
        if (!t.Running || t.Frames <= 0) continue;
        --t.Frames;
        // A remainder of 59 marks the frame where the whole seconds drop, as from 600 to 599, so
        // event pages are refreshed once per second and not every frame.
        if (t.Frames % 60 == 59) TVyrgHooks::CallRefreshEventPages();
        // The timer ends when the whole seconds reach 0, at 59 frames left rather than at 0. On
        // the step from 60 to 59 the page refresh above runs first, while the flags are still set.
        if (t.Frames / 60 == 0) t.Running = t.Visible = t.InBattle = 0;
    }
}

// True on turn b and every a turns after it: a = 3, b = 2 matches turns 2, 5 and 8. With a = 0
// only turn b itself matches, which also keeps the remainder from dividing by zero.
bool TVyrgPartyInfo::IsTurn(int32_t a, int32_t b) const {
    // Turn conditions come from event pages: 64 bits keep every remainder defined.
    const int64_t turns = Turns, x = a, y = b;
    if (x == 0) return turns == y;
    return turns >= y && turns % x == y % x;
}
