/*
 * Runs the map scene's frame as two halves: Advance moves the world on, and Draw paints the result
 * from lists it rebuilds each time. A teleport is only noted by RequestTeleport and carried out
 * later by ExecuteTeleport, normally near the end of the same Advance, once the walkers and the
 * map interpreter have had their step. The battle start, the inn rest and the game over run to
 * their end inside one call, stepping frames or fades themselves. The message window's methods at
 * the end forward to the scenes, so a window can ask for these without holding a scene.
 */
#include "VORN_RT/scenes/VS_Field.h"

#include <algorithm>

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/data/RunFlags.h"
#include "VORN_RT/data/VD_ChipSet.h"
#include "VORN_RT/data/VD_Ground.h"
#include "VORN_RT/game/BattleContext.h"
#include "VORN_RT/game/ScenePort.h"
#include "VORN_RT/game/VGD_Character.h"
#include "VORN_RT/game/VGD_CmnEvent.h"
#include "VORN_RT/game/VGD_Event.h"
#include "VORN_RT/game/VGD_Map.h"
#include "VORN_RT/game/VGD_Panorama.h"
#include "VORN_RT/game/VGD_Party.h"
#include "VORN_RT/game/VGD_PartyInfo.h"
#include "VORN_RT/game/VGD_Picture.h"
#include "VORN_RT/game/VGD_Player.h"
#include "VORN_RT/game/VGD_Screen.h"
#include "VORN_RT/game/VGD_Scripter.h"
#include "VORN_RT/game/VGD_Ship.h"
#include "VORN_RT/game/VGD_System.h"
#include "VORN_RT/media/GR_ChipSet.h"
#include "VORN_RT/media/NimbraDraw.h"
#include "VORN_RT/media/Sonvel.h"
#include "VORN_RT/platform/Platform.h"
#include "VORN_RT/platform/core/Random.h"
#include "VORN_RT/scenes/GameWindows.h"
#include "VORN_RT/scenes/VS_Battle.h"
#include "VORN_RT/scenes/VS_Debug.h"

TVyrFieldScene* VyrFieldScene = nullptr;

namespace {

// Where the timers stand: at the top, unless a message window is there.
constexpr int32_t kTimer1X = 4;
constexpr int32_t kTimer2X = 276;
constexpr int32_t kTimerTopY = 4;
constexpr int32_t kTimerLowY = 220;
// The erase transition that leaves the picture as it is.
constexpr uint8_t kNoTransition = 20;
// A tile's passage bit that draws it above the walkers.
constexpr int32_t kAboveWalkers = 16;
// Upper limit of the inn wait, so that a tune that neither ends nor loops cannot hold the game
// there.
constexpr int32_t kInnWaitFrames = 600;
constexpr int32_t kTileSize = 16;
constexpr int32_t kViewColumns = 20, kViewRows = 15;

bool IsMapEvent(const TVyrgCharacter* walker) { return dynamic_cast<const TVyrgEventItem*>(walker) != nullptr; }

bool PartyAboardAirship() {
    return VyrgParty && VyrgParty->Boarded && VyrgAirship && VyrgParty->RiddenVehicle() == VyrgAirship;
}

void CloseMessageWindow() {
    if (VyrMessageWindow) VyrMessageWindow->Close();
}

void ResetWalkState() {
    if (VyrgParty) VyrgParty->ResetWalkState();
}


// A missing tileset or a negative tile id counts as below the walkers, so such a tile belongs to
// the first tile pass.
bool DrawsAbove(const TVyrChipSetItem* tileset, int32_t tileId, bool upper) {
    if (!tileset || tileId < 0) return false;
    const int32_t passage = upper ? tileset->GetUpperPassage(tileId) : tileset->GetLowerPassage(tileId);
    return (passage & kAboveWalkers) != 0;
}

}  // namespace

void TVyrFieldScene::Reset() {
    TVyrScene::Reset();
    Started = false;
    TeleportPending = false;
    TeleportMapId = TeleportX = TeleportY = TeleportFacing = 0;
}

void TVyrFieldScene::Update() { Advance(true); }

