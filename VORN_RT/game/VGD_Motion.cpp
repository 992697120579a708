/*
 * Drives a party member's battle turn: walking up, striking with one or both hands or a skill,
 * then going back. Each UpdateBattler call settles the pose, passes it to the motion machine
 * picked by MovementStyle, and only then derives the drawn cell and the pose animation. The
 * machines share PoseTimer, which grows by 2 a call and is set back when a phase begins, while
 * HitCounter and HitsDone carry a multi-hit attack from call to call. Effects go through the
 * battle context; target animations go to VyrgPlayer or VyrgMonster, whose playing flags hold back
 * the next strike.
 */
#include "VORN_RT/game/VGD_Motion.h"

#include <algorithm>
#include <cmath>

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/data/VD_Animation.h"
#include "VORN_RT/data/VD_Battle.h"
#include "VORN_RT/data/VD_BattleMyCharacter.h"
#include "VORN_RT/data/VD_Item.h"
#include "VORN_RT/data/VD_Skill.h"
#include "VORN_RT/data/VD_Status.h"
#include "VORN_RT/game/BattleContext.h"
#include "VORN_RT/game/VGD_Common.h"
#include "VORN_RT/game/VGD_Monster.h"
#include "VORN_RT/game/VGD_PartyInfo.h"
#include "VORN_RT/game/VGD_Player.h"
#include "VORN_RT/game/VGD_Scripter.h"
#include "VORN_RT/data/LookupMessages.h"

namespace {
// Without a party the count is 0, so loops over the members simply do not run.
int32_t PartySize() { return VyrgPartyInfo ? VyrgPartyInfo->MemberCount() : 0; }
TVyrgUnitItem* PartyMember(int32_t i) { return VyrgPartyInfo ? VyrgPartyInfo->GetMember(i) : nullptr; }

// Null entries are skipped, and an empty side counts as having nobody alive.
template <class Side>
bool AnyAlive(int32_t count, Side at) {
    for (int32_t i = 0; i < count; ++i)
        if (const TVyrgUnitItem* battler = at(i); battler && battler->IsAlive()) return true;
    return false;
}

bool AnyMemberAlive() { return AnyAlive(PartySize(), PartyMember); }
bool AnyEnemyAlive() {
    const TVyrgTroopView& troop = TroopView();
    return AnyAlive(troop.BattlerCount(), [&](int32_t i) { return troop.BattlerAt(i); });
}

bool PartyAnimationPlaying() { return VyrgPlayer && VyrgPlayer->AnimPlaying; }
bool TroopAnimationPlaying() { return VyrgMonster && VyrgMonster->AnimPlaying; }

// The frame count of the bound pose animation.
int32_t BoundFrames(const TVyrAnimationGraphic& player) {
    // With no animation bound this gives 0, which makes the end test 2 * 0 - 2 = -2 pass at once
    // instead of waiting forever.
    return player.Animation ? player.Animation->FrameCount() : 0;
}

}  // namespace

// ---- shared pieces -------------------------------------------------------------

int32_t AttackFrameTime(const TVyrAnimation2Item& set) { return set.AttackFrameTime > 0 ? set.AttackFrameTime : 20; }

// Turns the pose timer into one of three cells. Attacks and defending stop on cell 2, while the
// other poses cycle every 80 units: at timer 70, 70 / 20 = 3 picks cell 2 for damage but cell 1
// for standing.
int32_t PoseCell(uint8_t pose, int32_t poseTimer, int32_t attackFrameTime) {
    const int32_t t = std::max(poseTimer, 0);
    switch (pose) {
    case TVyrgPlayerItem::poHand0:
    // The lower bound of 1 keeps a zero frame time from dividing by zero.
    case TVyrgPlayerItem::poHand1: return std::min(t / std::max(attackFrameTime, 1), 2);
    case TVyrgPlayerItem::poDamage: {
        static constexpr int32_t cells[4] = {0, 1, 2, 2};
        return cells[(t / 20) % 4];
    }
    case TVyrgPlayerItem::poDefend: return std::min(t / 20, 2);
    default: {
        static constexpr int32_t cells[4] = {0, 1, 2, 1};
        return cells[(t / 20) % 4];
    }
    }
}

