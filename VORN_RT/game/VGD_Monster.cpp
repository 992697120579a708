/*
 * Runs the enemy side of a battle. SetupTroop builds the enemies from a troop record, places them
 * and sets their starting gauges; UpdateBattle then steps their timers and the side's animation,
 * and DecideAutoAction writes an enemy's next choice into its Action. Stats are not copied into
 * the enemy but read from the monster table through MonsterId at each call, so a change of that id
 * changes them all at once, while HP and SP are the enemy's own. Enemy ids count from 1 and target
 * indexes from 0.
 */
#include "VORN_RT/game/VGD_Monster.h"

#include <algorithm>
#include <vector>

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/data/VD_Battle.h"
#include "VORN_RT/data/VD_MonGroup.h"
#include "VORN_RT/data/VD_Skill.h"
#include "VORN_RT/game/BattleContext.h"
#include "VORN_RT/game/VGD_BattlerGraphic.h"
#include "VORN_RT/game/VGD_Common.h"
#include "VORN_RT/game/VGD_PartyInfo.h"
#include "VORN_RT/game/VGD_Player.h"
#include "VORN_RT/game/VGD_System.h"
#include "VORN_RT/media/NimbraFolders.h"
#include "VORN_RT/platform/core/Random.h"
#include "VORN_RT/data/LookupMessages.h"

TVyrgMonster* VyrgMonster = nullptr;

namespace {
int32_t PartySize() { return VyrgPartyInfo ? VyrgPartyInfo->MemberCount() : 0; }

TVyrgUnitItem* PartyMember(int32_t position) { return VyrgPartyInfo ? VyrgPartyInfo->GetMember(position) : nullptr; }

bool AnyPartyMemberAlive() {
    for (int32_t i = 0; i < PartySize(); ++i)
        if (const TVyrgUnitItem* member = PartyMember(i); member && member->IsAlive()) return true;
    return false;
}

// A percentage of a maximum in 64 bits; a maximum of 0 or below has none.
bool PercentWithin(int32_t value, int32_t maximum, int32_t a, int32_t b) {
    if (maximum <= 0) return false;
    // The division drops the fraction: 50 of 120 is 41 percent, and 1 of 300 is 0 percent, so a
    // range of 0 to 0 can hold for an enemy with HP left.
    const int64_t percent = static_cast<int64_t>(value) * 100 / maximum;
    return a <= percent && percent <= b;
}

bool WithinRange(int32_t value, int32_t a, int32_t b) { return a <= value && value <= b; }

}  // namespace

// ---- the enemy --------------------------------------------------------------

TVyrgMonsterItem::TVyrgMonsterItem() {
    for (TNimbraSheet* sheet : {&Picture, &MirroredPicture}) {
        sheet->Transparent = true;
        sheet->AutoSize = true;
    }
}

void TVyrgMonsterItem::Clear() {
    TVyrgUnitItem::Clear();
    MonsterId = 0;
    Hp = 0;
    Sp = 0;
    Picture.FreePixels();
    MirroredPicture.FreePixels();
    FlashRed = FlashGreen = FlashBlue = 100;
    FlashStrength = 0;
    FlashFrames = 0;
    EffectTimer = 0;
    DeathFadeTimer = 0;
    VanishTimer = 0;
    StoredClassId = 0;
    Gauge = 0;
    // Enemies that float bob out of step with one another.
    PoseTimer = Random(64);
}

const TVyrMonsterItem& TVyrgMonsterItem::Monster() const {
    if (!VyrMonster) throw EVyrLookupError(missing::kMonster);
    return VyrMonster->FindByID(MonsterId);
}

// Both sheets are made from one bitmap with the same hue, and one is then flipped, so the mirrored
// picture is ready for use. The old pixels are freed first: a monster without a picture name must
// not keep the picture of the one before it.
void TVyrgMonsterItem::LoadPictures(const TVyrMonsterItem& monster) {
    Picture.FreePixels();
    MirroredPicture.FreePixels();
    if (monster.Picture.empty()) return;
    TBitmap bitmap;
    LoadImageFile(bitmap, FindAssetFile(monster.Picture, "Monster", ImageExtensions));
    for (TNimbraSheet* sheet : {&Picture, &MirroredPicture}) {
        sheet->LoadFromBitmap(bitmap, {0, 0});
        sheet->RotateHue(monster.Hue);
    }
    MirroredPicture.FlipHorizontal();
}

