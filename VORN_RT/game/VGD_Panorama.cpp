#include "VORN_RT/game/VGD_Panorama.h"

#include <algorithm>
#include <cstring>

#include "VORN_RT/game/VGD_Common.h"
#include "VORN_RT/game/VGD_Hooks.h"
#include "VORN_RT/media/NimbraFolders.h"

TVyrgPanorama* VyrgPanorama = nullptr;

namespace {

// The remainder in 0..n-1 whatever the sign of Value: a shake wider than a
// small picture takes the cell origin below 0.
int32_t Wrapped(int64_t value, int32_t n) {
    const int64_t r = value % n;
    return static_cast<int32_t>(r < 0 ? r + n : r);
}

// Automatic scrolling moves 2^|speed| in 1/32 pixel a frame.
int32_t SpeedStep(int32_t speed) {
    const int32_t magnitude = std::min(speed < 0 ? -std::max(speed, -TVyrgPanorama::kMaxSpeed) : speed,
                                       TVyrgPanorama::kMaxSpeed);
    return int32_t{1} << magnitude;
}

// S x c x 2 div m: when the view has crossed the map (m, the view's travel in
// pixels), the picture has moved by c pixels. 64 bits: S is a whole map's
// scroll in 1/16 pixel.
int32_t FollowedScroll(int32_t s, int32_t areaTiles, int32_t screenTiles, int32_t pictureSize, int32_t screenSize,
                       bool follows) {
    const int64_t m = (int64_t{areaTiles} - screenTiles) * 16;
    const int64_t c = std::min<int64_t>(m, std::max<int64_t>(0, int64_t{pictureSize} - screenSize));
    return m != 0 && follows ? ClampedInt(int64_t{s} * c * 2 / m) : 0;
}

}  // namespace

TVyrgPanorama::TVyrgPanorama() { TVyrgPanorama::Clear(); }

void TVyrgPanorama::Clear() {
    ScrollX = ScrollY = 0;
    Width = Height = 0;
}

void TVyrgPanorama::LoadFromStream(TStream& stream) {
    TCatalogBaseItem::LoadFromStream(stream);
    LoadImage();
}

void TVyrgPanorama::SetUp(const std::string& name, bool enabled, bool horizontalScroll, bool verticalScroll,
                          bool horizontalAuto, bool verticalAuto, bool loopsHorizontally, bool loopsVertically,
                          bool transparent, bool followsView, int32_t horizontalSpeed, int32_t verticalSpeed,
                          int32_t areaWidth, int32_t areaHeight) {
    Name = name;
    Enabled = enabled;
    HorizontalScroll = horizontalScroll;
    VerticalScroll = verticalScroll;
    HorizontalAuto = horizontalAuto;
    VerticalAuto = verticalAuto;
    LoopsHorizontally = loopsHorizontally;
    LoopsVertically = loopsVertically;
    Sheet.Transparent = transparent;
    FollowsView = followsView;
    HorizontalSpeed = std::clamp(horizontalSpeed, -kMaxSpeed, kMaxSpeed);
    VerticalSpeed = std::clamp(verticalSpeed, -kMaxSpeed, kMaxSpeed);
    AreaWidth = areaWidth;
    AreaHeight = areaHeight;
}

void TVyrgPanorama::LoadPicture(const std::string& name, const std::string& folder) {
    // Nothing is drawn from a picture that failed to load.
    Width = Height = 0;
    Sheet.SetSize(0, 0);
    if (name.empty()) {
        Width = Height = 16;
        Sheet.SetSize(32, 32);
        Sheet.Clear();
        return;
    }
    TBitmap bitmap;
    LoadImageFile(bitmap, FindAssetFile(name, folder, ImageExtensions));
    const int32_t w = bitmap.Width(), h = bitmap.Height();
    if (w < 1 || h < 1) return;
    Sheet.SetSize(w + kMargin, h + kMargin);
    Sheet.LoadFromBitmap(bitmap, {0, 0});
    // The margin repeats the picture's start, so every cell that starts inside
    // the picture is cut in one piece; wrapping also serves a picture smaller
    // than the margin.
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* row = Sheet.ScanLine(y);
        for (int32_t i = 0; i < kMargin; ++i) row[w + i] = row[i % w];
    }
    for (int32_t j = 0; j < kMargin; ++j)
        std::memcpy(Sheet.ScanLine(h + j), Sheet.ScanLine(j % h), static_cast<size_t>(w + kMargin));
    Width = w;
    Height = h;
}

