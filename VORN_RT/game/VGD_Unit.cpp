/*
 * Implements the state and battle arithmetic shared by actors and enemies: conditions, HP and SP,
 * popups, flash and shake, parameter modifiers, attribute ranks, damage and skill checks.
 * Conditions sit at the centre: ConditionTurns holds a count per condition id, ForEachActive walks
 * the nonzero ones, and the restriction, parameter and skill queries are built on that walk. HP
 * and condition 1 are tied together, so lethal damage goes through AddCondition(1) and revival
 * through RemoveCondition(1). Damage flows from the conditioned parameters through row and
 * attribute factors. Much arithmetic is done in 64 bits and then saturated to 32.
 */
#include "VORN_RT/game/VGD_Unit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/data/VD_Attrib.h"
#include "VORN_RT/data/VD_Skill.h"
#include "VORN_RT/data/VD_Status.h"
#include "VORN_RT/data/VD_System.h"
#include "VORN_RT/data/VD_Vocabulary.h"
#include "VORN_RT/game/BattleContext.h"
#include "VORN_RT/game/VGD_Common.h"
#include "VORN_RT/game/VGD_Hooks.h"
#include "VORN_RT/game/VGD_PartyInfo.h"
#include "VORN_RT/game/VGD_Player.h"
#include "VORN_RT/game/VGD_System.h"
#include "VORN_RT/game/VGD_Teleport.h"
#include "VORN_RT/media/GR_System.h"
#include "VORN_RT/platform/core/Random.h"
#include "VORN_RT/data/LookupMessages.h"

TVyrgTroopView* VyrgTroopView = nullptr;

// Falls back to one shared default view, so callers can read through the reference without testing
// the pointer first.
const TVyrgTroopView& TroopView() {
    static const TVyrgTroopView none;
    return VyrgTroopView ? *VyrgTroopView : none;
}

int32_t BattleConditionNow() { return VyrgBattleContext ? VyrgBattleContext->Condition : 0; }
bool InBattleNow() { return VyrgSystem && VyrgSystem->SceneId == TVyrgSystem::sceneBattle; }
bool InMenuNow() { return VyrgSystem && VyrgSystem->SceneId == TVyrgSystem::sceneMenu; }

void TVyrgUnitActItem::Reset() { *this = TVyrgUnitActItem{}; }

namespace {

int32_t Sat(int64_t v) { return ClampedInt(v); }

int32_t ConditionRows() { return VyrStatus ? VyrStatus->Count() : 0; }
int32_t AttributeRows() { return VyrAttrib ? VyrAttrib->Count() : 0; }

const TVyrSkillItem& SkillOf(int32_t id) {
    if (!VyrSkill) throw EVyrLookupError(missing::kSkill);
    return VyrSkill->FindByID(id);
}

}  // namespace

// ---- life cycle ---------------------------------------------------------------

TVyrgUnitItem::TVyrgUnitItem() {
    PopupSheet.SetSize(64, 16);
    PopupSheet.Transparent = true;
}

void TVyrgUnitItem::DescribeField(int32_t, TCatalogVarData&, bool) {}

// Empty vectors are a valid state: a missing condition entry reads as 0 turns and a missing shift
// as no shift, and both lists grow again on the first write. HP becomes 0 here without condition 1
// being set.
void TVyrgUnitItem::Clear() {
    Present = true;
    Action.Reset();
    Hp = Sp = 0;
    AtkModifier = DefModifier = SpiModifier = AgiModifier = 0;
    AttributeShifts.clear();
    AttributeShifts.shrink_to_fit();
    ConditionTurns.clear();
    ConditionTurns.shrink_to_fit();
    Charged = false;
    BattleRow = Row = PopupTimer = 0;
    PerformingKind = 0;
    ActionState = 0;
    StoredClassId = -1;
}

int32_t TVyrgUnitItem::ClassId() const { return StoredClassId; }

bool TVyrgUnitItem::WeaponAttribute(int32_t) const { return false; }
int32_t TVyrgUnitItem::WeaponConditionChance(int32_t) const { return 0; }
int32_t TVyrgUnitItem::ArmorConditionResistance(int32_t) const { return 0; }
bool TVyrgUnitItem::CanUseItem(int32_t) const { return false; }

// ---- conditions ------------------------------------------------------------

int32_t TVyrgUnitItem::ConditionTableSize() const { return ConditionRows(); }

// Only grows, so counts beyond the present table stay stored; readers bound themselves by the
// table instead.
void TVyrgUnitItem::GrowConditions() {
    const size_t rows = static_cast<size_t>(std::max(0, ConditionRows()));
    if (ConditionTurns.size() < rows) ConditionTurns.resize(rows, 0);
}

