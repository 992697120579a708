/*
 * Keeps the state of the actors in a running game and works out what follows from it: statistics,
 * skills, equipment, automatic battle actions and places in battle. Names and graphics are kept as
 * departures from the database hero, and statistics are computed on request from the curve of the
 * class or hero, a bonus and the equipment. Level changes run through experience, which also
 * teaches skills and caps HP and SP. Equip exchanges items with the party's inventory, while the
 * raw setters do not. At battle start BattleSetup settles rows, graphics, places and gauges in
 * that order.
 */
#include "VORN_RT/game/VGD_Player.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/data/VD_Battle.h"
#include "VORN_RT/data/VD_Skill.h"
#include "VORN_RT/data/VD_Status.h"
#include "VORN_RT/data/VD_System.h"
#include "VORN_RT/data/VD_Vocabulary.h"
#include "VORN_RT/game/BattleContext.h"
#include "VORN_RT/game/MessagePool.h"
#include "VORN_RT/game/VGD_Common.h"
#include "VORN_RT/game/VGD_PartyInfo.h"
#include "VORN_RT/game/VGD_Screen.h"
#include "VORN_RT/platform/core/Random.h"
#include "VORN_RT/data/LookupMessages.h"

TVyrgPlayer* VyrgPlayer = nullptr;

namespace {
// Statistics are summed in 64 bits and brought back to 32 through this, so extreme database values
// saturate instead of wrapping.
int32_t Sat(int64_t v) { return ClampedInt(v); }

// For items that are expected to exist. Code that has to tolerate an absent id, such as CanEquip,
// asks VyrItem->Find instead.
const TVyrItemItem& ItemOf(int32_t id) {
    if (!VyrItem) throw EVyrLookupError(missing::kItem);
    return VyrItem->FindByID(id);
}

const TVyrSkillItem& SkillOf(int32_t id) {
    if (!VyrSkill) throw EVyrLookupError(missing::kSkill);
    return VyrSkill->FindByID(id);
}

// Two bytes an id, so three skills give a count of 3 and a block of 6 bytes. The copy is skipped
// for an empty list, whose data pointer may be null.
void EncodeU16(const std::vector<uint16_t>& list, int32_t& count, TCatalogBlock& block) {
    count = static_cast<int32_t>(list.size());
    block.resize(list.size() * 2);
    if (!list.empty()) std::memcpy(block.data(), list.data(), block.size());
}

// The count cut to what the block holds, so a damaged save cannot claim more.
std::vector<uint16_t> DecodeU16(int32_t count, const TCatalogBlock& block) {
    // A count of 10 over a block of 7 bytes gives 3 ids, the odd last byte being ignored; a
    // negative count gives an empty list.
    const int32_t n = std::clamp<int32_t>(count, 0, static_cast<int32_t>(std::min<size_t>(block.size() / 2, 0x7FFFFFFF)));
    std::vector<uint16_t> list(static_cast<size_t>(n));
    if (n > 0) std::memcpy(list.data(), block.data(), list.size() * 2);
    return list;
}

bool InSet(const TVyrItemItem& item, int32_t conditionId) { return item.GetConditionFlag(conditionId) != 0; }

// Armour in mode 1 puts its conditions on the wearer; ArmorConditionResistance reads mode 0 as
// protection against them. Nil gives false, so the result of ItemIn can be passed straight in.
bool GrantsConditions(const TVyrItemItem* item) { return item && item->IsArmour() && item->ConditionMode == 1; }

// True for a condition that lasts outside battle. Armour's conditions that do not persist are
// granted during battle only, which is why callers pair this with InBattleNow. Without a status
// table nothing persists.
bool Persists(int32_t conditionId) { return VyrStatus && VyrStatus->FindByID(conditionId).Persistence == 1; }

void AddLine(const std::string& text) {
    if (VyrMessagePool) VyrMessagePool->Add(text);
}

// Takes a pointer to the term's member so that the nil test stands in one place; without a
// vocabulary the text is empty.
std::string Vocab(std::string TVyrVocabulary::*term) { return VyrVocabulary ? VyrVocabulary->*term : std::string(); }

}  // namespace

// ---- record --------------------------------------------------------------------

void TVyrgPlayerItem::DescribeField(int32_t id, TCatalogVarData& vd, bool reading) {
    switch (id) {
    case 1: vd.SetString(&ActorName, false); break;
    case 2: vd.SetString(&Title, false); break;
    case 11: vd.SetString(&CharsetName, true); break;
    case 12: vd.SetInteger(&CharsetIndex, 0); break;
    case 13: vd.SetInteger(&CharsetTransparency, 0); break;
    case 21: vd.SetString(&FaceName, true); break;
    case 22: vd.SetInteger(&FaceIndex, 0); break;
    // SetData writes these whatever their value.
    case 31: vd.SetData(ckInteger, &Level, 0); break;
    case 32: vd.SetData(ckInteger, &Exp, 0); break;
    case 33: vd.SetData(ckInteger, &HpBonus, 0); break;
    case 34: vd.SetData(ckInteger, &SpBonus, 0); break;
    case 41: vd.SetInteger(&AtkBonus, 0); break;
    case 42: vd.SetInteger(&DefBonus, 0); break;
    case 43: vd.SetInteger(&SpiBonus, 0); break;
    case 44: vd.SetInteger(&AgiBonus, 0); break;
    // On writing, the list is encoded when its count is asked for, and the block in chunk 52 takes
    // its size from that result. The count must therefore be described before the block. Chunks 81
    // and 82 work the same way.
    case 51:
        if (!reading) EncodeU16(Skills, savedSkillCount_, savedSkills_);
        vd.SetData(ckInteger, &savedSkillCount_, 0);
        break;
    case 52: vd.SetBlock(&savedSkills_, reading ? 0 : static_cast<int32_t>(savedSkills_.size())); break;
    case 61: vd.SetRaw(Equipment, sizeof(Equipment)); break;
    case 71: vd.SetData(ckInteger, &Hp, 0); break;
    case 72: vd.SetData(ckInteger, &Sp, 0); break;
    case 80: vd.SetRaw(BattleCommands, sizeof(BattleCommands)); break;
    case 81:
        if (!reading) EncodeU16(ConditionTurns, savedConditionCount_, savedConditions_);
        vd.SetInteger(&savedConditionCount_, 0);
        break;
    case 82: vd.SetBlock(&savedConditions_, reading ? 0 : static_cast<int32_t>(savedConditions_.size())); break;
    case 83: vd.SetBoolean(&CustomCommands, 0); break;
    // -1 means the class the database gives the hero, while 0 means no class at all; ClassId tells
    // the two apart.
    case 90: vd.SetInteger(&StoredClassId, -1); break;
    case 91: vd.SetInteger(&Row, 0); break;
    case 92: vd.SetBoolean(&TwoWeapons, 0); break;
    case 93: vd.SetBoolean(&LockEquipment, 0); break;
    case 94: vd.SetBoolean(&AutoBattle, 0); break;
    case 95: vd.SetBoolean(&StrongGuard, 0); break;
    case 96: vd.SetInteger(&BattlerSet, 0); break;
    default: break;
    }
}

// The base call fills the saved counts and blocks, and the lists are decoded from them afterwards.
// The blocks only carry data to and from the stream, so they are emptied once decoded.
void TVyrgPlayerItem::LoadFromStream(TStream& stream) {
    TVyrgUnitItem::LoadFromStream(stream);
    Skills = DecodeU16(savedSkillCount_, savedSkills_);
    // Learning and KnowsSkill rely on the list being ascending without repeats.
    std::sort(Skills.begin(), Skills.end());
    Skills.erase(std::unique(Skills.begin(), Skills.end()), Skills.end());
    ConditionTurns = DecodeU16(savedConditionCount_, savedConditions_);
    savedSkills_.clear();
    savedConditions_.clear();
    // The level has to be in range before the maxima below are asked for, since the curves are
    // read at Level.
    Level = std::clamp(Level, 1, kMaxLevel);
    Exp = std::clamp(Exp, 0, kMaxExp);
    // The maxima follow the level, the class and the bonuses just read; a
    // save from before the database lowered a curve, or a damaged one, gets
    // HP and SP within them. A class the database no longer has leaves the
    // maxima unknown here; its own lookup reports it where it is used.
    if (ClassId() <= 0 || (VyrJob && VyrJob->Find(ClassId()))) {
        Hp = std::clamp(Hp, 0, MaxHp());
        Sp = std::clamp(Sp, 0, MaxSp());
    }
}

// Gives a valid reference in every case: an id without a database row gets one shared, cleared
// row, made on first use. Callers therefore need no nil test.
const TVyrPlayerItem& TVyrgPlayerItem::Hero() const {
    static const auto reset = [] {
        auto row = std::make_unique<TVyrPlayerItem>();
        row->Clear();
        return row;
    }();
    const TVyrPlayerItem* hero = VyrPlayer ? VyrPlayer->Find(Id) : nullptr;
    return hero ? *hero : *reset;
}

