#pragma once
// A wrapping background picture drawn in 16 x 16 cells behind the map or the
// battle. Per axis it scrolls with the map view at half its speed,
// automatically at a set speed, or in proportion to the view so that the whole
// picture passes once across the map. The map's instance is a save-state
// record (its record is empty: loading only reloads the picture); the battle
// owns two more as the layers of a framed battle background.
#include <cstdint>
#include <string>

#include "VORN_RT/data/Catalog.h"
#include "VORN_RT/media/NimbraSheet.h"

class TVyrgPanorama : public TCatalogBaseItem {
public:
    static constexpr int32_t kMaxSpeed = 30;  // 2^|speed| must fit 32 bits
    static constexpr int32_t kMargin = 16;

    TVyrgPanorama();
    TVyrgPanorama(const TVyrgPanorama&) = delete;
    TVyrgPanorama& operator=(const TVyrgPanorama&) = delete;

    void DescribeField(int32_t, TCatalogVarData&, bool) override {}
    // Scroll and picture size to 0; the settings stay.
    void Clear() override;
    // The (empty) record, then LoadImage.
    void LoadFromStream(TStream& stream) override;

    // Stores every setting (Transparent into the sheet); speeds are clamped to
    // -30..30. The picture is not loaded.
    void SetUp(const std::string& name, bool enabled, bool horizontalScroll, bool verticalScroll, bool horizontalAuto,
               bool verticalAuto, bool loopsHorizontally, bool loopsVertically, bool transparent, bool followsView,
               int32_t horizontalSpeed, int32_t verticalSpeed, int32_t areaWidth, int32_t areaHeight);
    // The picture of Name from folder "Panorama" (a missing or broken file
    // raises the loader's error naming it), then FollowView.
    void LoadImage();
    // The same from folder "Frame", whatever the enabled flag.
    void LoadFrame(const std::string& name);

    void SetScrollX(int32_t value);
    void SetScrollY(int32_t value);
    void ScrollLeft(int32_t amount);
    void ScrollRight(int32_t amount);
    void ScrollUp(int32_t amount);
    void ScrollDown(int32_t amount);
    void FollowView();
    void AutoScroll();
    // One 16 x 16 cell of the picture at (X, Y) of Board.
    void Draw(TNimbraBoard& board, int32_t x, int32_t y, int32_t offsetX, int32_t offsetY);

    int32_t ScrollX = 0;  // 1/32 pixel
    int32_t ScrollY = 0;
    TNimbraSheet Sheet;   // the picture plus a 16-pixel margin right and below
    int32_t Width = 0;    // picture size in pixels, 0 when none is loaded
    int32_t Height = 0;
    std::string Name;
    bool Enabled = false;
    bool HorizontalScroll = false;
    bool VerticalScroll = false;
    bool HorizontalAuto = false;
    bool VerticalAuto = false;
    bool LoopsVertically = false;
    bool LoopsHorizontally = false;
    bool FollowsView = false;
    int32_t HorizontalSpeed = 0;
    int32_t VerticalSpeed = 0;
    int32_t AreaWidth = 0;   // tiles
    int32_t AreaHeight = 0;

private:
    void LoadPicture(const std::string& name, const std::string& folder);
};

// The map's parallax background; nil while no save state exists.
extern TVyrgPanorama* VyrgPanorama;
