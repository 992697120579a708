#pragma once
// The 126 pictures that event commands place on the screen above the map:
// each with a centre position, magnification, transparency for its upper and
// lower half, a colour tone and an optional rotation or wave; a move brings
// these values to their targets over a number of frames. The map scene updates
// and draws them once per frame; the map view's scrolling shifts the pictures
// that follow the map.
#include <cstdint>
#include <string>

#include "VORN_RT/data/Catalog.h"
#include "VORN_RT/media/NimbraSheet.h"

class TVyrgPictureItem : public TCatalogItem {
public:
    enum : int32_t { effectNone = 0, effectRotation = 1, effectWave = 2 };

    TVyrgPictureItem();
    void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
    void Clear() override;
    // The chunks, then LoadGraphic.
    void LoadFromStream(TStream& stream) override;

    void Show(const std::string& name, int32_t x, int32_t y, bool followsMap, int32_t magnification,
              int32_t upperTransparency, int32_t lowerTransparency, bool transparentColour, int32_t red,
              int32_t green, int32_t blue, int32_t saturation, int32_t effect, int32_t effectPower);
    // Frames below 0 count as 0.
    void Move(int32_t x, int32_t y, int32_t magnification, int32_t upperTransparency, int32_t lowerTransparency,
              int32_t red, int32_t green, int32_t blue, int32_t saturation, int32_t effect, int32_t effectPower,
              int32_t frames);
    void Erase();
    // The image of Name from folder "Picture" into both halves' sheets (a
    // missing or broken file raises the loader's error naming it).
    void LoadGraphic();
    void Update();
    void Draw(TNimbraBoard& board);
    // Map-following pictures move with the map when the view moves.
    void ShiftX(double pixels);
    void ShiftY(double pixels);

    std::string PictureName;  // chunk 1; empty: no picture
    double StartX = 0;
    double StartY = 0;
    double X = 0;
    double Y = 0;
    uint8_t FollowsMap = 0;
    double Magnification = 100;
    double UpperTransparency = 0;
    double LowerTransparency = 0;
    uint8_t TransparentColour = 0;
    double Red = 100;
    double Green = 100;
    double Blue = 100;
    double Saturation = 100;
    int32_t Effect = 0;
    double EffectPower = 0;
    double TargetX = 0;
    double TargetY = 0;
    int32_t TargetMagnification = 100;
    int32_t TargetUpperTransparency = 0;
    int32_t TargetLowerTransparency = 0;
    int32_t TargetRed = 100;
    int32_t TargetGreen = 100;
    int32_t TargetBlue = 100;
    int32_t TargetSaturation = 100;
    int32_t TargetEffectPower = 0;
    int32_t FramesLeft = 0;
    double Angle = 0;  // 256 a turn
    int32_t WavePhase = 0;

    TNimbraSheet UpperSheet;
    TNimbraSheet LowerSheet;
};

class TVyrgPicture : public TCatalogOf<TVyrgPictureItem> {
public:
    static constexpr int32_t kCount = 126;

    TVyrgPicture() { InitAll(); }
    // Rows 1..126, all cleared.
    void InitAll();
    // Rows 1..126, then the stored rows into the rows of their ids; on an error
    // the list is emptied and the error passed on.
    void LoadFromStream(TStream& stream) override;
    // The row of a picture number; a missing one is a consistency failure.
    TVyrgPictureItem& ById(int32_t id) const;
    void UpdateAll();
    void DrawAll(TNimbraBoard& board);
    void EraseAll();
    // The map-following pictures move by Amount in 1/16 pixel, each the way
    // its name says (the map view calls ScrollUp when it moves down).
    void ScrollUp(int32_t amount);
    void ScrollDown(int32_t amount);
    void ScrollLeft(int32_t amount);
    void ScrollRight(int32_t amount);
};

// The game's pictures; nil while no save state exists.
extern TVyrgPicture* VyrgPicture;