// The source of curves, ranks and skill rows. An actor without a class uses the hero's own, and a
// class id needs the class table, so the statistics built on this can raise a lookup error.
const TVyrGrowthItem& TVyrgPlayerItem::Growth() const {
    const int32_t cls = ClassId();
    if (cls <= 0) return Hero();
    if (!VyrJob) throw EVyrLookupError(missing::kJobClass);
    return VyrJob->FindByID(cls);
}

// The order matters. Level comes before the curves and the learning rows that depend on it, and
// TwoWeapons before CanEquip, which uses it to decide what fits slot 1.
void TVyrgPlayerItem::Clear() {
    TVyrgUnitItem::Clear();
    const TVyrPlayerItem& hero = Hero();
    ActorName = Title = kFollowDataBase;
    CharsetName.clear();
    FaceName.clear();
    CharsetIndex = CharsetTransparency = FaceIndex = 0;
    Level = std::clamp(hero.InitialLevel, 1, kMaxLevel);
    // Experience starts at exactly what the level costs, so the next LoseExp does not find the
    // actor below the level already held.
    Exp = ExpForLevel(Level);
    HpBonus = SpBonus = AtkBonus = DefBonus = SpiBonus = AgiBonus = 0;
    Skills.clear();
    SkillBackup.clear();
    Hp = Curve(0);
    Sp = Curve(1);
    TwoWeapons = hero.TwoWeapons;
    LockEquipment = hero.LockedEquipment;
    AutoBattle = hero.AutoBattle;
    StrongGuard = hero.StrongGuard;
    BattlerSet = 0;
    CustomCommands = 0;
    // The -1 entries are not shown while CustomCommands is 0, because BattleCommand then reads the
    // hero's list.
    std::fill(std::begin(BattleCommands), std::end(BattleCommands), -1);
    Gauge = 0;
    HitCounter = 0;
    FrameDuration = 20;
    ProjectileX.fill(0);
    ProjectileY.fill(0);
    MovementStyle = MotionAnimation = Hits = 0;
    Ranged = false;
    ArcFlight = ProjectileTargets = SpeedValue = ActingHand = 0;
    PoseAnimId = PoseAnimFrame = 0;
    FactorCommand = 0;
    CommandFactor = 1;
    HitTotal = 0;
    BattleItemCount = 0;
    BattleItemIds.clear();
    BattleItemCounts.clear();
    AutoControlled = ClassChanged = false;
    for (int32_t i = 0; i < hero.Learning.Count(); ++i) {
        const TVyrLearningItem* row = hero.Learning.ItemAt(i);
        if (row->Level <= Level) LearnSkill(row->Skill);
    }
    // A two-handed weapon and a slot-1 item cannot start together: the
    // slot-1 item is left out here. The database itself stays as loaded, so
    // a hero reset again starts the same way.
    int32_t initial[kSlots];
    for (int32_t slot = 0; slot < kSlots; ++slot) initial[slot] = hero.GetInitialEquipment(slot);
    if (initial[0] > 0 && initial[1] > 0 && VyrItem) {
        const TVyrItemItem* weapon = VyrItem->Find(initial[0]);
        const TVyrItemItem* second = VyrItem->Find(initial[1]);
        if ((weapon && weapon->IsTwoHanded()) || (second && second->IsTwoHanded())) initial[1] = 0;
    }
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        // Starting items are written directly and nothing is taken from the party's inventory. An
        // item the actor may not wear leaves the slot empty.
        Equipment[slot] = static_cast<uint16_t>(CanEquip(slot, initial[slot]) ? initial[slot] : 0);
        const TVyrItemItem* item = slot > 0 ? ItemIn(slot) : nullptr;
        if (!GrantsConditions(item)) continue;
        // Outside battle only the persisting conditions are added; the others are left to
        // ApplyEquipmentConditions.
        for (int32_t c = 1; c <= item->ConditionCount; ++c)
            if (InSet(*item, c) && (InBattleNow() || Persists(c))) AddCondition(c);
    }
}

// ---- texts and graphics ------------------------------------------------------------

int32_t TVyrgPlayerItem::ClassId() const { return StoredClassId == -1 ? Hero().Class : StoredClassId; }

// The marker kFollowDataBase stands for the database name. SetName stores it when the new name
// equals the hero's, so the actor goes on following the database.
std::string TVyrgPlayerItem::GetName() const { return ActorName == kFollowDataBase ? Hero().Name : ActorName; }
void TVyrgPlayerItem::SetName(const std::string& name) { ActorName = name == Hero().Name ? kFollowDataBase : name; }
std::string TVyrgPlayerItem::GetTitle() const { return Title == kFollowDataBase ? Hero().Title : Title; }
void TVyrgPlayerItem::SetTitle(const std::string& title) { Title = title == Hero().Title ? kFollowDataBase : title; }
// An empty CharsetName marks the whole set as the hero's, so index and transparency are ignored
// along with it.
std::string TVyrgPlayerItem::GetCharsetName() const { return CharsetName.empty() ? Hero().CharSheet : CharsetName; }
int32_t TVyrgPlayerItem::GetCharsetIndex() const { return CharsetName.empty() ? Hero().CharIndex : CharsetIndex; }

int32_t TVyrgPlayerItem::GetCharsetTransparency() const {
    if (!CharsetName.empty()) return CharsetTransparency;
    return Hero().Transparent ? 3 : 0;
}