// The order matters: the interpreters and walkers come before ExecuteTeleport, so a request they
// make is carried out in the same frame. The scene id is tested last, after everything that could
// have changed it.
void TVyrFieldScene::Advance(bool interpreters) {
    if (!Started) {
        FadeIn(10);
        Started = true;
    }
    TVyrMessageWindow* message = VyrMessageWindow;
    // A message set up from now on opens with its animation: only one that
    // comes in the very frame the close begins takes the window over.
    if (message && message->CloseStep > 0) message->StaysOpen = false;
    if (VyrgMap) {
        // The marks are cleared in a loop of their own, before the common events and the first
        // walker, so that no mark set during this frame is wiped later in it.
        for (int32_t i = 0; i < VyrgMap->CharacterCount(); ++i)
            if (TVyrgCharacter* walker = VyrgMap->CharacterAt(i)) walker->UpdatedThisFrame = 0;
        if (interpreters && VyrgCommonEvent) VyrgCommonEvent->RunParallel();
        // Map events first, each running its parallel process, then the
        // party walker and the vehicles on its map; the count is read again
        // since an update may change it.
        for (int32_t i = 0; i < VyrgMap->CharacterCount(); ++i) {
            TVyrgCharacter* walker = VyrgMap->CharacterAt(i);
            if (!walker) continue;
            // The qualified call bypasses the virtual override, so the event moves as a plain
            // walker. Other walkers keep their own Update even without interpreters.
            if (!interpreters && IsMapEvent(walker))
                walker->TVyrgCharacter::Update();  // moves, but its process does not run
            else
                walker->Update();
        }
    }
    if (message) message->Update();
    if (VyrgPartyInfo) VyrgPartyInfo->UpdateTimers();
    if (VyrgScreen) VyrgScreen->Update();
    if (VyrgPicture) VyrgPicture->UpdateAll();
    if (interpreters && VyrgScripter) VyrgScripter->UpdateMap();
    if (VyrgPanorama) VyrgPanorama->AutoScroll();
    if (interpreters) ExecuteTeleport();
    // The last frame of the close is drawn even when lagging, so the window
    // never seems to stay on the screen.
    if (message && message->CloseStep == 7) forceDraw_ = true;
    if (!VyrgSystem) return;
    // Another scene was chosen during this frame: fade out here and clear Started, so that the
    // next Update on the map fades in again.
    if (VyrgSystem->SceneId != TVyrgSystem::sceneMap) {
        FadeOut(10);
        Started = false;
    } else if (DebugKeyHeld()) {
        // The id is set after the test above, so this way out neither fades nor clears Started.
        VyrgSystem->SceneId = TVyrgSystem::sceneDebug;
    }
}

// One pass over the visible cells, with above choosing which tiles it draws; the two passes
// together draw each tile once. The extra column and row at -1 fill the edge when a shake makes
// the offset negative: with ScrollX 0 and ShakeX 2, ox is -2 and column -1 lands at x -14,
// covering the two pixels left of column 0.
void TVyrFieldScene::DrawTiles(int32_t firstColumn, int32_t firstRow, int32_t ox, int32_t oy, bool above) {
    TVyrChipSetGraphic* chips = VyrgMap ? VyrgMap->ChipSetGraphics() : nullptr;
    if (!chips) return;
    const TVyrChipSetItem* tileset = VyrgMap->Tileset;
    TNimbraBoard& board = Screen();
    const int32_t clock = VyrgSystem ? VyrgSystem->FrameCount : 0;
    const bool parallax = !above && VyrgPanorama && VyrgScreen;
    for (int32_t row = -1; row <= kViewRows + 1; ++row)
        for (int32_t column = -1; column <= kViewColumns; ++column) {
            const int32_t x = VyrgMap->WrapX(firstColumn + column), y = VyrgMap->WrapY(firstRow + row);
            const int32_t lower = VyrgMap->LowerTileAt(x, y);
            // Without a lower tile the whole cell is skipped, its upper tile and the panorama
            // included.
            if (lower < 0) continue;
            const int32_t upper = VyrgMap->UpperTileAt(x, y);
            const int32_t px = kTileSize * column - ox, py = kTileSize * row - oy;
            // The panorama is laid under each lower tile that is not opaque, before any tile of
            // the cell. It is drawn here even if that lower tile waits for the later pass.
            if (parallax && !chips->IsOpaque(lower))
                VyrgPanorama->Draw(board, px, py, VyrgScreen->ShakeX, VyrgScreen->ShakeY);
            if (DrawsAbove(tileset, lower, false) == above) chips->DrawTile(board, px, py, kTileSize, false, lower, clock);
            if (upper >= 0 && DrawsAbove(tileset, upper, true) == above)
                chips->DrawTile(board, px, py, kTileSize, false, upper, clock);
        }
}

