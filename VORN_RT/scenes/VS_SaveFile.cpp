/*
 * Shows the save slots as a scrolling list and saves to or loads from the chosen one. The caller
 * sets SaveMode and FromMenu, the first Update runs Start, which fills a window per slot from its
 * header, and later Updates move the selection, scroll and hand the decision key to Decide. Leave
 * ends the screen but keeps the mode flags and Selected, because the code after it still needs
 * them; Reset clears those as well. Slot numbers count from 1.
 */
#include "VORN_RT/scenes/VS_SaveFile.h"

#include <algorithm>
#include <cstdio>

#include "VORN_RT/data/DataBaseObj.h"
#include "VORN_RT/data/VD_Vocabulary.h"
#include "VORN_RT/game/SaveData.h"
#include "VORN_RT/game/VGD_Event.h"
#include "VORN_RT/media/MultiInput.h"
#include "VORN_RT/media/NimbraDraw.h"
#include "VORN_RT/platform/Platform.h"
#include "VORN_RT/scenes/VS_Field.h"

// While this is null, SetupSaveFromMap does nothing.
TVyrSaveFileScene* VyrSaveFileScene = nullptr;

namespace {

constexpr uint32_t kDown = 1u << 0, kUp = 1u << 3, kDecision = 1u << 4, kCancel = 1u << 5;

uint32_t Triggered() { return MultiInput ? MultiInput->Triggered : 0; }
uint32_t Repeated() { return MultiInput ? MultiInput->Repeated : 0; }

void PlaySystemSound(const TVyrSound& (TVyrgSystem::*sound)() const) { VyrgSystem->PlaySound((VyrgSystem->*sound)()); }

std::string Formatted(const char* format, int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

// Blocks its caller for 64 frames in all; LoadSelected calls it from within a single Update.
void WaitOutMusicFade() {
    for (int i = 0; i < 48; ++i) NimbraDraw->WaitFrame();
    VyrgSystem->StopMusic();
    for (int i = 0; i < 16; ++i) NimbraDraw->WaitFrame();
}

// The event command's save screen: saving, and back to the map afterwards.
void TVyrMessageWindow::SetupSaveFromMap() {
    if (!VyrSaveFileScene) return;
    VyrSaveFileScene->SaveMode = true;
    VyrSaveFileScene->FromMenu = false;
}

// ---- a slot window

void TVyrSaveFileWindow::SetupSlot(int32_t slot, bool alwaysEnabled) {
    const TVyrVocabulary& terms = *VyrVocabulary;
    Setup(0, 0, 320, 64, false);
    ItemCount = 1;
    CursorWidth = static_cast<int32_t>(terms.SaveSlot.size()) * 6 + 15;
    Slot = slot;
    // Has to come before the header is read. If it returns false, the header's contents are
    // ignored and TimeSaved becomes 0, which marks the slot as empty.
    const bool used = VyrgSaveData->LoadHeader(slot);
    const TVyrgSaveHeader& header = *VyrgSaveHeader;
    TimeSaved = used ? header.TimeSaved : 0;
    // An empty slot gets colour 3 in load mode, where Decide refuses it.
    DrawText(8, 8, terms.SaveSlot + '\x01' + Formatted("%2d", slot), TimeSaved > 0 || alwaysEnabled ? 0 : 3, true);
    // Cleared before the early return below, so an empty slot does not keep faces from an earlier
    // visit.
    for (TNimbraSheet& face : Faces) {
        face.SetSize(48, 48);
        face.Clear();
        face.Transparent = true;
    }
    if (TimeSaved <= 0) return;
    DrawText(8, 24, header.LeaderName, 0, true);
    DrawText(8, 40, terms.LevelShort, 1, true);
    DrawText(20, 40, Formatted("%2d", header.LeaderLevel), 0, true);
    DrawText(50, 40, terms.HpShort, 1, true);
    DrawText(62, 40, Formatted("%3d", header.LeaderHp), 0, true);
    // A face that cannot be loaded, or a cell outside its image, leaves the
    // sheet cleared.
    for (int32_t i = 0; i < kFaces; ++i)
        LoadFaceCell(Faces[static_cast<size_t>(i)], header.FaceName(i), header.FaceIndex(i));
}

// The faces are drawn over the window at its current X and Y, so they move with the scrolling. The
// fourth starts at 96 + 56 * 3 = 264 and ends at 312, inside the 320 pixels.
void TVyrSaveFileWindow::Draw() {
    TVyrWindow::Draw();
    if (!IsCreated()) return;
    TNimbraBoard* screen = Graphic().ScreenBoard();
    if (!screen) return;
    for (int32_t i = 0; i < kFaces; ++i) {
        TNimbraSheet& face = Faces[static_cast<size_t>(i)];
        screen->DrawSheet(X + 96 + 56 * i, Y + 8, face, face.GetBounds());
    }
}

// ---- the scene

TVyrSaveFileScene::TVyrSaveFileScene() : HelpWindow(std::make_unique<TVyrHelpWindow>()) {
    for (auto& w : SlotWindows) w = std::make_unique<TVyrSaveFileWindow>();
    TVyrSaveFileScene::Reset();
}

void TVyrSaveFileScene::Reset() {
    TVyrScene::Reset();
    Started = false;
    HelpWindow->Hide();
    SaveMode = FromMenu = false;
    TopSlot = Selected = 1;
    FrameCounter = ScrollOffset = 0;
}

void TVyrSaveFileScene::Start() {
    Screen().Clear();
    Present();
    Started = true;
    const TVyrVocabulary& terms = *VyrVocabulary;
    HelpWindow->Setup(0, 0, 320, 32, false);
    HelpWindow->SetText(SaveMode ? terms.SavePrompt : terms.LoadPrompt);
    for (int32_t slot = 1; slot <= kSlots; ++slot) SlotWindow(slot).SetupSlot(slot, SaveMode);
    if (SaveMode) {
        // A save may carry any slot number; only 1..15 have a window.
        Selected = std::clamp(VyrgSystem->LastSaveSlot, 1, kSlots);
    } else {
        // The strict comparison lets the lowest slot win between equal times, and slot 1 stays
        // selected when no slot is used.
        Selected = 1;
        double newest = 0;
        for (int32_t slot = 1; slot <= kSlots; ++slot)
            if (SlotWindow(slot).TimeSaved > newest) {
                newest = SlotWindow(slot).TimeSaved;
                Selected = slot;
            }
    }
    // Puts the selection in the last of the three visible rows where possible: slot 7 gives 5,
    // while slots 1 and 2 give 1.
    TopSlot = std::max(1, Selected - 2);
    SlotWindow(Selected).SetInputEnabled(true);
    FrameCounter = 0;
    FadeIn(20);
}

// Selected, SaveMode and FromMenu must survive this: Update and SaveSelected pick the next scene
// from the flags afterwards, and LoadSelected still loads Selected.
void TVyrSaveFileScene::Leave() {
    FadeOut(20);
    Screen().Clear();
    Present();
    Started = false;
    HelpWindow->Hide();
    FrameCounter = ScrollOffset = 0;
}

// The callers check the range first; SlotWindow indexes its array without a check.
void TVyrSaveFileScene::MoveCursor(int32_t to) {
    PlaySystemSound(&TVyrgSystem::CursorSound);
    SlotWindow(Selected).SetActive(false);
    Selected = to;
    SlotWindow(Selected).SetInputEnabled(true);
}

void TVyrSaveFileScene::Update() {
    if (!Started) Start();
    HelpWindow->Update();
    for (auto& w : SlotWindows) w->Update();
    FrameCounter += 1;
    // A scroll of 64 pixels takes eight updates. Up and down are ignored until it reaches 0, but
    // decision and cancel still work.
    if (ScrollOffset > 0) ScrollOffset -= 8;
    if (ScrollOffset < 0) ScrollOffset += 8;
    if (ScrollOffset == 0) {
        if ((Repeated() & kDown) && Selected < kSlots) {
            MoveCursor(Selected + 1);
            // With slots 1 to 3 in view, moving to slot 4 gives 4 - 3 >= 1 and the list advances
            // by one. TopSlot changes at once; the offset of -64 makes Draw start from the old
            // picture.
            if (Selected - 3 >= TopSlot) {
                TopSlot += 1;
                ScrollOffset = -64;
            }
        }
        if ((Repeated() & kUp) && Selected > 1) {
            MoveCursor(Selected - 1);
            if (Selected < TopSlot) {
                TopSlot -= 1;
                ScrollOffset = 64;
            }
        }
    }
    if (Triggered() & kDecision) {
        Decide();
        // Decide may have left the scene, so the cancel key is not looked at in this frame.
        return;
    }
    if (Triggered() & kCancel) {
        PlaySystemSound(&TVyrgSystem::CancelSound);
        Leave();
        VyrgSystem->SceneId = SaveMode ? (FromMenu ? TVyrgSystem::sceneMenu : TVyrgSystem::sceneMap)
                                       : TVyrgSystem::sceneTitle;
    }
}

void TVyrSaveFileScene::Decide() {
    if (SaveMode) {
        SaveSelected();
        return;
    }
    if (SlotWindow(Selected).TimeSaved <= 0) {
        PlaySystemSound(&TVyrgSystem::BuzzerSound);
        return;
    }
    LoadSelected();
}

void TVyrSaveFileScene::SaveSelected() {
    PlaySystemSound(&TVyrgSystem::DecisionSound);
    TVyrgSystem& system = *VyrgSystem;
    const int32_t lastSlot = system.LastSaveSlot, saveCount = system.SaveCount;
    // Both values change before SaveSlot, so that the written game carries them; the old ones are
    // kept to undo this if saving fails.
    system.LastSaveSlot = Selected;
    // Counting in unsigned avoids signed overflow at the largest value.
    system.SaveCount = static_cast<int32_t>(static_cast<uint32_t>(saveCount) + 1u);
    try {
        VyrgSaveData->SaveSlot(Selected);
    } catch (const EVornError& e) {
        // The old file is still there; the game goes on as if nothing was saved.
        system.LastSaveSlot = lastSlot;
        system.SaveCount = saveCount;
        PlaySystemSound(&TVyrgSystem::BuzzerSound);
        Platform().MessageBox(Platform().Title(), e.what());
        return;
    }
    Leave();
    system.SceneId = FromMenu ? TVyrgSystem::sceneMenu : TVyrgSystem::sceneMap;
}

void TVyrSaveFileScene::LoadSelected() {
    PlaySystemSound(&TVyrgSystem::DecisionSound);
    VyrgSystem->FadeOutMusic(800);
    Leave();
    WaitOutMusicFade();
    bool loaded = false;
    try {
        loaded = VyrgSaveData->LoadSlot(Selected);
        if (!loaded)
            throw EVyrSaveLoadError(VyrgSaveData->SlotFileName(Selected), "the file is no longer there");
    } catch (const EVornError& e) {
        Platform().MessageBox(Platform().Title(), e.what());
        NimbraDraw->Reset();
    }
    // Read after the load, so it refers to the object the pointer holds by then.
    TVyrgSystem& system = *VyrgSystem;
    system.SceneId = TVyrgSystem::sceneMap;
    // Set to 0 before PlayMusic gets the track, so the music is not faded in again.
    system.CurrentMusic.FadeIn = 0;
    system.PlayMusic(system.CurrentMusic, true);
    if (VyrgMap) VyrgMap->Events->RefreshPages();
    if (VyrFieldScene) VyrFieldScene->FadeIn(3);
}

void TVyrSaveFileScene::Draw() {
    if (!Started) return;
    for (int32_t slot = 1; slot <= kSlots; ++slot) {
        TVyrSaveFileWindow& w = SlotWindow(slot);
        // Right after scrolling down from TopSlot 1 to 2, slot 2 is at 0 * 64 + 40 + 64 = 104, its
        // old place, and slides to 40 as the offset runs out.
        w.Y = (slot - TopSlot) * 64 + 40 - ScrollOffset;
        w.Draw();
    }
    HelpWindow->Draw();
    TVyrSystemGraphic& graphic = VyrgSystem->Graphic();
    TNimbraBoard& screen = Screen();
    // The list fills y 40 to 232. Windows in mid-scroll reach beyond it, so the help window and
    // these two strips are drawn afterwards to cover them.
    screen.FillRect(Rect(0, 32, 320, 40), graphic.BackgroundColor());
    screen.FillRect(Rect(0, 232, 320, 240), graphic.BackgroundColor());
    // The arrows are shown for 20 updates and hidden for 20. The lower one stops at TopSlot 13,
    // when slots 13 to 15 are in view.
    if (FrameCounter / 20 % 2 == 0) {
        if (TopSlot > 1) graphic.DrawUpArrow(152, 32);
        if (TopSlot < kSlots - 2) graphic.DrawDownArrow(152, 232);
    }
}