void TVyrgMonsterItem::SetMonster(int32_t monsterId) {
    Clear();
    // Clear sets MonsterId to 0, so the id is assigned after it, and before Monster() looks it up.
    MonsterId = monsterId;
    const TVyrMonsterItem& monster = Monster();
    Hp = monster.MaxHp;
    Sp = monster.MaxSp;
    LoadPictures(monster);
}

// Changes the monster without calling Clear, so what Clear would reset, such as the gauge, is
// kept. HP is only ever lowered: 500 HP become 300 under a maximum of 300 but stay 500 under a
// maximum of 800.
void TVyrgMonsterItem::Transform(int32_t monsterId) {
    MonsterId = monsterId;
    const TVyrMonsterItem& monster = Monster();
    Hp = std::min(Hp, monster.MaxHp);
    // SP stays within 0..maximum here as after every other change of SP.
    Sp = std::clamp(Sp, 0, std::max(monster.MaxSp, 0));
    LoadPictures(monster);
    SetFlash(31, 31, 31, 31, 20);
}

std::string TVyrgMonsterItem::GetName() const { return Monster().Name; }
int32_t TVyrgMonsterItem::MaxHp() const { return Monster().MaxHp; }
int32_t TVyrgMonsterItem::MaxSp() const { return Monster().MaxSp; }
int32_t TVyrgMonsterItem::Attack() const { return Monster().Attack; }
int32_t TVyrgMonsterItem::Defense() const { return Monster().Defence; }
int32_t TVyrgMonsterItem::Spirit() const { return Monster().Spirit; }
int32_t TVyrgMonsterItem::Agility() const { return Monster().Agility; }

int32_t TVyrgMonsterItem::AttributeRank(int32_t attributeId) const {
    return Monster().GetAttributeRank(attributeId);
}

int32_t TVyrgMonsterItem::ConditionRank(int32_t conditionId) const {
    return Monster().GetConditionRank(conditionId);
}

double TVyrgMonsterItem::CriticalRate() const {
    const TVyrMonsterItem& monster = Monster();
    // A rate of "one in 0 or fewer" would divide by zero: no critical hits.
    if (!monster.CriticalHits || monster.CriticalRate <= 0) return 0;
    // A chance in percent: a rate of one in 30 gives about 3.33.
    return 100.0 / monster.CriticalRate;
}

int32_t TVyrgMonsterItem::HitRate() const { return Monster().MissesOften ? 70 : 90; }

void TVyrgMonsterItem::UpdateBattler() {
    UpdateFlashShake();
    for (int32_t* timer : {&EffectTimer, &DeathFadeTimer, &VanishTimer})
        if (*timer > 0) --*timer;
    // Falls four times as fast as the timers above and can come to rest just below 0: 6 becomes 2,
    // then -2.
    if (PopupTimer > 0) PopupTimer -= 4;
    ++PoseTimer;
}

// ---- the action choice -------------------------------------------------------

int32_t TVyrgMonsterItem::RandomLivingMember() {
    // Drawing until a living member comes up never ends when nobody lives.
    if (!AnyPartyMemberAlive()) return -1;
    // Draws over all positions and draws again on a dead or empty one, which gives each living
    // member the same chance. The check above also guarantees a party size of at least 1 here.
    for (;;) {
        const int32_t position = Random(PartySize());
        if (const TVyrgUnitItem* member = PartyMember(position); member && member->IsAlive()) return position;
    }
}

// Cases 3 to 7 test a value against a range with both ends included: 50 HP of 200 are 25 percent
// and hold for a = 0, b = 25. A condition whose switch, party or troop state does not exist fails,
// while a condition number not listed here holds.
bool TVyrgMonsterItem::PatternHolds(const TVyrMonsterActItem& pattern) const {
    const int32_t a = pattern.ConditionA, b = pattern.ConditionB;
    switch (pattern.Condition) {
    case 1: return VyrgSystem && VyrgSystem->GetSwitch(pattern.ConditionSwitch) != 0;
    case 2: return VyrgPartyInfo && VyrgPartyInfo->IsTurn(a, b);
    case 3: return VyrgMonster && WithinRange(VyrgMonster->AliveCount(), a, b);
    case 4: return PercentWithin(Hp, MaxHp(), a, b);
    case 5: return PercentWithin(Sp, MaxSp(), a, b);
    case 6: return VyrgPartyInfo && WithinRange(VyrgPartyInfo->AverageLevel(), a, b);
    case 7: return VyrgPartyInfo && WithinRange(VyrgPartyInfo->Exhaustion(), a, b);
    default: return true;
    }
}