// New entries start at 1 because a shift is stored one too high: 0, 1 and 2 mean -1, 0 and +1.
// Filling with 0 would lower every rank.
void TVyrgUnitItem::GrowAttributes() {
    const size_t rows = static_cast<size_t>(std::max(0, AttributeRows()));
    if (AttributeShifts.size() < rows) AttributeShifts.resize(rows, 1);
}

int32_t TVyrgUnitItem::GetConditionTurns(int32_t id) const {
    if (id < 1 || static_cast<size_t>(id) > ConditionTurns.size()) return 0;
    return ConditionTurns[static_cast<size_t>(id - 1)];
}

// Ids start at 1 while the vector starts at 0, and an id outside the table is ignored. The count
// is kept in 16 bits, so n belongs in 0 to 65535.
void TVyrgUnitItem::SetConditionTurns(int32_t id, int32_t n) {
    GrowConditions();
    if (id < 1 || static_cast<size_t>(id) > ConditionTurns.size()) return;
    ConditionTurns[static_cast<size_t>(id - 1)] = static_cast<uint16_t>(n);
}

// The test against ConditionRows also covers a missing table, which counts as 0 rows, so VyrStatus
// is not null on the last line.
const TVyrStatusItem* TVyrgUnitItem::ActiveCondition(int32_t id) const {
    if (GetConditionTurns(id) <= 0 || id > ConditionRows()) return nullptr;
    return &VyrStatus->FindByID(id);
}

namespace {

// Visits the active conditions in ascending id; F returns false to stop.
template <class F>
void ForEachActive(const TVyrgUnitItem& unit, F f) {
    // The vector may be shorter or longer than the table, so the smaller size bounds the walk.
    // With no table n is 0 and VyrStatus is never touched.
    const int32_t n = std::min<int32_t>(ConditionRows(), static_cast<int32_t>(unit.ConditionTurns.size()));
    for (int32_t id = 1; id <= n; ++id) {
        if (unit.ConditionTurns[static_cast<size_t>(id - 1)] == 0) continue;
        if (!f(id, VyrStatus->FindByID(id))) return;
    }
}

}  // namespace

// Sets the condition, drops the ones it outranks and, in battle, brings pose and action into line.
// A condition already running starts again at 1. The new condition is not exempt from the purge:
// if a much stronger one is active, it goes at once.
void TVyrgUnitItem::AddCondition(int32_t id) {
    SetConditionTurns(id, 1);
    if (id == 1) Hp = 0;
    int32_t top = 0;
    ForEachActive(*this, [&](int32_t, const TVyrStatusItem& c) {
        top = std::max(top, c.Priority);
        return true;
    });
    // A condition far below the strongest one gives way to it.
    const int64_t limit = int64_t{top} - 10;
    // Removal waits until the walk is over, since RemoveCondition changes the counts being walked.
    // With a top priority of 100 the limit is 90, so a condition of priority 90 goes and one of 91
    // stays. Those the armor keeps survive, because RemoveCondition refuses them.
    std::vector<int32_t> purge;
    ForEachActive(*this, [&](int32_t cid, const TVyrStatusItem& c) {
        if (c.Priority <= limit) purge.push_back(cid);
        return true;
    });
    for (int32_t cid : purge) RemoveCondition(cid);
    if (!InBattleNow()) return;
    // Set after the purge, because RemoveCondition picks an idle pose in battle and would
    // overwrite it.
    Pose = 9;
    if ((AttacksEnemies() || AttacksAllies()) && Action.Kind != TVyrgUnitActItem::akDecideLater) {
        Charged = false;
        if (IsEnemy()) DecideAutoAction();
    }
    // Checked after the forced attack above, so a condition that blocks acting wins over an action
    // an enemy has just chosen.
    if (!CanAct()) {
        Charged = false;
        Action.Kind = TVyrgUnitActItem::akNone;
    }
    // The new condition may lower the skill limits, so a skill chosen earlier can have become
    // unusable.
    if (Action.Kind == TVyrgUnitActItem::akSkill && !CanUseSkill(Action.SkillId)) {
        Charged = false;
        Action.Kind = TVyrgUnitActItem::akNone;
    }
    // Death overrides the pose set above and wipes what was built up in battle: modifiers,
    // attribute shifts, charge and gauge.
    if (Hp == 0) {
        Pose = 7;
        AtkModifier = DefModifier = SpiModifier = AgiModifier = 0;
        AttributeShifts.clear();
        AttributeShifts.shrink_to_fit();
        Charged = false;
        Gauge = 0;
    }
}

