#include "VORN_RT/scenes/VS_Battle.h"

#include <algorithm>
#include <cmath>

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/data/VD_Animation.h"
#include "VORN_RT/data/VD_Ground.h"
#include "VORN_RT/game/VGD_BattlerGraphic.h"
#include "VORN_RT/game/VGD_Monster.h"
#include "VORN_RT/game/VGD_PartyInfo.h"
#include "VORN_RT/game/VGD_Player.h"
#include "VORN_RT/game/VGD_Screen.h"
#include "VORN_RT/game/VGD_Scripter.h"
#include "VORN_RT/game/VGD_System.h"
#include "VORN_RT/media/NimbraFolders.h"

TVyrBattleScene* VyrBattleScene = nullptr;

namespace {

const TVyrGroundItem* Terrain(int32_t id) { return id >= 1 && VyrGround ? &VyrGround->FindByID(id) : nullptr; }

int32_t PartySize() { return VyrgPartyInfo ? VyrgPartyInfo->MemberCount() : 0; }

}  // namespace

bool TVyrBattleScene::CompareOrder(const TOrder& a, const TOrder& b) {
    if (a.Key != b.Key) return a.Key < b.Key;
    return a.Index > b.Index;
}

TVyrBattleScene::TVyrBattleScene() {
    BackdropSheet.AutoSize = true;
    TVyrBattleScene::Reset();
}

void TVyrBattleScene::Reset() {
    TVyrScene::Reset();
    Started = false;
    BackdropSheet.FreePixels();
    EscapeRate = 0;
    EndState = 0;
    AutoBattle = false;
    LastTargetKind = 0;
    LastTargetIndex = -1;
    LastActorId = 0;
    EnemiesMayAct = 1;
    if (VyrgPlayer) VyrgPlayer->StopAnimation();
    if (VyrgMonster) VyrgMonster->Reset();
    if (VyrgBattleScripter) VyrgBattleScripter->Clear();
    BackLayer.Clear();
    FrontLayer.Clear();
}

void TVyrBattleScene::Update() {
    try {
        if (!Started) StartBattle();
        CommonTick();
    } catch (const EVyrBattleEnd&) {
        // The battle is over; the frame loop runs the scene it handed over to.
    }
}

void TVyrBattleScene::StartBattle() {
    Reset();
    Started = true;
    LoadBackdrop();
    if (Condition == bcBackAttack || Condition == bcPincer) FirstStrike = false;
    if (VyrgMonster) VyrgMonster->SetupTroop(TroopId);
    if (VyrgPlayer) VyrgPlayer->BattleSetup();
    if (VyrgPartyInfo) VyrgPartyInfo->ResetTurns();
    if (VyrgPlayer) VyrgPlayer->ResetTurnCounters();
    if (VyrgMonster) VyrgMonster->ResetTurnCounters();
    if (VyrgScreen) VyrgScreen->Flash(0, 0, 0, 0, 0, 0);
    const int32_t enemies = std::max(VyrgMonster ? VyrgMonster->AverageAgility() : 1, 1);
    const int32_t party = std::max(VyrgPartyInfo ? VyrgPartyInfo->AverageAgility() : 1, 1);
    const double ratio = std::nearbyint(100.0 * enemies / party);
    EscapeRate = static_cast<int32_t>(std::clamp(150.0 - ratio, 0.0, 100.0));
    if (VyrgSystem) ShowScreen(VyrgSystem->GetTransition(TVyrgSystem::tsBattleStartShow));
    if (VyrgPlayer) VyrgPlayer->RefreshSides();
    if (VyrgMonster) VyrgMonster->RefreshSides();
}

void TVyrBattleScene::CommonTick() {
    if (VyrgScreen) VyrgScreen->Update();
    if (VyrgPlayer) VyrgPlayer->UpdateBattle();
    if (VyrgMonster) VyrgMonster->UpdateBattle();
}

bool TVyrBattleScene::FrameStyle() const {
    const TVyrGroundItem* terrain = Terrain(TerrainId);
    return terrain && terrain->BackdropMode == 1;
}

void TVyrBattleScene::LoadBackdrop() {
    if (const TVyrGroundItem* terrain = Terrain(TerrainId); terrain && terrain->BackdropMode == 1) {
        BackLayer.SetUp(terrain->Layer1Image, true, terrain->Layer1ScrollX, terrain->Layer1ScrollY,
                        terrain->Layer1SpeedX != 0, terrain->Layer1SpeedY != 0, false, false, false, false,
                        terrain->Layer1SpeedX, terrain->Layer1SpeedY, 320, 240);
        BackLayer.LoadFrame(terrain->Layer1Image);
        if (terrain->Layer2Shown) {
            FrontLayer.SetUp(terrain->Layer2Image, true, terrain->Layer2ScrollX, terrain->Layer2ScrollY,
                             terrain->Layer2SpeedX != 0, terrain->Layer2SpeedY != 0, false, false, false, false,
                             terrain->Layer2SpeedX, terrain->Layer2SpeedY, 320, 240);
            FrontLayer.LoadFrame(terrain->Layer2Image);
        }
        return;
    }
    BackdropSheet.Transparent = true;
    BackdropSheet.FreePixels();
    if (BackdropName.empty()) return;
    TBitmap bitmap;
    LoadImageFile(bitmap, FindAssetFile(BackdropName, "Backdrop", ImageExtensions));
    BackdropSheet.LoadFromBitmap(bitmap, {0, 0});
}