const TVyrAnimation2Item& BattlerSetOf(const TVyrgPlayerItem& actor) {
    if (!VyrAnimation2) throw EVyrLookupError(missing::kAnimation);
    return VyrAnimation2->FindByID(actor.GetBattlerSet());
}

// Gives the weapon's animation data for this actor, or null when the slot is empty, the item table
// is absent or the item is no weapon. Callers must test for null.
const TVyrCBADataItem* WeaponEntry(const TVyrgPlayerItem& actor, int32_t slot) {
    const int32_t id = actor.EquipmentAt(slot);
    if (id <= 0 || !VyrItem) return nullptr;
    const TVyrItemItem& item = VyrItem->FindByID(id);
    if (!item.IsWeapon()) return nullptr;
    return &item.BattlerAnimations.ForHero(actor.Id);
}

// Narrows WeaponEntry to what can be drawn now: a hand pose is needed, and outside drawing mode 1
// a weapon sprite as well.
const TVyrCBADataItem* ShownWeaponEntry(const TVyrgPlayerItem& actor) {
    if (actor.Pose != TVyrgPlayerItem::poHand0 && actor.Pose != TVyrgPlayerItem::poHand1) return nullptr;
    const TVyrCBADataItem* entry = WeaponEntry(actor, actor.Pose == TVyrgPlayerItem::poHand0 ? 0 : 1);
    if (!entry || (entry->DrawingMode != 1 && entry->WeaponSprite < 0)) return nullptr;
    return entry;
}

// ---- poses -----------------------------------------------------------------------

bool TVyrgPlayerItem::SetActingHand(int32_t hand) {
    // Loads the strike data of one hand into the actor. For hand 0 the result tells whether that
    // hand opens the attack: yes with a weapon there, or when slot 1 is empty too. Begin turns to
    // hand 1 otherwise.
    ActingHand = hand;
    const int32_t id = EquipmentAt(hand);
    // Clears what the previous weapon left, so a hand without one makes a plain melee strike: Hits
    // 0 becomes (0 + 1) = 1 strike in AdvanceAttack.
    Hits = 0;
    ArcFlight = 0;
    ProjectileTargets = 0;
    Ranged = false;
    bool result = hand == 1;
    const TVyrItemItem* item = id > 0 && VyrItem ? &VyrItem->FindByID(id) : nullptr;
    if (item && item->IsWeapon()) {
        // Only enemy-side targets are widened or narrowed to suit the weapon; an attack aimed at
        // the party keeps its target kind.
        if (Action.TargetKind == TVyrgUnitActItem::tkOneEnemy || Action.TargetKind == TVyrgUnitActItem::tkTroop)
            Action.TargetKind = item->WeaponAttacksAll ? TVyrgUnitActItem::tkTroop : TVyrgUnitActItem::tkOneEnemy;
        const TVyrCBADataItem& entry = item->BattlerAnimations.ForHero(Id);
        Ranged = entry.Ranged != 0;
        SpeedValue = entry.RangedValue3;
        Hits = entry.RangedValue1;
        ArcFlight = item->WeaponMotion1;
        ProjectileTargets = item->WeaponMotion2;
        // A weapon that hits one enemy may not use the shared or one-per-enemy projectile; 0 sends
        // a single one at the chosen target.
        if (Ranged && (ProjectileTargets == 1 || ProjectileTargets == 2) && !item->WeaponAttacksAll)
            ProjectileTargets = 0;
        result = hand == 0;
    }
    // Flight time in PoseTimer units, so 40 lasts 20 calls. Other speed values keep the duration
    // already set.
    switch (SpeedValue) {
    case 0: FrameDuration = 40; break;
    case 1: FrameDuration = 80; break;
    case 2: FrameDuration = 120; break;
    default: break;
    }
    // An empty or non-weapon hand 0 still strikes when slot 1 holds nothing, which is the
    // bare-handed attack.
    if (hand == 0 && !result) result = EquipmentAt(1) < 1;
    return result;
}