// Does nothing while armor keeps the condition. Removing condition 1 leaves at least 1 HP, which
// is how a dead unit comes back, since Heal refuses units at 0 HP.
void TVyrgUnitItem::RemoveCondition(int32_t id) {
    if (ArmorKeepsCondition(id)) return;
    const bool enemiesBefore = AttacksEnemies(), alliesBefore = AttacksAllies();
    SetConditionTurns(id, 0);
    if (id == 1) Hp = std::max(Hp, 1);
    if (!InBattleNow()) return;
    // The forced attack states are compared before and after: if another active condition still
    // forces the same behaviour, the action stands, otherwise it is cancelled.
    if ((enemiesBefore && !AttacksEnemies()) || (alliesBefore && !AttacksAllies())) Action.Kind = TVyrgUnitActItem::akNone;
    ChooseIdlePose();
}

int32_t TVyrgUnitItem::TopCondition() const {
    int32_t best = 0, priority = std::numeric_limits<int32_t>::min();
    ForEachActive(*this, [&](int32_t id, const TVyrStatusItem& c) {
        // With >= a tie goes to the higher id, as the walk ascends. The result is 0 when nothing
        // is active.
        if (c.Priority >= priority) best = id, priority = c.Priority;
        return true;
    });
    return best;
}

std::string TVyrgUnitItem::TopConditionName() const {
    const int32_t top = TopCondition();
    if (top) return VyrStatus->FindByID(top).Name;
    return VyrVocabulary ? VyrVocabulary->NoCondition : std::string();
}

int32_t TVyrgUnitItem::TopConditionColor() const {
    const int32_t top = TopCondition();
    return top ? VyrStatus->FindByID(top).Colour : 0;
}

// Fills the slots from strongest to weakest by repeated selection, skipping ids already placed in
// the first i slots. Ties follow TopCondition: ids 3 and 5 of equal priority come out as 5, then
// 3. Slots left over hold 0.
void TVyrgUnitItem::RankConditions() {
    TopConditions.fill(0);
    for (int32_t i = 0; i < kTopConditions; ++i) {
        int32_t best = 0, priority = std::numeric_limits<int32_t>::min();
        ForEachActive(*this, [&](int32_t id, const TVyrStatusItem& c) {
            if (std::find(TopConditions.begin(), TopConditions.begin() + i, id) != TopConditions.begin() + i) return true;
            if (c.Priority >= priority) best = id, priority = c.Priority;
            return true;
        });
        TopConditions[static_cast<size_t>(i)] = best;
    }
}

int32_t TVyrgUnitItem::HitRateLimit() const {
    int32_t limit = 100;
    ForEachActive(*this, [&](int32_t, const TVyrStatusItem& c) {
        limit = std::min(limit, c.HitRateLimit);
        return true;
    });
    return limit;
}

namespace {

template <class P>
bool AnyActive(const TVyrgUnitItem& unit, P p) {
    bool found = false;
    ForEachActive(unit, [&](int32_t, const TVyrStatusItem& c) {
        found = p(c);
        return !found;
    });
    return found;
}

}  // namespace

bool TVyrgUnitItem::EvadesAttacks() const { return AnyActive(*this, [](auto& c) { return c.EvadeAttacks != 0; }); }
bool TVyrgUnitItem::ReflectsSkills() const { return AnyActive(*this, [](auto& c) { return c.ReflectSkills != 0; }); }
bool TVyrgUnitItem::LocksEquipment() const { return AnyActive(*this, [](auto& c) { return c.EquipmentLocked != 0; }); }
bool TVyrgUnitItem::CanAct() const { return !AnyActive(*this, [](auto& c) { return c.ActionRestriction == 1; }); }
bool TVyrgUnitItem::AttacksEnemies() const {
    return AnyActive(*this, [](auto& c) { return c.ActionRestriction == 2; });
}
bool TVyrgUnitItem::AttacksAllies() const { return AnyActive(*this, [](auto& c) { return c.ActionRestriction == 3; }); }
bool TVyrgUnitItem::CanBeCommanded() const { return CanAct() && !AttacksEnemies() && !AttacksAllies(); }
// A condition that blocks acting but has a RecoveryChance above 0 does not count, so this is
// stricter than !CanAct().
bool TVyrgUnitItem::IsIncapacitated() const {
    return AnyActive(*this, [](auto& c) { return c.ActionRestriction == 1 && c.RecoveryChance == 0; });
}

void TVyrgUnitItem::FullRecover() {
    // Clears the counts directly instead of through RemoveCondition, so armor cannot hold a
    // condition back here. ReapplyArmorConditions must therefore come afterwards, or this line
    // would wipe what it sets.
    std::fill(ConditionTurns.begin(), ConditionTurns.end(), uint16_t{0});
    Hp = MaxHp();
    Sp = MaxSp();
    ReapplyArmorConditions();
    if (InBattleNow()) ChooseIdlePose();
}