void TVyrFieldScene::BuildDrawLists() {
    for (auto& list : lists_) list.clear();
    rowY_.clear();
    keys_.clear();
    if (VyrgMap) {
        const bool aboard = PartyAboardAirship();
        // Biased so that signed order is unsigned order.
        auto field = [](int32_t v) -> unsigned __int128 { return static_cast<uint32_t>(v) ^ 0x80000000u; };
        const int32_t count = VyrgMap->CharacterCount();
        for (int32_t i = 0; i < count; ++i) {
            TVyrgCharacter* walker = VyrgMap->CharacterAt(i);
            if (!walker) continue;
            int32_t list;
            // The party is taken before the on-screen test, so it is listed wherever it stands.
            if (walker == VyrgParty) list = 1;
            else if (!walker->IsOnScreen()) continue;
            else if (walker == VyrgAirship) list = aboard ? 3 : 1;
            else if (walker == VyrgBoat || walker == VyrgShip) list = 1;
            else list = std::min<int32_t>(walker->Layer, 2);
            // Within a list: layer, then screen y, then the party walker after
            // the others, then x; walkers that tie keep the gathering order.
            const int32_t y = walker->ScreenY();
            // From the low end: 32 bits of gathering order, 32 of x, the party bit at 65, 32 of y
            // from 66, eight for the layer from 98, the list from 106. The bias keeps negative
            // positions first: y -5 becomes 0x7FFFFFFB, below 0x80000003 for y 3. The index makes
            // every key unique, so the unstable sort still gives a fixed order.
            const unsigned __int128 order = static_cast<unsigned __int128>(list) << 106 |
                                            static_cast<unsigned __int128>(walker->Layer) << 98 | field(y) << 66 |
                                            static_cast<unsigned __int128>(walker == VyrgParty) << 65 |
                                            field(walker->ScreenX()) << 32 | static_cast<uint32_t>(i);
            keys_.push_back({order, walker, list, y});
        }
        std::sort(keys_.begin(), keys_.end(), [](const TDrawKey& a, const TDrawKey& b) { return a.order < b.order; });
        for (const TDrawKey& key : keys_) {
            lists_[key.list].push_back(key.walker);
            // Filled in step with lists_[1], so that one index serves both in Draw.
            if (key.list == 1) rowY_.push_back(key.y);
        }
    }
}

void TVyrFieldScene::Draw() {
    forceDraw_ = false;
    BuildDrawLists();
    TNimbraBoard& board = Screen();
    board.Clear();
    if (VyrgMap && VyrgScreen) {
        // Scroll positions count 256 to a tile and 16 to a pixel. A ScrollX of 1000 without shake
        // gives first column 3 and pixel 62, so ox is 14 and that column starts at x -14.
        const int32_t sx = VyrgMap->ScrollX - 16 * VyrgScreen->ShakeX;
        const int32_t sy = VyrgMap->ScrollY - 16 * VyrgScreen->ShakeY;
        const int32_t firstColumn = sx / 256, firstRow = sy / 256;
        const int32_t ox = (sx / 16) % 16, oy = (sy / 16) % 16;
        // Tone and flash go onto the sheets before any tile is copied from them, not onto the
        // finished board.
        if (TVyrChipSetGraphic* chips = VyrgMap->ChipSetGraphics()) VyrgScreen->ApplyToneAndFlash(chips->Sheet);
        if (VyrgPanorama) VyrgScreen->ApplyToneAndFlash(VyrgPanorama->Sheet);
        DrawTiles(firstColumn, firstRow, ox, oy, false);
        for (TVyrgCharacter* walker : lists_[0]) walker->Draw(board);
        // Row by row, so a walker lower on the screen covers the tiles of the
        // row above it; walkers outside every band are culled.
        for (int32_t r = -1; r <= kViewRows + 1; ++r) {
            // The band is open at the top and closed at the bottom, so neighbours never share a
            // walker. With oy 0, row 3 takes y 49 to 64, while y 48 belongs to row 2.
            const int32_t top = kTileSize * r - oy;
            for (size_t k = 0; k < rowY_.size(); ++k)
                if (rowY_[k] > top && rowY_[k] <= top + kTileSize) lists_[1][k]->Draw(board);
        }
        DrawTiles(firstColumn, firstRow, ox, oy, true);
        for (TVyrgCharacter* walker : lists_[2]) walker->Draw(board);
        for (TVyrgCharacter* walker : lists_[3]) walker->Draw(board);
        VyrgScreen->DrawWeather(board);
        if (VyrgPicture) VyrgPicture->DrawAll(board);
        VyrgScreen->DrawAnimation(board);
    }
    if (VyrMessageWindow) VyrMessageWindow->Draw();
    if (!VyrgPartyInfo || !VyrgSystem) return;
    const TVyrgScenePort& port = ScenePort();
    // The timers move to the bottom only while a message window exists and sits at the top.
    const int32_t y = port.MessageCreated() && port.MessageAtTop() ? kTimerLowY : kTimerTopY;
    const int32_t xs[2] = {kTimer1X, kTimer2X};
    for (int32_t t = 0; t < 2; ++t) {
        const TVyrgPartyInfo::TTimer& timer = VyrgPartyInfo->Timers[static_cast<size_t>(t)];
        if (timer.Visible) VyrgSystem->Graphic().DrawTimer(xs[t], y, timer.Frames);
    }
    if (VyrSystem && VyrSystem->FrameShown == 1) VyrgSystem->Graphic().DrawFrameOverlay();
}