void TVyrgPlayerItem::SetPoseAnimation(int32_t animId, int32_t mirrored) {
    // Forgetting the bound id on a pose change forces a rebind from frame 0, even when both poses
    // use the same animation.
    if (Pose != PoseAnimPose) {
        PoseAnimPose = Pose;
        PoseAnimId = -1;
    }
    PoseAnimation.Mirror = mirrored;
    // The same animation in the same pose keeps running, which lets UpdateBattler call this each
    // frame without restarting it. The mirroring is refreshed before this exit.
    if (animId == PoseAnimId) return;
    PoseAnimId = animId;
    PoseAnimFrame = 0;
    if (animId == 0) {
        PoseAnimation.Clear();
        return;
    }
    if (!VyrAnimation) throw EVyrLookupError(missing::kAnimation);
    PoseAnimation.SetAnimation(&VyrAnimation->FindByID(animId), mirrored, false);
}

// Maps the logical pose to an index in the battler set, or -1 when there is none. Skill and
// condition poses come from data and can be out of range, so callers must check for -1 before
// indexing.
int32_t TVyrgPlayerItem::SetPose() const {
    int32_t p = 0;
    switch (Pose) {
    // The two hand poses swap on side 1, where the actor faces the other way.
    case poHand0: p = Side == 1 ? 2 : 1; break;
    case poHand1: p = Side == 1 ? 1 : 2; break;
    case poSkillBack: case poWalkUp: p = 8; break;
    case poSkill:
        p = VyrSkill ? VyrSkill->FindByID(Action.SkillId).BattlerAnimations.ForHero(Id).Pose : 0;
        break;
    case poItem: p = 11; break;
    case poDead: p = 4; break;
    case poDamage: p = 5; break;
    case poCondition: {
        const int32_t top = TopCondition();
        p = top > 0 && VyrStatus ? VyrStatus->FindByID(top).BattlePose : 0;
        break;
    }
    case poDefend: p = 7; break;
    case poWalkBack: case poEscape: p = 9; break;
    case poVictory: p = 10; break;
    default: p = 0; break;
    }
    // Poses from data index a set of 32.
    return p >= 0 && p < kSetPoses ? p : -1;
}

// The battler set decides first; only when its pose is not animated can the weapon's drawing mode
// make a hand pose animated.
bool TVyrgPlayerItem::PoseIsAnimated() const {
    const int32_t p = SetPose();
    if (p >= 0 && BattlerSetOf(*this).Poses.GetItem(p).Animated != 0) return PoseAnimId > 0;
    if (Pose == poHand0 || Pose == poHand1) {
        const TVyrCBADataItem* entry = WeaponEntry(*this, Pose == poHand0 ? 0 : 1);
        if (entry) {
            if (entry->DrawingMode != 1 && entry->WeaponSprite < 0) return false;
            return entry->DrawingMode != 0;
        }
    }
    return false;
}

bool TVyrgPlayerItem::PoseDone() {
    // PoseAnimFrame counts two ticks per animation frame, so a 10-frame animation is done from
    // tick 18. A pose without animation lasts 60 timer units, or 30 calls. Finishing also resets
    // the timer, so this test must not be repeated for the same end.
    const bool done = PoseIsAnimated() ? PoseAnimFrame >= 2 * BoundFrames(PoseAnimation) - 2 : PoseTimer >= 60;
    if (done) PoseTimer = 0;
    return done;
}