void TVyrgUnitItem::BattleReset() {
    Action.Reset();
    AtkModifier = DefModifier = SpiModifier = AgiModifier = 0;
    // Ends conditions with Persistence 0 and those with a RecoveryChance above 0. The ids are
    // collected first because removal changes the counts; a condition the armor keeps outlasts
    // this.
    std::vector<int32_t> ending;
    ForEachActive(*this, [&](int32_t id, const TVyrStatusItem& c) {
        if (c.Persistence == 0 || c.RecoveryChance > 0) ending.push_back(id);
        return true;
    });
    for (int32_t id : ending) RemoveCondition(id);
    AttributeShifts.clear();
    AttributeShifts.shrink_to_fit();
    Charged = false;
    ActionState = 0;
}

// ---- HP and SP ---------------------------------------------------------------

int32_t TVyrgUnitItem::Heal(int32_t n) {
    // A unit at 0 HP is not healed. For others the lower bound of 1 means that even a negative n
    // cannot kill. The popup shows n while the return value is the real change: at 90 of 100 HP,
    // healing 30 shows 30 and returns 10.
    if (Hp == 0) return 0;
    const int32_t old = Hp;
    const int32_t next = Sat(std::clamp<int64_t>(int64_t{Hp} + n, 1, std::max(1, MaxHp())));
    // Above the 127 where DrawPopup begins to draw, so the number stays hidden until the timer has
    // come down to that.
    PopupTimer = 131;
    ShowPopupNumber(n, 9);
    Hp = next;
    return next - old;
}

// Returns the HP really lost, while the popup shows the full n. At 30 HP a hit of 50 with mayDie
// false leaves 1 HP, returns 29 and shows 50.
int32_t TVyrgUnitItem::Damage(int32_t n, bool mayDie) {
    if (Hp == 0) return 0;
    const int32_t old = Hp;
    Hp = Sat(std::clamp<int64_t>(int64_t{Hp} - n, 0, std::max(0, MaxHp())));
    if (Hp > 0) {
        PopupTimer = 131;
    } else {
        if (mayDie)
            AddCondition(1);
        else
            Hp = 1;
        PopupTimer = 127;
    }
    ShowPopupNumber(n, 0);
    return old - Hp;
}

// Leaves popup and timer alone when no HP is lost, as when a unit at 1 HP is hit with mayDie
// false. With mayDie true the popup shows n, otherwise the real loss: 50 against 30 HP shows 29.
void TVyrgUnitItem::DamageQuiet(int32_t n, bool mayDie) {
    if (Hp == 0) return;
    const int32_t old = Hp;
    Hp = Sat(std::clamp<int64_t>(int64_t{Hp} - n, 0, std::max(0, MaxHp())));
    if (Hp == 0) {
        if (mayDie)
            AddCondition(1);
        else
            Hp = 1;
    }
    const int32_t loss = old - Hp;
    if (loss > 0) {
        PopupTimer = 127;
        ShowPopupNumber(mayDie ? n : loss, 0);
    }
}

int32_t TVyrgUnitItem::DamageNoKill(int32_t n) {
    if (Hp == 0) return 0;
    const int32_t old = Hp;
    Hp = Sat(std::clamp<int64_t>(int64_t{Hp} - n, 0, std::max(0, MaxHp())));
    if (Hp == 0) Hp = 1;
    const int32_t loss = old - Hp;
    if (loss > 0) {
        PopupTimer = 127;
        ShowPopupNumber(loss, 0);
    }
    return loss;
}

// Returns the real change after clamping to 0 and MaxSp. The sum is taken in 64 bits so that a
// large n cannot overflow.
int32_t TVyrgUnitItem::GainSp(int32_t n) {
    const int32_t old = Sp;
    Sp = Sat(std::clamp<int64_t>(int64_t{Sp} + n, 0, std::max(0, MaxSp())));
    return Sp - old;
}

int32_t TVyrgUnitItem::LoseSp(int32_t n) {
    const int32_t old = Sp;
    Sp = Sat(std::clamp<int64_t>(int64_t{Sp} - n, 0, std::max(0, MaxSp())));
    return old - Sp;
}

// The quarter is rounded down: with 103 MaxHp it is 25, so 25 HP gives colour 4 and 26 gives 0.
int32_t TVyrgUnitItem::HpColor() const {
    if (Hp == 0) return 5;
    return Hp <= MaxHp() / 4 ? 4 : 0;
}

int32_t TVyrgUnitItem::SpColor() const {
    const int32_t max = MaxSp();
    // Without the test for max > 0, a unit that has no SP at all would count as low, since 0 <= 0.
    return max > 0 && Sp <= max / 4 ? 4 : 0;
}

// ---- popups --------------------------------------------------------------------

