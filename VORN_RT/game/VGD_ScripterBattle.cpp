// The event commands that hand control to another scene (battle, shop, inn,
// name entry, save, menu, game over, title) and the permissions and teleport
// destinations. A scene is asked for by its set-up (through the battle
// context or the scene port) and the scene id; the interpreter stops for the
// frame and the main loop runs that scene from the next one.
//
// Then the troop's battle event pages, chosen by their triggers, and the
// commands that act on the running battle through the battle context: flight,
// the enemies' HP, SP, conditions and presence, the backdrop, the battle
// animations, the battle branch and the end of the battle.
#include <algorithm>
#include <cstdio>
#include <limits>

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/data/VD_Animation.h"
#include "VORN_RT/data/VD_Ground.h"
#include "VORN_RT/data/VD_MonGroup.h"
#include "VORN_RT/data/VD_Vocabulary.h"
#include "VORN_RT/game/BattleContext.h"
#include "VORN_RT/game/ScenePort.h"
#include "VORN_RT/game/VGD_Monster.h"
#include "VORN_RT/game/VGD_Party.h"
#include "VORN_RT/game/VGD_PartyInfo.h"
#include "VORN_RT/game/VGD_Player.h"
#include "VORN_RT/game/VGD_Scripter.h"
#include "VORN_RT/game/VGD_System.h"
#include "VORN_RT/game/VGD_Teleport.h"
#include "VORN_RT/media/NimbraDraw.h"
#include "VORN_RT/media/Sonvel.h"
#include "VORN_RT/data/LookupMessages.h"

namespace {

int32_t Var(int32_t id) { return VyrgSystem ? VyrgSystem->GetVariable(id) : 0; }

// Handlers that prepare a scene do so first and write the id last.
void SetScene(uint8_t id) {
    if (VyrgSystem) VyrgSystem->SceneId = id;
}

// The branch byte of the line's indent, grown into existence first.
TVyrgResultHandle ResultOf(TVyrgScriptData& frame, const TVyrEventScriptLine& line) {
    GrowBranchBytes(frame, line.Indent + 1);
    // Indent 2 needs three bytes, for levels 0 to 2. The handle names the byte, so a scene that
    // ends after this command has returned can still write its outcome there.
    return TVyrgResultHandle::Of(frame, line.Indent);
}

// No terrain (a party off any map) has no backdrop; a missing one raises its lookup error.
std::string TerrainBackdrop(int32_t terrain) {
    return terrain >= 1 && VyrGround ? VyrGround->FindByID(terrain).Backdrop : std::string();
}

}  // namespace

void TVyrgBaseScripter::OutcomeCase(TVyrgScriptData& frame, const TVyrEventScriptLine& line, uint8_t value) {
    GrowBranchBytes(frame, line.Indent + 1);
    // The cases of one command stand one after another at the same indent, and a match overwrites
    // the byte with 255 so that no later case fits. After an outcome of 1, the victory case sees 1
    // instead of 0 and skips its block, the escape case matches and stores 255, and the defeat
    // case compares 255 with 2 and skips.
    if (frame.BranchByte(line.Indent) == value)
        frame.SetBranchByte(line.Indent, 255);
    else
        SkipToSameIndent(frame, line);
}

// These three read the byte that StartEventBattle gave the battle as its result target, so their
// numbers must agree with what is written there.
void TVyrgBaseScripter::BattleVictoryCase(TVyrgScriptData& frame, const TVyrEventScriptLine& line) { OutcomeCase(frame, line, 0); }
void TVyrgBaseScripter::BattleEscapeCase(TVyrgScriptData& frame, const TVyrEventScriptLine& line) { OutcomeCase(frame, line, 1); }
void TVyrgBaseScripter::BattleDefeatCase(TVyrgScriptData& frame, const TVyrEventScriptLine& line) { OutcomeCase(frame, line, 2); }
// The shop cases read the byte whose handle OpenShop passes to the shop's set-up.
void TVyrgBaseScripter::ShopTransactionCase(TVyrgScriptData& frame, const TVyrEventScriptLine& line) { OutcomeCase(frame, line, 0); }
void TVyrgBaseScripter::ShopNoTransactionCase(TVyrgScriptData& frame, const TVyrEventScriptLine& line) { OutcomeCase(frame, line, 1); }
// A free inn writes 0 itself, so its event continues in this case without a question.
void TVyrgBaseScripter::InnStayCase(TVyrgScriptData& frame, const TVyrEventScriptLine& line) { OutcomeCase(frame, line, 0); }
void TVyrgBaseScripter::InnCancelCase(TVyrgScriptData& frame, const TVyrEventScriptLine& line) { OutcomeCase(frame, line, 1); }