void TVyrgPlayerItem::SetCharset(const std::string& name, int32_t index, bool transparent) {
    const TVyrPlayerItem& hero = Hero();
    // All three values have to match before the actor goes back to the hero's graphic. If only the
    // index differs, name, index and transparency are stored together.
    if (name == hero.CharSheet && index == hero.CharIndex && transparent == (hero.Transparent != 0)) {
        CharsetName.clear();
        CharsetIndex = CharsetTransparency = 0;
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
    // Name and index are one unit here too: an empty FaceName makes both getters answer with the
    // hero's face.
    if (name == hero.FaceSheet && index == hero.FaceIndex) {
        FaceName.clear();
        FaceIndex = 0;
        return;
    }
    FaceName = name;
    FaceIndex = index;
}

int32_t TVyrgPlayerItem::GetBattlerSet() const { return BattlerSet > 0 ? BattlerSet : Hero().BattlerSet; }

// ---- level and experience ------------------------------------------------------------

int32_t TVyrgPlayerItem::ExpAt(int64_t level) const {
    // Level 1 costs nothing, and a level below it, as LowerLevel may ask for, counts the same.
    if (level < 2) return 0;
    const TVyrGrowthItem& g = Growth();
    // The stepwise sum B x (k - 1) over k = 2..L moves the value steadily in
    // one direction, so the cap is reached, if at all, at k = 2 or at k = L;
    // both are closed forms, exact in 128 bits for any level and curve.
    const __int128 steps = level - 1;
    // With ExpA 30, ExpB 10 and ExpC 5, level 3 has 2 steps: base is 2 x 35 = 70 and last is 70 +
    // 10 x 2 x 3 / 2 = 100.
    const __int128 base = steps * (__int128{g.ExpA} + g.ExpC);
    const __int128 first = base + g.ExpB;
    const __int128 last = base + __int128{g.ExpB} * steps * level / 2;
    constexpr __int128 kCap = kMaxExp;
    // One above the cap means out of reach. Exp is held at kMaxExp or less, so no comparison with
    // it can succeed, and MaxLevel passes over such a level.
    if (first > kCap || last > kCap) return kMaxExp + 1;
    return Sat(last < std::numeric_limits<int64_t>::min() ? std::numeric_limits<int64_t>::min()
                                                          : static_cast<int64_t>(last));
}

int32_t TVyrgPlayerItem::ExpForLevel(int32_t level) const { return ExpAt(level); }

int32_t TVyrgPlayerItem::NextLevelExp() const { return ExpAt(int64_t{Level} + 1); }

// Walks down to the highest level whose cost is within the experience cap: if level 80 costs too
// much and 79 does not, the answer is 79. Level 1 costs 0 and ends the loop at the latest, so the
// last line serves a database maximum below 1.
int32_t TVyrgPlayerItem::MaxLevel() const {
    // A maximum beyond 99 counts as 99: the curves and the level stop there.
    for (int32_t level = std::min(Hero().MaxLevel, kMaxLevel); level >= 1; --level)
        if (ExpAt(level) <= kMaxExp) return level;
    return 1;
}

void TVyrgPlayerItem::LearnRows(const TVyrGrowthItem& growth, int32_t above, int32_t upTo, bool levelOne,
                                bool showMessages) {
    // The lower bound is exclusive and the upper one inclusive: above 3 and up to 5 takes the rows
    // of levels 4 and 5. Level-1 rows need their own switch, as a climb starting at level 1 would
    // pass them by. A message appears even for a skill already known.
    for (int32_t i = 0; i < growth.Learning.Count(); ++i) {
        const TVyrLearningItem* row = growth.Learning.ItemAt(i);
        if (!((row->Level > above && row->Level <= upTo) || (levelOne && row->Level == 1))) continue;
        LearnSkill(row->Skill);
        if (showMessages) AddLine(SkillOf(row->Skill).Name + Vocab(&TVyrVocabulary::SkillLearned));
    }
}

// The level can rise here but not fall; lowering it is the work of LoseExp. The sum is made in 64
// bits and then held between 0 and the cap.
void TVyrgPlayerItem::GainExp(int32_t n, bool showMessages) {
    Exp = Sat(std::clamp<int64_t>(int64_t{Exp} + n, 0, kMaxExp));
    const int32_t old = Level;
    const int32_t max = MaxLevel();
    while (Level < max && ExpAt(int64_t{Level} + 1) <= Exp) ++Level;
    // A changed class enters without a level gained as well. ChangeClass at level 1 raises by 0
    // levels, and this is how the new class's level-1 skills are still learned.
    if (Level > old || ClassChanged) {
        if (showMessages)
            AddLine(GetName() + "  " + Vocab(&TVyrVocabulary::Level) + '\x01' + std::to_string(Level) + '\x01' +
                    Vocab(&TVyrVocabulary::LevelUp));
        // Without a class (none, or class 0) the hero's own list teaches,
        // level-1 rows included after a change, as a class's would.
        LearnRows(Growth(), old, Level, ClassChanged, showMessages);
        if (showMessages) AddLine("");
    }
    CapHpSp();
}

// Drops levels until the experience covers the current one. If level 5 costs 400 and level 4 costs
// 250, losing 100 from 450 leaves 350 and level 4. Skills learned earlier stay.
void TVyrgPlayerItem::LoseExp(int32_t n) {
    Exp = Sat(std::clamp<int64_t>(int64_t{Exp} - n, 0, kMaxExp));
    while (Level > 1 && Exp < ExpAt(Level)) --Level;
    CapHpSp();
}

// Raises by handing over the exact experience missing, so skills and messages come from GainExp.
// With Exp 120 and the wanted level costing 300 it gains 180, ending at the start of that level. A
// level out of reach ends at the cap.
void TVyrgPlayerItem::RaiseLevel(int32_t n, bool showMessages) {
    GainExp(Sat(int64_t{ExpAt(int64_t{Level} + n)} - Exp), showMessages);
}

// The experience falls to the start of the lower level. Going below level 2 costs everything,
// which is how ChangeClass gets to level 1 from anywhere.
void TVyrgPlayerItem::LowerLevel(int32_t n) { LoseExp(Sat(int64_t{Exp} - ExpAt(int64_t{Level} - n))); }

// Lowers HP and SP to the maxima but does not raise them, so a larger maximum heals nobody.
void TVyrgPlayerItem::CapHpSp() {
    Hp = std::min(Hp, MaxHp());
    Sp = std::min(Sp, MaxSp());
}

// ---- parameters ------------------------------------------------------------------------

int32_t TVyrgPlayerItem::Curve(int32_t param) const { return Growth().GetParam(param, Level); }

// Nil stands for an empty slot and for a slot out of range, so loops and ActingHand can be passed
// without a test.
const TVyrItemItem* TVyrgPlayerItem::ItemIn(int32_t slot) const {
    if (slot < 0 || slot >= kSlots || Equipment[slot] == 0) return nullptr;
    return &ItemOf(Equipment[slot]);
}

// The weapon of the hand now striking. A shield in that hand counts as no weapon, and the actor is
// then treated as unarmed.
const TVyrItemItem* TVyrgPlayerItem::HandWeapon() const {
    const TVyrItemItem* item = ItemIn(ActingHand);
    return item && item->IsWeapon() ? item : nullptr;
}

// Takes the statistic as a pointer to member and counts both hands, unlike the sum below, which
// serves a single hand's blow.
int32_t TVyrgPlayerItem::EquipmentSum(int32_t TVyrItemItem::*field) const {
    int64_t sum = 0;
    for (int32_t slot = 0; slot < kSlots; ++slot)
        if (const TVyrItemItem* item = ItemIn(slot)) sum += item->*field;
    return Sat(sum);
}

int32_t TVyrgPlayerItem::EquipmentSumOutsideHands(int32_t TVyrItemItem::*field) const {
    // Slots 2 to 4, armour in the hands, and the weapon of the acting hand.
    int64_t sum = 0;
    // With weapons of 20 and 30, ActingHand on the second and armour worth 5, this gives 35, where
    // EquipmentSum gives 55. Each hand of a two-weapon actor thus strikes with its own strength.
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        const TVyrItemItem* item = ItemIn(slot);
        if (item && (slot >= 2 || item->IsArmour())) sum += item->*field;
    }
    if (const TVyrItemItem* weapon = HandWeapon()) sum += weapon->*field;
    return Sat(sum);
}

// Maximum HP is at least 1, but maximum SP may be 0, so code that divides by it has to test first.
int32_t TVyrgPlayerItem::MaxHp() const { return Sat(std::clamp<int64_t>(int64_t{Curve(0)} + HpBonus, 1, 9999)); }
int32_t TVyrgPlayerItem::MaxSp() const { return Sat(std::clamp<int64_t>(int64_t{Curve(1)} + SpBonus, 0, 999)); }

// The lasting value, without battle modifiers or conditions; HandAttack is the one that includes
// them. Defense, Spirit and Agility are built the same way.
int32_t TVyrgPlayerItem::Attack() const {
    return Sat(std::clamp<int64_t>(int64_t{Curve(2)} + AtkBonus + EquipmentSum(&TVyrItemItem::Attack), 1, 999));
}
int32_t TVyrgPlayerItem::Defense() const {
    return Sat(std::clamp<int64_t>(int64_t{Curve(3)} + DefBonus + EquipmentSum(&TVyrItemItem::Defence), 1, 999));
}
int32_t TVyrgPlayerItem::Spirit() const {
    return Sat(std::clamp<int64_t>(int64_t{Curve(4)} + SpiBonus + EquipmentSum(&TVyrItemItem::Spirit), 1, 999));
}
int32_t TVyrgPlayerItem::Agility() const {
    return Sat(std::clamp<int64_t>(int64_t{Curve(5)} + AgiBonus + EquipmentSum(&TVyrItemItem::Agility), 1, 999));
}

int32_t TVyrgPlayerItem::HandBattleAgility() const {
    const int64_t v = int64_t{Curve(5)} + AgiModifier + AgiBonus + EquipmentSumOutsideHands(&TVyrItemItem::Agility);
    return Sat(std::clamp<int64_t>(v, 1, 999));
}

int32_t TVyrgPlayerItem::HandAttack() const {
    int64_t v = int64_t{Curve(2)} + AtkModifier + AtkBonus + EquipmentSumOutsideHands(&TVyrItemItem::Attack);
    // Conditions halve or double the finished sum before it is limited. The limit is 9999 here, so
    // 600 doubled stays 1200 instead of being cut at 999.
    switch (ParameterEffect(bmAttack)) {
    case 1: v /= 2; break;
    case 2: v *= 2; break;
    default: break;
    }
    return Sat(std::clamp<int64_t>(v, 1, 9999));
}

int32_t TVyrgPlayerItem::StatTotal() const {
    return Sat(int64_t{BattleAttack()} + BattleDefense() + BattleSpirit() + BattleAgility());
}

void TVyrgPlayerItem::AddStatBonus(int32_t stat, int32_t n) {
    // A bonus stays within plus or minus its limit: 9990 HP plus 20 gives 9999. What exceeds the
    // limit is dropped, so taking the same amount off again does not lead back to the old value.
    auto add = [n](int32_t& bonus, int32_t limit) { bonus = Sat(std::clamp<int64_t>(int64_t{bonus} + n, -limit, limit)); };
    switch (stat) {
    case stMaxHp: add(HpBonus, 9999); break;
    case stMaxSp: add(SpBonus, 999); break;
    case stAttack: add(AtkBonus, 999); break;
    case stDefense: add(DefBonus, 999); break;
    case stSpirit: add(SpiBonus, 999); break;
    case stAgility: add(AgiBonus, 999); break;
    default: return;
    }
    CapHpSp();
}

void TVyrgPlayerItem::SubStatBonus(int32_t stat, int32_t n) {
    // The smallest integer has no positive counterpart, so the largest one stands in for it; the
    // limit of the bonus cuts it anyway.
    AddStatBonus(stat, n == std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::max() : -n);
}

// ---- ranks -----------------------------------------------------------------------------

int32_t TVyrgPlayerItem::AttributeRank(int32_t attributeId) const {
    int32_t rank = Growth().GetAttributeRank(attributeId);
    // One piece of equipment other than a weapon with the attribute raises the rank by 1, and the
    // search ends there. Two such pieces on rank 2 still give 3.
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        const TVyrItemItem* item = ItemIn(slot);
        if (item && !item->IsWeapon() && item->GetAttributeFlag(attributeId)) {
            ++rank;
            break;
        }
    }
    return std::clamp(rank, 0, 4);
}

