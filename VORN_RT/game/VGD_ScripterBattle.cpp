// The event commands that hand control to another scene (battle, shop, inn,
// name entry, save, menu, game over, title) and the permissions and teleport
// destinations. A scene is asked for by its set-up (through the battle
// context or the scene port) and the scene id; the interpreter stops for the
// frame and the main loop runs that scene from the next one.
#include <cstdio>

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/data/VD_Ground.h"
#include "VORN_RT/data/VD_Vocabulary.h"
#include "VORN_RT/game/BattleContext.h"
#include "VORN_RT/game/ScenePort.h"
#include "VORN_RT/game/VGD_Party.h"
#include "VORN_RT/game/VGD_PartyInfo.h"
#include "VORN_RT/game/VGD_Scripter.h"
#include "VORN_RT/game/VGD_System.h"
#include "VORN_RT/game/VGD_Teleport.h"
#include "VORN_RT/media/NimbraDraw.h"
#include "VORN_RT/media/Sonvel.h"

namespace {

int32_t Var(int32_t id) { return VyrgSystem ? VyrgSystem->GetVariable(id) : 0; }

void SetScene(uint8_t id) {
    if (VyrgSystem) VyrgSystem->SceneId = id;
}

// The branch byte of the line's indent, grown into existence first.
TVyrgResultHandle ResultOf(TVyrgScriptData& frame, const TVyrEventScriptLine& line) {
    GrowBranchBytes(frame, line.Indent + 1);
    return TVyrgResultHandle::Of(frame, line.Indent);
}

// No terrain (a party off any map) has no backdrop; a missing one raises its lookup error.
std::string TerrainBackdrop(int32_t terrain) {
    return terrain >= 1 && VyrGround ? VyrGround->FindByID(terrain).Backdrop : std::string();
}

}  // namespace

void TVyrgBaseScripter::OutcomeCase(TVyrgScriptData& frame, const TVyrEventScriptLine& line, uint8_t value) {
    GrowBranchBytes(frame, line.Indent + 1);
    if (frame.BranchByte(line.Indent) == value)
        frame.SetBranchByte(line.Indent, 255);
    else
        SkipToSameIndent(frame, line);
}

void TVyrgBaseScripter::BattleVictoryCase(TVyrgScriptData& frame, const TVyrEventScriptLine& line) { OutcomeCase(frame, line, 0); }
void TVyrgBaseScripter::BattleEscapeCase(TVyrgScriptData& frame, const TVyrEventScriptLine& line) { OutcomeCase(frame, line, 1); }
void TVyrgBaseScripter::BattleDefeatCase(TVyrgScriptData& frame, const TVyrEventScriptLine& line) { OutcomeCase(frame, line, 2); }
void TVyrgBaseScripter::ShopTransactionCase(TVyrgScriptData& frame, const TVyrEventScriptLine& line) { OutcomeCase(frame, line, 0); }
void TVyrgBaseScripter::ShopNoTransactionCase(TVyrgScriptData& frame, const TVyrEventScriptLine& line) { OutcomeCase(frame, line, 1); }
void TVyrgBaseScripter::InnStayCase(TVyrgScriptData& frame, const TVyrEventScriptLine& line) { OutcomeCase(frame, line, 0); }
void TVyrgBaseScripter::InnCancelCase(TVyrgScriptData& frame, const TVyrEventScriptLine& line) { OutcomeCase(frame, line, 1); }