void TVyrgBaseScripter::StartEventBattle(TVyrgScriptData& frame, const TVyrEventScriptLine& line) {
    TVyrgBattleContext* battle = VyrgBattleContext;
    if (!battle) return;
    // The later parameters are optional. A line with seven of them brings its own condition but
    // still gets layout 1 and terrain 1; a line with six also fights under the normal condition.
    const int32_t condition = line.ParamCount > 6 ? line.GetParam(6) : bcNormal;
    const bool placed = line.ParamCount > 7;
    const int32_t layout = placed ? line.GetParam(7) : 1;
    const int32_t terrainParam = placed ? line.GetParam(8) : 1;
    switch (line.GetParam(0)) {
    case 0: battle->TroopId = line.GetParam(1); break;
    case 1: battle->TroopId = Var(line.GetParam(1)); break;
    default: battle->TroopId = 0; break;
    }
    // The backdrop comes from one of three sources: 0 the present surroundings, 1 a name in the
    // line's text, 2 a terrain id in the line. Other values leave the context's backdrop as it
    // was.
    switch (line.GetParam(2)) {
    case 0:
        // A background set in the system goes before the terrain under the party. Without a party
        // the terrain is 0 and the name stays empty.
        if (VyrgSystem && !VyrgSystem->BattleBackgroundName.empty()) {
            battle->BackdropName = VyrgSystem->BattleBackgroundName;
            battle->TerrainId = VyrgSystem->BattleBackgroundNumber;
        } else {
            battle->TerrainId = VyrgParty ? VyrgParty->TerrainId() : 0;
            battle->BackdropName = TerrainBackdrop(battle->TerrainId);
        }
        break;
    case 1:
        // A backdrop given by name belongs to no terrain, so the terrain id is cleared and the
        // line supplies the formation.
        battle->BackdropName = line.Text;
        battle->FormationMode = layout;
        battle->TerrainId = 0;
        break;
    case 2:
        battle->TerrainId = terrainParam;
        battle->BackdropName = TerrainBackdrop(terrainParam);
        break;
    default: break;
    }
    battle->EscapeAllowed = line.GetParam(3) > 0;
    battle->DefeatContinues = line.GetParam(4) > 0;
    battle->FirstStrike = line.GetParam(5) != 0;
    battle->EventBattle = 1;
    battle->Condition = condition;
    // The handle goes in before the start, along with the other settings, because StartBattle
    // receives no arguments and has to find them in the context.
    battle->ResultTarget = ResultOf(frame, line);
    ScenePort().StartBattle();
    // The start may roll a condition from the terrain; an event battle keeps its own.
    battle->Condition = condition;
    // Parameter 3 carries two answers: 0 forbids flight, 1 allows it and sets this mark, and 2
    // allows it without the mark.
    EndIfEscaped = line.GetParam(3) == 1 ? 1 : 0;
}

void TVyrgBaseScripter::OpenShop(TVyrgScriptData& frame, const TVyrEventScriptLine& line) {
    if (VyrgSystem) VyrgSystem->FaceEnabled = 1;
    std::vector<int32_t> goods;
    // The goods are the open end of the line, from parameter 4 on. A line with seven parameters
    // offers three, and one with four or fewer gives an empty list.
    for (int32_t i = 4; i < line.ParamCount; ++i) goods.push_back(line.GetParam(i));
    TVyrgScenePort& port = ScenePort();
    port.SetupShop(line.GetParam(0), line.GetParam(1), ResultOf(frame, line), std::move(goods));
    port.HideMessage();
    SetScene(TVyrgSystem::sceneShop);
}

