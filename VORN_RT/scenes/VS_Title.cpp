/*
 * Drives the title scene as a small state machine. The first Update after a Reset runs Start,
 * which steps and fades its own frames before it returns; later calls poll the choice window and
 * act on the decision key. New game and continue go through Leave, which resets the scene, and
 * only then write the next SceneId. Started and FirstEntry carry the state between visits.
 */
#include "VORN_RT/scenes/VS_Title.h"

#include <algorithm>

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/data/RunFlags.h"
#include "VORN_RT/data/VD_System.h"
#include "VORN_RT/data/VD_Vocabulary.h"
#include "VORN_RT/game/SaveData.h"
#include "VORN_RT/media/MultiInput.h"
#include "VORN_RT/media/NimbraDraw.h"
#include "VORN_RT/media/NimbraFolders.h"
#include "VORN_RT/platform/Platform.h"
#include "VORN_RT/resources/Logo.h"
#include "VORN_RT/scenes/VS_Field.h"
#include "VORN_RT/scenes/VS_SaveFile.h"

TVyrTitleScene* VyrTitleScene = nullptr;

namespace {

constexpr uint32_t kDecision = 1u << 4;

// Triggered drives the menu choice, Pressed the logo wait; without a MultiInput both read as not
// pressed.
bool DecisionPressed() { return MultiInput && (MultiInput->Triggered & kDecision) != 0; }
bool DecisionHeld() { return MultiInput && (MultiInput->Pressed & kDecision) != 0; }

void PlaySystemSound(const TVyrSound& (TVyrgSystem::*sound)() const) { VyrgSystem->PlaySound((VyrgSystem->*sound)()); }

}  // namespace

// The window has to exist before Reset runs, because Reset hides it.
TVyrTitleScene::TVyrTitleScene() : ChoiceWindow(std::make_unique<TVyrWindow>()) { TVyrTitleScene::Reset(); }

void TVyrTitleScene::Reset() {
    TVyrScene::Reset();
    Started = false;
    FirstEntry = true;
    Picture.FreePixels();
    ChoiceWindow->Hide();
}

void TVyrTitleScene::Start() {
    Started = true;
    Picture.SetSize(320, 240);
    if (FirstEntry && ShowLogo) {
        for (int i = 0; i < 10; ++i) StepFrame();
        RegisterLogo();
        Picture.LoadFromXyzResource(HInstance, "LOGO1", true);
        ShowLogoScreen();
        // Cleared only after the logo was shown: with the title screen off, Draw paints Picture
        // only while this flag is set.
        ShowLogo = false;
    }
    ContinueEnabled = false;
    // Stops at the first slot whose header loads with a save time above 0; the time is read only
    // after a successful load.
    for (int32_t slot = 1; slot <= TVyrgSaveData::kSlotCount && !ContinueEnabled; ++slot)
        ContinueEnabled = VyrgSaveData->LoadHeader(slot) && VyrgSaveHeader->TimeSaved > 0;
    Picture.LoadFromFile(FindAssetFile(VyrSystem->TitleGraphic, "Title", ImageExtensions), true);
    if (ShowTitleScreen) VyrgSystem->PlayMusic(VyrgSystem->TitleMusic(), false);

    const TVyrVocabulary& terms = *VyrVocabulary;
    const size_t longest = std::max({terms.NewGame.size(), terms.Continue.size(), terms.Quit.size()});
    // Six pixels per byte of the longest term plus 8 on either side: 8 bytes give a width of 64,
    // so the window starts at x 128.
    const int32_t width = static_cast<int32_t>(longest) * 6 + 16;
    if (ShowTitleScreen && FirstEntry) FadeIn(3);
    TVyrWindow& w = *ChoiceWindow;
    w.Setup(160 - width / 2, ShowTitleScreen ? 148 : 88, width, 64, ShowTitleScreen && FirstEntry);
    w.DrawText(8, 8, terms.NewGame, 0, true);
    w.DrawText(8, 24, terms.Continue, ContinueEnabled ? 0 : 3, true);
    w.DrawText(8, 40, terms.Quit, 0, true);
    w.SetInputEnabled(true);
    // After a Leave the cursor starts on continue, even when that row is disabled.
    if (!FirstEntry) w.SetIndex(1);
    FadeIn(20);
}

void TVyrTitleScene::ShowLogoScreen() {
    FadeIn(10);
    NimbraDraw->ResetFrameTiming();
    for (int i = 0; i < 20; ++i) StepFrame();
    // At most 60 more frames after the fixed 20; a decision key that is already held ends the wait
    // too.
    for (int i = 0; i < 60; ++i) {
        if (MultiInput) MultiInput->Update();
        if (DecisionHeld()) break;
        StepFrame();
    }
    FlushInput();
    FadeOut(10);
}

void TVyrTitleScene::Leave() {
    FadeOut(20);
    Screen().Clear();
    Present();
    Reset();
    // Must follow Reset, which sets FirstEntry back to true.
    FirstEntry = false;
}

void TVyrTitleScene::Update() {
    if (!Started) Start();
    TVyrWindow& w = *ChoiceWindow;
    w.Update();
    if (!w.IsReady() || !DecisionPressed()) return;
    switch (w.Index) {
    case 0:
        PlaySystemSound(&TVyrgSystem::DecisionSound);
        VyrgSystem->FadeOutMusic(800);
        Leave();
        WaitOutMusicFade();
        VyrgSystem->SceneId = TVyrgSystem::sceneMap;
        VyrgSaveData->NewGame();
        if (VyrFieldScene) VyrFieldScene->FadeIn(3);
        break;
    case 1:
        if (!ContinueEnabled) {
            PlaySystemSound(&TVyrgSystem::BuzzerSound);
            break;
        }
        PlaySystemSound(&TVyrgSystem::DecisionSound);
        Leave();
        VyrgSystem->SceneId = TVyrgSystem::sceneSaveFile;
        VyrSaveFileScene->SaveMode = false;
        break;
    // Quit skips Leave, so Started stays true and the scene keeps its picture and window.
    default:
        PlaySystemSound(&TVyrgSystem::DecisionSound);
        VyrgSystem->FadeOutMusic(400);
        FadeOut(4);
        // Taken at the next event pump, before the title updates again.
        Platform().InjectClose();
        break;
    }
}

void TVyrTitleScene::Draw() {
    if (!Started) return;
    TNimbraBoard& screen = Screen();
    screen.FillRect(Rect(0, 0, 320, 240), VyrgSystem->Graphic().BackgroundColor());
    if (ShowLogo || ShowTitleScreen) screen.DrawSheet(0, 0, Picture, Picture.GetBounds());
    ChoiceWindow->Draw();
}