namespace {

// The popup is drawn in the system graphic's colours as they are now: a
// system graphic changed since the popup was written shows through at once.
TVyrSystemGraphic* TakeSystemPalette(TNimbraSheet& sheet) {
    if (!VyrgSystem) return nullptr;
    TVyrSystemGraphic& graphic = VyrgSystem->Graphic();
    sheet.Palette = graphic.System.Palette;
    sheet.UpdateColorTable();
    return &graphic;
}

}  // namespace

// Does not touch PopupTimer, so callers set it themselves. Without a system graphic the sheet
// stays empty.
void TVyrgUnitItem::ShowPopupNumber(int32_t n, int32_t color) {
    PopupSheet.Clear();
    if (TVyrSystemGraphic* graphic = TakeSystemPalette(PopupSheet))
        graphic->DrawText(PopupSheet, 0, 0, std::to_string(n), color);
}

void TVyrgUnitItem::ShowPopupText(const std::string& text) {
    PopupTimer = 223;
    PopupSheet.Clear();
    if (TVyrSystemGraphic* graphic = TakeSystemPalette(PopupSheet)) graphic->DrawText(PopupSheet, 0, 0, text, 0);
}

void TVyrgUnitItem::DrawPopup(TNimbraBoard& board, int32_t x, int32_t y) {
    if (PopupTimer < 1 || PopupTimer > 127) return;
    TakeSystemPalette(PopupSheet);
    // Half a sine wave lifts the popup: nothing at 127, 5 pixels at 32, the full 8 at 64, and back
    // down towards 1.
    const int32_t rise = TruncatedInt(std::sin(PopupTimer * std::numbers::pi / 128) * 8);
    board.DrawSheet(x + X - 18, y + Y - rise, PopupSheet, TRect{0, 0, 48, 16});
}

// ---- flash and shake -------------------------------------------------------------

void TVyrgUnitItem::SetFlash(int32_t red, int32_t green, int32_t blue, double strength, int32_t frames) {
    FlashRed = red;
    FlashGreen = green;
    FlashBlue = blue;
    FlashStrength = strength;
    // The fade divides by frames + 1: a negative count is no flash time at all.
    FlashFrames = FrameCountOf(frames);
}

void TVyrgUnitItem::SetShake(int32_t strength, int32_t speed, int32_t frames) {
    ShakeStrength = strength;
    ShakeSpeed = speed;
    ShakeFrames = frames;
}

void TVyrgUnitItem::UpdateFlashShake() {
    if (FlashFrames > 0) --FlashFrames;
    // The frame count is lowered first, so this division makes an even fade that ends at 0.
    // Strength 8 over 4 frames goes 6, 4, 2, 0. With no frames left the divisor is 1 and the
    // strength drops to 0 at once.
    FlashStrength -= FlashStrength / (FlashFrames + 1);
    if (ShakeFrames > 0) {
        // 256 steps make a full circle. Unsigned arithmetic may wrap without harm, because 256
        // divides 2^32. Speed 2 with 10 frames left gives 4 * 10 * 4 = 160, or 225 degrees; at
        // strength 3 the target is then -4.
        const uint32_t angle = (static_cast<uint32_t>(ShakeSpeed) + 2u) * static_cast<uint32_t>(ShakeFrames) * 4u % 256u;
        const int32_t target =
            TruncatedInt(std::sin(angle * std::numbers::pi / 128) * (2.0 * ShakeStrength + 1));
        const int32_t step = Sat(int64_t{ShakeStrength} * ShakeSpeed / 4 + 1);
        // Moves towards the target by at most one step. With strength 3 and speed 2 the step is 2,
        // so from 0 and a target of -4 ShakeX becomes -2.
        ShakeX = Sat(std::max<int64_t>(int64_t{ShakeX} - step, std::min<int64_t>(int64_t{ShakeX} + step, target)));
        ShakeY = 0;
        --ShakeFrames;
    } else {
        ShakeX = ShakeY = 0;
    }
}

// ---- modifiers and battle parameters -------------------------------------------------

int32_t TVyrgUnitItem::AddBattleModifier(int32_t which, int32_t n) {
    // Keeps a modifier between minus half the base and the base itself, so the parameter stays
    // between about half and double. Returns the change that took effect: base 101, modifier 80
    // and n 40 stop at 101 and return 21. An unknown selector changes nothing and returns 0.
    int32_t* modifier = nullptr;
    int32_t base = 0;
    switch (which) {
    case bmAttack: modifier = &AtkModifier, base = Attack(); break;
    case bmDefense: modifier = &DefModifier, base = Defense(); break;
    case bmSpirit: modifier = &SpiModifier, base = Spirit(); break;
    case bmAgility: modifier = &AgiModifier, base = Agility(); break;
    default: return 0;
    }
    const int32_t old = *modifier;
    // A negative base (an enemy's database value) would put the lower bound
    // above the upper one.
    const int64_t lo = -(base / 2), hi = base;
    *modifier = Sat(std::clamp<int64_t>(int64_t{old} + n, std::min(lo, hi), std::max(lo, hi)));
    return *modifier - old;
}