void TVyrgBaseScripter::StartEventBattle(TVyrgScriptData& frame, const TVyrEventScriptLine& line) {
    TVyrgBattleContext* battle = VyrgBattleContext;
    if (!battle) return;
    const int32_t condition = line.ParamCount > 6 ? line.GetParam(6) : bcNormal;
    const bool placed = line.ParamCount > 7;
    const int32_t layout = placed ? line.GetParam(7) : 1;
    const int32_t terrainParam = placed ? line.GetParam(8) : 1;
    switch (line.GetParam(0)) {
    case 0: battle->TroopId = line.GetParam(1); break;
    case 1: battle->TroopId = Var(line.GetParam(1)); break;
    default: battle->TroopId = 0; break;
    }
    switch (line.GetParam(2)) {
    case 0:
        if (VyrgSystem && !VyrgSystem->BattleBackgroundName.empty()) {
            battle->BackdropName = VyrgSystem->BattleBackgroundName;
            battle->TerrainId = VyrgSystem->BattleBackgroundNumber;
        } else {
            battle->TerrainId = VyrgParty ? VyrgParty->TerrainId() : 0;
            battle->BackdropName = TerrainBackdrop(battle->TerrainId);
        }
        break;
    case 1:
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
    battle->ResultTarget = ResultOf(frame, line);
    ScenePort().StartBattle();
    // The start may roll a condition from the terrain; an event battle keeps its own.
    battle->Condition = condition;
    EndIfEscaped = line.GetParam(3) == 1 ? 1 : 0;
}

void TVyrgBaseScripter::OpenShop(TVyrgScriptData& frame, const TVyrEventScriptLine& line) {
    if (VyrgSystem) VyrgSystem->FaceEnabled = 1;
    std::vector<int32_t> goods;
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
        answer.Write(0);
        return;
    }
    const TVyrVocabularyInn* terms = VyrVocabulary ? VyrVocabulary->GetInnTerms(line.GetParam(0)) : nullptr;
    if (VyrgSystem) VyrgSystem->FaceEnabled = 1;
    port.SetupMessageForMap();
    if (terms) {
        // The price is formatted on its own: the terms are text, never a format.
        char amount[16];
        std::snprintf(amount, sizeof amount, "%d", price);
        port.AddMessageLine("\\$" + terms->OfferBeforePrice + '\x01' + amount + VyrVocabulary->Currency +
                            terms->OfferAfterCurrency);
        if (!terms->OfferSecondLine.empty()) port.AddMessageLine(terms->OfferSecondLine);
        const bool tooPoor = VyrgPartyInfo && VyrgPartyInfo->Gold < price;
        port.AddMessageChoice((tooPoor ? "\\C[3]" : "\\C[0]") + terms->Accept);
        port.AddMessageChoice("\\C[0]" + terms->Decline);
    }
    port.SetMessageCancel(2);
    port.SetMessageResult(answer);
    port.SetInnQuestion(price, answer);
    WaitingForMessage = 1;
}

void TVyrgBaseScripter::OpenNameEntry(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    TVyrgScenePort& port = ScenePort();
    port.SetupNameEntry(line.GetParam(0), line.GetParam(1), line.GetParam(2) != 0);
    port.HideMessage();
    SetScene(TVyrgSystem::sceneName);
}

void TVyrgBaseScripter::ChangeTeleportPlaces(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    if (!VyrgTeleport) return;
    const int32_t mapId = line.GetParam(1);
    // Map 0 names the escape row, which has a command of its own.
    if (mapId < 1) return;
    if (line.GetParam(0) == 0)
        VyrgTeleport->SetEntry(mapId, line.GetParam(2), line.GetParam(3), static_cast<uint8_t>(line.GetParam(4)),
                               line.GetParam(5));
    else
        VyrgTeleport->RemoveEntry(mapId);
}

void TVyrgBaseScripter::SetEscapeTarget(TVyrgScriptData&, const TVyrEventScriptLine& line) {
    if (VyrgTeleport)
        VyrgTeleport->SetEscape(line.GetParam(0), line.GetParam(1), line.GetParam(2),
                                static_cast<uint8_t>(line.GetParam(3)), line.GetParam(4));
}

void TVyrgBaseScripter::AllowTeleport(TVyrgScriptData&, const TVyrEventScriptLine& line) {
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
    SonvelStopMusic();
    SonvelStopAllSounds();
    if (!NimbraDraw) throw ENimbraDrawReset();
    NimbraDraw->Reset();
}