void TVyrgMonsterItem::DecideAutoAction() {
    // The returns for an enemy that cannot act or finds no usable pattern rely on this reset to
    // leave no action behind.
    Action.Reset();
    if (!CanAct()) return;
    // Fills in the target only, so the caller sets the kind. On false nobody in the party lives,
    // and the caller has to reset the action it has begun.
    auto attackMember = [this] {
        const int32_t position = RandomLivingMember();
        if (position < 0) return false;
        Action.TargetKind = TVyrgUnitActItem::tkOneMember;
        Action.TargetIndex = position;
        return true;
    };
    // Either state skips the patterns and forces a plain attack on a living member. It is tested
    // before AttacksAllies, so a charged enemy strikes the party even then.
    if (AttacksEnemies() || Charged) {
        Action.Kind = TVyrgUnitActItem::akBasic;
        Action.Basic = TVyrgUnitActItem::baAttack;
        if (!attackMember()) Action.Reset();
        return;
    }
    const TVyrgTroopView& troop = TroopView();
    if (AttacksAllies()) {
        Action.Kind = TVyrgUnitActItem::akBasic;
        Action.Basic = TVyrgUnitActItem::baAttack;
        // Target kinds are named from the party's point of view: tkOneEnemy is a battler of the
        // troop, this enemy's own side.
        Action.TargetKind = TVyrgUnitActItem::tkOneEnemy;
        Action.TargetIndex = Random(troop.BattlerCount());
        return;
    }

    // The choice takes four steps: rate the patterns that hold, turn the ratings into weights
    // relative to the best, drop plain skills that would affect nobody, then draw by weight.
    const TVyrMonsterAct& patterns = Monster().Actions;
    const int32_t n = patterns.Count();
    std::vector<int32_t> weights(static_cast<size_t>(n), 0);
    int32_t best = 0;
    for (int32_t i = 0; i < n; ++i) {
        const TVyrMonsterActItem& pattern = *patterns.ItemAt(i);
        bool holds = PatternHolds(pattern);
        // A skill pattern also needs a skill the enemy can use now; otherwise its rating would
        // raise best and push the other patterns out.
        if (holds && pattern.Kind == TVyrgUnitActItem::akSkill) holds = CanUseSkill(pattern.Skill);
        // A rating below 1 never weighs anything, so it cannot unbalance the draw.
        weights[static_cast<size_t>(i)] = holds ? std::max(pattern.Rating, 0) : 0;
        best = std::max(best, weights[static_cast<size_t>(i)]);
    }
    if (best <= 0) return;
    // Only ratings less than 10 below the best stay in the draw. Ratings 50, 45 and 40 give the
    // weights 10, 5 and 0.
    for (int32_t& w : weights)
        if (w > 0) w = std::max(0, static_cast<int32_t>(static_cast<int64_t>(w) + 10 - best));
    // This comes after best is fixed, so a skill dropped here has already held down the others.
    // With ratings 50 and 35 the second weighs 0, and if the first is then dropped the enemy takes
    // no action.
    for (int32_t i = 0; i < n; ++i) {
        int32_t& w = weights[static_cast<size_t>(i)];
        const TVyrMonsterActItem& pattern = *patterns.ItemAt(i);
        if (w <= 0 || pattern.Kind != TVyrgUnitActItem::akSkill) continue;
        const TVyrSkillItem& skill = VyrSkill->FindByID(pattern.Skill);
        if (!skill.IsPlainKind()) continue;
        bool affects = true;
        // Scope 2 is aimed at the enemy itself, 3 at one battler of its troop and 4 at the whole
        // troop. For the last two, one battler that would be affected is enough to keep the
        // pattern.
        if (skill.Scope == 2) {
            affects = SkillAffects(pattern.Skill);
        } else if (skill.Scope == 3 || skill.Scope == 4) {
            affects = false;
            for (int32_t t = 0; t < troop.BattlerCount() && !affects; ++t)
                if (const TVyrgUnitItem* ally = troop.BattlerAt(t)) affects = ally->SkillAffects(pattern.Skill);
        }
        if (!affects) w = 0;
    }
    int64_t sum = 0;
    for (int32_t w : weights) sum += w;
    if (sum <= 0) return;
    // Each weight is at most 10, so the sum fits the random range.
    const int32_t r = Random(static_cast<int32_t>(sum));
    int32_t chosen = -1;
    // Each pattern owns a stretch of the range as long as its weight. With weights 10, 5 and 0, r
    // from 0 to 9 picks the first and 10 to 14 the second; a weight of 0 has an empty stretch and
    // cannot be picked.
    for (int64_t before = 0, i = 0; i < n; ++i) {
        const int32_t w = weights[static_cast<size_t>(i)];
        if (before <= r && r < before + w) {
            chosen = static_cast<int32_t>(i);
            break;
        }
        before += w;
    }
    // The stretches cover 0..sum - 1 without a gap, so this is reached only if r or the weights
    // break that rule.
    if (chosen < 0) throw EVyrAssertion("VGD_Monster");

    const TVyrMonsterActItem& pattern = *patterns.ItemAt(chosen);
    Action.Kind = pattern.Kind;
    switch (pattern.Kind) {
    case TVyrgUnitActItem::akBasic:
        Action.Basic = pattern.BasicAction;
        // Both attacks need a living member as target and self-destruction takes the whole party;
        // the other basic actions keep the target that Reset left.
        if (pattern.BasicAction == TVyrgUnitActItem::baAttack || pattern.BasicAction == TVyrgUnitActItem::baDoubleAttack) {
            if (!attackMember()) return Action.Reset();
        } else if (pattern.BasicAction == TVyrgUnitActItem::baSelfDestruct) {
            Action.TargetKind = TVyrgUnitActItem::tkParty;
        }
        break;
    case TVyrgUnitActItem::akSkill: {
        Action.SkillId = pattern.Skill;
        const TVyrSkillItem& skill = VyrSkill->FindByID(pattern.Skill);
        // A skill of another kind gets no target here, but the switch settings at the end still
        // apply to it.
        if (!skill.IsPlainKind()) break;
        switch (skill.Scope) {
        case 0:
            if (!attackMember()) return Action.Reset();
            break;
        case 1: Action.TargetKind = TVyrgUnitActItem::tkParty; break;
        case 2:
            Action.TargetKind = TVyrgUnitActItem::tkOneEnemy;
            // SetupTroop numbers the enemies from 1, so enemy 3 is target index 2.
            Action.TargetIndex = Id - 1;
            break;
        case 3:
            Action.TargetKind = TVyrgUnitActItem::tkOneEnemy;
            // The drop step above found at least one battler this skill affects, but the draw may
            // still miss it, so the tries are capped. With one suitable battler among eight, 100
            // misses in a row happen about twice in a million. In that case TargetIndex stays as
            // Reset left it.
            for (int32_t tries = 0; tries < 100; ++tries) {
                const int32_t t = Random(troop.BattlerCount());
                if (const TVyrgUnitItem* ally = troop.BattlerAt(t); ally && ally->SkillAffects(pattern.Skill)) {
                    Action.TargetIndex = t;
                    break;
                }
            }
            break;
        case 4: Action.TargetKind = TVyrgUnitActItem::tkTroop; break;
        default: break;
        }
        break;
    }
    case TVyrgUnitActItem::akTransform: Action.TransformId = pattern.TransformInto; break;
    default: break;
    }
    // The switches are only recorded in the action here; choosing it does not turn them on or off.
    if (pattern.SwitchOnAfter) Action.SwitchOn = pattern.SwitchToTurnOn;
    if (pattern.SwitchOffAfter) Action.SwitchOff = pattern.SwitchToTurnOff;
}

