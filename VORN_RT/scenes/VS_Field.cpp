#include "VORN_RT/scenes/VS_Field.h"

#include "VORN_RT/game/ScenePort.h"
#include "VORN_RT/game/VGD_Character.h"
#include "VORN_RT/game/VGD_CmnEvent.h"
#include "VORN_RT/game/VGD_Map.h"
#include "VORN_RT/game/VGD_PartyInfo.h"
#include "VORN_RT/game/VGD_Player.h"
#include "VORN_RT/game/VGD_Scripter.h"
#include "VORN_RT/game/VGD_System.h"
#include "VORN_RT/scenes/GameWindows.h"

TVyrFieldScene* VyrFieldScene = nullptr;

namespace {

// Where the timers stand: at the top, unless a message window is there.
constexpr int32_t kTimer1X = 4;
constexpr int32_t kTimer2X = 276;
constexpr int32_t kTimerTopY = 4;
constexpr int32_t kTimerLowY = 220;

}  // namespace

void TVyrFieldScene::Reset() {
    TVyrScene::Reset();
    Started = false;
}

void TVyrFieldScene::Update() {
    if (!Started) {
        FadeIn(10);
        Started = true;
    }
    TVyrMessageWindow* message = VyrMessageWindow;
    // A message set up from now on opens with its animation: only one that
    // comes in the very frame the close begins takes the window over.
    if (message && message->CloseStep > 0) message->StaysOpen = false;
    if (VyrgMap) {
        for (int32_t i = 0; i < VyrgMap->CharacterCount(); ++i)
            if (TVyrgCharacter* walker = VyrgMap->CharacterAt(i)) walker->UpdatedThisFrame = 0;
        if (VyrgCommonEvent) VyrgCommonEvent->RunParallel();
        // Map events first, each running its parallel process, then the
        // party walker and the vehicles on its map; the count is read again since an update may change it.
        for (int32_t i = 0; i < VyrgMap->CharacterCount(); ++i)
            if (TVyrgCharacter* walker = VyrgMap->CharacterAt(i)) walker->Update();
    }
    if (message) message->Update();
    if (VyrgPartyInfo) VyrgPartyInfo->UpdateTimers();
    if (VyrgScripter) VyrgScripter->UpdateMap();
    // The last frame of the close is drawn even when lagging, so the window
    // never seems to stay on the screen.
    if (message && message->CloseStep == 7) forceDraw_ = true;
}

void TVyrFieldScene::Draw() {
    forceDraw_ = false;
    Screen().Clear();
    if (VyrMessageWindow) VyrMessageWindow->Draw();
    if (!VyrgPartyInfo || !VyrgSystem) return;
    const TVyrgScenePort& port = ScenePort();
    const int32_t y = port.MessageCreated() && port.MessageAtTop() ? kTimerLowY : kTimerTopY;
    const int32_t xs[2] = {kTimer1X, kTimer2X};
    for (int32_t t = 0; t < 2; ++t) {
        const TVyrgPartyInfo::TTimer& timer = VyrgPartyInfo->Timers[static_cast<size_t>(t)];
        if (timer.Visible) VyrgSystem->Graphic().DrawTimer(xs[t], y, timer.Frames);
    }
}

void TVyrFieldScene::CheckGameOver() {
    TVyrgPartyInfo* party = VyrgPartyInfo;
    if (!party || !VyrgSystem || party->MemberCount() == 0) return;
    for (int32_t i = 0; i < party->MemberCount(); ++i)
        if (const TVyrgPlayerItem* m = party->GetMember(i); m && m->IsAlive()) return;
    if (VyrgSystem->SceneId == TVyrgSystem::sceneMap && VyrMessageWindow) {
        VyrMessageWindow->Close();
        while (VyrMessageWindow && VyrMessageWindow->IsCreated()) {
            Update();
            StepFrame();
        }
    }
    VyrgSystem->PlayMusic(VyrgSystem->GameOverMusic(), false);
    VyrgSystem->SceneId = TVyrgSystem::sceneGameOver;
    FadeOut(3);
}
