// The battle's actions and their effects. Battlers are reached by party
// position or troop index at each use and checked there: an event may have
// changed the party or the troop during any wait of an action.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/data/VD_Item.h"
#include "VORN_RT/data/VD_Skill.h"
#include "VORN_RT/data/VD_Status.h"
#include "VORN_RT/data/VD_System.h"
#include "VORN_RT/data/VD_Vocabulary.h"
#include "VORN_RT/game/VGD_Monster.h"
#include "VORN_RT/game/VGD_Motion.h"
#include "VORN_RT/game/VGD_PartyInfo.h"
#include "VORN_RT/game/VGD_Player.h"
#include "VORN_RT/game/VGD_Screen.h"
#include "VORN_RT/game/VGD_System.h"
#include "VORN_RT/game/VGD_Unit.h"
#include "VORN_RT/platform/core/Random.h"
#include "VORN_RT/resources/StringTable.h"
#include "VORN_RT/scenes/VS_Battle.h"

namespace {

using Act = TVyrgUnitActItem;

// Upper caps for one effect: kMaxDamage for HP lost, healed or absorbed through the Apply and
// Absorb methods, kMaxChange for SP and battle modifiers. They cut after defending has halved the
// amount, so 30000 against a defender is first 15000 and then 9999. State ticks and the heal that
// follows a revival do not pass through them.
constexpr int32_t kMaxDamage = 9999;
constexpr int32_t kMaxChange = 999;

// Saturates instead of wrapping. Callers do their sums in 64 bits and narrow here, so a huge
// percentage of a huge maximum ends at the int32 limit and keeps its sign.
int32_t Clamp32(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// A missing party or troop counts as empty, so the loops below need no null check of their own on
// the global objects.
int32_t PartyCount() { return VyrgPartyInfo ? VyrgPartyInfo->MemberCount() : 0; }
TVyrgPlayerItem* Member(int32_t position) { return VyrgPartyInfo ? VyrgPartyInfo->GetMember(position) : nullptr; }
int32_t EnemyCount() { return VyrgMonster ? VyrgMonster->Count() : 0; }
TVyrgMonsterItem* Enemy(int32_t index) { return VyrgMonster ? VyrgMonster->ItemAt(index) : nullptr; }

// The party position of Battler; -1 when it is no member.
int32_t PositionOf(const TVyrgUnitItem& battler) {
    for (int32_t i = 0; i < PartyCount(); ++i)
        if (Member(i) == &battler) return i;
    return -1;
}
// The troop index of Battler; -1 when it is no enemy of the troop.
int32_t TroopIndexOf(const TVyrgUnitItem& battler) {
    for (int32_t i = 0; i < EnemyCount(); ++i)
        if (Enemy(i) == &battler) return i;
    return -1;
}

// Body for every battler the action's target kind names: the member or
// enemy at TargetIndex, the whole party or the whole troop.
template <class Body>
void ForEachTarget(const Act& a, Body body) {
    // The counts are read again on each pass because the body may wait for frames, as AttackTarget
    // does, and the group can change meanwhile. A target kind outside these four calls the body
    // for nobody.
    switch (a.TargetKind) {
    case Act::tkOneMember:
        if (TVyrgPlayerItem* m = Member(a.TargetIndex)) body(*m);
        break;
    case Act::tkParty:
        for (int32_t i = 0; i < PartyCount(); ++i)
            if (TVyrgPlayerItem* m = Member(i)) body(*m);
        break;
    case Act::tkOneEnemy:
        if (TVyrgMonsterItem* e = Enemy(a.TargetIndex)) body(*e);
        break;
    case Act::tkTroop:
        for (int32_t i = 0; i < EnemyCount(); ++i) body(*Enemy(i));
        break;
    default: break;
    }
}

// Where an enemy's attack animation plays on the party side.
int32_t PartyAnimationTarget(const Act& a) {
    // The index selects one member, -1 stands for the whole party and -2 for an action that is not
    // aimed at the party side. StartSkillAnimation passes the same values.
    return a.TargetKind == Act::tkOneMember ? a.TargetIndex : a.TargetKind == Act::tkParty ? -1 : -2;
}

void Sound(const TVyrSound& sound) {
    if (VyrgSystem) VyrgSystem->PlaySound(sound);
}
void SystemSound(const TVyrSound& (TVyrgSystem::*which)() const) {
    if (VyrgSystem) VyrgSystem->PlaySound((VyrgSystem->*which)());
}

bool PartyAnimationPlays() { return VyrgPlayer && VyrgPlayer->AnimPlaying; }
bool TroopAnimationPlays() { return VyrgMonster && VyrgMonster->AnimPlaying; }

void StartPartyAnimation(int32_t animId, bool mirrored, int32_t target) {
    if (VyrgPlayer) VyrgPlayer->StartAnimation(animId, mirrored, target);
}
void StartTroopAnimation(int32_t animId, bool mirrored, int32_t target) {
    if (VyrgMonster) VyrgMonster->StartAnimation(animId, mirrored, target);
}

const TVyrSkillItem& SkillOf(const TVyrgUnitItem& user) { return VyrSkill->FindByID(user.Action.SkillId); }

// Ids 1..n of a database flag set that are on; n never beyond the set's bytes.
template <class Row, class Flag>
void ForEachFlag(const Row& row, int32_t count, size_t bytes, Flag flag, const auto& body) {
    // Ids start at 1, so n is also the highest id asked for. With a count of 12 but a set of 8
    // bytes, ids 1 to 8 are visited and the other four count as off.
    const int32_t n = std::min<int64_t>(count, static_cast<int64_t>(bytes));
    for (int32_t id = 1; id <= n; ++id)
        if ((row.*flag)(id) != 0) body(id);
}

// The variance of a normal attack: up to two fifths of D either way.
int64_t WithVariance(int64_t d) {
    // Zero and negative damage comes back unchanged and without a draw, so an attack that deals
    // nothing is not lifted to 1 by the variance.
    if (d < 1) return d;
    d = std::min<int64_t>(d, std::numeric_limits<int32_t>::max());
    // For d = 50, v is 20: a draw of 0 gives 50 - 10 = 40 and a draw of 20 gives 60. The floor of
    // 1 keeps a small variation for d of 1 or 2. The cap on d above makes sure that v + 1 fits the
    // cast.
    const int64_t v = std::max<int64_t>(1, 4 * d / 10);
    return d + Random(static_cast<int32_t>(v + 1)) - v / 2;
}

// The miss chance after the agilities: a faster target evades more often.
double ScaledByAgility(double m, const TVyrgUnitItem& target, int32_t attackerAgility) {
    const double t = target.BattleAgility();
    // An attacker agility below 1 counts as 1, which avoids dividing by zero. Only half of the
    // difference in agility counts: with m = 20, a target of 100 against an attacker of 50 gives
    // 1.5 * 20 = 30, and 50 against 100 gives 0.75 * 20 = 15.
    if (attackerAgility < 1) return ((t - 1) * 0.5 + 1) * m;
    return ((t / attackerAgility - 1) * 0.5 + 1) * m;
}

bool Defends(const TVyrgUnitItem& t) { return t.Action.Kind == Act::akBasic && t.Action.Basic == Act::baDefend; }

// 100 becomes 50 for a defender and 25 with strong defense. The test reads the target's current
// action, so the protection lasts as long as that action stays baDefend.
int32_t DefendHalving(const TVyrgUnitItem& t, int32_t d) {
    if (!Defends(t)) return d;
    d /= 2;
    if (t.StrongDefense()) d /= 2;
    return d;
}

std::string Vocabulary(std::string TVyrVocabulary::*term) { return VyrVocabulary ? VyrVocabulary->*term : std::string(); }

}  // namespace

TVyrBattleScene::TQueued TVyrBattleScene::BattlerId(const TVyrgUnitItem& battler) {
    // An enemy is named by side 0 and its troop index, an actor by side 1 and its Id, which stays
    // valid when the party order changes. Both sides are 0 or more, so a Side of -1 is free to
    // mean that there is no battler, as in ReflectSource.
    if (battler.IsEnemy()) return {0, TroopIndexOf(battler)};
    return {1, battler.Id};
}

// ---- executing an action ------------------------------------------------------------

bool TVyrBattleScene::ExecuteAction(TVyrgUnitItem& u) {
    // r is the answer of the early exits: false for an actor, and true for an enemy once the
    // waiting checks are passed. Until an animation has ended and no other battler is in
    // ActionState 2, the method returns false with the action itself untouched, so it can be
    // called again.
    bool r = false;
    if (PartyAnimationPlays() || TroopAnimationPlays()) return r;
    for (int32_t i = 0; i < EnemyCount(); ++i)
        if (Enemy(i)->ActionState == 2) return r;
    if (u.IsActor()) {
        if (PositionOf(u) < 0 || u.IsIncapacitated()) return true;
        for (int32_t i = 0; i < PartyCount(); ++i) {
            TVyrgPlayerItem* m = Member(i);
            if (!m || m == &u || m->ActionState != 2) continue;
            // A member that became incapacitated in the middle of its action would block everybody
            // else through its ActionState of 2. It is reset here, but this call still returns
            // false; a later call finds the way free.
            if (m->IsIncapacitated()) {
                m->ActionState = 0;
                EventsMayRun = 1;
            }
            return false;
        }
    } else {
        for (int32_t i = 0; i < PartyCount(); ++i)
            if (const TVyrgPlayerItem* m = Member(i); m && m->ActionState == 2) return false;
        r = true;
        // During a first strike an enemy's action is passed over and reported as done, before its
        // states tick or a target is looked at.
        if (FirstStrike) return true;
    }
    Act& a = u.Action;
    // A negative index names nobody either.
    const bool lostTarget = (a.TargetKind == Act::tkOneMember && (a.TargetIndex < 0 || a.TargetIndex >= PartyCount())) ||
                            (a.TargetKind == Act::tkOneEnemy && (a.TargetIndex < 0 || a.TargetIndex >= EnemyCount()));
    // An action that can no longer be carried out is dropped before states tick or anything is
    // spent. The range test in lostTarget also covers the next check, which uses the enemy at
    // TargetIndex without testing for null.
    if ((a.Kind == Act::akSkill && !u.CanUseSkill(a.SkillId)) ||
        (a.Kind == Act::akItem && !(VyrgPartyInfo && VyrgPartyInfo->HasItem(a.ItemId))) || lostTarget) {
        u.ActionState = 0;
        EventsMayRun = 1;
        return r;
    }
    if (u.IsEnemy() && a.Kind == Act::akSkill && a.TargetKind == Act::tkOneEnemy &&
        !Enemy(a.TargetIndex)->SkillAffects(a.SkillId))
        return r;
    // a is a reference to u.Action, so whatever DecideAutoAction writes there is what the rest of
    // this method carries out.
    if (a.Kind == Act::akDecideLater || u.AttacksEnemies() || u.AttacksAllies()) u.DecideAutoAction();
    if (u.IsEnemy()) u.SetFlash(31, 31, 31, 32, 112);
    // States tick once for an action that gets this far, whoever acts, so condition turns count
    // actions and not rounds. The acting battler is left out of both loops and ticked last, so
    // that it ticks exactly once.
    for (int32_t i = 0; i < PartyCount(); ++i)
        if (TVyrgPlayerItem* m = Member(i); m && m != &u) TickStates(*m);
    for (int32_t i = 0; i < EnemyCount(); ++i)
        if (TVyrgMonsterItem* e = Enemy(i); e != &u) TickStates(*e);
    TickStates(u);
    if (u.IsEnemy() && a.Kind == Act::akNone) return r;
    if (u.IsActor()) {
        if (a.Kind == Act::akNone && u.ActionState == 0) return true;
        // State 2 marks the actor as busy. The checks at the top of this method then hold back
        // other battlers until the state changes.
        u.ActionState = 2;
    }
    // Back to 0 for a plain action; SkillAction sets 1 and UseItem sets 2. PrepareActorMotion
    // reads the value to choose between the skill's motion and the weapon's, so a leftover 1 would
    // give an attack the motion of a skill.
    u.PerformingKind = 0;
    switch (a.Kind) {
    case Act::akBasic: ExecuteBasicAction(u); break;
    case Act::akSkill: SkillAction(u); break;
    case Act::akTransform: TransformAction(u); break;
    case Act::akItem: UseItem(u); break;
    default: u.ActionState = 0; break;
    }
    // Cleared after the action and not before it, because TryEscape reads FirstStrike while the
    // action runs.
    FirstStrike = false;
    if (VyrgSystem) {
        if (a.SwitchOn > 0) VyrgSystem->SetSwitch(a.SwitchOn, 1);
        if (a.SwitchOff > 0) VyrgSystem->SetSwitch(a.SwitchOff, 0);
    }
    return true;
}

void TVyrBattleScene::TickStates(TVyrgUnitItem& u) {
    if (!VyrStatus) return;
    // The top condition is noted before the loop, since removing conditions can change it. The
    // idle pose is chosen anew just when that one goes.
    const int32_t top = u.TopCondition();
    const int32_t n = static_cast<int32_t>(u.ConditionTurns.size());
    for (int32_t c = 1; c <= n; ++c) {
        const int32_t turns = u.GetConditionTurns(c);
        if (turns <= 0) continue;
        const TVyrStatusItem& s = VyrStatus->FindByID(c);
        // With MinimumTurns 2, recovery is first drawn at a counter of 3. A state that ends here
        // skips its HP and SP effect for this tick.
        if (turns > s.MinimumTurns && Random(100) < s.RecoveryChance) {
            u.RemoveCondition(c);
            if (c == top && u.IsActor()) static_cast<TVyrgPlayerItem&>(u).ChooseIdlePose();
            continue;
        }
        u.SetConditionTurns(c, turns + 1);
        // With MaxHp 200, an amount of 3 and 5 percent this gives 3 + 10 = 13. Effect kind 0 takes
        // the sum away, kind 1 gives it back, and other kinds leave HP alone. The SP part below
        // works the same way.
        const int32_t hp = Clamp32(int64_t{s.BattleHpAmount} + int64_t{u.MaxHp()} * s.BattleHpPercent / 100);
        if (s.HpEffectKind == 0) u.DamageNoKill(hp);
        else if (s.HpEffectKind == 1) u.Heal(hp);
        const int32_t sp = Clamp32(int64_t{s.BattleSpAmount} + int64_t{u.MaxSp()} * s.BattleSpPercent / 100);
        if (s.SpEffectKind == 0) u.LoseSp(sp);
        else if (s.SpEffectKind == 1) u.GainSp(sp);
    }
}

bool TVyrBattleScene::RetargetIfDead(TVyrgUnitItem& u) {
    Act& a = u.Action;
    auto retarget = [&](int32_t count, auto at) {
        const TVyrgUnitItem* target = at(a.TargetIndex);
        // The scan runs downward and does not stop at a hit, so the lowest living index wins. With
        // battlers 1 and 3 alive, TargetIndex becomes 3 and then 1. When nobody lives the index
        // stays as it was and the result is false.
        if (!target || !target->IsAlive())
            for (int32_t i = count - 1; i >= 0; --i)
                if (const TVyrgUnitItem* b = at(i); b && b->IsAlive()) a.TargetIndex = i;
        target = at(a.TargetIndex);
        return target && target->IsAlive();
    };
    if (a.TargetKind == Act::tkOneMember) return retarget(PartyCount(), [](int32_t i) -> TVyrgUnitItem* { return Member(i); });
    if (a.TargetKind == Act::tkOneEnemy) return retarget(EnemyCount(), [](int32_t i) -> TVyrgUnitItem* { return Enemy(i); });
    // Actions on a whole group, or without a target, have no single battler to replace and pass
    // unchecked.
    return true;
}

// ---- basic actions ------------------------------------------------------------------

void TVyrBattleScene::ShowActionMessage(const std::string& text) {
    BattleMessageWindow.Clear();
    BattleMessageWindow.SetLine(0, text);
    WaitFrames(15, 90);
    BattleMessageWindow.Hide();
}

void TVyrBattleScene::ExecuteBasicAction(TVyrgUnitItem& u) {
    const bool actor = u.IsActor();
    const uint8_t basic = u.Action.Basic;
    // The test is a range over the enumerators, so their order matters: an action placed between
    // baDoubleAttack and baEscape would be announced as well. An enemy's plain attack shows no
    // message.
    if (!actor && basic >= Act::baDoubleAttack && basic <= Act::baEscape) ShowActionMessage(EnemyActionName(basic));
    switch (basic) {
    case Act::baAttack:
    case Act::baDoubleAttack: AttackAction(u); break;
    case Act::baDefend:
        // Only the pose is set. The protection itself comes from DefendHalving, which looks at the
        // action when damage arrives.
        if (actor) u.Pose = TVyrgPlayerItem::poDefend;
        break;
    // The charge waits for ResolveStrike, which doubles the damage of a hit and then clears it.
    case Act::baChargeUp: u.Charged = true; break;
    case Act::baSelfDestruct: SelfDestruct(u); break;
    case Act::baEscape:
        // When surrounded, an actor's attempt turns into baFailure without a draw, so EscapeRate
        // does not grow. Enemies can leave in any formation.
        if (!actor && Condition == bcSurround)
            u.Action.Basic = Act::baFailure;
        else
            UnitEscape(u);
        break;
    case Act::baFailure: u.Pose = TVyrgPlayerItem::poFailed; break;
    case Act::baRowChange:
        if (actor) {
            u.Pose = TVyrgPlayerItem::poRowChange;
            u.BattleRow = u.BattleRow == 0 ? 1 : 0;
        }
        break;
    default: break;
    }
}

void TVyrBattleScene::AttackAction(TVyrgUnitItem& u) {
    if (!RetargetIfDead(u)) return;
    // For an actor only the motion is prepared and no damage is dealt here. An enemy has no such
    // motion: its animation starts and its strikes are resolved within this call.
    if (u.IsActor()) {
        auto& actor = static_cast<TVyrgPlayerItem&>(u);
        actor.MovementStyle = 0;
        actor.MotionAnimation = 0;
        PrepareActorMotion(actor);
        return;
    }
    StartPartyAnimation(1, u.Facing(false) != 0, PartyAnimationTarget(u.Action));
    ForEachTarget(u.Action, [&](TVyrgUnitItem& t) { AttackTarget(u, t); });
}

void TVyrBattleScene::WaitWhileAnimation(bool partySide) {
    // Frames go on while this waits, so battlers can die, leave or lose their action before it
    // returns. Callers have to test again whatever they depend on.
    while (partySide ? PartyAnimationPlays() : TroopAnimationPlays()) {
        CommonTick();
        StepFrame();
    }
}

void TVyrBattleScene::AttackTarget(TVyrgUnitItem& u, TVyrgUnitItem& t) {
    if (t.IsAlive()) ResolveAttack(u, t);
    // The conditions are read after the first strike, so a target that fell or an action that was
    // cancelled gets no second one. A double attack with a weapon that strikes twice still makes
    // two strikes, not four.
    if ((u.WeaponAttacksTwice() || u.Action.Basic == Act::baDoubleAttack) && t.IsAlive() && u.Action.Kind != Act::akNone) {
        WaitWhileAnimation(true);
        StartPartyAnimation(1, u.Facing(false) != 0, PartyAnimationTarget(u.Action));
        ResolveAttack(u, t);
    }
}

void TVyrBattleScene::WeaponAttackTarget(TVyrgUnitItem& u, TVyrgUnitItem& t) {
    // RetargetIfDead may move the action to another battler, but the strike still goes to t. That
    // is why t is tested separately: a dead t is not hit even when a new target was found.
    if (RetargetIfDead(u) && t.IsAlive()) ResolveWeaponAttack(u, t);
}

void TVyrBattleScene::ResolveAttack(TVyrgUnitItem& a, TVyrgUnitItem& t) { ResolveStrike(a, t, false); }

// The weapon flag is set for actors only. ResolveStrike relies on this, as it uses its actor
// pointer without a null test whenever the flag is true.
void TVyrBattleScene::ResolveWeaponAttack(TVyrgUnitItem& a, TVyrgUnitItem& t) { ResolveStrike(a, t, a.IsActor()); }

void TVyrBattleScene::ResolveStrike(TVyrgUnitItem& a, TVyrgUnitItem& t, bool weapon) {
    auto* actor = a.IsActor() ? static_cast<TVyrgPlayerItem*>(&a) : nullptr;
    if (!weapon) {
        MessageLine = 1;
        ClearMessageLines();
    }
    const std::string miss = Vocabulary(&TVyrVocabulary::Miss);
    if (t.EvadesAttacks()) {
        Evade(t);
        t.ShowPopupText(miss);
        return;
    }
    // m is the chance to miss in percent. A hit rate of 90 with a limit of 100 gives 10; with a
    // limit of 50 it gives 100 - 45 = 55.
    double m = 100.0 - static_cast<double>(int64_t{a.HitRate()} * a.HitRateLimit() / 100);
    // A weapon that ignores evasion skips the agility, armor and row adjustments, but the base
    // miss chance stays.
    if (!a.WeaponIgnoresEvasion()) {
        m = ScaledByAgility(m, t, weapon ? actor->HandBattleAgility() : a.BattleAgility());
        if (t.ArmorRaisesEvasion()) m += 25;
        if (weapon || t.IsActor()) {
            // Row 1 is the sheltered row in a normal or initiative battle, row 0 after a back
            // attack, and both rows when surrounded. The bonus applies to weapon strikes and to
            // strikes against actors.
            const bool rowEvades = ((Condition == bcNormal || Condition == bcInitiative) && t.Row == 1) ||
                                   (Condition == bcBackAttack && t.Row == 0) || Condition == bcSurround;
            if (rowEvades) m += 25;
        }
    }
    // Comes after the adjustments so that it overrides them all: a target unable to act cannot
    // dodge. EvadesAttacks was tested earlier and still wins over this.
    if (!t.CanAct()) m = 0;
    // The draw works in hundredths of a percent, so fractions count: m = 12.5 means 1250 of 10000.
    // At 100 or more the strike cannot hit.
    if (Random(10000) < m * 100) {
        Evade(t);
        t.ShowPopupText(miss);
        return;
    }
    double k = a.CriticalRate();
    // Besides armor that prevents it, a target of the attacker's own side rules out a critical
    // hit, for example when an actor strikes a fellow member.
    if (t.ArmorPreventsCritical() || t.IsClass(a.IsActor() ? TVyrgUnitItem::ucActor : TVyrgUnitItem::ucEnemy)) k = 0;
    const bool critical = Random(10000) < k * 100;
    if (critical && VyrgScreen) VyrgScreen->Flash(28, 28, 28, 20, 8, 0);
    int64_t d = weapon ? actor->HandAttackDamage(t) : a.AttackDamage(t);
    // Critical and charge do not multiply: a charged critical deals three times the damage, not
    // six. The charge is used up by a hit of either sort, while a miss has returned earlier and
    // leaves it in place.
    if (critical)
        d *= 3;
    else if (a.Charged)
        d *= 2;
    a.Charged = false;
    // A chance of 100 lets the damage through without a second hit test, and a release of 10 out
    // of 10 gives a surviving target's conditions their chance to end.
    ApplyHpDamage(t, Clamp32(WithVariance(d)), 100, 10, 128);
    if (!actor || !VyrItem || !VyrStatus) return;
    const int32_t w = actor->EquipmentAt(actor->ActingHand == 1 ? 1 : 0);
    const TVyrItemItem* item = w > 0 ? &VyrItem->FindByID(w) : nullptr;
    // Weapon conditions follow only from a hit that left the target alive, with a real weapon in
    // the acting hand's slot.
    if (!item || !item->IsWeapon() || t.Hp < 1) return;
    for (int32_t i = 0; i < VyrStatus->Count(); ++i) {
        const int32_t id = VyrStatus->ItemAt(i)->Id;
        const int32_t chance = weapon ? actor->HandConditionChance(id) : actor->WeaponConditionChance(id);
        if (chance < 1) continue;
        // Mode 0 inflicts the weapon's conditions on targets that lack them. Other modes cure
        // conditions the target has, with the item's own ConditionChance; the chance computed
        // above then only decides whether the condition is considered.
        if (item->ConditionMode == 0) {
            if (!t.HasCondition(id)) InflictState(t, id, chance);
        } else if (t.HasCondition(id)) {
            CureState(t, id, item->ConditionChance);
        }
    }
}

void TVyrBattleScene::SelfDestruct(TVyrgUnitItem& u) {
    // An actor has no way to blow itself up: it fails, as pose 17 shows.
    auto* enemy = dynamic_cast<TVyrgMonsterItem*>(&u);
    if (!enemy) {
        u.Action.Basic = Act::baFailure;
        u.Pose = TVyrgPlayerItem::poFailed;
        return;
    }
    u.Present = false;
    SystemSound(&TVyrgSystem::EnemyDefeatedSound);
    enemy->StartVanish();
    for (int32_t i = 0; i < PartyCount(); ++i) {
        TVyrgPlayerItem* p = Member(i);
        if (!p || !p->IsAlive()) continue;
        MessageLine = 1;
        ClearMessageLines();
        // An attack of 120 against a defense of 60 gives 120 - 30 = 90 before variance. There is
        // no miss or critical hit here, but ApplyHpDamage still halves for defenders. The floor of
        // 0 keeps strong defense from producing negative damage.
        const int64_t d = std::max<int64_t>(0, int64_t{u.BattleAttack()} - p->BattleDefense() / 2);
        ApplyHpDamage(*p, Clamp32(WithVariance(d)), 100, 10, 128);
    }
}

void TVyrBattleScene::UnitEscape(TVyrgUnitItem& u) {
    if (auto* enemy = dynamic_cast<TVyrgMonsterItem*>(&u)) {
        SystemSound(&TVyrgSystem::EscapeSound);
        // An enemy leaves without a draw. Present is cleared at once, so ApplySkillToTarget passes
        // it over while it is still fading out.
        u.Present = false;
        enemy->StartDeathFade();
        return;
    }
    if (!TryEscape()) {
        u.Action.Basic = Act::baFailure;
        u.Pose = TVyrgPlayerItem::poRest;
    }
}

bool TVyrBattleScene::TryEscape() {
    const int32_t r = Random(100);
    if (r < EscapeRate || FirstStrike) {
        // The whole party's actions are cancelled before leaving, so no member goes on with one.
        // AttackTarget also drops its second strike on akNone.
        for (int32_t i = 0; i < PartyCount(); ++i)
            if (TVyrgPlayerItem* m = Member(i)) m->Action.Kind = Act::akNone;
        CommandEscape();
        return true;
    }
    EscapeFailed();
    return false;
}

void TVyrBattleScene::EscapeFailed() {
    BattleMessageWindow.Clear();
    BattleMessageWindow.SetLine(0, Vocabulary(&TVyrVocabulary::EscapeFailed));
    WaitFrames(10, 30);
    BattleMessageWindow.Hide();
    // Each failed attempt makes the next one likelier: a rate of 50 becomes 60, and it succeeds
    // when the draw is below 60.
    EscapeRate = Clamp32(int64_t{EscapeRate} + 10);
}

void TVyrBattleScene::PrepareActorMotion(TVyrgPlayerItem& u) {
    u.Pose = TVyrgPlayerItem::poWalkUp;
    u.PoseTimer = 0;
    // All waypoints go back to the home position, so no point of an earlier motion remains.
    for (auto& w : u.Waypoints) w = {u.HomeX, u.HomeY};
    int32_t s = 0, n = 0;
    if (u.PerformingKind == 1) {
        const TVyrSkillItem& skill = SkillOf(u);
        // A skill without an entry for this hero takes the reset one: cast in place.
        const TVyrCBADataItem& entry = skill.BattlerAnimations.ForHero(u.Id);
        s = entry.MovementStyle;
        n = entry.MotionAnimation;
        // Movement styles above 2 go to an enemy. They are kept for skills of scope 0 alone, and
        // the check further down also demands that the action really aims at one enemy.
        if (s > 2 && skill.Scope != 0) s = 0;
    } else {
        // The weapon in slot 0 decides the motion; slot 1 is used when slot 0 is empty.
        if (const TVyrCBADataItem* entry = WeaponEntry(u, u.EquipmentAt(0) > 0 ? 0 : 1)) {
            s = entry->MovementStyle;
            n = entry->MotionAnimation;
        } else {
            // Bare hands: one strike, no weapon drawn.
            u.Hits = 1;
            u.Ranged = false;
        }
    }
    u.MotionAnimation = n;
    if (s > 2 && u.Action.TargetKind != Act::tkOneEnemy) s = 0;
    u.MovementStyle = s;
    const TVyrgMonsterItem* target = u.Action.TargetKind == Act::tkOneEnemy ? Enemy(u.Action.TargetIndex) : nullptr;
    if (target) {
        const int32_t half = target->Picture.Width() / 2;
        int32_t e = 0;
        // The actor is turned toward the target, and TargetX becomes the edge of the picture
        // nearest to it. From HomeX 280, an enemy at X 100 with a width of 64 gives Side 0 and
        // TargetX 132. When both X are equal the side does not change.
        if (u.Side == 1) {
            if (target->X < u.HomeX) {
                u.Side = 0;
                e = target->X + half;
            } else {
                e = target->X - half;
            }
        } else if (u.HomeX < target->X) {
            u.Side = 1;
            e = target->X - half;
        } else {
            e = target->X + half;
        }
        u.TargetX = e;
    }
    if (s == 1 || s == 2) {
        // Styles 1 and 2 are a short step from home and replace the target's edge set above. Side
        // has already been turned, so the 24 pixels lead toward the enemy.
        u.TargetX = u.Side == 1 ? u.HomeX + 24 : u.HomeX - 24;
        u.TargetY = u.HomeY;
    } else if (s == 3 && target) {
        u.TargetY = target->Y;
    }
}

// ---- skills -------------------------------------------------------------------------

void TVyrBattleScene::SkillAction(TVyrgUnitItem& u) {
    // Must be set before PrepareActorMotion, which otherwise picks the weapon's motion.
    u.PerformingKind = 1;
    const TVyrSkillItem& skill = SkillOf(u);
    if (u.IsActor()) {
        auto& actor = static_cast<TVyrgPlayerItem&>(u);
        // A skill motion strikes once and throws nothing.
        actor.Hits = 1;
        actor.Ranged = false;
        actor.ProjectileTargets = 0;
        PrepareActorMotion(actor);
    }
    ShowActionMessage(skill.Name);
    if (u.IsActor()) return;
    // UseItem comes here with the action kind still akItem, so a skill cast through an item costs
    // no SP. An actor has returned before this line: its cost and effects are not handled in this
    // method.
    if (u.Action.Kind != Act::akItem) u.LoseSp(u.SkillSpCost(u.Action.SkillId));
    ApplySkill(u);
}

void TVyrBattleScene::StartSkillAnimation(TVyrgUnitItem& u, bool mirrored) {
    const Act& a = u.Action;
    const int32_t anim = SkillOf(u).BattleAnimation;
    switch (a.TargetKind) {
    case Act::tkOneMember: StartPartyAnimation(anim, mirrored, a.TargetIndex); break;
    case Act::tkParty: StartPartyAnimation(anim, mirrored, -1); break;
    case Act::tkOneEnemy: StartTroopAnimation(anim, mirrored, a.TargetIndex); break;
    case Act::tkTroop: StartTroopAnimation(anim, mirrored, -1); break;
    default:
        // Without one of the four target kinds the animation plays on the user's own side, with -2
        // in place of an index.
        if (u.IsActor())
            StartPartyAnimation(anim, mirrored, -2);
        else
            StartTroopAnimation(anim, mirrored, -2);
        break;
    }
}

namespace {

// Whether a plain skill may go on: a skill that raises the dead on the own
// side needs no living target.
bool SkillTargetHolds(TVyrBattleScene& scene, TVyrgUnitItem& u, const TVyrSkillItem& s) {
    return (s.Scope >= 2 && s.GetConditionFlag(1) != 0) || scene.RetargetIfDead(u);
}

// The result names where the skill comes back: 1 and 2 on the party, 3 and 4 on the troop, with
// the odd values for the user alone. A skill aimed at one enemy therefore gives 1, and one aimed
// at the whole party gives 4.
int32_t ReflectKindFor(uint8_t targetKind) {
    switch (targetKind) {
    case Act::tkOneMember: return 3;
    case Act::tkParty: return 4;
    case Act::tkOneEnemy: return 1;
    case Act::tkTroop: return 2;
    default: return 0;
    }
}

}  // namespace

void TVyrBattleScene::PlayReflected(TVyrgUnitItem& u, bool mirrored) {
    const int32_t anim = SkillOf(u).BattleAnimation;
    switch (ReflectKind) {
    case 1: StartPartyAnimation(anim, mirrored, std::max(PositionOf(u), -1)); break;
    case 2: StartPartyAnimation(anim, mirrored, -1); break;
    case 3: StartTroopAnimation(anim, mirrored, std::max(TroopIndexOf(u), -1)); break;
    case 4: StartTroopAnimation(anim, mirrored, -1); break;
    default: break;
    }
}

void TVyrBattleScene::ApplyReflected(TVyrgUnitItem& u) {
    // The source is kept as side and number and looked up again here, because frames pass between
    // noticing the reflection and applying it. If it can no longer be found, the skill has no
    // effect.
    TVyrgUnitItem* source = ReflectSource.Side >= 0 ? QueuedBattler(ReflectSource) : nullptr;
    if (!source) return;
    switch (ReflectKind) {
    case 1:
    case 3: ApplySkillToTarget(*source, u); break;
    case 2:
        for (int32_t i = 0; i < PartyCount(); ++i)
            if (TVyrgPlayerItem* m = Member(i)) ApplySkillToTarget(*source, *m);
        break;
    case 4:
        for (int32_t i = 0; i < EnemyCount(); ++i) ApplySkillToTarget(*source, *Enemy(i));
        break;
    default: break;
    }
}

void TVyrBattleScene::ApplyToSkillTargets(TVyrgUnitItem& u) {
    ForEachTarget(u.Action, [&](TVyrgUnitItem& t) { ApplySkillToTarget(u, t); });
}

void TVyrBattleScene::ApplySkill(TVyrgUnitItem& u) {
    bool f = u.Facing(u.IsActor()) != 0;
    const TVyrSkillItem& s = SkillOf(u);
    if (s.IsPlainKind()) {
        if (!SkillTargetHolds(*this, u, s)) return;
        StartSkillAnimation(u, f);
        WaitWhileAnimation(true);
        // Emptied before the search, or the reflection of an earlier skill would still count for
        // this one.
        ReflectSource = {-1, 0};
        if (u.IsEnemy()) {
            const Act& a = u.Action;
            for (int32_t i = 0; i < PartyCount(); ++i) {
                const TVyrgPlayerItem* m = Member(i);
                const bool aimed = (a.TargetKind == Act::tkOneMember && i == a.TargetIndex) || a.TargetKind == Act::tkParty;
                // One reflecting member among those aimed at turns back the whole skill, also for
                // its neighbors. With several of them, the last one's facing decides how the
                // animation is mirrored.
                if (m && aimed && m->ReflectsSkills()) {
                    ReflectSource = BattlerId(u);
                    f = m->Facing(true) != 0;
                }
            }
        }
        if (ReflectSource.Side >= 0) {
            ReflectKind = ReflectKindFor(u.Action.TargetKind);
            PlayReflected(u, f);
            WaitWhileAnimation(false);
            ApplyReflected(u);
        } else {
            ApplyToSkillTargets(u);
        }
        return;
    }
    if (s.Kind == 3) {
        Sound(s.Sound);
        // The switch is set before the events run, so that they already see it on.
        if (VyrgSystem) VyrgSystem->SetSwitch(s.Switch, 1);
        BattleMessageWindow.Hide();
        RunBattleEvents(&u, 2);
    }
}

void TVyrBattleScene::PlaySkillAnimation(TVyrgUnitItem& u) {
    const TVyrSkillItem& s = SkillOf(u);
    if (s.IsPlainKind() && SkillTargetHolds(*this, u, s)) StartSkillAnimation(u, u.Facing(u.IsActor()) != 0);
    // PlaySkillAnimation, PlayReflectAnimation and ApplySkillEffects have to run in this order for
    // one skill. The first empties ReflectSource and arms ReflectPending, the second fills
    // ReflectSource when a target reflects, and the third reads it to decide who is hit.
    ReflectSource = {-1, 0};
    ReflectPending = true;
    if (s.Kind == 3) Sound(s.Sound);
}

bool TVyrBattleScene::PlayReflectAnimation(TVyrgUnitItem& u) {
    if (!ReflectPending || !SkillOf(u).IsPlainKind()) return false;
    const Act& a = u.Action;
    const TVyrgUnitItem* reflecting = nullptr;
    if (u.IsActor()) {
        if (a.TargetKind == Act::tkOneEnemy) {
            if (const TVyrgMonsterItem* e = Enemy(a.TargetIndex); e && e->ReflectsSkills()) reflecting = e;
        } else if (a.TargetKind == Act::tkTroop) {
            for (int32_t i = 0; i < EnemyCount() && !reflecting; ++i)
                if (Enemy(i)->ReflectsSkills()) reflecting = Enemy(i);
        }
    } else if (a.TargetKind == Act::tkOneMember || a.TargetKind == Act::tkParty) {
        if (const TVyrgPlayerItem* m = Member(a.TargetIndex); m && m->ReflectsSkills()) reflecting = m;
    }
    if (!reflecting) return false;
    ReflectSource = BattlerId(u);
    ReflectKind = ReflectKindFor(a.TargetKind);
    PlayReflected(u, reflecting->Facing(true) != 0);
    // Disarmed so that a second call for the same skill returns false and does not start the
    // animation again.
    ReflectPending = false;
    return true;
}

void TVyrBattleScene::ApplySkillEffects(TVyrgUnitItem& u) {
    const TVyrSkillItem& s = SkillOf(u);
    if (s.IsPlainKind()) {
        if (!SkillTargetHolds(*this, u, s)) return;
        if (ReflectSource.Side >= 0)
            ApplyReflected(u);
        else
            ApplyToSkillTargets(u);
        return;
    }
    if (s.Kind == 3) {
        if (VyrgSystem) VyrgSystem->SetSwitch(s.Switch, 1);
        BattleMessageWindow.Hide();
        RunBattleEvents(&u, 2);
    }
}

void TVyrBattleScene::ApplySkillToTarget(TVyrgUnitItem& u, TVyrgUnitItem& t) {
    if (!t.Present) return;
    const TVyrSkillItem& s = SkillOf(u);
    const int32_t e = u.SkillEffect(s.Id, t);
    int32_t c = s.SuccessRate;
    // Noted before any effect, since the curing of conditions below can raise the target.
    const bool t0 = t.Hp == 0;
    const bool enemyScope = s.Scope <= 1;
    if (s.HitMode == 3 && enemyScope) {
        // In hit mode 3 the success rate is treated like a weapon's hit rate. A rate of 80 with a
        // limit of 100 and equal agilities stays 80; armor that raises evasion makes m 45 and c
        // 55. Below zero no chance draw passes.
        double m = 100.0 - static_cast<double>(int64_t{c} * u.HitRateLimit() / 100);
        if (!u.WeaponIgnoresEvasion()) {
            m = ScaledByAgility(m, t, u.BattleAgility());
            if (t.ArmorRaisesEvasion()) m += 25;
        }
        if (!t.CanAct()) m = 0;
        // The clamp comes before the cast because converting a double outside the int64 range is
        // undefined.
        c = Clamp32(static_cast<int64_t>(std::clamp(100.0 - m, -1e12, 1e12)));
    }
    bool h = false;
    auto eachFlag = [](const auto& row, int32_t count, const TCatalogBlock& set, auto flag, const auto& body) {
        ForEachFlag(row, count, set.size(), flag, body);
    };
    static constexpr int32_t kParams[] = {2, 3, 4, 5};
    // Runs parallel to kParams: the flag at position i belongs to the parameter number at position
    // i, so both must keep the same order.
    const uint8_t flagged[] = {s.AffectsAttack, s.AffectsDefence, s.AffectsSpirit, s.AffectsAgility};
    if (enemyScope) {
        if (!t.IsAlive()) return;
        ClearMessageLines();
        if (s.AffectsHp && s.Absorb) {
            // The call stands to the left of the ||, here and in the lines below, so each effect
            // runs even when an earlier one has already taken hold. Swapping the sides would skip
            // it.
            h = AbsorbHp(u, t, c, e) || h;
            if (!t.IsAlive()) return;
        }
        if (s.AffectsSp && s.Absorb) h = AbsorbSp(u, t, c, e) || h;
        if (s.AffectsHp && !s.Absorb) {
            h = ApplyHpDamage(t, e, c, s.AttackInfluence, 128) || h;
            if (!t.IsAlive()) return;
        }
        if (s.AffectsSp && !s.Absorb) h = ApplyParamDown(t, 1, c, e) || h;
        // Parameter and attribute loss depend on the HP or SP part having worked. A skill that
        // affects HP and attack, and whose HP part fails, leaves attack alone; a skill with
        // neither HP nor SP goes straight on.
        if (h || (!s.AffectsHp && !s.AffectsSp)) {
            for (size_t i = 0; i < 4; ++i)
                if (flagged[i]) h = ApplyParamDown(t, kParams[i], c, e) || h;
            if (!t.IsAlive()) return;
            if (s.AttributeShift)
                eachFlag(s, s.AttributeCount, s.AttributeSet, &TVyrSkillItem::GetAttributeFlag,
                         [&](int32_t a) { h = LowerAttribute(t, a, c) || h; });
        }
    } else {
        // Condition 1 is death: a dead ally is passed over unless the skill carries that flag.
        if (!t.IsAlive() && !s.GetConditionFlag(1)) return;
        ClearMessageLines();
        if (s.AffectsHp) h = ApplyHeal(t, e, c) || h;
        if (s.AffectsSp) h = ApplyParamUp(t, 1, c, e) || h;
        for (size_t i = 0; i < 4; ++i)
            if (flagged[i]) h = ApplyParamUp(t, kParams[i], c, e) || h;
        if (s.AttributeShift)
            eachFlag(s, s.AttributeCount, s.AttributeSet, &TVyrSkillItem::GetAttributeFlag,
                     [&](int32_t a) { h = RaiseAttribute(t, a, c) || h; });
    }
    // Skills against enemies inflict and skills for the own side cure; ReverseConditions swaps the
    // two.
    const bool inflict = enemyScope != (s.ReverseConditions != 0);
    eachFlag(s, s.ConditionCount, s.ConditionSet, &TVyrSkillItem::GetConditionFlag,
             [&](int32_t k) { h = (inflict ? InflictState(t, k, c) : CureState(t, k, c)) || h; });
    if (!inflict && t0 && t.Hp > 0) {
        // Raised from the dead with 1 HP: the rest of the effect on top.
        const int64_t heal = s.AffectsHp ? int64_t{e} - 1 : int64_t{t.MaxHp()} * e / 100 - 1;
        t.Heal(Clamp32(heal));
    }
    // A miss is shown only when no part of the skill took hold. The evasion sound is kept for hit
    // mode 3, the one mode that weighs agility.
    if (!h) {
        ClearMessageLines();
        t.ShowPopupText(Vocabulary(&TVyrVocabulary::Miss));
        if (s.HitMode == 3) SystemSound(&TVyrgSystem::EvasionSound);
    }
}

// ---- transformation and items -------------------------------------------------------

void TVyrBattleScene::TransformAction(TVyrgUnitItem& u) {
    ClearMessageLines();
    if (auto* enemy = dynamic_cast<TVyrgMonsterItem*>(&u)) enemy->Transform(u.Action.TransformId);
}

void TVyrBattleScene::UseItem(TVyrgUnitItem& u) {
    u.PerformingKind = 2;
    if (u.IsActor()) {
        u.Pose = TVyrgPlayerItem::poItem;
        u.PoseTimer = 0;
    }
    if (VyrgPartyInfo) VyrgPartyInfo->UseItem(u.Action.ItemId);
    const TVyrItemItem& item = VyrItem->FindByID(u.Action.ItemId);
    // For kind 9 cast as a skill, SkillAction shows the skill's name, so the item's name is left
    // out.
    if (!(item.Kind == 9 && item.ActAsSkillUser)) ShowActionMessage(item.Name);
    if ((item.Kind >= 1 && item.Kind <= 5) || item.Kind == 9) {
        // The skill methods find their skill through Action.SkillId, so it has to be set before
        // either call. The action kind stays akItem.
        u.Action.SkillId = item.Skill;
        if (item.ActAsSkillUser)
            SkillAction(u);
        else
            ApplySkill(u);
    } else if (item.Kind == 6) {
        SystemSound(&TVyrgSystem::ItemUseSound);
        // Medicine is for the party only.
        if (u.Action.TargetKind == Act::tkOneMember || u.Action.TargetKind == Act::tkParty)
            ForEachTarget(u.Action, [&](TVyrgUnitItem& t) { ApplyItemToTarget(u, t); });
    } else if (item.Kind == 10) {
        SystemSound(&TVyrgSystem::ItemUseSound);
        if (VyrgSystem) VyrgSystem->SetSwitch(item.Switch, 1);
        BattleMessageWindow.Hide();
        RunBattleEvents(&u, 2);
    }
}

void TVyrBattleScene::ApplyItemToTarget(TVyrgUnitItem& u, TVyrgUnitItem& t) {
    const TVyrItemItem& item = VyrItem->FindByID(u.Action.ItemId);
    ClearMessageLines();
    if (item.DeadTargetsOnly && t.Hp > 0) return;
    if (!(VyrSystem && VyrSystem->UsabilityByClass) &&
        (!item.UsableByHero(t.Id) || !item.UsableByClass(Clamp32(int64_t{t.ClassId()} + 1))))
        return;
    const bool t0 = t.Hp == 0;
    const int64_t hp = int64_t{t.MaxHp()} * item.HpPercent / 100 + item.HpAmount;
    // ApplyHeal refuses a target at 0 HP, so a dead one gets nothing here and is served after the
    // cures.
    if (item.HpPercent > 0 || item.HpAmount > 0) ApplyHeal(t, Clamp32(hp), 100);
    if (item.SpPercent > 0 || item.SpAmount > 0)
        ApplyParamUp(t, 1, 100, Clamp32(int64_t{t.MaxSp()} * item.SpPercent / 100 + item.SpAmount));
    ForEachFlag(item, item.ConditionCount, item.ConditionSet.size(), &TVyrItemItem::GetConditionFlag,
                [&](int32_t k) { CureState(t, k, 100); });
    // A cure has raised the target. With MaxHp 400, 25 percent and an amount of 50, hp is 150, and
    // 149 is added to the 1 HP. The floor of 0 covers items that only cure.
    if (t0 && t.Hp > 0) t.Heal(Clamp32(std::max<int64_t>(0, hp - 1)));
}

// ---- effects ------------------------------------------------------------------------

namespace {

// Every effect draws its chance first, whether or not it could change anything.
bool ChancePasses(int32_t chance) { return Random(100) < chance; }

}  // namespace

bool TVyrBattleScene::ApplyHpDamage(TVyrgUnitItem& t, int32_t d, int32_t chance, int32_t release, int32_t popup) {
    if (!ChancePasses(chance)) return false;
    ClearMessageLines();
    d = std::min(kMaxDamage, DefendHalving(t, d));
    if (auto* enemy = dynamic_cast<TVyrgMonsterItem*>(&t)) {
        SystemSound(&TVyrgSystem::EnemyDamagedSound);
        enemy->SetEffectTimer(20);
    } else if (d > 0) {
        t.IdlePose = t.Pose;
        t.PoseTimer = 0;
        t.Pose = TVyrgPlayerItem::poDamage;
        SystemSound(&TVyrgSystem::AllyDamagedSound);
    }
    t.Damage(d, true);
    t.PopupTimer = popup;
    // Conditions can end only on a target that survived. A release of 3 passes 3 of 10 draws,
    // after which ReleaseOnDamage draws separately for each condition.
    if (t.Hp == 0)
        Collapse(t);
    else if (Random(10) < release)
        ReleaseOnDamage(t);
    return true;
}

bool TVyrBattleScene::ApplyHeal(TVyrgUnitItem& t, int32_t a, int32_t chance) {
    if (!ChancePasses(chance)) return false;
    ClearMessageLines();
    a = std::min(kMaxDamage, a);
    if (t.Hp == 0 || a == 0) return false;
    t.Heal(a);
    return true;
}

bool TVyrBattleScene::ApplyParamDown(TVyrgUnitItem& t, int32_t p, int32_t chance, int32_t a) {
    if (!ChancePasses(chance)) return false;
    ClearMessageLines();
    a = std::min(kMaxChange, a);
    // Parameter 1 is SP, and 2 to 5 are attack, defence, spirit and agility in the order of
    // kParams. The result is false when nothing changed, which lets the caller count the effect as
    // a miss.
    if (p == 1) return t.LoseSp(a) != 0;
    if (p >= 2 && p <= 5) return t.SubBattleModifier(p, a) != 0;
    return false;
}

bool TVyrBattleScene::ApplyParamUp(TVyrgUnitItem& t, int32_t p, int32_t chance, int32_t a) {
    if (!ChancePasses(chance)) return false;
    ClearMessageLines();
    a = std::min(kMaxChange, a);
    if (p == 1) {
        t.GainSp(a);
        // Restoring SP counts as a success even when SP was already full, unlike the modifiers
        // below, which report whether they moved.
        return true;
    }
    if (p >= 2 && p <= 5) return t.AddBattleModifier(p, a) != 0;
    return false;
}

bool TVyrBattleScene::AbsorbHp(TVyrgUnitItem& u, TVyrgUnitItem& t, int32_t chance, int32_t a) {
    if (!ChancePasses(chance)) return false;
    ClearMessageLines();
    a = std::min(kMaxDamage, DefendHalving(t, a));
    // The user gains no more than the target had: with 30 HP left and an effect of 80, both change
    // by 30. Defending has already halved the effect.
    const int32_t d = std::min(t.Hp, a);
    if (d == 0) return false;
    t.Damage(d, true);
    u.Heal(d);
    if (t.Hp == 0) Collapse(t);
    return true;
}

bool TVyrBattleScene::AbsorbSp(TVyrgUnitItem& u, TVyrgUnitItem& t, int32_t chance, int32_t a) {
    if (!ChancePasses(chance)) return false;
    ClearMessageLines();
    const int32_t d = std::min(t.Sp, std::min(kMaxChange, a));
    if (d == 0) return false;
    t.LoseSp(d);
    u.GainSp(d);
    return true;
}

bool TVyrBattleScene::InflictState(TVyrgUnitItem& t, int32_t k, int32_t chance) {
    if (!ChancePasses(chance)) return false;
    const TVyrStatusItem& s = VyrStatus->FindByID(k);
    if (t.HasCondition(k)) {
        if (!s.Messages[2].empty()) ClearMessageLines();
        // A condition the target already has counts as a success without a further draw, so the
        // skill does not show a miss.
        return true;
    }
    int64_t p = chance;
    // The base chance is scaled by the target's rank and then by its armor. With a chance of 80, a
    // rank value of 50 and a resistance of 25, p is 40 and the second draw must fall below 30. A
    // rank outside the table leaves p at the base chance.
    if (const int32_t rank = t.ConditionRank(k); rank >= 0 && rank < TVyrStatusItem::kRankCount)
        p = int64_t{chance} * s.InflictionChances[rank] / 100;
    if (Random(100) >= p * (100 - int64_t{t.ArmorConditionResistance(k)}) / 100) return false;
    t.AddCondition(k);
    // AddCondition may leave the condition unset, so success is judged by the result. The
    // condition can also bring HP to 0, in which case the target collapses.
    if (!t.HasCondition(k)) return false;
    ClearMessageLines();
    if (t.Hp == 0) Collapse(t);
    return true;
}

bool TVyrBattleScene::CureState(TVyrgUnitItem& t, int32_t k, int32_t chance) {
    if (!ChancePasses(chance)) return false;
    ClearMessageLines();
    if (!t.HasCondition(k)) return false;
    t.RemoveCondition(k);
    return true;
}

bool TVyrBattleScene::LowerAttribute(TVyrgUnitItem& t, int32_t a, int32_t chance) {
    if (!ChancePasses(chance)) return false;
    ClearMessageLines();
    return t.ShiftAttributeDown(a);
}

bool TVyrBattleScene::RaiseAttribute(TVyrgUnitItem& t, int32_t a, int32_t chance) {
    if (!ChancePasses(chance)) return false;
    ClearMessageLines();
    return t.ShiftAttributeUp(a);
}

void TVyrBattleScene::Evade(TVyrgUnitItem& t) {
    (void)t;
    ClearMessageLines();
    SystemSound(&TVyrgSystem::EvasionSound);
}

bool TVyrBattleScene::Collapse(TVyrgUnitItem& t) {
    // An actor falls through its own pose logic.
    if (auto* enemy = dynamic_cast<TVyrgMonsterItem*>(&t)) {
        SystemSound(&TVyrgSystem::EnemyDefeatedSound);
        enemy->StartDeathFade();
    }
    return true;
}

void TVyrBattleScene::ReleaseOnDamage(TVyrgUnitItem& t) {
    if (!VyrStatus) return;
    const int32_t n = static_cast<int32_t>(t.ConditionTurns.size());
    // Each condition present is drawn against its own ReleaseByDamage, so one hit can end several
    // of them.
    for (int32_t k = 1; k <= n; ++k)
        if (t.HasCondition(k) && Random(100) < VyrStatus->FindByID(k).ReleaseByDamage) t.RemoveCondition(k);
}

void TVyrBattleScene::ClearMessageLines() {
    for (int32_t line = std::max(0, MessageLine); line < TVyrBattleMessageWindow::kLines; ++line)
        BattleMessageWindow.SetLine(line, "");
}