// A later request replaces one still waiting; only the last is carried out.
void TVyrFieldScene::RequestTeleport(int32_t mapId, int32_t x, int32_t y, int32_t facing) {
    TeleportMapId = mapId;
    TeleportX = x;
    TeleportY = y;
    TeleportFacing = facing;
    TeleportPending = true;
}

void TVyrFieldScene::ExecuteTeleport() {
    if (!TeleportPending || !VyrgParty || !VyrgSystem) return;
    if (VyrgParty->Leaving) return;
    CloseMessageWindow();
    // Read before the erase darkens the screen. If the picture was already hidden, neither
    // transition runs and it stays hidden after the move.
    const bool visible = Screen().Brightness > 0;
    if (visible && VyrgSystem->TeleportEraseTransition() != kNoTransition) {
        ResetWalkState();
        EraseScreen(VyrgSystem->TeleportEraseTransition());
    }
    // UpdateEvents may run an event that asks for another teleport. Clearing the flag before the
    // move keeps such a request, and the loop follows it before the screen is shown.
    while (TeleportPending) {
        TeleportPending = false;
        // Compared before MoveTo, which may change the party's map id. A move within the same map
        // keeps its pictures and animation.
        const bool otherMap = TeleportMapId != VyrgParty->MapId;
        VyrgParty->MoveTo(TeleportMapId, TeleportX, TeleportY);
        if (otherMap) {
            if (VyrgScreen) {
                VyrgScreen->Flash(0, 0, 0, 0, 0, TVyrgScreen::flashOnce);
                VyrgScreen->AnimationActive = 0;
            }
            if (VyrgPicture) VyrgPicture->EraseAll();
        }
        if (Screen().Brightness <= 0) ResetWalkState();
        // Facing 1 to 4 becomes direction 0 to 3, so 3 (down) is stored as 2. Any other value
        // keeps the present direction.
        if (TeleportFacing >= 1 && TeleportFacing <= 4) VyrgParty->MoveDirection = static_cast<uint8_t>(TeleportFacing - 1);
        VyrgParty->SyncSpriteDir();
        UpdateEvents();
        if (NimbraDraw) NimbraDraw->DoEvents();
    }
    if (visible) ShowScreen(VyrgSystem->TeleportShowTransition());
}

void TVyrFieldScene::UpdateEvents() {
    if (!VyrgMap || !VyrgMap->Events) return;
    // The marks are cleared again because the events may already have had their update in this
    // frame. The party, the timers and the map interpreter are not stepped.
    TVyrgEvent& events = *VyrgMap->Events;
    for (int32_t i = 0; i < events.Count(); ++i)
        if (TVyrgEventItem* e = events.ItemAt(i)) e->UpdatedThisFrame = 0;
    if (VyrgCommonEvent) VyrgCommonEvent->RunParallel();
    for (int32_t i = 0; i < events.Count(); ++i)
        if (TVyrgEventItem* e = events.ItemAt(i)) e->Update();
}

void TVyrFieldScene::StartBattle() {
    if (!VyrgSystem) return;
    CloseMessageWindow();
    if (VyrgSystem->TeleportEraseTransition() != kNoTransition) ResetWalkState();
    StepFrame();
    // The map music is saved before the battle music starts, since it could not be read from
    // CurrentMusic afterwards.
    VyrgSystem->MusicBeforeBattle.Assign(VyrgSystem->CurrentMusic);
    SonvelStopAllSounds();
    VyrgSystem->PlaySound(VyrgSystem->BattleStartSound());
    VyrgSystem->PlayMusic(VyrgSystem->BattleMusic(), false);
    VyrgSystem->FaceName.clear();
    VyrgSystem->LoadFace();
    // Taken before the flash and the erase, which change the picture. The battle context gets it,
    // and a black screen skips the flash.
    const bool black = Screen().Brightness <= 0;
    if (VyrgBattleContext) VyrgBattleContext->ScreenWasBlack = black;
    if (!black) EncounterFlash();
    EraseScreen(VyrgSystem->BattleStartEraseTransition());
    VyrgSystem->SceneId = TVyrgSystem::sceneBattle;
    TVyrgBattleContext* battle = VyrgBattleContext;
    // A condition already set for this battle is kept; only 0 leaves it to the terrain.
    if (!battle || battle->Condition != 0) return;
    if (battle->TerrainId < 1 || !VyrGround) return;
    const TVyrGroundItem& terrain = VyrGround->FindByID(battle->TerrainId);
    const int32_t chances[4] = {terrain.FirstStrikeChance, terrain.BackAttackChance, terrain.SurroundChance,
                                terrain.PincerChance};
    // Only conditions whose bit is set are rolled, and the first success wins. Flags of 5 roll the
    // first strike, then the surround, which would store Condition 3.
    for (int32_t i = 0; i < 4; ++i)
        if ((terrain.SpecialBattleFlags & (1 << i)) && Random(100) < chances[i]) {
            battle->Condition = i + 1;
            return;
        }
}