void TVyrgPlayerItem::UpdateBattler() {
    if (!Present) return;
    UpdateFlashShake();
    // Flash and shake go on while a battle script waits; the popup, timers, poses and moves below
    // stand still.
    if (VyrgBattleScripter && (VyrgBattleScripter->IsWaiting() || VyrgBattleScripter->WaitingForKeyPress)) return;
    if (PopupTimer > 0) PopupTimer -= 4;
    PoseTimer += 2;
    const TVyrgBattleContext* battle = VyrgBattleContext;
    // Once the battle is in end state 2 neither the pose rules nor the motion machines run, so an
    // unfinished attack stops here.
    if (battle && battle->EndState == 2) {
        if (TopCondition() != 1) Pose = poVictory;
    } else {
        // A row change shifts the actor 24 pixels once. On side 0, row 0 moves left and row 1
        // moves right. HomeX follows, or StepBack would return the actor to the old row.
        if (BattleRow != Row) {
            const int32_t condition = BattleConditionNow();
            const bool leftward = condition == bcPincer || Side == 0 || condition == bcBackAttack;
            const int32_t d = (BattleRow == 0) == leftward ? -24 : 24;
            X += d;
            HomeX = X;
            Row = BattleRow;
        }
        switch (Pose) {
        case poItem:
            if (PoseDone()) Pose = poRest;
            break;
        case poDamage:
            // An actor hurt in mid-action resumes the interrupted pose, so the motion machine can
            // finish its sequence; from other poses it goes to rest.
            if (PoseDone())
                Pose = IdlePose == poHand0 || IdlePose == poHand1 || IdlePose == poSkill || IdlePose == poWalkBack
                           ? IdlePose
                           : static_cast<uint8_t>(poRest);
            break;
        case poCondition:
        case poDefend:
            if (ActionState == 2) ActionState = 0;
            break;
        case poRowChange: Pose = poRest; break;
        case poRest:
        case poFailed:
            // Rest lasts a single call: it frees the action state and picks the idle pose, with a
            // condition taking precedence over defending.
            ActionState = 0;
            Pose = TopCondition() > 0                                ? poCondition
                   : Action.Basic == TVyrgUnitActItem::baDefend ? poDefend
                                                                     : poStand;
            break;
        case poEscape: EscapeStep(); break;
        default: break;
        }
        // Runs after the pose rules, so a pose resumed or settled above is acted on in the same
        // call.
        switch (MovementStyle) {
        case 0: MotionInPlace(); break;
        case 1: case 2: MotionStep(); break;
        case 3: MotionToTarget(); break;
        default: break;
        }
    }

    // Read after the motion machines, which may have changed the pose.
    const int32_t p = SetPose();
    const TVyrAnimation2Item& set = BattlerSetOf(*this);
    Cell = PoseCell(Pose, PoseTimer, AttackFrameTime(set));
    if (PoseAnimId > 0) {
        ++PoseAnimFrame;
        const int32_t end = 2 * BoundFrames(PoseAnimation);
        if (PoseAnimFrame >= end) {
            // These poses freeze on their last tick, and the others loop. With 10 frames the end
            // is 20, so a held pose stays at 19, which is frame 9.
            const bool holds = Pose == poHand0 || Pose == poHand1 || Pose == poSkill || Pose == poDead || Pose == poDefend;
            PoseAnimFrame = holds ? std::max(end - 1, 0) : 0;
        }
    }
    // A weapon drawn with an animation overrides the battler set's own; index -1 falls back to
    // animation 0, which clears the binding.
    if (Pose == poHand0 || Pose == poHand1) {
        const TVyrCBADataItem* entry = ShownWeaponEntry(*this);
        if (entry && entry->DrawingMode != 0)
            SetPoseAnimation(entry->Animation, Side);
        else
            SetPoseAnimation(p >= 0 ? set.Poses.GetItem(p).Animation : 0, Side);
    }
    // Odd ticks only, so while the count advances a frame's sounds play once rather than on both
    // of its ticks: tick 1 plays frame 0, tick 3 frame 1.
    if (PoseIsAnimated() && PoseAnimFrame % 2 == 1) PoseAnimation.PlayFrameSounds(PoseAnimFrame / 2);
}

// ---- moves -------------------------------------------------------------------------

namespace {

// The jump's height: up to 16 pixels over the 25 units of a move.
int32_t JumpArc(const TVyrgPlayerItem& actor) {
    if (actor.MovementStyle != 2) return 0;
    // The 25 units span half a turn of a 256-step angle. StepBack runs from 25 to 50, the second
    // half, where the sine is negative.
    const auto angle = static_cast<uint8_t>(static_cast<uint32_t>(actor.PoseTimer * 128 / 25));
    return static_cast<int32_t>(std::trunc(SinOf(angle) * 16));
}

int32_t Between(int32_t from, int32_t to, int32_t step) {
    // The product is taken in 64 bits, so distant coordinates cannot overflow before the clamp.
    return ClampedInt(from + (static_cast<int64_t>(to) - from) * step / 25);
}

}  // namespace