int32_t TVyrgPlayerItem::ConditionRankCount() const { return Growth().ConditionRankCount; }

int32_t TVyrgPlayerItem::ConditionRank(int32_t conditionId) const {
    // A condition without a stored rank counts as rank 2.
    if (conditionId < 1 || conditionId > ConditionRankCount()) return 2;
    return Growth().GetConditionRank(conditionId);
}

// ---- skills ----------------------------------------------------------------------------

int32_t TVyrgPlayerItem::SkillAt(int32_t index) const {
    return index >= 0 && static_cast<size_t>(index) < Skills.size() ? Skills[static_cast<size_t>(index)] : 0;
}

// Inserts at the sorted place and ignores a skill already known, so callers may teach the same one
// repeatedly. Ascending order without repeats is what the binary searches here depend on.
void TVyrgPlayerItem::LearnSkill(int32_t skillId) {
    // The list holds 16-bit ids; one that does not fit would be stored as another.
    if (skillId < 1 || skillId > 0xFFFF) return;
    const auto at = std::lower_bound(Skills.begin(), Skills.end(), static_cast<uint16_t>(skillId));
    if (at != Skills.end() && *at == skillId) return;
    Skills.insert(at, static_cast<uint16_t>(skillId));
}

void TVyrgPlayerItem::ForgetSkill(int32_t skillId) {
    if (skillId < 1 || skillId > 0xFFFF) return;
    const auto at = std::lower_bound(Skills.begin(), Skills.end(), static_cast<uint16_t>(skillId));
    if (at != Skills.end() && *at == skillId) Skills.erase(at);
}

// The range test matters because of the cast: 65537 would otherwise be looked up as 1.
bool TVyrgPlayerItem::KnowsSkill(int32_t skillId) const {
    return skillId >= 1 && skillId <= 0xFFFF &&
           std::binary_search(Skills.begin(), Skills.end(), static_cast<uint16_t>(skillId));
}

// ---- equipment -------------------------------------------------------------------------

int32_t TVyrgPlayerItem::EquipmentAt(int32_t slot) const { return slot >= 0 && slot < kSlots ? Equipment[slot] : 0; }

bool TVyrgPlayerItem::UsableByActor(const TVyrItemItem& item) const {
    // The class flags are asked one higher than the class id, so an actor without a class, id 0,
    // has flag 1. Otherwise the hero's own id decides.
    if (VyrSystem && VyrSystem->UsabilityByClass) return item.UsableByClass(ClassId() + 1) != 0;
    return item.UsableByHero(Id) != 0;
}

// A slot out of range is a caller's error and raises, while 0 is accepted in every valid slot, as
// it empties it.
bool TVyrgPlayerItem::CanEquip(int32_t slot, int32_t itemId) const {
    if (slot < 0 || slot >= kSlots) throw EVyrAssertion("VGD_Player");
    if (itemId == 0) return true;
    // An id the table lacks is refused; the row count is no bound of the ids
    // in a table with gaps.
    const TVyrItemItem* row = itemId > 0 && VyrItem ? VyrItem->Find(itemId) : nullptr;
    if (!row) return false;
    const TVyrItemItem& item = *row;
    if (!UsableByActor(item)) return false;
    // A slot takes the kind one above its number, slot 3 taking kind 4. Slot 1 is the exception:
    // with TwoWeapons it takes kind 1, a second weapon, instead of kind 2. EquippableAt and
    // CountEquippable repeat this rule.
    const int32_t kind = slot == 1 && TwoWeapons ? 1 : slot + 1;
    return item.Kind == kind;
}

bool TVyrgPlayerItem::IsEquipped(int32_t itemId) const {
    if (itemId <= 0) return false;
    return std::find(std::begin(Equipment), std::end(Equipment), itemId) != std::end(Equipment);
}

namespace {

// Both hands must be occupied for a conflict; a two-handed weapon on its own is fine.
bool EitherHandTwoHanded(const TVyrItemItem* a, const TVyrItemItem* b) {
    return a && b && (a->IsTwoHanded() || b->IsTwoHanded());
}

}  // namespace

// Puts an item on and exchanges it with the party's inventory. An unsuitable item, or the one
// already worn, changes nothing in the slot, though the check of both hands at the end still runs.
void TVyrgPlayerItem::Equip(int32_t slot, int32_t itemId) {
    if (slot < 0 || slot >= kSlots) return;
    if (CanEquip(slot, itemId) && itemId != Equipment[slot]) {
        // A cursed two-handed weapon in the other hand keeps both hands; taking
        // the other hand's item off stays allowed, or a shield would stay
        // stuck beside the two-handed weapon.
        if (slot <= 1 && itemId != 0) {
            const TVyrItemItem* other = ItemIn(1 - slot);
            if (other && other->IsTwoHanded() && other->Cursed) return;
        }
        // Read before the slot is overwritten, since ItemIn answers from the slot and the old
        // item's conditions are needed further down.
        const TVyrItemItem* oldItem = ItemIn(slot);
        const int32_t old = Equipment[slot];
        if (VyrgPartyInfo && old > 0) VyrgPartyInfo->GainItem(old, 1);
        Equipment[slot] = static_cast<uint16_t>(itemId);
        if (VyrgPartyInfo && itemId > 0) VyrgPartyInfo->LoseItem(itemId, 1);
        // The old item's conditions go before the new one's are added. In the other order, a
        // condition that both grant would be lost with the exchange.
        if (GrantsConditions(oldItem))
            for (int32_t c = 1; c <= oldItem->ConditionCount; ++c)
                if (InSet(*oldItem, c)) RemoveCondition(c);
        const TVyrItemItem* newItem = ItemIn(slot);
        if (GrantsConditions(newItem))
            for (int32_t c = 1; c <= newItem->ConditionCount; ++c)
                if (InSet(*newItem, c) && (Persists(c) || InBattleNow())) AddCondition(c);
    }
    // The item just put on stays and the other hand gives way: a two-handed weapon going into slot
    // 0 takes the shield off slot 1.
    if (slot <= 1 && EitherHandTwoHanded(ItemIn(0), ItemIn(1))) Unequip(1 - slot);
}

// Writes the slot alone: no check of who may wear the item, no exchange with the inventory and no
// conditions. In a two-handed conflict the other hand's item is cleared without going back to the
// party.
void TVyrgPlayerItem::SetEquipmentRaw(int32_t slot, int32_t itemId) {
    if (slot < 0 || slot >= kSlots) throw EVyrAssertion("VGD_Player");
    Equipment[slot] = static_cast<uint16_t>(std::clamp(itemId, 0, 0xFFFF));
    if (slot <= 1 && EitherHandTwoHanded(ItemIn(0), ItemIn(1))) Equipment[1 - slot] = 0;
}

// The counterpart of EquipmentSnapshot. The ids are copied back unchecked, and inventory and
// conditions are not touched.
void TVyrgPlayerItem::RestoreEquipment(const std::array<uint16_t, kSlots>& saved) {
    std::copy(saved.begin(), saved.end(), Equipment);
}

std::array<uint16_t, TVyrgPlayerItem::kSlots> TVyrgPlayerItem::EquipmentSnapshot() const {
    std::array<uint16_t, kSlots> saved{};
    std::copy(Equipment, Equipment + kSlots, saved.begin());
    return saved;
}

int32_t TVyrgPlayerItem::EquippableAt(int32_t slot, int32_t n) const {
    if (!VyrgPartyInfo) return 0;
    const int32_t kind = slot == 1 && TwoWeapons ? 1 : slot + 1;
    int32_t seen = 0;
    for (int32_t i = 0; i < VyrgPartyInfo->InventoryCount(); ++i) {
        const TVyrItemItem& item = ItemOf(VyrgPartyInfo->ItemIdAt(i));
        if (item.Kind != kind || !UsableByActor(item)) continue;
        // Counts matching entries from 0, so n = 1 passes the first match and returns the second.
        // An n past the last match ends in 0, which as an item id means an empty slot.
        if (seen++ == n) return item.Id;
    }
    return 0;
}

int32_t TVyrgPlayerItem::CountEquippable(int32_t slot) const {
    if (!VyrgPartyInfo) return 1;
    const int32_t kind = slot == 1 && TwoWeapons ? 1 : slot + 1;
    // Starts at 1 for the choice of wearing nothing. With two matching items the count is 3, and
    // index 2 makes EquippableAt return 0.
    int32_t count = 1;
    for (int32_t i = 0; i < VyrgPartyInfo->InventoryCount(); ++i) {
        const TVyrItemItem& item = ItemOf(VyrgPartyInfo->ItemIdAt(i));
        if (item.Kind == kind && UsableByActor(item)) ++count;
    }
    return count;
}