void TVyrgPanorama::LoadImage() {
    if (Enabled) {
        LoadPicture(Name, "Panorama");
    } else {
        Width = Height = 0;
        Sheet.SetSize(0, 0);
    }
    FollowView();
}

void TVyrgPanorama::LoadFrame(const std::string& name) {
    LoadPicture(name, "Frame");
    FollowView();
}

void TVyrgPanorama::SetScrollX(int32_t value) {
    const int64_t span = int64_t{Width} * 32;
    ScrollX = span == 0 ? 0 : static_cast<int32_t>((value + span) % span);
}

void TVyrgPanorama::SetScrollY(int32_t value) {
    const int64_t span = int64_t{Height} * 32;
    ScrollY = span == 0 ? 0 : static_cast<int32_t>((value + span) % span);
}

void TVyrgPanorama::ScrollLeft(int32_t amount) {
    if (HorizontalScroll)
        SetScrollX(ClampedInt(int64_t{ScrollX} - amount));
    else
        FollowView();
}

void TVyrgPanorama::ScrollRight(int32_t amount) {
    if (HorizontalScroll)
        SetScrollX(ClampedInt(int64_t{ScrollX} + amount));
    else
        FollowView();
}

void TVyrgPanorama::ScrollUp(int32_t amount) {
    if (VerticalScroll)
        SetScrollY(ClampedInt(int64_t{ScrollY} - amount));
    else
        FollowView();
}

void TVyrgPanorama::ScrollDown(int32_t amount) {
    if (VerticalScroll)
        SetScrollY(ClampedInt(int64_t{ScrollY} + amount));
    else
        FollowView();
}

void TVyrgPanorama::FollowView() {
    const TPoint view = TVyrgHooks::CallMapScroll();
    // The horizontal position is stored as it is; the vertical one wraps.
    if (!HorizontalScroll && !LoopsHorizontally)
        ScrollX = FollowedScroll(view.X, AreaWidth, 20, Width, 320, FollowsView);
    if (!VerticalScroll && !LoopsVertically)
        SetScrollY(FollowedScroll(view.Y, AreaHeight, 15, Height, 240, FollowsView));
}

void TVyrgPanorama::AutoScroll() {
    if (HorizontalScroll && HorizontalAuto) {
        if (HorizontalSpeed < 0) ScrollRight(SpeedStep(HorizontalSpeed));
        if (HorizontalSpeed > 0) ScrollLeft(SpeedStep(HorizontalSpeed));
    }
    if (VerticalScroll && VerticalAuto) {
        if (VerticalSpeed < 0) ScrollDown(SpeedStep(VerticalSpeed));
        if (VerticalSpeed > 0) ScrollUp(SpeedStep(VerticalSpeed));
    }
}

void TVyrgPanorama::Draw(TNimbraBoard& board, int32_t x, int32_t y, int32_t offsetX, int32_t offsetY) {
    if (!Enabled || Width < 1 || Height < 1) return;
    const int32_t u = Wrapped(int64_t{ScrollX / 32} + Width + x - offsetX, Width);
    const int32_t v = Wrapped(int64_t{ScrollY / 32} + Height + y - offsetY, Height);
    board.DrawSheet(x, y, Sheet, Bounds(u, v, kMargin, kMargin));
}