bool TVyrgPlayerItem::StepForward() {
    // From 0 the timer passes 2 to 24 here: with HomeX 400 and TargetX 300, timer 10 gives 400 -
    // 100 * 10 / 25 = 360. At 26 the exact target is set, which removes rounding.
    if (PoseTimer < 25) {
        X = Between(HomeX, TargetX, PoseTimer);
        Y = ClampedInt(static_cast<int64_t>(Between(HomeY, TargetY, PoseTimer)) - JumpArc(*this));
    }
    if (PoseTimer < 26) return false;
    X = TargetX;
    Y = TargetY;
    PoseTimer = 0;
    PoseAnimFrame = 0;
    return true;
}

bool TVyrgPlayerItem::StepBack() {
    // Finish starts the return at timer 25, and 50 - PoseTimer runs the path backwards: 27 gives
    // step 23. The arc is added, not subtracted, because it is negative here and so still lifts
    // the actor.
    if (PoseTimer > 25) {
        X = Between(HomeX, TargetX, 50 - PoseTimer);
        Y = ClampedInt(static_cast<int64_t>(JumpArc(*this)) + Between(HomeY, TargetY, 50 - PoseTimer));
    }
    if (PoseTimer <= 50) return false;
    X = HomeX;
    Y = HomeY;
    PoseTimer = 0;
    PoseAnimFrame = 0;
    return true;
}

void TVyrgPlayerItem::EscapeStep() {
    // Runs 6 pixels a call towards the actor's own side, and stays put while escape is not
    // allowed.
    if (VyrgBattleContext && VyrgBattleContext->EscapeAllowed) X += Side == 0 ? 6 : -6;
}

// ---- motion machines -----------------------------------------------------------------

namespace {

void Begin(TVyrgPlayerItem& actor) {
    actor.PoseTimer = 0;
    actor.PoseAnimFrame = 0;
    actor.HitCounter = 0;
    actor.HitsDone = 0;
    if (actor.PerformingKind == 1) {
        actor.Pose = TVyrgPlayerItem::poSkill;
        return;
    }
    // SetActingHand must come before the animation below, as it decides Ranged and may change the
    // target kind.
    if (actor.SetActingHand(0)) {
        actor.Pose = TVyrgPlayerItem::poHand0;
    } else {
        actor.SetActingHand(1);
        actor.Pose = TVyrgPlayerItem::poHand1;
    }
    // A ranged weapon's target animation waits until the projectile arrives, in AdvanceAttack.
    if (!actor.Ranged) actor.PlayTargetAnimation(actor.WeaponAnimation());
}

void SecondHand(TVyrgPlayerItem& actor) {
    actor.Pose = TVyrgPlayerItem::poHand1;
    actor.PoseTimer = 0;
    actor.HitCounter = 0;
    actor.HitsDone = 0;
    actor.SetActingHand(1);
    if (!actor.Ranged) actor.PlayTargetAnimation(actor.SecondWeaponAnimation());
}

// The pose is set before the battle hears of the end, which may unwind.
void Finish(TVyrgPlayerItem& actor, uint8_t pose) {
    actor.Pose = pose;
    // 25 is the turning point that StepBack counts on from.
    if (pose == TVyrgPlayerItem::poSkillBack || pose == TVyrgPlayerItem::poWalkBack) actor.PoseTimer = 25;
    if (VyrgBattleContext) VyrgBattleContext->RunBattleEvents(&actor, 2);
}

// One motion machine: Walks tells whether the actor moves up first; the
// poses to finish in come from the style.
void RunMotion(TVyrgPlayerItem& actor, bool walks, uint8_t afterAttack, uint8_t afterSkill) {
    switch (actor.Pose) {
    case TVyrgPlayerItem::poWalkUp:
        // An actor that does not walk begins on the first call, without StepForward being run.
        if (!walks || actor.StepForward()) Begin(actor);
        break;
    case TVyrgPlayerItem::poHand0:
        if (actor.AdvanceAttack()) {
            // A second weapon animation earns the other hand its own full sequence before the
            // actor finishes.
            if (actor.SecondWeaponAnimation() > 0)
                SecondHand(actor);
            else
                Finish(actor, afterAttack);
        }
        break;
    case TVyrgPlayerItem::poHand1:
        if (actor.AdvanceAttack()) Finish(actor, afterAttack);
        break;
    case TVyrgPlayerItem::poSkill:
        if (actor.AdvanceAttack()) Finish(actor, afterSkill);
        break;
    case TVyrgPlayerItem::poSkillBack:
    case TVyrgPlayerItem::poWalkBack:
        if (walks && actor.StepBack()) actor.Pose = TVyrgPlayerItem::poRest;
        break;
    default: break;
    }
}

}  // namespace

