#include "VORN_RT/scenes/VS_Field.h"

#include "VORN_RT/game/VGD_PartyInfo.h"
#include "VORN_RT/game/VGD_System.h"
#include "VORN_RT/scenes/GameWindows.h"

TVyrFieldScene* VyrFieldScene = nullptr;

void TVyrFieldScene::Reset() {
    TVyrScene::Reset();
    forceDraw_ = false;
}

void TVyrFieldScene::Update() {
    TVyrMessageWindow* message = VyrMessageWindow;
    // A message set up from now on opens with its animation: only one that
    // comes in the very frame the close begins takes the window over.
    if (message && message->CloseStep > 0) message->StaysOpen = false;
    if (message) message->Update();
    // The last frame of the close is drawn even when lagging, so the window
    // never seems to stay on the screen.
    if (message && message->CloseStep == 7) forceDraw_ = true;
}

void TVyrFieldScene::Draw() {
    forceDraw_ = false;
    if (VyrMessageWindow) VyrMessageWindow->Draw();
    DrawTimers();
}

void TVyrFieldScene::DrawTimers() {
    if (!VyrgPartyInfo || !VyrgSystem) return;
    // Below a message at the top, above anything else.
    const int32_t y = VyrMessageWindow && VyrMessageWindow->MessageAtTop() ? 220 : 4;
    const auto& timers = VyrgPartyInfo->Timers;
    if (timers[0].Visible) VyrgSystem->Graphic().DrawTimer(4, y, timers[0].Frames);
    if (timers[1].Visible) VyrgSystem->Graphic().DrawTimer(276, y, timers[1].Frames);
}