int32_t TVyrgUnitItem::SubBattleModifier(int32_t which, int32_t n) {
    // The lowest int32 has no positive counterpart, so it is replaced by the highest before
    // negating. The result is the amount taken off.
    return -AddBattleModifier(which, n == std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::max() : -n);
}

// Returns 1 to halve, 2 to double and 0 for no effect. For attack and defense every active
// condition is heard, and a halving and a doubling one cancel out.
int32_t TVyrgUnitItem::ParameterEffect(int32_t which) const {
    bool halve = false, twice = false;
    ForEachActive(*this, [&](int32_t, const TVyrStatusItem& c) {
        const uint8_t affects = which == bmAttack    ? c.AffectsAttack
                                : which == bmDefense ? c.AffectsDefence
                                : which == bmSpirit  ? c.AffectsSpirit
                                                     : c.AffectsAgility;
        if (!affects) return true;
        if (c.ParameterEffect == 0) halve = true;
        if (c.ParameterEffect == 1) twice = true;
        // Spirit and agility follow their first such condition alone.
        return which == bmAttack || which == bmDefense;
    });
    if (halve == twice) return 0;
    return halve ? 1 : 2;
}

// The modifier is added and clamped before the conditions act, and halving never goes below 1: a
// value of 1 would otherwise become 0.
int32_t TVyrgUnitItem::ConditionedParameter(int32_t base, int32_t modifier, int32_t which) const {
    const int32_t v = Sat(std::clamp<int64_t>(int64_t{base} + modifier, 1, 9999));
    switch (ParameterEffect(which)) {
    case 1: return std::max(1, v / 2);
    case 2: return v * 2;  // not clamped again: up to 19998
    default: return v;
    }
}

int32_t TVyrgUnitItem::BattleAttack() const { return ConditionedParameter(Attack(), AtkModifier, bmAttack); }
int32_t TVyrgUnitItem::BattleDefense() const { return ConditionedParameter(Defense(), DefModifier, bmDefense); }
int32_t TVyrgUnitItem::BattleSpirit() const { return ConditionedParameter(Spirit(), SpiModifier, bmSpirit); }
int32_t TVyrgUnitItem::BattleAgility() const { return ConditionedParameter(Agility(), AgiModifier, bmAgility); }

// ---- attribute ranks ------------------------------------------------------------------

namespace {

int32_t ShiftOf(const TVyrgUnitItem& unit, int32_t id) {
    if (id < 1 || static_cast<size_t>(id) > unit.AttributeShifts.size()) return 0;
    return int32_t{unit.AttributeShifts[static_cast<size_t>(id - 1)]} - 1;
}

}  // namespace

int32_t TVyrgUnitItem::EffectiveAttributeRank(int32_t id) const { return AttributeRank(id) + ShiftOf(*this, id); }

// A shift goes at most one rank below the unit's own, and rank 0 cannot go lower. A raised rank
// first returns to normal, and a second call lowers it. ShiftAttributeUp mirrors this with rank 4
// as its ceiling. Refusals come before GrowAttributes, so they allocate nothing.
bool TVyrgUnitItem::ShiftAttributeDown(int32_t id) {
    if (AttributeRank(id) < 1 || ShiftOf(*this, id) < 0) return false;
    GrowAttributes();
    if (id < 1 || static_cast<size_t>(id) > AttributeShifts.size()) return false;
    --AttributeShifts[static_cast<size_t>(id - 1)];
    return true;
}

bool TVyrgUnitItem::ShiftAttributeUp(int32_t id) {
    if (AttributeRank(id) > 3 || ShiftOf(*this, id) > 0) return false;
    GrowAttributes();
    if (id < 1 || static_cast<size_t>(id) > AttributeShifts.size()) return false;
    ++AttributeShifts[static_cast<size_t>(id - 1)];
    return true;
}

// ---- formulas -------------------------------------------------------------------------