void TVyrgPlayerItem::MotionInPlace() { RunMotion(*this, false, poRest, poRest); }
void TVyrgPlayerItem::MotionStep() { RunMotion(*this, true, poWalkBack, poSkillBack); }
void TVyrgPlayerItem::MotionToTarget() { RunMotion(*this, true, poWalkBack, poWalkBack); }

// ---- strikes -----------------------------------------------------------------------------

bool TVyrgPlayerItem::AdvanceAttack() {
    // Returning true ends the sequence. A single-target attack stops as soon as the side it aims
    // at has nobody alive.
    if ((Action.TargetKind == TVyrgUnitActItem::tkOneMember && !AnyMemberAlive()) ||
        (Action.TargetKind == TVyrgUnitActItem::tkOneEnemy && !AnyEnemyAlive()))
        return true;
    int64_t f = 1;
    // No command factor is set while FactorCommand is 0, whatever was chosen.
    if (FactorCommand > 0 && FactorCommand == LastCommand && VyrBattle &&
        VyrBattle->Commands.FindByID(LastCommand).Kind < 3)
        f = CommandFactor;
    const bool skill = PerformingKind == 1;
    bool more = false;
    if (skill) {
        // Compares with the total left by the previous call, since HitTotal is recomputed on the
        // next line.
        more = HitCounter < static_cast<int64_t>(HitTotal) - 1;
        HitTotal = ClampedInt(Hits * f);
        // The timer restarts at 0 for each hit and reads 2 on the next call, so the skill
        // animation starts once per hit.
        if (PoseTimer == 2 && VyrgBattleContext) VyrgBattleContext->PlaySkillAnimation(*this);
    } else {
        // Hits holds the extra strikes: with Hits 1, a command factor of 2 and a double-striking
        // weapon the total is 2 * 2 * 2 = 8.
        HitTotal = ClampedInt((static_cast<int64_t>(Hits) + 1) * f * (WeaponAttacksTwice() ? 2 : 1));
    }

    bool ready = true;
    if (Ranged) {
        if (ProjectileTargets == 3) {
            const bool party = AttacksAllies();
            const TVyrgTroopView& troop = TroopView();
            const int32_t n = party ? PartySize() : troop.BattlerCount();
            // Nobody to fire at: the sequence is over.
            if (n <= 0) return true;
            // The projectile visits each position in turn, so the total grows by the size of the
            // side. With 3 enemies and 2 hits there are 6 strikes, and strike 4 goes to position 4
            // % 3 = 1.
            HitTotal = ClampedInt(static_cast<int64_t>(HitTotal) * n);
            const int32_t position = static_cast<int32_t>(static_cast<uint32_t>(HitCounter) % static_cast<uint32_t>(n));
            const TVyrgUnitItem* member = party ? PartyMember(position) : troop.BattlerAt(position);
            if (!member || !member->IsAlive()) {
                // A skipped position counts as struck, or the next living
                // one would be struck twice.
                ++HitCounter;
                HitsDone = std::max(HitsDone, HitCounter);
                return HitCounter >= HitTotal && PoseTimer < 3;
            }
            Action.TargetIndex = position;
        }
        if (HitCounter >= HitTotal && PoseTimer < 3) return true;
        if (AttacksAllies()) {
            more = true;
        } else {
            ready = StepProjectiles();
            // An arcing projectile reaches its target halfway and then flies back. The timer moves
            // in twos, so this equality needs an even arrival; durations of 40, 80 and 120 and
            // their halves all are.
            const int32_t arrival = ArcFlight != 0 ? FrameDuration / 2 : FrameDuration;
            if (PoseTimer == arrival)
                PlayTargetAnimation(ActingHand != 0 && SecondWeaponAnimation() >= 1 ? SecondWeaponAnimation()
                                                                                   : WeaponAnimation());
        }
    }

    const bool struckOut = PoseTimer > 59;
    if (ready && struckOut && !TroopAnimationPlaying() &&
        (!PoseIsAnimated() || PoseAnimFrame >= 2 * BoundFrames(PoseAnimation) - 2))
        more = true;
    // HitsDone counts strikes delivered and HitCounter those completed. After a strike HitsDone is
    // one ahead, which blocks a second blow until HitCounter catches up below. Both sides'
    // animations must have ended first.
    if (ready && struckOut && !PartyAnimationPlaying() && !TroopAnimationPlaying() && HitsDone <= HitCounter) {
        if (skill) {
            // A true result puts the hit off to a later call, with nothing counted.
            if (!(VyrgBattleContext && VyrgBattleContext->PlayReflectAnimation(*this))) {
                ++HitsDone;
                // Set before the effects, so an actor hurt by its own skill returns to the skill
                // pose after the damage pose.
                IdlePose = poSkill;
                ApplySkillHit();
                more = false;
                if (IsIncapacitated()) return true;
            }
        } else {
            ++HitsDone;
            StrikeTarget();
            if (IsIncapacitated()) return true;
            if (VyrgBattleContext) VyrgBattleContext->RetargetIfDead(*this);
        }
    }
    // Completes a strike only once it has landed and the pose has run its course, then either ends
    // the sequence or starts the next strike from timer 0.
    if (more && HitsDone > HitCounter) {
        ++HitCounter;
        PoseTimer = 0;
        if (skill) {
            if (HitCounter >= HitTotal) {
                IdlePose = poRest;
                return true;
            }
            return false;
        }
        PoseAnimFrame = 0;
        if (HitCounter >= HitTotal) return true;
        if (!Ranged) PlayTargetAnimation(ActingHand != 0 && SecondWeaponAnimation() >= 1 ? SecondWeaponAnimation()
                                                                                         : WeaponAnimation());
    }
    return false;
}