// ---- the troop ---------------------------------------------------------------

TVyrgMonster::TVyrgMonster() {
    // The first troop to exist becomes the view, and the destructor withdraws only its own
    // pointer, so a second troop can come and go without disturbing the first.
    if (!VyrgTroopView) VyrgTroopView = this;
}

TVyrgMonster::~TVyrgMonster() {
    if (VyrgTroopView == this) VyrgTroopView = nullptr;
}

void TVyrgMonster::Reset() {
    Clear();
    TroopId = 0;
    AnimGraphic.Clear();
    AnimId = AnimTarget = AnimCounter = 0;
    AnimPlaying = false;
}

TVyrgMonsterItem& TVyrgMonster::ItemByIndex(int32_t index) const { return ItemAtOrRaise(*this, index, missing::kMonster); }

void TVyrgMonster::SetupTroop(int32_t groupId) {
    // The list has to start out empty: enemy i + 1 is made from group member i, and the placing
    // loop below pairs ItemAt(i) with that same member.
    Clear();
    TroopId = groupId;
    if (!VyrMonGroup) throw EVyrLookupError(missing::kMonsterGroup);
    const TVyrMonGroupItem& group = VyrMonGroup->FindByID(groupId);
    // Only the first 8 members can be placed and aimed at.
    const int32_t members = std::min(group.Members.Count(), kMaxEnemies);
    int32_t present = 0;
    for (int32_t i = 0; i < members; ++i) {
        const TVyrMonGroupMonsterItem& member = *group.Members.GetItem(i);
        TVyrgMonsterItem& enemy = *GetOrCreate(i + 1);
        enemy.SetMonster(member.Monster);
        enemy.Present = member.Hidden == 0;
        // Random appearance spares the first enemy that is present, so a group with a visible
        // member cannot come up empty. Each later one appears when the draw is below 9 out of 15,
        // that is 60 percent.
        if (present > 0 && enemy.Present && group.RandomAppearance) enemy.Present = Random(15) < 9;
        if (enemy.Present) ++present;
    }

    // Without a battle context a local one takes its place, and changes to its condition are gone
    // when this method returns.
    TVyrgNoBattle none;
    TVyrgBattleContext& battle = VyrgBattleContext ? *VyrgBattleContext : none;
    const bool byDataBase = !VyrBattle || VyrBattle->AutoPlacement == 0;
    // Surrounding needs two party members and a pincer two enemies present, and both need
    // automatic placement; otherwise each falls back to its simpler form. The result is written to
    // the battle context, not just used here, and it has to wait until the enemies present are
    // counted.
    if (battle.Condition == bcSurround && (byDataBase || PartySize() < 2)) battle.Condition = bcInitiative;
    if (battle.Condition == bcPincer && (byDataBase || present < 2)) battle.Condition = bcBackAttack;
    const int32_t condition = battle.Condition;

    int32_t k = 0;
    for (int32_t i = 0; i < Count(); ++i) {
        TVyrgMonsterItem& enemy = *ItemAt(i);
        const TVyrMonGroupMonsterItem& member = *group.Members.GetItem(i);
        const int32_t h = enemy.Picture.Height() / 2, w = enemy.Picture.Width() / 2;
        // Conditions beyond bcBackAttack force the computed places even if the group itself is not
        // auto-arranged.
        if (group.AutoArrange != 0 || condition > bcBackAttack) {
            // k counts only the enemies present, so a hidden one takes up no place in the
            // formation. Of four members with the second hidden, the others stand at places 0, 1
            // and 2 of 3.
            const int32_t n = enemy.Present ? present : members;
            enemy.X = TVyrBattle::GetEnemyX(condition, battle.FormationMode, w, k, n, battle.TerrainId);
            enemy.Y = TVyrBattle::GetEnemyY(condition, battle.FormationMode, k, n, battle.TerrainId) - h;
        } else {
            // A back attack mirrors the stored place across a width of 320: 100 becomes 220.
            enemy.X = condition == bcBackAttack ? 320 - member.X : member.X;
            enemy.Y = member.Y;
        }
        // A picture 80 pixels high has h = 40, so Y stays within 40..190.
        enemy.Y = Clamp(enemy.Y, h, 230 - h);
        enemy.Side = TVyrBattle::GetFormationCode(condition, k);
        if (enemy.Present) {
            // The condition sets the head start: empty gauges under initiative and surround, full
            // ones under back attack and pincer. Otherwise gauges start half full, or empty when
            // the party has the first strike. Hidden enemies start at 0 in any case.
            switch (condition) {
            case bcInitiative: case bcSurround: enemy.Gauge = 0; break;
            case bcBackAttack: case bcPincer: enemy.Gauge = TVyrgUnitItem::kFullGauge; break;
            default: enemy.Gauge = battle.FirstStrike ? 0 : TVyrgUnitItem::kFullGauge / 2; break;
            }
            ++k;
        } else {
            enemy.Gauge = 0;
        }
    }
}