template <class Applies>
int32_t TVyrgUnitItem::AttributeFactor(int64_t d, const TVyrgUnitItem& target, Applies applies) {
    constexpr int32_t kNone = -9999;
    // Only the best rate of each kind counts, however many attributes apply. Kind 0 is physical, 1
    // magical, and others are ignored. If neither kind applies, d comes back unchanged.
    int32_t physical = kNone, magical = kNone;
    bool anyPhysical = false, anyMagical = false;
    const int32_t rows = AttributeRows();
    for (int32_t id = 1; id <= rows; ++id) {
        if (!applies(id)) continue;
        const TVyrAttribItem& a = VyrAttrib->FindByID(id);
        const int32_t rate = a.GetRate(target.EffectiveAttributeRank(id));
        if (a.Kind == 0) {
            anyPhysical = true;
            physical = std::max(physical, rate);
        } else if (a.Kind == 1) {
            anyMagical = true;
            magical = std::max(magical, rate);
        }
    }
    // Rates are database values: the products are taken in 128 bits (a
    // 64-bit value times two 32-bit rates fits) and the result saturates.
    __int128 r = d;
    if (anyPhysical && anyMagical) {
        // Two rates of 0 or more multiply: 200 at 150 and 50 percent gives 300, then 150. If
        // either is negative only the lower is used, since two negative rates would multiply to a
        // positive. So 200 at 150 and -50 gives -100.
        if (physical >= 0 && magical >= 0)
            r = r * physical / 100 * magical / 100;
        else
            r = r * std::min(physical, magical) / 100;
    } else if (anyPhysical) {
        r = r * physical / 100;
    } else if (anyMagical) {
        r = r * magical / 100;
    }
    return Sat(static_cast<int64_t>(std::clamp<__int128>(r, INT64_MIN, INT64_MAX)));
}

// Normally row 0 favours the attacker and row 1 the defender; a back attack swaps them, and when
// surrounded both roles have the bonus in either row.
bool TVyrgUnitItem::RowBonus(int32_t row, bool attacker) {
    switch (BattleConditionNow()) {
    case bcNormal: case bcInitiative: return row == (attacker ? 0 : 1);
    case bcBackAttack: return row == (attacker ? 1 : 0);
    case bcSurround: return true;
    default: return false;
    }
}

// Integer steps make the order matter. Attack 100 against defense 80 gives 50 - 20 = 30; the
// attacker's row makes it 37, a rate of 100 leaves it, and the target's row cuts it to 27. The
// result can be negative when an attribute rate is.
int32_t TVyrgUnitItem::DamageFrom(int32_t attack, const TVyrgUnitItem& target, bool handWeapon) const {
    int64_t d = std::max(0, attack / 2 - target.BattleDefense() / 4);
    if (IsActor() && RowBonus(Row, true)) d = d * 125 / 100;
    // The cast requires that every unit answering true to IsActor is a TVyrgPlayerItem.
    const auto* actor = handWeapon && IsActor() ? static_cast<const TVyrgPlayerItem*>(this) : nullptr;
    d = AttributeFactor(d, target, [&](int32_t id) { return actor ? actor->HandWeaponAttribute(id) : WeaponAttribute(id); });
    if (target.IsActor() && RowBonus(target.Row, false)) d = d * 75 / 100;
    return Sat(d);
}

int32_t TVyrgUnitItem::AttackDamage(const TVyrgUnitItem& target) const {
    return DamageFrom(BattleAttack(), target, false);
}

int32_t TVyrgUnitItem::SkillEffect(int32_t skillId, const TVyrgUnitItem& target) const {
    const TVyrSkillItem& skill = SkillOf(skillId);
    int64_t e = int64_t{skill.BaseEffect} + int64_t{BattleAttack()} * skill.AttackInfluence / 20 +
                int64_t{BattleSpirit()} * skill.SpiritInfluence / 40;
    // Defence is subtracted for scopes 0 and 1 alone. With base 20, attack 100 and AttackInfluence
    // 10 the effect is 70; a defense of 80 takes 20 off and leaves 50.
    if (skill.Scope <= 1 && !skill.IgnoreDefence)
        e = e - int64_t{target.BattleDefense()} * skill.AttackInfluence / 40 -
            int64_t{target.BattleSpirit()} * skill.SpiritInfluence / 80;
    // Cut to 0 before the attribute rates, so strong defence cannot turn into a negative effect; a
    // negative rate still can.
    e = std::max<int64_t>(Sat(e), 0);
    e = AttributeFactor(e, target, [&](int32_t id) { return skill.GetAttributeFlag(id) != 0; });
    if (e > 0 && skill.Variance > 0) {
        // Centres the spread on e: 50 with Variance 4 gives h 20 and a span of 21, then takes 10
        // off. Zero and negative effects are not varied.
        const int64_t h = std::max<int64_t>(1, e * skill.Variance / 10);
        // Random's range is 32-bit; a spread beyond it is cut to what it can give.
        const int32_t span = Sat(std::min<int64_t>(h + 1, std::numeric_limits<int32_t>::max()));
        e = e + Random(span) - h / 2;
    }
    return Sat(e);
}