// Moves the projectiles and returns true once the flight time is over, which is what lets
// AdvanceAttack strike.
bool TVyrgPlayerItem::StepProjectiles() {
    if (PoseTimer >= FrameDuration) return true;
    const TVyrgTroopView& troop = TroopView();
    // Without an enemy to aim at, the projectile stays with the actor.
    auto aimAt = [&](int32_t index) {
        if (const TVyrgUnitItem* enemy = troop.BattlerAt(index))
            MoveProjectile(0, enemy->X, enemy->Y);
        else
            MoveProjectile(0, X, Y);
    };
    switch (ProjectileTargets) {
    // One projectile flies to the midpoint of the enemies present: X values of 100 and 200 give
    // 150.
    case 1: {
        int64_t sx = 0, sy = 0;
        int32_t n = 0;
        for (int32_t i = 0; i < troop.BattlerCount(); ++i)
            if (const TVyrgUnitItem* enemy = troop.BattlerAt(i); enemy && enemy->Present) {
                sx += enemy->X;
                sy += enemy->Y;
                ++n;
            }
        if (n > 0)
            MoveProjectile(0, static_cast<int32_t>(sx / n), static_cast<int32_t>(sy / n));
        else
            aimAt(Action.TargetIndex);
        break;
    }
    case 2:
        // One projectile per enemy, limited to the number of projectile slots.
        for (int32_t i = 0; i < std::min(troop.BattlerCount(), kProjectiles); ++i)
            if (const TVyrgUnitItem* enemy = troop.BattlerAt(i)) MoveProjectile(i, enemy->X, enemy->Y);
        break;
    default: aimAt(Action.TargetIndex); break;
    }
    return false;
}

