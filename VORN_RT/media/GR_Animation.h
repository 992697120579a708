#pragma once
// The battle-animation player: draws the frames of a database animation from
// its picture (kept once as loaded and once with every cell mirrored) and
// answers per frame the flashes, shakes and sounds its timing entries ask for.
#include <cstdint>
#include <string>
#include <vector>

#include "VORN_RT/data/VD_Animation.h"
#include "VORN_RT/media/NimbraSheet.h"

struct TVyrAnimationFlash {
    int32_t Red = 0;
    int32_t Green = 0;
    int32_t Blue = 0;
    int32_t Level = 0;
    bool operator==(const TVyrAnimationFlash&) const = default;
};

// How the player plays a sound: the flat audio function, re-pointed by tests.
using TAnimationSoundPlayer = int32_t (*)(const char* name, int32_t volume, int32_t tempo, int32_t balance);

class TVyrAnimationGraphic {
public:
    TVyrAnimationGraphic();
    TVyrAnimationGraphic(const TVyrAnimationGraphic&) = delete;
    TVyrAnimationGraphic& operator=(const TVyrAnimationGraphic&) = delete;

    void Clear();
    void SetAnimation(const TVyrAnimationItem* animation, int32_t mirror, bool noFlash);
    void LoadSheet(const std::string& name);
    void BuildTimingTables(bool noFlash);

    void DrawFrame(TNimbraBoard& board, int32_t x, int32_t y, int32_t frameIndex, bool large);
    void DrawFrameToned(TNimbraBoard& board, int32_t x, int32_t y, int32_t frameIndex, int32_t flashRed,
                        int32_t flashGreen, int32_t flashBlue, double flashStrength, bool large);
    void PlayFrameSounds(int32_t frameIndex);

    // Entries outside the tables read as zero.
    TVyrAnimationFlash FlashOfScope1(int32_t frameIndex) const;
    TVyrAnimationFlash FlashOfScope2(int32_t frameIndex) const;
    uint16_t FrameValue(int32_t frameIndex) const;
    int32_t LastTimingFrame() const;

    static TAnimationSoundPlayer PlaySound;

    const TVyrAnimationItem* Animation = nullptr;  // not owned
    std::string PictureName;
    TNimbraSheet Normal;
    TNimbraSheet Mirrored;
    std::vector<TVyrAnimationFlash> Flash1;
    std::vector<TVyrAnimationFlash> Flash2;
    std::vector<uint16_t> Shake;
    int32_t Mirror = 0;

private:
    void DrawCells(TNimbraBoard& board, int32_t x, int32_t y, int32_t frameIndex, bool large, bool toned,
                   int32_t flashRed, int32_t flashGreen, int32_t flashBlue, double flashStrength);
};