void TVyrFieldScene::RestAtInn() {
    if (!VyrgSystem) return;
    TVyrMusic playing;
    // A copy of the current tune, made before the inn music replaces it, for the PlayMusic at the
    // end.
    playing.Assign(VyrgSystem->CurrentMusic);
    VyrgSystem->FadeOutMusic(800);
    CloseMessageWindow();
    ResetWalkState();
    FadeOut(3);
    VyrgSystem->PlayMusic(VyrgSystem->InnMusic(), false);
    if (VyrgPartyInfo)
        for (int32_t i = 0; i < VyrgPartyInfo->MemberCount(); ++i)
            if (TVyrgPlayerItem* member = VyrgPartyInfo->GetMember(i)) member->FullRecover();
    // Waits for the inn tune to end or to loop once, whichever comes first, within the frame
    // limit.
    for (int32_t frame = 0; frame < kInnWaitFrames && SonvelIsMusicPlaying() && !SonvelMusicLooped(); ++frame)
        StepFrame();
    VyrgSystem->PlayMusic(playing, false);
    FadeIn(3);
}

void TVyrFieldScene::CheckGameOver() {
    TVyrgPartyInfo* party = VyrgPartyInfo;
    if (!party || !VyrgSystem || party->MemberCount() == 0) return;
    for (int32_t i = 0; i < party->MemberCount(); ++i)
        if (const TVyrgPlayerItem* m = party->GetMember(i); m && m->IsAlive()) return;
    if (VyrgSystem->SceneId == TVyrgSystem::sceneMap && VyrMessageWindow) {
        VyrMessageWindow->Close();
        // The window pointer is read again on each pass. Advance moves the closing animation on
        // and StepFrame lets the frame pass; without both the loop would not end.
        while (VyrMessageWindow && VyrMessageWindow->IsCreated()) {
            Advance(false);
            StepFrame();
        }
    }
    VyrgSystem->PlayMusic(VyrgSystem->GameOverMusic(), false);
    VyrgSystem->SceneId = TVyrgSystem::sceneGameOver;
    FadeOut(3);
}

// ---- the map scene's side of the scene port --------------------------------------

namespace {

// The scene whose picture is on the screen: a transition asked for by an
// event runs there, so the map is never drawn over a battle.
TVyrScene* ShownScene() {
    // Falls back to the map scene if there is no battle scene. The result can be null, which the
    // callers test.
    if (VyrgSystem && VyrgSystem->SceneId == TVyrgSystem::sceneBattle && VyrBattleScene) return VyrBattleScene;
    return VyrFieldScene;
}

}  // namespace

void TVyrMessageWindow::RestAtInn() {
    if (VyrFieldScene) VyrFieldScene->RestAtInn();
}

void TVyrMessageWindow::StartBattle() {
    if (VyrFieldScene) VyrFieldScene->StartBattle();
}

void TVyrMessageWindow::RequestTeleport(int32_t mapId, int32_t x, int32_t y, int32_t facing) {
    if (VyrFieldScene) VyrFieldScene->RequestTeleport(mapId, x, y, facing);
}

// May return with the request still pending, while the party is marked as Leaving.
void TVyrMessageWindow::ExecuteTeleport() {
    if (VyrFieldScene) VyrFieldScene->ExecuteTeleport();
}

void TVyrMessageWindow::EraseScreen(uint8_t type) {
    if (TVyrScene* scene = ShownScene()) scene->EraseScreen(type);
}

void TVyrMessageWindow::ShowScreen(uint8_t type) {
    if (TVyrScene* scene = ShownScene()) scene->ShowScreen(type);
}

void TVyrMessageWindow::FadeOutScene(double step) {
    if (TVyrScene* scene = ShownScene()) scene->FadeOut(step);
}