void TVyrgMonster::RefreshSides() {
    const int32_t condition = BattleConditionNow();
    auto anyMember = [](auto test) {
        for (int32_t i = 0; i < PartySize(); ++i)
            if (const TVyrgUnitItem* member = PartyMember(i); member && member->Present && test(*member)) return true;
        return false;
    };
    int32_t j = 0;
    for (int32_t i = 0; i < Count(); ++i) {
        TVyrgMonsterItem& enemy = *ItemAt(i);
        // In a back attack, Side is 1 when a present member stands at or left of the enemy. In an
        // ordinary fight it is 0 when one stands at or right of it: for an enemy at 200, a member
        // at 240 gives 0, while a party all at 180 gives 1.
        const int32_t x = enemy.X;
        if (condition == bcBackAttack)
            enemy.Side = anyMember([x](const TVyrgUnitItem& m) { return m.X <= x; }) ? 1 : 0;
        else if (condition == bcSurround || condition == bcPincer)
            enemy.Side = (j + 1) % 2;
        else
            enemy.Side = anyMember([x](const TVyrgUnitItem& m) { return m.X >= x; }) ? 0 : 1;
        // In a surround or pincer the sides alternate over the enemies present, starting with 1:
        // 1, 0, 1. A hidden enemy does not advance j, so it gets the same side as the next one in
        // the list.
        if (enemy.Present) ++j;
    }
}