void TVyrgPlayerItem::ApplyEquipmentConditions() {
    // Adds conditions without asking whether they persist, unlike Equip and Clear. The idle pose
    // is chosen afterwards because it depends on the highest condition.
    for (int32_t slot = 1; slot < kSlots; ++slot) {
        const TVyrItemItem* item = ItemIn(slot);
        if (!GrantsConditions(item)) continue;
        for (int32_t c = 1; c <= item->ConditionCount; ++c)
            if (InSet(*item, c)) AddCondition(c);
    }
    ChooseIdlePose();
}

// Uses the same test as putting the armour on, so a condition counts as held exactly when the
// armour would have granted it.
bool TVyrgPlayerItem::ArmorKeepsCondition(int32_t id) const {
    for (int32_t slot = 1; slot < kSlots; ++slot) {
        const TVyrItemItem* item = ItemIn(slot);
        if (GrantsConditions(item) && InSet(*item, id) && (Persists(id) || InBattleNow())) return true;
    }
    return false;
}

// ---- weapon and armour questions ----------------------------------------------------------

bool TVyrgPlayerItem::AnyWeapon(uint8_t TVyrItemItem::*flag) const {
    // Looks at both hands, for properties that hold whichever hand strikes. Questions about a
    // single blow go through HandWeapon instead.
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        const TVyrItemItem* item = ItemIn(slot);
        if (item && item->IsWeapon() && item->*flag) return true;
    }
    return false;
}

bool TVyrgPlayerItem::AnyArmor(uint8_t TVyrItemItem::*flag) const {
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        const TVyrItemItem* item = ItemIn(slot);
        if (item && item->IsArmour() && item->*flag) return true;
    }
    return false;
}

bool TVyrgPlayerItem::WeaponAttribute(int32_t attributeId) const {
    for (int32_t slot = 0; slot <= 1; ++slot) {
        const TVyrItemItem* item = ItemIn(slot);
        if (item && item->IsWeapon() && item->GetAttributeFlag(attributeId)) return true;
    }
    return false;
}

bool TVyrgPlayerItem::HandWeaponAttribute(int32_t attributeId) const {
    const TVyrItemItem* weapon = HandWeapon();
    return weapon && weapon->GetAttributeFlag(attributeId);
}

int32_t TVyrgPlayerItem::WeaponConditionChance(int32_t conditionId) const {
    // The better of the two hands counts, not their sum: chances of 30 and 50 give 50.
    // HandConditionChance asks the striking hand alone.
    int32_t best = 0;
    for (int32_t slot = 0; slot <= 1; ++slot) {
        const TVyrItemItem* item = ItemIn(slot);
        if (item && item->IsWeapon() && InSet(*item, conditionId)) best = std::max(best, item->ConditionChance);
    }
    return best;
}

int32_t TVyrgPlayerItem::HandConditionChance(int32_t conditionId) const {
    const TVyrItemItem* weapon = HandWeapon();
    return weapon && InSet(*weapon, conditionId) ? std::max(0, weapon->ConditionChance) : 0;
}

int32_t TVyrgPlayerItem::ArmorConditionResistance(int32_t conditionId) const {
    int32_t best = 0;
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        const TVyrItemItem* item = ItemIn(slot);
        // In mode 0 the item's ConditionChance is read as its protection. Several pieces do not
        // add up; the strongest one counts.
        if (item && item->IsArmour() && item->ConditionMode == 0 && InSet(*item, conditionId))
            best = std::max(best, item->ConditionChance);
    }
    return best;
}

// The result is a percentage: 1 in 20 gives 5, and a weapon bonus of 5 makes it 10. The bonus
// counts even for a hero who lands no critical hits otherwise.
double TVyrgPlayerItem::CriticalRate() const {
    const TVyrPlayerItem& hero = Hero();
    // A rate of "1 in 0 or fewer" gives no critical hits rather than a division by zero.
    double rate = hero.CriticalHits && hero.CriticalRate > 0 ? 100.0 / hero.CriticalRate : 0.0;
    if (const TVyrItemItem* weapon = HandWeapon()) rate += weapon->CriticalBonus;
    return rate;
}

int32_t TVyrgPlayerItem::HitRate() const {
    const TVyrItemItem* weapon = HandWeapon();
    // Bare hands and a weapon with -1 both hit at 90.
    return !weapon || weapon->HitRate == -1 ? 90 : weapon->HitRate;
}

bool TVyrgPlayerItem::WeaponGivesInitiative() const { return AnyWeapon(&TVyrItemItem::WeaponGivesInitiative); }
bool TVyrgPlayerItem::WeaponAttacksAll() const { return AnyWeapon(&TVyrItemItem::WeaponAttacksAll); }
bool TVyrgPlayerItem::WeaponAttacksTwice() const {
    const TVyrItemItem* weapon = HandWeapon();
    return weapon && weapon->WeaponAttacksTwice;
}
bool TVyrgPlayerItem::WeaponIgnoresEvasion() const {
    const TVyrItemItem* weapon = HandWeapon();
    return weapon && weapon->WeaponIgnoresEvasion;
}
bool TVyrgPlayerItem::ArmorPreventsCritical() const { return AnyArmor(&TVyrItemItem::ArmorPreventsCritical); }
bool TVyrgPlayerItem::ArmorRaisesEvasion() const { return AnyArmor(&TVyrItemItem::ArmorRaisesEvasion); }
bool TVyrgPlayerItem::ArmorHalvesSpCost() const { return AnyArmor(&TVyrItemItem::ArmorHalvesSpCost); }
bool TVyrgPlayerItem::ArmorBlocksTerrainDamage() const { return AnyArmor(&TVyrItemItem::ArmorBlocksTerrainDamage); }
int32_t TVyrgPlayerItem::WeaponSpCost() const {
    const TVyrItemItem* weapon = HandWeapon();
    return weapon ? weapon->AttackSpCost : 0;
}

// The second hand is asked only of an actor with TwoWeapons, since for others slot 1 holds no
// weapon. With nothing found, the hero's unarmed animation is used.
int32_t TVyrgPlayerItem::WeaponAnimation() const {
    if (const TVyrItemItem* item = ItemIn(0)) return item->WeaponAnimation;
    if (TwoWeapons)
        if (const TVyrItemItem* item = ItemIn(1)) return item->WeaponAnimation;
    return Hero().UnarmedAnimation;
}

int32_t TVyrgPlayerItem::SecondWeaponAnimation() const {
    const TVyrItemItem* first = ItemIn(0);
    const TVyrItemItem* second = ItemIn(1);
    // Gives an animation only when both hands hold something to strike with. With the first hand
    // empty, WeaponAnimation already answers with the second weapon, and 0 here keeps it from
    // being given twice.
    return TwoWeapons && first && first->IsWeapon() && second ? second->WeaponAnimation : 0;
}

// ---- battle --------------------------------------------------------------------------------

int32_t TVyrgPlayerItem::HandAttackDamage(const TVyrgUnitItem& target) const {
    return DamageFrom(HandAttack(), target, true);
}

int32_t TVyrgPlayerItem::BattleCommand(int32_t index) const {
    if (index < 0 || index > 5) return -1;
    return CustomCommands ? BattleCommands[index] : Hero().GetBattleCommand(index);
}

void TVyrgPlayerItem::SetBattleCommand(int32_t index, int32_t commandId) {
    if (index >= 0 && index <= 5) BattleCommands[index] = commandId;
}

void TVyrgPlayerItem::CopyHeroCommands() {
    std::copy(std::begin(Hero().BattleCommands), std::end(Hero().BattleCommands), BattleCommands);
}

void TVyrgPlayerItem::EditBattleCommands(int32_t commandId, bool add) {
    if (VyrBattle && commandId > VyrBattle->Commands.Count()) return;
    // The first edit starts from the hero's list. Without the copy it would work on the -1 entries
    // left by Clear, and the hero's commands would be gone.
    if (!CustomCommands) {
        CopyHeroCommands();
        CustomCommands = 1;
    }
    if (add) {
        // The command goes into the first entry below 1, and a 0 is written behind it: 1, 3, 0
        // with 4 added becomes 1, 3, 4, 0. A command already listed ahead of that entry, or six
        // full entries, changes nothing.
        for (int32_t i = 0; i <= 5; ++i) {
            if (BattleCommands[i] == commandId) return;
            if (BattleCommands[i] < 1) {
                BattleCommands[i] = commandId;
                if (i + 1 <= 5) BattleCommands[i + 1] = 0;
                return;
            }
        }
        return;
    }
    if (commandId != 0) {
        for (int32_t i = 0; i < kCommands; ++i) {
            if (BattleCommands[i] != commandId) continue;
            // Closes the gap by moving the rest forward: 1, 3, 4, 0 without 3 becomes 1, 4, 0. The
            // last step reads index 6, so the array needs an entry beyond the six in use.
            for (int32_t j = i; j <= 5; ++j) BattleCommands[j] = BattleCommands[j + 1];
            return;
        }
        return;
    }
    // Removing command 0 empties the whole list, leaving 0 in front and -1 behind it.
    std::fill(std::begin(BattleCommands), std::end(BattleCommands), -1);
    BattleCommands[0] = 0;
}

