// The event commands on gold, the inventory, the party roster and the actors.
// The arithmetic and its limits belong to the actors and the battler base;
// these handlers only pick the actors and the values.
#include <algorithm>
#include <array>
#include <limits>

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/game/BattleContext.h"
#include "VORN_RT/game/ScenePort.h"
#include "VORN_RT/game/VGD_Common.h"
#include "VORN_RT/game/VGD_Hooks.h"
#include "VORN_RT/game/VGD_PartyInfo.h"
#include "VORN_RT/game/VGD_Player.h"
#include "VORN_RT/game/VGD_Scripter.h"
#include "VORN_RT/game/VGD_System.h"
#include "VORN_RT/platform/core/Random.h"
#include "VORN_RT/data/LookupMessages.h"

namespace {
int32_t Var(int32_t id) { return VyrgSystem ? VyrgSystem->GetVariable(id) : 0; }

// An amount pair: kind 0 the value, kind 1 the variable of that id, other kinds 0.
int32_t Amount(const TVyrEventScriptLine& line, int32_t kindParam) {
    // The value directly follows its kind: a pair at 3 has the kind in parameter 3 and the value
    // or variable id in parameter 4.
    const int32_t value = line.GetParam(kindParam + 1);
    switch (line.GetParam(kindParam)) {
    case 0: return value;
    case 1: return Var(value);
    default: return 0;
    }
}

// A missing actor list raises the lookup error here, whereas the gold and party handlers simply
// return without their object.
TVyrgPlayerItem& Actor(int32_t id) {
    if (!VyrgPlayer) throw EVyrLookupError(missing::kHero);
    return VyrgPlayer->ItemById(id);
}

// Looks at the low byte alone, so 257 counts as set while 256 does not.
bool Flag(int32_t value) { return (value & 0xFF) != 0; }

bool OnMap() { return VyrgSystem && VyrgSystem->SceneId == TVyrgSystem::sceneMap; }

}  // namespace

// Parameter 0 picks who is meant: 0 the whole party, 1 the actor whose id is parameter 1, other
// values the actor whose id is held in that variable. The callers read amounts from variables
// before this runs, so one command uses the same amount for every actor.
void TVyrgBaseScripter::ForEachActor(const TVyrEventScriptLine& line, const std::function<void(TVyrgPlayerItem&)>& op) {
    const int32_t scope = line.GetParam(0);
    const int32_t members = VyrgPartyInfo ? VyrgPartyInfo->MemberCount() : 0;
    // An empty party leaves here, before the game over check at the end.
    if (scope == 0 && members == 0) return;
    const int32_t passes = scope == 0 ? members : 1;
    for (int32_t i = 0; i < passes; ++i) {
        if (scope == 0) {
            if (TVyrgPlayerItem* m = VyrgPartyInfo->GetMember(i)) op(*m);
        } else {
            op(Actor(scope == 1 ? line.GetParam(1) : Var(line.GetParam(1))));
        }
    }
    // Asked once after the loop, so a change that strikes several members is judged on the
    // finished state.
    if (OnMap()) ScenePort().CheckGameOver();
}

void TVyrgBaseScripter::ChangeGold(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    if (!VyrgPartyInfo) return;
    const int32_t amount = Amount(line, 1);
    if (line.GetParam(0) == 0) VyrgPartyInfo->GainGold(amount);
    if (line.GetParam(0) == 1) VyrgPartyInfo->LoseGold(amount);
}

void TVyrgBaseScripter::ChangeItems(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    // Two pairs lie side by side, the item in parameters 1 and 2 and the count in 3 and 4, so both
    // can come from variables.
    const int32_t itemId = Amount(line, 1), count = Amount(line, 3);
    if (VyrgPartyInfo) {
        if (line.GetParam(0) == 0) {
            // An unknown id raises the table's error; stored, it would be cut to 16 bits.
            if (!VyrItem) throw EVyrLookupError(missing::kItem);
            // Called for its error alone; the item found is not used. Taking items away does
            // without this lookup.
            VyrItem->FindByID(itemId);
            VyrgPartyInfo->GainItem(itemId, count);
        } else if (line.GetParam(0) == 1) {
            VyrgPartyInfo->LoseItem(itemId, count);
        }
    }
    TVyrgHooks::CallRefreshEventPages();
}