// A halved flat cost rounds up, so 7 becomes 4 and 1 stays 1. A percentage cost rounds down at
// both steps: 3 percent of 250 is 7, halved 3.
int32_t TVyrgUnitItem::SkillSpCost(int32_t skillId) const {
    const TVyrSkillItem& skill = SkillOf(skillId);
    const bool half = ArmorHalvesSpCost();
    if (skill.SpByPercent == 0) {
        const int32_t cost = skill.SpCost;
        return half ? Sat((int64_t{cost} + 1) / 2) : cost;
    }
    const int64_t cost = int64_t{MaxSp()} * skill.SpPercent / 100;
    return Sat(half ? cost / 2 : cost);
}

bool TVyrgUnitItem::CanUseSkill(int32_t skillId) const {
    if (skillId == 0) return false;
    const TVyrSkillItem& skill = SkillOf(skillId);
    if (SkillSpCost(skillId) > Sp) return false;
    // The limits are exclusive, so 11 lets influences up to 10 through, while a condition with
    // limit 3 refuses influences of 3 and more. The strictest active condition counts.
    int32_t physicalLimit = 11, magicalLimit = 11;
    ForEachActive(*this, [&](int32_t, const TVyrStatusItem& c) {
        if (c.LimitPhysicalSkills) physicalLimit = std::min(physicalLimit, c.PhysicalLimit);
        if (c.LimitMagicalSkills) magicalLimit = std::min(magicalLimit, c.MagicalLimit);
        return true;
    });
    if (skill.AttackInfluence >= physicalLimit || skill.SpiritInfluence >= magicalLimit) return false;
    // An actor's weapons must carry every physical attribute the skill flags. Skills that shift
    // attributes are exempt.
    if (IsActor() && !skill.AttributeShift) {
        const int32_t rows = AttributeRows();
        for (int32_t id = 1; id <= rows; ++id)
            if (skill.GetAttributeFlag(id) && VyrAttrib->FindByID(id).Kind == 0 && !WeaponAttribute(id)) return false;
    }
    // InMenuNow is true only with VyrgSystem set, so the cases below use it unchecked.
    if (InMenuNow()) {
        const bool flying = TVyrgHooks::CallPartyFlying();
        switch (skill.Kind) {
        case 1:
            return VyrgSystem->TeleportAllowed && VyrgTeleport && VyrgTeleport->DestinationCount() > 0 && !flying;
        case 2:
            return VyrgSystem->EscapeAllowed && VyrgTeleport && VyrgTeleport->EscapeTarget().MapId > 0 && !flying;
        case 3: return skill.UsableOnMap != 0;
        default: {
            // In the menu a plain skill must have scope 2 to 4 and do something there: restore HP
            // or SP, or deal with a condition of Persistence 1.
            if (skill.Scope < 2 || skill.Scope > 4) return false;
            if (skill.AffectsHp || skill.AffectsSp) return true;
            for (int32_t id = 1; id <= skill.ConditionCount; ++id)
                if (skill.GetConditionFlag(id) && VyrStatus && VyrStatus->FindByID(id).Persistence == 1) return true;
            return false;
        }
        }
    }
    if (InBattleNow()) return skill.IsPlainKind() || (skill.Kind == 3 && skill.UsableInBattle);
    return false;
}

// Asks whether the skill would do anything to this unit as its target, not as its user. A unit at
// 0 HP is reached by scopes above 1 only if the skill flags condition 1.
bool TVyrgUnitItem::SkillAffects(int32_t skillId) const {
    const TVyrSkillItem& skill = SkillOf(skillId);
    if (skill.Kind == 3) return true;
    if (skill.Kind == 1 || skill.Kind == 2) return false;
    if (skill.Scope <= 1) return IsAlive();
    if (Hp == 0) return skill.GetConditionFlag(1) != 0;
    if (skill.AffectsHp || skill.AffectsSp || skill.AffectsAttack || skill.AffectsDefence || skill.AffectsSpirit ||
        skill.AffectsAgility)
        return true;
    if (AnyActive(*this, [&](const TVyrStatusItem& c) { return skill.GetConditionFlag(c.Id) != 0; })) return true;
    if (skill.AttributeShift) {
        const int32_t n = std::max(skill.AttributeCount, AttributeRows());
        for (int32_t id = 1; id <= n; ++id)
            if (skill.GetAttributeFlag(id)) return true;
    }
    return false;
}

// With interval 0 it matches on the start turn alone. Start 2 with interval 3 matches turns 2, 5,
// 8 and so on.
bool TVyrgUnitItem::TurnMatches(int32_t interval, int32_t start) const {
    if (interval == 0) return Turns == start;
    // 64 bits: an interval of -1 against the lowest start would trap in 32.
    return Turns >= start && int64_t{Turns} % interval == int64_t{start} % interval;
}

int32_t TVyrgUnitItem::Facing(bool mirrored) const {
    if (!VyrSystem || !VyrSystem->FacingBySide) return 0;
    return mirrored ? Side : 1 - Side;
}
