#pragma once
// The save/load scene: a help line and the 15 save slots as a scrolling list
// of windows, three in view, each with the slot's label and, for a used
// slot, the leader's name, level and HP and the faces of the party, read
// from the slot's save header. In save mode the whole game is written to the
// chosen slot; in load mode a used slot is loaded and the map takes over.
// A failed save stays on the screen with the old file kept; a failed load
// goes back to the title.
#include <array>
#include <memory>

#include "VORN_RT/scenes/GameWindows.h"
#include "VORN_RT/scenes/VS_Base.h"

class TVyrSaveFileWindow : public TVyrWindow {
public:
    static constexpr int32_t kFaces = 4;

    // Fills the window from the slot's header; AlwaysEnabled (save mode)
    // shows an empty slot's label in the normal colour.
    void SetupSlot(int32_t slot, bool alwaysEnabled);
    void Draw() override;

    int32_t Slot = 1;
    std::array<TNimbraSheet, kFaces> Faces;
    double TimeSaved = 0;
};

class TVyrSaveFileScene : public TVyrScene {
public:
    static constexpr int32_t kSlots = 15;

    TVyrSaveFileScene();
    void Reset() override;
    // Once per frame while the scene id selects this scene.
    void Update();
    void Draw() override;

    bool Started = false;
    std::unique_ptr<TVyrHelpWindow> HelpWindow;
    std::array<std::unique_ptr<TVyrSaveFileWindow>, kSlots> SlotWindows;
    // Set by the caller before it switches here.
    bool SaveMode = false;
    bool FromMenu = false;
    int32_t TopSlot = 1;
    int32_t Selected = 1;
    int32_t FrameCounter = 0;
    // Pixels of scroll animation left (-64..64).
    int32_t ScrollOffset = 0;

    TVyrSaveFileWindow& SlotWindow(int32_t slot) { return *SlotWindows[static_cast<size_t>(slot - 1)]; }

private:
    void Start();
    void Leave();
    void Decide();
    void SaveSelected();
    void LoadSelected();
    void MoveCursor(int32_t to);
};

extern TVyrSaveFileScene* VyrSaveFileScene;

// The pause before a new or loaded game takes over, while the music fades
// out: 48 frames, the music stopped, 16 frames more.
void WaitOutMusicFade();