void TVyrgBaseScripter::ChangeParty(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    TVyrgPartyInfo* party = VyrgPartyInfo;
    if (!party) return;
    const int32_t actorId = Amount(line, 1);
    const bool inBattle = VyrgSystem && VyrgSystem->SceneId == TVyrgSystem::sceneBattle;
    TVyrgBattleContext* battle = VyrgBattleContext;
    std::array<int32_t, TVyrgBattleContext::kReadyQueueSize> ready{};
    for (int32_t slot = 0; slot < TVyrgBattleContext::kReadyQueueSize; ++slot) {
        // The ready queue holds party positions, which can shift when a member leaves. It is
        // therefore noted as actor ids before the change and turned back into positions
        // afterwards. With members 1, 4 and 7, position 2 is noted as id 7; if 4 leaves and 7 then
        // stands at position 1, 1 is written back.
        const int32_t position = battle ? battle->ReadyActor(slot) : -1;
        ready[static_cast<size_t>(slot)] = position >= 0 ? party->MemberId(position) : -1;
    }
    const int32_t before = party->MemberCount();
    if (line.GetParam(0) == 0) {
        party->AddMember(actorId);
        if (inBattle && VyrgPlayer) VyrgPlayer->BattleReposition();
    } else if (line.GetParam(0) == 1) {
        party->RemoveMember(actorId);
    }
    TVyrgHooks::CallRefreshPartyGraphic();
    TVyrgHooks::CallRefreshEventPages();
    if (OnMap()) ScenePort().CheckGameOver();
    // An added member, or a removal that left the count unchanged, needs no rebuilt queue.
    if (!inBattle || !battle || party->MemberCount() >= before) return;
    int32_t next = 0;
    for (int32_t id : ready) {
        int32_t position = -1;
        for (int32_t i = 0; id > 0 && i < party->MemberCount(); ++i)
            if (party->MemberId(i) == id) position = i;
        // A gone actor's slot is written -1 and the next one lands on it again.
        battle->SetReadyActor(next, position);
        if (position >= 0) ++next;
    }
    battle->RefreshAfterPartyChange();
}

void TVyrgBaseScripter::ChangeExp(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    const int32_t amount = Amount(line, 3);
    // The flag is handed on with a gain only; a loss has no such argument. The same holds for
    // levels.
    const bool show = Flag(line.GetParam(5));
    ForEachActor(line, [&](TVyrgPlayerItem& a) {
        if (line.GetParam(2) == 0) a.GainExp(amount, show);
        else a.LoseExp(amount);
    });
}

void TVyrgBaseScripter::ChangeLevel(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    const int32_t amount = Amount(line, 3);
    const bool show = Flag(line.GetParam(5));
    ForEachActor(line, [&](TVyrgPlayerItem& a) {
        if (line.GetParam(2) == 0) a.RaiseLevel(amount, show);
        else a.LowerLevel(amount);
    });
}

void TVyrgBaseScripter::ChangeStats(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    // The stat number takes parameter 3, which moves the amount pair to 4 and 5.
    const int32_t stat = line.GetParam(3), amount = Amount(line, 4);
    ForEachActor(line, [&](TVyrgPlayerItem& a) {
        if (line.GetParam(2) == 0) a.AddStatBonus(stat, amount);
        else a.SubStatBonus(stat, amount);
    });
}

void TVyrgBaseScripter::ChangeSkills(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    const int32_t skillId = Amount(line, 3);
    ForEachActor(line, [&](TVyrgPlayerItem& a) {
        if (line.GetParam(2) == 0) {
            if (!VyrSkill) throw EVyrLookupError(missing::kSkill);
            // Rejects an unknown skill before it is learned. It sits inside the loop, so an empty
            // party never reaches it, and forgetting needs no lookup.
            VyrSkill->FindByID(skillId);
            a.LearnSkill(skillId);
        } else {
            a.ForgetSkill(skillId);
        }
    });
}

void TVyrgBaseScripter::ChangeEquipment(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    const bool equip = line.GetParam(2) == 0;
    // When equipment is taken off, parameter 3 is a slot number and not an amount kind, so no item
    // id is read.
    const int32_t itemId = equip ? Amount(line, 3) : 0;
    ForEachActor(line, [&](TVyrgPlayerItem& a) {
        if (equip) {
            if (!VyrItem) throw EVyrLookupError(missing::kItem);
            const TVyrItemItem& item = VyrItem->FindByID(itemId);
            int32_t slot = item.EquipSlot();
            const TVyrItemItem* first = a.EquipmentAt(0) && VyrItem ? VyrItem->Find(a.EquipmentAt(0)) : nullptr;
            // A weapon goes to slot 1 if the actor may hold two, slot 0 is taken, slot 1 is empty
            // and neither weapon is two-handed. With a sword in slot 0, a second one-handed sword
            // lands in slot 1; a third falls back to the item's own slot.
            if (item.IsWeapon() && a.TwoWeapons && a.EquipmentAt(0) != 0 && a.EquipmentAt(1) == 0 &&
                !item.IsTwoHanded() && !(first && first->IsTwoHanded()))
                slot = 1;
            a.Equip(slot, itemId);
        } else if (line.GetParam(3) == 5) {
            for (int32_t slot = 0; slot < TVyrgPlayerItem::kSlots; ++slot) a.Unequip(slot);
        } else {
            a.Unequip(line.GetParam(3));
        }
        // Leaves the lambda, not the command: the remaining actors are still handled.
        if (!VyrgSystem || VyrgSystem->SceneId != TVyrgSystem::sceneBattle) return;
        const TVyrItemItem* second = a.EquipmentAt(1) && VyrItem ? VyrItem->Find(a.EquipmentAt(1)) : nullptr;
        // An item in slot 1 that is no weapon does not count here.
        if (a.EquipmentAt(0) != 0 || (second && second->IsWeapon())) a.LoadBattleGraphics();
    });
}

