#pragma once
// The base of the nine scenes and the blocking presentation helpers every
// scene and the event interpreter use: the single-frame step of nested loops,
// brightness fades, the cross-fade, the screen transitions in both directions
// and the encounter flash. All of them work on the drawing component's screen
// board and keep pumping events inside their frame waits.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "VORN_RT/media/NimbraSheet.h"

class TVyrScene {
public:
    static constexpr int32_t kTransitionSteps = 41;

    TVyrScene();
    virtual ~TVyrScene();
    TVyrScene(const TVyrScene&) = delete;
    TVyrScene& operator=(const TVyrScene&) = delete;

    // Clears both transition boards to black; scenes add their own state.
    virtual void Reset();
    // The whole picture of the scene onto the screen board.
    virtual void Draw() = 0;

    // One frame of a nested loop: draw and present unless lagging, then wait.
    void StepFrame();
    void FadeIn(double step);
    void FadeOut(double step);
    void CrossFade();
    // In: the showing direction. Types 0..19 as the system's transition
    // settings name them; 20 and above keep the picture for 41 frames.
    void RunTransition(bool in, uint8_t type);
    void DrawMosaic(const TNimbraBoard& source, int32_t blockSize);
    void DrawWave(const TNimbraBoard& source, int32_t amplitude);
    void ShowScreen(uint8_t type);
    void EraseScreen(uint8_t type);
    void EncounterFlash();

    std::unique_ptr<TNimbraBoard> FromBoard;
    std::unique_ptr<TNimbraBoard> ToBoard;

    // The screen position of the party walker, the zoom transition's centre on
    // the map; (160, 120) while nothing provides it.
    static std::function<TPoint()> PartyScreenPosition;

protected:
    static TNimbraBoard& Screen();
    // The drawing component is MaxLag div 2 or more frames behind.
    static bool Lagging();
    static void Present();
    static void Wait();
    static void FlushInput();

private:
    void Fade(double step, bool in);
    void BuildBlockList(uint8_t type);
    void ApplyProgressiveStep(bool in, uint8_t type, int32_t i);
    void DrawStepPicture(bool in, uint8_t type, int32_t i);
    void DrawZoom(bool in, int32_t i);

    std::vector<uint16_t> blocks_;
};