void TVyrgBaseScripter::OpenInn(TVyrgScriptData& frame, const TVyrEventScriptLine& line) {
    TVyrgScenePort& port = ScenePort();
    const int32_t price = line.GetParam(1);
    const TVyrgResultHandle answer = ResultOf(frame, line);
    if (price == 0) {
        // A free inn asks nothing: the interpreter's inn step rests the party.
        port.SetInnQuestion(0, answer);
        // The answer is already known, so it is written at once and the stay case will match. No
        // message is set up and the interpreter does not wait for one.
        answer.Write(0);
        return;
    }
    const TVyrVocabularyInn* terms = VyrVocabulary ? VyrVocabulary->GetInnTerms(line.GetParam(0)) : nullptr;
    if (VyrgSystem) VyrgSystem->FaceEnabled = 1;
    port.SetupMessageForMap();
    if (terms) {
        // The price is formatted on its own: the terms are text, never a format.
        char amount[16];
        // The longest 32-bit number has 11 characters with its sign, so 16 bytes hold it together
        // with the closing zero.
        std::snprintf(amount, sizeof amount, "%d", price);
        port.AddMessageLine("\\$" + terms->OfferBeforePrice + '\x01' + amount + VyrVocabulary->Currency +
                            terms->OfferAfterCurrency);
        if (!terms->OfferSecondLine.empty()) port.AddMessageLine(terms->OfferSecondLine);
        // Lack of gold changes the colour code of the first choice but does not remove it. With 50
        // gold and a price of 80 the line begins with \C[3] instead of \C[0].
        const bool tooPoor = VyrgPartyInfo && VyrgPartyInfo->Gold < price;
        port.AddMessageChoice((tooPoor ? "\\C[3]" : "\\C[0]") + terms->Accept);
        port.AddMessageChoice("\\C[0]" + terms->Decline);
    }
    port.SetMessageCancel(2);
    // The message and the inn question share one handle, so both refer to the branch byte that the
    // stay and cancel cases read.
    port.SetMessageResult(answer);
    port.SetInnQuestion(price, answer);
    WaitingForMessage = 1;
}

void TVyrgBaseScripter::OpenNameEntry(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    TVyrgScenePort& port = ScenePort();
    // Here any non-zero third parameter counts as set, not just a non-zero low byte.
    port.SetupNameEntry(line.GetParam(0), line.GetParam(1), line.GetParam(2) != 0);
    port.HideMessage();
    SetScene(TVyrgSystem::sceneName);
}

void TVyrgBaseScripter::ChangeTeleportPlaces(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    if (!VyrgTeleport) return;
    const int32_t mapId = line.GetParam(1);
    // Map 0 names the escape row, which has a command of its own.
    if (mapId < 1) return;
    // Operation 0 stores the destination under its map id; other values remove the entry for that
    // map, and the remaining parameters are then not read.
    if (line.GetParam(0) == 0)
        VyrgTeleport->SetEntry(mapId, line.GetParam(2), line.GetParam(3), static_cast<uint8_t>(line.GetParam(4)),
                               line.GetParam(5));
    else
        VyrgTeleport->RemoveEntry(mapId);
}

void TVyrgBaseScripter::SetEscapeTarget(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    // There is a single escape target and no operation to choose, so the map id is parameter 0 and
    // the other values sit one place earlier than in the teleport command.
    if (VyrgTeleport)
        VyrgTeleport->SetEscape(line.GetParam(0), line.GetParam(1), line.GetParam(2),
                                static_cast<uint8_t>(line.GetParam(3)), line.GetParam(4));
}

void TVyrgBaseScripter::AllowTeleport(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    // The permission is kept as a byte: 256 would be stored as 0. The three commands below cut
    // their value in the same way.
    if (VyrgSystem) VyrgSystem->TeleportAllowed = static_cast<uint8_t>(line.GetParam(0));
}
void TVyrgBaseScripter::AllowEscape(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    if (VyrgSystem) VyrgSystem->EscapeAllowed = static_cast<uint8_t>(line.GetParam(0));
}
void TVyrgBaseScripter::AllowSave(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    if (VyrgSystem) VyrgSystem->SaveAllowed = static_cast<uint8_t>(line.GetParam(0));
}
void TVyrgBaseScripter::AllowMenu(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    if (VyrgSystem) VyrgSystem->MenuAllowed = static_cast<uint8_t>(line.GetParam(0));
}