// Ids and counts are two parallel lists in ascending id order, so each insertion has to happen at
// the same position in both.
void TVyrgPlayerItem::BuildBattleItemList() {
    BattleItemIds.clear();
    BattleItemCounts.clear();
    auto add = [&](int32_t id, int32_t count) {
        if (id < 1 || id > 0xFFFF) return;
        const auto at = std::lower_bound(BattleItemIds.begin(), BattleItemIds.end(), static_cast<uint16_t>(id));
        // Taken as a number because the insertion below invalidates the iterator, and the position
        // is still needed for the counts.
        const size_t pos = static_cast<size_t>(at - BattleItemIds.begin());
        if (at != BattleItemIds.end() && *at == id) {
            BattleItemCounts[pos] = static_cast<uint8_t>(std::min<int64_t>(99, int64_t{BattleItemCounts[pos]} + count));
            return;
        }
        BattleItemIds.insert(at, static_cast<uint16_t>(id));
        BattleItemCounts.insert(BattleItemCounts.begin() + static_cast<std::ptrdiff_t>(pos),
                                static_cast<uint8_t>(std::clamp(count, 0, 99)));
    };
    if (VyrgPartyInfo)
        for (int32_t i = 0; i < VyrgPartyInfo->InventoryCount(); ++i)
            add(VyrgPartyInfo->ItemIdAt(i), VyrgPartyInfo->ItemCountAt(i));
    // A worn item has left the inventory, so usable equipment is added by hand. Two of an item in
    // the bag and one worn show as 3, up to 99.
    for (int32_t slot = 0; slot < kSlots; ++slot)
        if (const TVyrItemItem* item = ItemIn(slot); item && item->UsableEquipment) add(item->Id, 1);
    BattleItemCount = static_cast<int32_t>(BattleItemIds.size());
}

int32_t TVyrgPlayerItem::BattleItemIdAt(int32_t index) const {
    return index >= 0 && static_cast<size_t>(index) < BattleItemIds.size() ? BattleItemIds[static_cast<size_t>(index)] : 0;
}

int32_t TVyrgPlayerItem::BattleItemCountAt(int32_t index) const {
    return index >= 0 && static_cast<size_t>(index) < BattleItemCounts.size()
               ? BattleItemCounts[static_cast<size_t>(index)]
               : 0;
}

bool TVyrgPlayerItem::CanUseItem(int32_t itemId) const {
    if (itemId == 0) return false;
    const TVyrItemItem& item = ItemOf(itemId);
    // Items of kind 6 are open to every actor, and the others need the actor's permission. The
    // party has the last word, and without a party nothing can be used.
    if (item.Kind != 6 && !UsableByActor(item)) return false;
    return VyrgPartyInfo && VyrgPartyInfo->CanUseItemNow(itemId);
}

// 0 is the answer for the first member and also for an actor outside the party, so it does not
// prove membership.
int32_t TVyrgPlayerItem::PartyPosition() const {
    if (!VyrgPartyInfo) return 0;
    for (int32_t i = 0; i < VyrgPartyInfo->MemberCount(); ++i)
        if (VyrgPartyInfo->MemberId(i) == Id) return i;
    return 0;
}

namespace {

// The living enemy with the lowest index. The scores compare its address with their target to
// favour it, which makes automatic actors tend to concentrate on one enemy.
const TVyrgUnitItem* FirstLivingEnemy() {
    const TVyrgTroopView& troop = TroopView();
    for (int32_t i = 0; i < troop.BattlerCount(); ++i)
        if (const TVyrgUnitItem* enemy = troop.BattlerAt(i); enemy && enemy->IsAlive()) return enemy;
    return nullptr;
}

// The index of the highest score (the first of equal maxima); 0 when none is above 0.
template <class Score>
int32_t BestIndex(int32_t count, Score score) {
    int32_t best = 0;
    double top = 0;
    for (int32_t i = 0; i < count; ++i) {
        const double s = score(i);
        if (s > top) top = s, best = i;
    }
    return best;
}

double SpCostOf(const TVyrSkillItem& skill, int32_t maxSp) {
    // The percentage is taken of maximum SP and rounded down: 15 percent of 210 is 31. The 64-bit
    // product cannot overflow.
    return skill.SpByPercent == 0 ? skill.SpCost : static_cast<double>(int64_t{maxSp} * skill.SpPercent / 100);
}

}  // namespace

double TVyrgPlayerItem::ScoreSkillOn(int32_t skillId, const TVyrgUnitItem& target) const {
    const TVyrSkillItem& skill = SkillOf(skillId);
    const int32_t maxSp = MaxSp();
    const double cost = SpCostOf(skill, maxSp);
    // Scores the share of the target's HP that is taken, with a kill raised to 1.5. A hit of 40 on
    // 80 HP gives 0.5; a cost of 10 out of 100 SP makes it 0.475; on the first living enemy that
    // becomes 0.475 x 1.5 + 0.5 = 1.2125.
    if (skill.Scope <= 1) {
        if (!target.IsAlive() || !skill.AffectsHp) return 0;
        double r = static_cast<double>(std::min(SkillEffect(skillId, target), target.Hp)) / target.Hp;
        if (r == 1) r = 1.5;
        if (maxSp > 0) r = std::max(r - 0.25 * cost / maxSp, 0.0);
        if (FirstLivingEnemy() == &target) r = r * 1.5 + 0.5;
        return r;
    }
    // For a target at 0 HP only a skill with the flag of condition 1 is worth anything: a
    // BaseEffect of 200 gives 1.2, above what healing can reach.
    if (target.Hp == 0) return skill.GetConditionFlag(1) ? skill.BaseEffect / 1000.0 + 1 : 0;
    if (!skill.AffectsHp) return 0;
    const int32_t targetMax = target.MaxHp();
    if (targetMax <= 0) return 0;
    // Healing counts only as far as HP is missing: 60 points on a target missing 30 of 120 give
    // 0.25, and a target at full HP gives 0. SP weighs half as much here as for attacks.
    double r = static_cast<double>(std::min<int64_t>(SkillEffect(skillId, target), int64_t{targetMax} - target.Hp)) /
               targetMax;
    if (maxSp > 0) r = std::max(r - 0.125 * cost / maxSp, 0.0);
    return r;
}

double TVyrgPlayerItem::ScoreSkill(int32_t skillId) const {
    const TVyrSkillItem& skill = SkillOf(skillId);
    if (!CanUseSkill(skillId) || !skill.IsPlainKind()) return 0;
    const TVyrgTroopView& troop = TroopView();
    const int32_t members = VyrgPartyInfo ? VyrgPartyInfo->MemberCount() : 0;
    double score = 0;
    // For a single target the best score counts, and for a whole group the scores are added up, so
    // a skill on everyone gains with the number of targets.
    auto over = [&](bool enemies, bool sum) {
        const int32_t n = enemies ? troop.BattlerCount() : members;
        for (int32_t i = 0; i < n; ++i) {
            const TVyrgUnitItem* t = enemies ? troop.BattlerAt(i) : VyrgPartyInfo->GetMember(i);
            if (!t) continue;
            const double s = ScoreSkillOn(skillId, *t);
            score = sum ? score + s : std::max(score, s);
        }
    };
    switch (skill.Scope) {
    case 0: over(true, false); break;
    case 1: over(true, true); break;
    case 2: score = ScoreSkillOn(skillId, *this); break;
    case 3: over(false, false); break;
    case 4: over(false, true); break;
    default: break;
    }
    // The random share goes only to a skill worth something. A useless one stays at 0 and cannot
    // win over the attack, which also wins a tie.
    if (score > 0) score += Random(100) / 100.0;
    return score;
}

double TVyrgPlayerItem::ScoreAttackOn(const TVyrgUnitItem& target) const {
    if (!target.IsAlive()) return 0;
    // Starts on the same scale as ScoreSkillOn, the share of HP taken with 1.5 for a kill. The
    // later factor of 1.5 favours the plain attack: half the HP of an enemy other than the first
    // gives 0.75 plus the random share.
    double r = static_cast<double>(std::min(AttackDamage(target), target.Hp)) / target.Hp;
    if (r == 1) r = 1.5;
    if (FirstLivingEnemy() == &target) r = r * 1.5 + 0.5;
    if (r > 0) r = r * 1.5 + Random(100) / 100.0;
    return r;
}

double TVyrgPlayerItem::ScoreAttack() const {
    const TVyrgTroopView& troop = TroopView();
    double best = 0;
    for (int32_t i = 0; i < troop.BattlerCount(); ++i)
        if (const TVyrgUnitItem* enemy = troop.BattlerAt(i)) best = std::max(best, ScoreAttackOn(*enemy));
    return best;
}