void TVyrgBaseScripter::ChangeHp(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    const int32_t amount = Amount(line, 3);
    const bool mayKill = Flag(line.GetParam(5));
    ForEachActor(line, [&](TVyrgPlayerItem& a) {
        if (line.GetParam(2) == 0) a.Heal(amount);
        else a.DamageQuiet(amount, mayKill);
    });
}

void TVyrgBaseScripter::ChangeSp(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    const int32_t amount = Amount(line, 3);
    ForEachActor(line, [&](TVyrgPlayerItem& a) {
        if (line.GetParam(2) == 0) a.GainSp(amount);
        else a.LoseSp(amount);
    });
}

void TVyrgBaseScripter::ChangeCondition(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    const int32_t conditionId = line.GetParam(3);
    ForEachActor(line, [&](TVyrgPlayerItem& a) {
        if (line.GetParam(2) == 0) a.AddCondition(conditionId);
        else a.RemoveCondition(conditionId);
    });
}

void TVyrgBaseScripter::FullHeal(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    ForEachActor(line, [](TVyrgPlayerItem& a) { a.FullRecover(); });
}

void TVyrgBaseScripter::SimulatedAttack(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    // Each quotient is cut to a whole number by itself. Power 100, defence 100 and spirit 100
    // against a battle defence of 80 and a battle spirit of 40 give 100 - 20 - 5 = 75.
    const int64_t power = line.GetParam(2), defence = line.GetParam(3), spirit = line.GetParam(4);
    const int64_t variance = line.GetParam(5);
    ForEachActor(line, [&](TVyrgPlayerItem& a) {
        // Event parameters times battle values: 64 bits, saturated at the end.
        int64_t d = std::max<int64_t>(0, power - defence * a.BattleDefense() / 400 - spirit * a.BattleSpirit() / 800);
        if (variance > 0) {
            // The spread is a tenth of the damage per point of variance. Damage 75 with variance 4
            // gives r = 30; the draw is bounded by 31, and subtracting 15 centres it on 75.
            const int64_t r = std::max<int64_t>(1, d * variance / 10);
            d = d + Random(ClampedInt(std::min<int64_t>(r + 1, std::numeric_limits<int32_t>::max()))) - r / 2;
        }
        const int32_t damage = ClampedInt(d);
        // Stores the calculated damage before it is applied, not the HP lost. With the whole party
        // as target each member overwrites the variable, and the last one's value remains.
        if (Flag(line.GetParam(6)) && VyrgSystem) VyrgSystem->SetVariable(line.GetParam(7), damage);
        a.Damage(damage, true);
    });
}

void TVyrgBaseScripter::ChangeClass(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    ForEachActor(line, [&](TVyrgPlayerItem& a) {
        a.ChangeClass(line.GetParam(2), Flag(line.GetParam(3)), line.GetParam(4), line.GetParam(5),
                      Flag(line.GetParam(6)));
    });
}

void TVyrgBaseScripter::ChangeBattleCommands(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    ForEachActor(line, [&](TVyrgPlayerItem& a) { a.EditBattleCommands(line.GetParam(2), Flag(line.GetParam(3))); });
}

void TVyrgBaseScripter::ChangeActorName(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    // The id is used directly, without a party scope, so the actor need not be a member.
    Actor(line.GetParam(0)).SetName(line.Text);
}

void TVyrgBaseScripter::ChangeActorTitle(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    Actor(line.GetParam(0)).SetTitle(line.Text);
}

void TVyrgBaseScripter::ChangeActorCharset(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    Actor(line.GetParam(0)).SetCharset(line.Text, line.GetParam(1), Flag(line.GetParam(2)));
    TVyrgHooks::CallRefreshPartyGraphic();
}

void TVyrgBaseScripter::ChangeActorFace(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    const int32_t actorId = line.GetParam(0);
    Actor(actorId).SetFace(line.Text, line.GetParam(1));
    if (!VyrgPartyInfo) return;
    // The actor keeps the new face either way; the picture is loaded only for a party position
    // that shows this actor.
    for (int32_t i = 0; i < VyrgPartyInfo->MemberCount(); ++i)
        if (VyrgPartyInfo->MemberId(i) == actorId) VyrgPartyInfo->LoadFace(i);
}

void TVyrgBaseScripter::SetCommandFactor(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    const int32_t actorId = line.GetParam(0);
    // Ids below 1 name no actor: they would read before the list.
    if (!VyrgPlayer || actorId < 1 || actorId > VyrgPlayer->Count()) return;
    TVyrgPlayerItem& a = VyrgPlayer->ItemById(actorId);
    a.FactorCommand = line.GetParam(1);
    a.CommandFactor = line.GetParam(2);
}