void TVyrgBaseScripter::OpenSaveScene(TVyrgScriptData&, const TVyrEventScriptLine&) {
    // The save permission is not asked here, nor the menu permission in OpenMenu: an event opens
    // these scenes regardless of them.
    ScenePort().SetupSaveFromMap();
    SetScene(TVyrgSystem::sceneSaveFile);
}

void TVyrgBaseScripter::OpenMenu(TVyrgScriptData&, const TVyrEventScriptLine&) { SetScene(TVyrgSystem::sceneMenu); }

void TVyrgBaseScripter::GameOver(TVyrgScriptData&, const TVyrEventScriptLine&) {
    if (VyrgSystem) VyrgSystem->PlayMusic(VyrgSystem->GameOverMusic(), false);
    ScenePort().FadeOutScene(3.0);
    SetScene(TVyrgSystem::sceneGameOver);
}

void TVyrgBaseScripter::ReturnToTitle(TVyrgScriptData&, const TVyrEventScriptLine&) {
    // Sound is stopped first, since nothing after a thrown reset would run. Without a drawing
    // object this handler throws the reset exception itself.
    SonvelStopMusic();
    SonvelStopAllSounds();
    if (!NimbraDraw) throw ENimbraDrawReset();
    NimbraDraw->Reset();
}

// ---- the troop's battle event pages ---------------------------------------------