// Conditions come first: an actor unable to act does nothing, and one forced to attack picks a
// random target. Otherwise the best skill is weighed against the attack.
void TVyrgPlayerItem::DecideAutoAction() {
    Action.Reset();
    if (!CanAct()) {
        Action.Kind = TVyrgUnitActItem::akNone;
        return;
    }
    const TVyrgTroopView& troop = TroopView();
    const int32_t members = VyrgPartyInfo ? VyrgPartyInfo->MemberCount() : 0;
    auto attack = [&](uint8_t kind, int32_t index) {
        Action.Kind = TVyrgUnitActItem::akBasic;
        Action.Basic = TVyrgUnitActItem::baAttack;
        Action.TargetKind = kind;
        Action.TargetIndex = index;
    };
    if (AttacksEnemies()) return attack(TVyrgUnitActItem::tkOneEnemy, Random(troop.BattlerCount()));
    if (AttacksAllies()) return attack(TVyrgUnitActItem::tkOneMember, Random(members));
    // Each score draws its own random share, so every skill is scored once.
    std::vector<double> scores;
    scores.reserve(Skills.size());
    for (uint16_t skillId : Skills) scores.push_back(ScoreSkill(skillId));
    double best = 0;
    for (double s : scores) best = std::max(best, s);
    auto enemyScore = [&](auto score) {
        return BestIndex(troop.BattlerCount(), [&](int32_t i) {
            const TVyrgUnitItem* enemy = troop.BattlerAt(i);
            return enemy ? score(*enemy) : 0.0;
        });
    };
    // A tie goes to the attack, so with no useful skill, best being 0, this branch is always
    // taken. The target is then scored anew with fresh random shares and may differ from the one
    // behind the winning score.
    if (ScoreAttack() >= best) {
        if (WeaponAttacksAll()) return attack(TVyrgUnitActItem::tkTroop, 0);
        return attack(TVyrgUnitActItem::tkOneEnemy, enemyScore([&](const TVyrgUnitItem& e) { return ScoreAttackOn(e); }));
    }
    // best was copied from this list, so the exact comparison finds it. It is above 0 here, which
    // also means that the list is not empty.
    const int32_t bestSkill =
        Skills[static_cast<size_t>(std::find(scores.begin(), scores.end(), best) - scores.begin())];
    const TVyrSkillItem& skill = SkillOf(bestSkill);
    Action.Kind = TVyrgUnitActItem::akSkill;
    Action.SkillId = bestSkill;
    auto skillOn = [&](const TVyrgUnitItem& t) { return ScoreSkillOn(bestSkill, t); };
    switch (skill.Scope) {
    case 0:
        Action.TargetKind = TVyrgUnitActItem::tkOneEnemy;
        Action.TargetIndex = enemyScore(skillOn);
        break;
    case 1: Action.TargetKind = TVyrgUnitActItem::tkTroop; break;
    case 2:
        Action.TargetKind = TVyrgUnitActItem::tkOneMember;
        Action.TargetIndex = PartyPosition();
        break;
    case 3:
        Action.TargetKind = TVyrgUnitActItem::tkOneMember;
        // Without a party the count is 0 and the function is not called, so the pointer needs no
        // test of its own.
        Action.TargetIndex = BestIndex(members, [&](int32_t i) {
            const TVyrgUnitItem* m = VyrgPartyInfo->GetMember(i);
            return m ? skillOn(*m) : 0.0;
        });
        break;
    case 4: Action.TargetKind = TVyrgUnitActItem::tkParty; break;
    default: break;
    }
}

// The pose and popup values are reset on every call, and the rest runs once until BattlePrepared
// is cleared again. Repeated calls in one battle therefore keep the row and do not load the
// graphics again.
void TVyrgPlayerItem::PrepareForBattle() {
    ActionState = 0;
    PoseAnimPose = 18;
    PopupTimer = 0;
    IdlePose = 0;
    if (BattlePrepared) return;
    AutoControlled = (VyrgBattleContext && VyrgBattleContext->AutoBattle) || AutoBattle;
    BattleRow = Row;
    SetFlash(0, 0, 0, 0, 0);
    LoadBattleGraphics();
    BattlePrepared = true;
}

void TVyrgPlayerItem::ChooseIdlePose() {
    // A condition decides before anything else: condition 1 gives pose 7 and any other gives 9.
    // Without one, IdlePose is used if it is 1, 2 or 13, and 15 in all other cases.
    const int32_t top = TopCondition();
    if (top != 0)
        Pose = top == 1 ? 7 : 9;
    else
        Pose = IdlePose == 1 || IdlePose == 2 || IdlePose == 13 ? IdlePose : 15;
}

// ---- class ------------------------------------------------------------------------------------

void TVyrgPlayerItem::ChangeClass(int32_t classId, bool stayAtLevel1, int32_t skillMode, int32_t statMode,
                                  bool showMessages) {
    // The old values are noted first, because the steps below overwrite them. The class is then
    // swapped, the actor goes to level 1 and climbs again on the new curves, and last the skills,
    // bonuses, HP and SP are settled from the notes.
    const int32_t oldLevel = Level;
    SkillBackup = Skills;
    const int32_t oldHp = Hp, oldSp = Sp;
    const int32_t before[6] = {MaxHp(), MaxSp(), BattleAttack(), BattleDefense(), BattleSpirit(), BattleAgility()};
    // The class is looked up before anything changes: a missing one leaves
    // the actor as it was.
    const TVyrGrowthItem* source = nullptr;
    // A negative id looks up nothing and leaves the abilities and commands as they are, while the
    // stored id is still changed.
    if (classId == 0) {
        source = &Hero();
    } else if (classId > 0) {
        if (!VyrJob) throw EVyrLookupError(missing::kJobClass);
        source = &VyrJob->FindByID(classId);
    }
    // Compared before the stored id is overwritten. GainExp reads this flag during the climb below
    // to include the level-1 skills.
    ClassChanged = classId != StoredClassId;
    StoredClassId = classId;
    if (source) {
        TwoWeapons = source->TwoWeapons;
        LockEquipment = source->LockedEquipment;
        AutoBattle = source->AutoBattle;
        StrongGuard = source->StrongGuard;
        BattlerSet = source->BattlerSet;
        std::copy(std::begin(source->BattleCommands), std::end(source->BattleCommands), BattleCommands);
        BattleCommands[kCommands - 1] = -1;
        CustomCommands = 1;
    }
    if (ClassChanged) {
        // The old equipment is taken off because the new class may not be allowed to wear it. The
        // cleared skills remain in SkillBackup.
        for (int32_t slot = 0; slot < kSlots; ++slot) Unequip(slot);
        Skills.clear();
    }
    // Going to level 1 first makes the climb pass through every level of the new class, so that
    // its skill rows are learned along the way.
    LowerLevel(98);
    const bool learn = skillMode > 0 && ClassChanged;
    // The range from 1 to 1 is empty, so an actor staying at level 1 learns just the level-1 rows
    // through the extra switch.
    if (!stayAtLevel1)
        RaiseLevel(oldLevel - 1, showMessages && learn);
    else if (learn)
        LearnRows(Growth(), 1, 1, true, showMessages);
    // With old skills 3 and 8 and new ones 5 and 8, mode 0 restores 3 and 8, mode 2 gives 3, 5 and
    // 8, and another mode keeps 5 and 8.
    switch (skillMode) {
    case 0: Skills = SkillBackup; break;
    case 2:
        for (uint16_t id : SkillBackup) LearnSkill(id);
        break;
    default: break;
    }
    const int32_t after[6] = {MaxHp(), MaxSp(), BattleAttack(), BattleDefense(), BattleSpirit(), BattleAgility()};
    int32_t* bonuses[6] = {&HpBonus, &SpBonus, &AtkBonus, &DefBonus, &SpiBonus, &AgiBonus};
    // For a value of 120 before and 90 after, mode 0 adds 30 to keep 120 and mode 1 adds -30 to
    // reach half, 60. Mode 2 drops the bonuses and goes down to the curve's level-1 value; mode 3
    // only drops them. The index p doubles as the statistic's number, so the array order must
    // match the one in AddStatBonus.
    switch (statMode) {
    case 0:
        for (int32_t p = 0; p < 6; ++p) AddStatBonus(p, Sat(int64_t{before[p]} - after[p]));
        break;
    case 1:
        for (int32_t p = 0; p < 6; ++p) AddStatBonus(p, Sat(int64_t{before[p] / 2} - after[p]));
        break;
    case 2: {
        for (int32_t* bonus : bonuses) *bonus = 0;
        // "No class" takes the hero's own curves.
        const TVyrGrowthItem& growth = Growth();
        for (int32_t p = 0; p < 6; ++p)
            AddStatBonus(p, Sat(int64_t{growth.GetParam(p, 1)} - growth.GetParam(p, Level)));
        break;
    }
    case 3:
        for (int32_t* bonus : bonuses) *bonus = 0;
        break;
    default: break;
    }
    // Taken from the noted values, since the passage through level 1 may have cut HP and SP lower
    // than the new maxima require.
    Hp = std::clamp(oldHp, 1, std::max(1, MaxHp()));
    Sp = std::clamp(oldSp, 0, std::max(0, MaxSp()));
    // Left set, it would make the next GainExp teach the level-1 rows again.
    ClassChanged = false;
}