void TVyrgMonster::ResetTurnCounters() {
    for (int32_t i = 0; i < Count(); ++i) ItemAt(i)->Turns = 0;
}

// Averages the whole list, hidden and fallen enemies included, and drops the fraction: 10 and 15
// give 12. The result is never 0, since an empty list or an average of 0 gives 1.
int32_t TVyrgMonster::AverageAgility() const {
    int64_t sum = 0;
    for (int32_t i = 0; i < Count(); ++i) sum += ItemAt(i)->BattleAgility();
    const int64_t average = Count() > 0 ? sum / Count() : 0;
    return average == 0 ? 1 : ClampedInt(average);
}

int32_t TVyrgMonster::AliveCount() const {
    int32_t n = 0;
    for (int32_t i = 0; i < Count(); ++i)
        if (ItemAt(i)->IsAlive()) ++n;
    return n;
}

// Hands this side's animation fields to the shared starter; UpdateBattle plays on from them frame
// by frame.
void TVyrgMonster::StartAnimation(int32_t animId, bool mirrored, int32_t target) {
    StartSideAnimation({AnimGraphic, AnimPlaying, AnimId, AnimTarget, AnimCounter}, animId, mirrored, target);
}

void TVyrgMonster::UpdateBattle() {
    // The enemies' own timers run on each call, whether or not an animation is playing.
    for (int32_t i = 0; i < Count(); ++i) ItemAt(i)->UpdateBattler();
    if (!AnimPlaying) return;
    if (AnimId == 0) {
        // An attack without an animation: its sound and a pause.
        ++AnimCounter;
        if (AnimCounter == 1 && VyrgSystem) VyrgSystem->PlaySound(VyrgSystem->EnemyAttackSound());
        // The sound comes with the first step and the pause ends with the twentieth.
        if (AnimCounter >= 20) AnimPlaying = false;
        return;
    }
    std::vector<TVyrgUnitItem*> enemies;
    enemies.reserve(static_cast<size_t>(Count()));
    for (int32_t i = 0; i < Count(); ++i) enemies.push_back(ItemAt(i));
    // The result decides whether the animation goes on: after false, the next call stops at the
    // AnimPlaying test above.
    AnimPlaying = StepSideAnimation(AnimGraphic, AnimTarget, AnimCounter, enemies);
}