void TVyrgPlayerItem::MoveProjectile(int32_t index, int32_t tx, int32_t ty) {
    if (index < 0 || index >= kProjectiles) return;
    const int64_t t = PoseTimer, total = std::max(FrameDuration, 1);
    auto& px = ProjectileX[static_cast<size_t>(index)];
    auto& py = ProjectileY[static_cast<size_t>(index)];
    // A straight flight ends at the target; with a flight time of 40, timer 10 is a quarter of the
    // way.
    if (ArcFlight == 0) {
        px = ClampedInt(X + (static_cast<int64_t>(tx) - X) * t / total);
        py = ClampedInt(Y + (static_cast<int64_t>(ty) - Y) * t / total);
        return;
    }
    const double dx = static_cast<double>(X) - tx, dy = static_cast<double>(ty) - Y;
    const double r = std::sqrt(dx * dx + dy * dy) * 0.5;
    // The angle runs through almost a full turn, tracing an ellipse out to the target and back.
    // With X 300, tx 100 and equal heights the radius is 100 around 200: the projectile starts at
    // 300, is near 100 at half time and ends near 300, passing above on the way out and below on
    // the way back.
    const auto g = static_cast<uint8_t>(static_cast<uint64_t>(t * 255 / total));
    const int64_t cx = (static_cast<int64_t>(tx) + X) / 2, cy = (static_cast<int64_t>(ty) + Y) / 2;
    const auto across = static_cast<int64_t>(std::trunc(CosOf(g) * r));
    px = ClampedInt(tx < X ? cx + across : cx - across);
    py = ClampedInt(cy - static_cast<int64_t>(std::trunc(SinOf(g) * r * 0.5)));
}

void TVyrgPlayerItem::PlayTargetAnimation(int32_t animId) {
    // Hands without an animation give 0 or less, and nothing is started.
    if (animId <= 0) return;
    const bool mirrored = Side != 0;
    switch (Action.TargetKind) {
    case TVyrgUnitActItem::tkOneMember:
        if (VyrgPlayer) VyrgPlayer->StartAnimation(animId, mirrored, Action.TargetIndex);
        break;
    case TVyrgUnitActItem::tkParty:
        if (VyrgPlayer) VyrgPlayer->StartAnimation(animId, mirrored, -1);
        break;
    case TVyrgUnitActItem::tkOneEnemy:
        if (VyrgMonster) VyrgMonster->StartAnimation(animId, mirrored, Action.TargetIndex);
        break;
    case TVyrgUnitActItem::tkTroop:
        if (VyrgMonster) VyrgMonster->StartAnimation(animId, mirrored, -1);
        break;
    // Target -1 plays on the whole side; other target kinds get -2, played through the party side.
    default:
        if (VyrgPlayer) VyrgPlayer->StartAnimation(animId, mirrored, -2);
        break;
    }
}

void TVyrgPlayerItem::StrikeTarget() {
    // The SP cost is paid once per strike, however many targets it has, and before the check for a
    // battle.
    int32_t k = WeaponSpCost();
    // Halving rounds up, so 5 becomes 3 and a cost of 1 stays 1.
    if (ArmorHalvesSpCost()) k = ClampedInt((static_cast<int64_t>(k) + 1) / 2);
    LoseSp(k);
    TVyrgBattleContext* battle = VyrgBattleContext;
    if (!battle) return;
    const TVyrgTroopView& troop = TroopView();
    switch (Action.TargetKind) {
    case TVyrgUnitActItem::tkOneMember:
        if (TVyrgUnitItem* member = PartyMember(Action.TargetIndex)) battle->WeaponAttackTarget(*this, *member);
        break;
    case TVyrgUnitActItem::tkParty:
        for (int32_t i = 0; i < PartySize(); ++i)
            if (TVyrgUnitItem* member = PartyMember(i)) battle->WeaponAttackTarget(*this, *member);
        break;
    case TVyrgUnitActItem::tkOneEnemy:
        if (TVyrgUnitItem* enemy = troop.BattlerAt(Action.TargetIndex)) battle->WeaponAttackTarget(*this, *enemy);
        break;
    case TVyrgUnitActItem::tkTroop:
        for (int32_t i = 0; i < troop.BattlerCount(); ++i)
            if (TVyrgUnitItem* enemy = troop.BattlerAt(i)) battle->WeaponAttackTarget(*this, *enemy);
        break;
    default: break;
    }
}

void TVyrgPlayerItem::ApplySkillHit() {
    // AdvanceAttack calls this for each hit, so a skill that hits three times pays its cost three
    // times.
    LoseSp(SkillSpCost(Action.SkillId));
    if (VyrgBattleContext) VyrgBattleContext->ApplySkillEffects(*this);
}