namespace {
bool Flag(int32_t value) { return (value & 0xFF) != 0; }

// The index is a place in the troop, not an id from the monster table.
TVyrgMonsterItem& Enemy(int32_t index) {
    if (!VyrgMonster) throw EVyrLookupError(missing::kMonster);
    return VyrgMonster->ItemByIndex(index);
}

TVyrgPlayerItem& Hero(int32_t id) {
    if (!VyrgPlayer) throw EVyrLookupError(missing::kHero);
    return VyrgPlayer->ItemById(id);
}

// Hp x 100 div the maximum; a battler without any maximum HP is at 0.
int32_t HpPercent(const TVyrgUnitItem& battler) {
    const int32_t max = battler.MaxHp();
    if (max == 0) return 0;
    // The product is formed in 64 bits and the quotient is cut: 45 of 60 HP gives 75, while 1 of
    // 300 gives 0, so a living battler can read as 0 percent.
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{battler.Hp} * 100 / max, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

bool Within(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

// What each trigger needs: before an action one of the turn and command
// bits, after an action one of the state bits.
constexpr uint16_t kActionBits = (1u << 3) | (1u << 7) | (1u << 8) | (1u << 9);
// The two masks share no bit and together cover bits 0 to 9, the ones TriggerBitHolds knows.
constexpr uint16_t kStateBits = (1u << 0) | (1u << 1) | (1u << 2) | (1u << 4) | (1u << 5) | (1u << 6);

// One condition of the page's trigger; only set bits are asked for. A named
// enemy or hero that does not exist raises its lookup error.
bool TriggerBitHolds(const TVyrBattleEventTrigger& t, int32_t bit, const TVyrgUnitItem* battler) {
    switch (bit) {
    case 0: return VyrgSystem && VyrgSystem->GetSwitch(t.SwitchA) != 0;
    case 1: return VyrgSystem && VyrgSystem->GetSwitch(t.SwitchB) != 0;
    // Without a system object the variable reads as 0, so this still holds for a minimum of 0 or
    // less.
    case 2: return Var(t.Variable) >= t.VariableMinimum;
    case 3: return VyrgPartyInfo && VyrgPartyInfo->IsTurn(t.TurnA, t.TurnB);
    case 4: {
        const int32_t exhaustion = VyrgPartyInfo ? VyrgPartyInfo->Exhaustion() : 0;
        return Within(exhaustion, t.ExhaustionMinimum, t.ExhaustionMaximum);
    }
    case 5:
        // A troop without enemies has none to compare with.
        if (!battler || !VyrgMonster || VyrgMonster->Count() == 0) return false;
        return Within(HpPercent(Enemy(t.Monster)), t.MonsterHpMinimum, t.MonsterHpMaximum);
    case 6: {
        if (!battler) return false;
        // The hero is looked up before the membership test, so an unknown id raises its error,
        // while a known hero outside the party merely fails the condition.
        const TVyrgPlayerItem& hero = Hero(t.Hero);
        return VyrgPartyInfo && VyrgPartyInfo->HasMember(t.Hero) &&
               Within(HpPercent(hero), t.HeroHpMinimum, t.HeroHpMaximum);
    }
    case 7: {
        const TVyrgMonsterItem& enemy = Enemy(t.MonsterTurnMonster);
        // With a battler given, it must be this very enemy, compared by address. Without one the
        // turn count alone decides.
        return enemy.TurnMatches(t.MonsterTurnA, t.MonsterTurnB) && (!battler || battler == &enemy);
    }
    case 8: {
        const TVyrgPlayerItem& hero = Hero(t.HeroTurnHero);
        return hero.TurnMatches(t.HeroTurnA, t.HeroTurnB) && (!battler || battler == &hero);
    }
    case 9: {
        if (!battler) return false;
        const TVyrgPlayerItem& hero = Hero(t.CommandHero);
        // A command belongs to the battler who has just acted, so unlike the turn checks this one
        // cannot hold without a battler.
        return battler == &hero && hero.LastCommand == t.Command;
    }
    default: return false;
    }
}

bool PageHolds(const TVyrBattleEventTrigger& t, int32_t trigger, const TVyrgUnitItem* battler) {
    if (t.Flags == 0) return false;  // a page without any condition never runs in battle
    // The masks only decide whether a page is considered; afterwards every set bit must hold,
    // whichever group it is in. A page with just a switch (bit 0) is passed over for trigger 1 but
    // considered for trigger 2. With a turn condition (bit 3) added it is considered for both.
    if (trigger == 1 && (t.Flags & kActionBits) == 0) return false;
    if (trigger == 2 && (t.Flags & kStateBits) == 0) return false;
    // The order only decides which lookup error comes first.
    static constexpr int32_t kActionFirst[] = {3, 7, 8, 9, 0, 1, 2, 4, 5, 6};
    static constexpr int32_t kStateFirst[] = {0, 1, 2, 4, 5, 6, 3, 7, 8, 9};
    // The first failing condition ends the check, so lookups for the later bits are not made.
    for (int32_t bit : trigger == 2 ? kStateFirst : kActionFirst)
        if (t.HasFlag(bit) && !TriggerBitHolds(t, bit, battler)) return false;
    return true;
}

}  // namespace

bool TVyrgBattleScripter::StartTriggeredPage(int32_t troopId, int32_t trigger, TVyrgUnitItem* battler) {
    if (!VyrMonGroup) throw EVyrLookupError(missing::kMonsterGroup);
    const TVyrMonGroupItem& troop = VyrMonGroup->FindByID(troopId);
    // The list holds the pages in ascending id order, whatever ids they have.
    for (int32_t i = 0; i < troop.Pages.Count(); ++i) {
        const TVyrBattleEventPageItem& page = *troop.Pages.ItemAt(i);
        // A page already in PageRun is passed over, so a repeated call moves on to the next page
        // that holds. Each call starts one page at most.
        if (PageRun.count(page.Id) != 0 || !PageHolds(page.Trigger, trigger, battler)) continue;
        PushList(page.Commands, 0);
        // Marked after the push, so a page whose commands could not be pushed is not counted as
        // run.
        PageRun.insert(page.Id);
        return true;
    }
    return false;
}

// ---- commands on the running battle --------------------------------------------

void TVyrgBaseScripter::ForceFlee(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    TVyrgBattleContext* battle = VyrgBattleContext;
    // A battle that forbids flight ignores all three forms of this command, the enemies' flight
    // included.
    if (!battle || !battle->EscapeAllowed) return;
    // Lines with fewer than three parameters have no such flag, and the formation then does not
    // stop the flight in the first two forms.
    const bool notSurrounded = line.ParamCount >= 3 && Flag(line.GetParam(2));
    switch (line.GetParam(0)) {
    case 0: {
        if (battle->Condition == bcPincer && notSurrounded) return;
        battle->EscapeRate = 100;
        battle->EnemiesMayAct = 0;
        if (!VyrgPartyInfo) return;
        const int32_t count = VyrgPartyInfo->MemberCount();
        // Incapacitated members are passed over and empty positions skipped; the rest escape one
        // by one.
        for (int32_t i = 0; i < count; ++i)
            if (TVyrgPlayerItem* member = VyrgPartyInfo->GetMember(i); member && !member->IsIncapacitated())
                battle->UnitEscape(*member);
        return;
    }
    case 1: {
        if (battle->Condition == bcSurround && notSurrounded) return;
        battle->EscapeRate = 100;
        const int32_t count = VyrgMonster ? VyrgMonster->Count() : 0;
        for (int32_t i = 0; i < count; ++i)
            if (TVyrgMonsterItem* enemy = VyrgMonster->ItemAt(i); enemy && enemy->IsAlive()) battle->UnitEscape(*enemy);
        return;
    }
    case 2: {
        // For a single enemy the surround formation blocks flight whatever the flag says, unlike
        // the form for the whole troop.
        if (battle->Condition == bcSurround) return;
        battle->EscapeRate = 100;
        TVyrgMonsterItem& enemy = Enemy(line.GetParam(1));
        if (enemy.IsAlive()) battle->UnitEscape(enemy);
        return;
    }
    default: return;
    }
}

void TVyrgBaseScripter::ChangeEnemyHp(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    TVyrgMonsterItem& enemy = Enemy(line.GetParam(0));
    // Noted before the change, so that the end can tell a fresh defeat from an enemy that was
    // already at 0.
    const bool wasAlive = enemy.Hp > 0;
    const int32_t operand = line.GetParam(3);
    int32_t amount = 0;
    switch (line.GetParam(2)) {
    case 0: amount = operand; break;
    case 1: amount = Var(operand); break;
    case 2: {
        // In 64 bits: a large percent of a large HP would overflow 32.
        const int64_t part = int64_t{operand} * enemy.Hp / 100;
        // The percentage is of the present HP, not the maximum, and comes to at least 1. For 250
        // HP, 30 percent is 75; for 40 HP, 1 percent would be cut to 0 and is raised to 1.
        amount = std::max<int32_t>(1, static_cast<int32_t>(std::clamp<int64_t>(
                                          part, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max())));
        break;
    }
    default: break;
    }
    switch (line.GetParam(1)) {
    case 0: enemy.Heal(amount); break;
    case 1: enemy.DamageQuiet(amount, Flag(line.GetParam(4))); break;
    default: break;
    }
    // Sound and fade belong to the step from above 0 to exactly 0, so another hit on a defeated
    // enemy does not repeat them.
    if (wasAlive && enemy.Hp == 0) {
        if (VyrgSystem) VyrgSystem->PlaySound(VyrgSystem->EnemyDefeatedSound());
        enemy.StartDeathFade();
    }
}

void TVyrgBaseScripter::ChangeEnemySp(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    TVyrgMonsterItem& enemy = Enemy(line.GetParam(0));
    // An unknown kind leaves the amount at 0, and there is no percentage form as there is for HP.
    int32_t amount = 0;
    switch (line.GetParam(2)) {
    case 0: amount = line.GetParam(3); break;
    case 1: amount = Var(line.GetParam(3)); break;
    default: break;
    }
    switch (line.GetParam(1)) {
    case 0: enemy.GainSp(amount); break;
    case 1: enemy.LoseSp(amount); break;
    default: break;
    }
}

void TVyrgBaseScripter::ChangeEnemyCondition(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    TVyrgMonsterItem& enemy = Enemy(line.GetParam(0));
    switch (line.GetParam(1)) {
    case 0: enemy.AddCondition(line.GetParam(2)); break;
    case 1: enemy.RemoveCondition(line.GetParam(2)); break;
    default: break;
    }
}

void TVyrgBaseScripter::RevealEnemy(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    // Presence alone changes; HP, SP and conditions stay as they were.
    Enemy(line.GetParam(0)).Present = true;
}

void TVyrgBaseScripter::ChangeBackdrop(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    TVyrgBattleContext* battle = VyrgBattleContext;
    if (!battle) return;
    battle->BackdropName = line.Text;
    // The new backdrop is given by name, so the old terrain id must not remain beside it. Both are
    // set before the loading call, which takes no arguments.
    battle->TerrainId = 0;
    battle->LoadBackdrop();
}

void TVyrgBaseScripter::ShowBattleAnimation(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    const int32_t animId = line.GetParam(0);
    const int32_t target = line.GetParam(1);
    // The party is the target only if the line has at least five parameters and parameter 3 is not
    // 0. Otherwise the animation plays on the troop.
    if (line.ParamCount < 5 || line.GetParam(3) == 0) {
        if (!VyrgMonster) return;
        // The animation's target indexes the troop when it is played and drawn.
        if (target >= VyrgMonster->Count()) return;
        VyrgMonster->StartAnimation(animId, false, target < 0 ? -1 : target);
    } else {
        if (!VyrgPlayer) return;
        if (target < 0) {
            VyrgPlayer->StartAnimation(animId, false, -1);
        } else {
            // For the party the target is an actor id, but the player takes a position. In a party
            // of actors 3 and 8, target 8 becomes position 1.
            int32_t position = -1;
            const int32_t count = VyrgPartyInfo ? VyrgPartyInfo->MemberCount() : 0;
            for (int32_t i = 0; i < count; ++i)
                if (const TVyrgPlayerItem* member = VyrgPartyInfo->GetMember(i); member && member->Id == target)
                    position = i;
            // An actor outside the party starts no animation, and returning here also skips the
            // wait below.
            if (position < 0) return;
            VyrgPlayer->StartAnimation(animId, false, position);
        }
    }
    if (Flag(line.GetParam(2))) {
        if (!VyrAnimation) throw EVyrLookupError(missing::kAnimation);
        // Waits two frames for each animation frame, so 20 frames give 40, capped at the 32-bit
        // limit.
        WaitFrames = static_cast<int32_t>(std::min<int64_t>(int64_t{VyrAnimation->FindByID(animId).FrameCount()} * 2,
                                                            std::numeric_limits<int32_t>::max()));
    }
}

void TVyrgBaseScripter::BattleBranch(TVyrgScriptData& frame, const TVyrEventScriptLine& line) {
    const int32_t p1 = line.GetParam(1);
    // Outside the battle interpreter this is null even if a context exists, and the conditions on
    // enemies, targets and last commands are then false.
    const TVyrgBattleContext* battle = Kind() == skBattle ? VyrgBattleContext : nullptr;
    bool holds = false;
    switch (line.GetParam(0)) {
    // A switch or a variable, read as the conditional branch reads them.
    case 0: case 1: holds = ConditionHolds(frame, line); break;
    case 2: holds = Hero(p1).CanBeCommanded(); break;
    // The context is tested first, so an enemy index is looked up only in battle. The hero
    // condition above has no such guard.
    case 3: holds = battle && Enemy(p1).CanBeCommanded(); break;
    case 4:
        holds = battle && (battle->LastTargetKind == 3 || battle->LastTargetKind == 4) && battle->LastTargetIndex == p1;
        break;
    case 5: holds = battle && battle->LastActorId == p1 && Hero(p1).LastCommand == line.GetParam(2); break;
    default: break;
    }
    // The branch byte must exist before TakeBranch notes the result at this indent. An unknown
    // condition kind counts as not met.
    GrowBranchBytes(frame, line.Indent + 1);
    TakeBranch(frame, line, holds);
}

void TVyrgBaseScripter::BattleBranchElse(TVyrgScriptData& frame, const TVyrEventScriptLine& line) {
    // Grown here as well, since the line may be reached in a frame whose bytes do not yet extend
    // to this indent.
    GrowBranchBytes(frame, line.Indent + 1);
    ElseCase(frame, line);
}

void TVyrgBaseScripter::EndBattle(TVyrgScriptData&, const TVyrEventScriptLine&) {
    // Without a battle context the command has no effect.
    if (VyrgBattleContext) VyrgBattleContext->Abort();
}