std::vector<TVyrBattleScene::TOrder> TVyrBattleScene::DrawOrder() const {
    std::vector<TOrder> order;
    if (VyrgMonster)
        for (int32_t i = 0; i < VyrgMonster->Count(); ++i)
            if (const TVyrgMonsterItem* enemy = VyrgMonster->ItemAt(i); enemy->IsShown())
                order.push_back({0, i, enemy->DrawOrderKey()});
    for (int32_t i = 0; i < PartySize(); ++i)
        if (const TVyrgPlayerItem* member = VyrgPartyInfo->GetMember(i)) order.push_back({1, member->Id, member->FootY()});
    std::stable_sort(order.begin(), order.end(), CompareOrder);
    return order;
}

void TVyrBattleScene::DrawBackground(TNimbraBoard& board) {
    const int32_t sx = ScreenShakeX(), sy = ScreenShakeY();
    if (!FrameStyle()) {
        board.DrawSheet(sx, sy, BackdropSheet, Bounds(0, 0, std::min(320, BackdropSheet.Width()), BackdropSheet.Height()));
        return;
    }
    const bool front = Terrain(TerrainId)->Layer2Shown != 0;
    const int32_t ox = sx % 16, oy = sy % 16;
    for (int32_t row = -1; row <= 15; ++row)
        for (int32_t column = -1; column <= 20; ++column) {
            const int32_t x = 16 * column - ox, y = 16 * row - oy;
            BackLayer.Draw(board, x, y, sx, sy);
            if (front) FrontLayer.Draw(board, x, y, sx, sy);
        }
}

void TVyrBattleScene::DrawAnimations(TNimbraBoard& board, const std::vector<TOrder>& order) {
    auto wholeScreen = [](int32_t animId) {
        const TVyrAnimationItem* row = animId > 0 && VyrAnimation ? VyrAnimation->Find(animId) : nullptr;
        return row && row->Scope == 1;
    };
    if (TVyrgMonster* troop = VyrgMonster; troop && troop->AnimPlaying && troop->AnimId > 0 && troop->AnimTarget >= -1) {
        const int32_t cell = troop->AnimCounter / 2;
        if (wholeScreen(troop->AnimId)) {
            troop->AnimGraphic.DrawFrame(board, 160, 80, cell, AnimationIsLarge(troop->AnimId));
        } else if (troop->AnimTarget >= 0) {
            if (TVyrgMonsterItem* enemy = troop->ItemAt(troop->AnimTarget))
                enemy->DrawAnimationOnEnemy(board, troop->AnimGraphic, troop->AnimId, cell);
        } else {
            for (const TOrder& o : order)
                if (o.Kind == 0) troop->ItemAt(o.Index)->DrawAnimationOnEnemy(board, troop->AnimGraphic, troop->AnimId, cell);
        }
    }
    if (TVyrgPlayer* party = VyrgPlayer; party && party->AnimPlaying && party->AnimId > 0 && party->AnimTarget >= -1) {
        const int32_t cell = party->AnimCounter / 2;
        if (wholeScreen(party->AnimId)) {
            party->AnimGraphic.DrawFrame(board, 160, 80, cell, AnimationIsLarge(party->AnimId));
        } else if (party->AnimTarget >= 0) {
            if (TVyrgPlayerItem* member = VyrgPartyInfo ? VyrgPartyInfo->GetMember(party->AnimTarget) : nullptr)
                member->DrawAnimationOnActor(board, party->AnimGraphic, party->AnimId, cell);
        } else {
            for (const TOrder& o : order)
                if (o.Kind == 1) party->ItemById(o.Index).DrawAnimationOnActor(board, party->AnimGraphic, party->AnimId, cell);
        }
    }
}

void TVyrBattleScene::Draw() {
    TNimbraBoard& board = Screen();
    board.Clear();
    if (VyrgScreen)
        for (TNimbraSheet* sheet : {&BackdropSheet, &BackLayer.Sheet, &FrontLayer.Sheet})
            VyrgScreen->ApplyToneAndFlash(*sheet);
    DrawBackground(board);
    const std::vector<TOrder> order = DrawOrder();
    for (const TOrder& o : order) {
        if (o.Kind == 0)
            VyrgMonster->ItemAt(o.Index)->DrawBattler(board);
        else
            VyrgPlayer->ItemById(o.Index).DrawBattler(board);
    }
    DrawAnimations(board, order);
    for (const TOrder& o : order) {
        TVyrgUnitItem& battler =
            o.Kind == 0 ? static_cast<TVyrgUnitItem&>(*VyrgMonster->ItemAt(o.Index)) : VyrgPlayer->ItemById(o.Index);
        battler.DrawPopup(board, 0, ScreenShakeY());
    }
}