// ---- field ------------------------------------------------------------------------------------

void TVyrgPlayerItem::StepConditionEffects() {
    // An effect is due at each multiple of its interval: with 3 at steps 3, 6 and 9. An interval
    // of 0 or less switches it off and keeps the remainder from dividing by 0.
    const int32_t steps = VyrgPartyInfo ? VyrgPartyInfo->Steps : 0;
    auto due = [steps](int32_t interval) { return interval > 0 && steps % interval == 0; };
    auto flash = [] {
        if (VyrgScreen) VyrgScreen->Flash(31, 10, 10, 20, 6, 0);
    };
    // Stops at the shorter of the two lists, as a save may hold fewer conditions than the database
    // has now.
    const int32_t n = std::min<int32_t>(VyrStatus ? VyrStatus->Count() : 0, static_cast<int32_t>(ConditionTurns.size()));
    for (int32_t id = 1; id <= n; ++id) {
        if (!HasCondition(id)) continue;
        const TVyrStatusItem& c = VyrStatus->FindByID(id);
        // Kind 0 takes HP and flashes the screen, kind 1 gives HP without a flash, and any other
        // kind does nothing. SP follows the same pattern.
        if (due(c.MapHpInterval)) {
            if (c.HpEffectKind == 0) {
                Damage(c.MapHpAmount, false);
                flash();
            } else if (c.HpEffectKind == 1) {
                Heal(c.MapHpAmount);
            }
        }
        if (due(c.MapSpInterval)) {
            if (c.SpEffectKind == 0) {
                LoseSp(c.MapSpAmount);
                flash();
            } else if (c.SpEffectKind == 1) {
                GainSp(c.MapSpAmount);
            }
        }
    }
}

// ---- the list ---------------------------------------------------------------------------------

void TVyrgPlayer::InitAll() {
    const int32_t heroes = VyrPlayer ? VyrPlayer->Count() : 0;
    for (int32_t i = 0; i < heroes; ++i) GetOrCreate(i + 1)->Clear();
}

void TVyrgPlayer::LoadFromStream(TStream& stream) {
    TCatalog::LoadFromStream(stream);
    const int32_t heroes = VyrPlayer ? VyrPlayer->Count() : 0;
    // Heroes the save has no row for, such as ones added to the database later, get one here.
    for (int32_t id = 1; id <= heroes; ++id) GetOrCreate(id);
}

TVyrgPlayerItem& TVyrgPlayer::ItemById(int32_t id) const { return FindOrRaise(*this, id, missing::kHero); }

TVyrgPlayerItem& TVyrgPlayer::ItemByIndex(int32_t index) const { return ItemAtOrRaise(*this, index, missing::kHero); }

namespace {

template <class F>
void ForEachMember(F f) {
    // Hands over each member with its position and the member count, both of which the placement
    // needs. A position without an actor is skipped, but those after it keep their number.
    if (!VyrgPartyInfo) return;
    const int32_t n = VyrgPartyInfo->MemberCount();
    for (int32_t i = 0; i < n; ++i)
        if (TVyrgPlayerItem* m = VyrgPartyInfo->GetMember(i)) f(*m, i, n);
}

}  // namespace

int32_t TVyrgPlayer::HomeXOf(const TVyrgPlayerItem& actor, int32_t index, int32_t count, bool rowOffset,
                             bool atLeast24) const {
    const int32_t condition = BattleConditionNow();
    const int32_t offset = rowOffset && actor.Row == 0 ? 24 : 0;
    int32_t x = 0;
    if (!VyrBattle || VyrBattle->AutoPlacement == 0) {
        const int32_t bx = actor.Hero().BattleX;
        // A back attack mirrors the place on a width of 320. With BattleX 280 and the front row's
        // 24, it is normally 256; mirrored it is 320 - 304 = 16, which the lower limit may raise
        // to 24.
        x = condition == bcBackAttack ? Sat(320 - (int64_t{bx} + offset)) : Sat(int64_t{bx} - offset);
    } else {
        const TVyrgBattleContext* b = VyrgBattleContext;
        // Automatic placement is given the row's offset whatever rowOffset says, and the lower
        // limit of 24 then applies in every case.
        x = TVyrBattle::GetPartyMemberX(condition, b ? b->FormationMode : 0, actor.Row == 0 ? 24 : 0, index, count,
                                        b ? b->TerrainId : 0);
        atLeast24 = true;
    }
    return atLeast24 ? std::max(x, 24) : x;
}

int32_t TVyrgPlayer::HomeYOf(const TVyrgPlayerItem& actor, int32_t index, int32_t count) const {
    if (!VyrBattle || VyrBattle->AutoPlacement == 0) return actor.Hero().BattleY;
    const TVyrgBattleContext* b = VyrgBattleContext;
    return Sat(int64_t{TVyrBattle::GetPartyMemberY(BattleConditionNow(), b ? b->FormationMode : 0, index, count,
                                                   b ? b->TerrainId : 0)} - 24);
}

void TVyrgPlayer::BattleSetup() {
    bool front = false;
    ForEachMember([&](TVyrgPlayerItem& m, int32_t, int32_t) { front = front || (m.Row == 0 && !m.IsIncapacitated()); });
    // If nobody fit to fight stands in the front row, the whole party moves there. This has to
    // come before the next loop, where PrepareForBattle copies the row and HomeXOf reads it.
    if (!front) ForEachMember([](TVyrgPlayerItem& m, int32_t, int32_t) { m.Row = 0; });
    const TVyrgBattleContext* b = VyrgBattleContext;
    const int32_t condition = BattleConditionNow();
    ForEachMember([&](TVyrgPlayerItem& m, int32_t i, int32_t n) {
        // Cleared so that the part of PrepareForBattle that runs once is done again for the new
        // battle.
        m.BattlePrepared = false;
        m.PrepareForBattle();
        m.HomeX = HomeXOf(m, i, n, true, true);
        m.HomeY = HomeYOf(m, i, n);
        m.X = m.HomeX;
        m.Y = m.HomeY;
        m.Side = condition == bcSurround ? i % 2 : 0;
        // An incapacitated member gets a place and a side, but its gauge is left alone.
        if (m.IsIncapacitated()) return;
        switch (condition) {
        case bcInitiative: case bcSurround: m.Gauge = TVyrgUnitItem::kFullGauge; break;
        case bcBackAttack: case bcPincer: m.Gauge = 0; break;
        default:
            // In an ordinary battle the gauge starts half full, or full with the first strike or a
            // weapon that gives initiative.
            m.Gauge = (b && b->FirstStrike) || m.WeaponGivesInitiative() ? TVyrgUnitItem::kFullGauge
                                                                          : TVyrgUnitItem::kFullGauge / 2;
            break;
        }
    });
}

void TVyrgPlayer::BattleReposition() {
    ForEachMember([&](TVyrgPlayerItem& m, int32_t i, int32_t n) {
        // Only the member in the last position is prepared. The places are worked out anew for
        // everyone, as they can depend on the member count, this time without the row offset.
        if (i == n - 1) m.PrepareForBattle();
        m.HomeX = HomeXOf(m, i, n, false, false);
        m.HomeY = HomeYOf(m, i, n);
        m.X = m.HomeX;
        m.Y = m.HomeY;
    });
    // Comes last because the sides are worked out from the positions just set.
    RefreshSides();
}

void TVyrgPlayer::RefreshSides() {
    const TVyrgTroopView& troop = TroopView();
    const int32_t condition = BattleConditionNow();
    auto someEnemy = [&](auto test) {
        for (int32_t e = 0; e < troop.BattlerCount(); ++e)
            if (const TVyrgUnitItem* enemy = troop.BattlerAt(e); enemy && enemy->Present && test(enemy->X)) return true;
        return false;
    };
    ForEachMember([&](TVyrgPlayerItem& m, int32_t i, int32_t) {
        // The side follows from where the enemies that are present stand. Normally one at or left
        // of the member gives 0: a member at 240 and an enemy at 80. In a back attack one at or
        // right of it gives 1. Surround and pincer alternate by position instead.
        switch (condition) {
        case bcBackAttack: m.Side = someEnemy([&](int32_t x) { return x >= m.X; }) ? 1 : 0; break;
        case bcSurround: case bcPincer: m.Side = i % 2; break;
        default: m.Side = someEnemy([&](int32_t x) { return x <= m.X; }) ? 0 : 1; break;
        }
    });
}

// Resets the members' own turn counts; the party's counter of the same name is separate and stays.
void TVyrgPlayer::ResetTurnCounters() {
    ForEachMember([](TVyrgPlayerItem& m, int32_t, int32_t) { m.Turns = 0; });
}

// The party-side battle animation plays with the battler graphics (VGD_BattlerGraphic).
