#pragma once
// The sample screen: every renderer and the screen-state records drawing one
// 320x240 board from pictures generated into a game folder. A parallax sky
// behind the top of a tile map, walking characters, a battle animation frame,
// two pictures (one rotating, one whose lower half is more transparent), fog
// and a warm tone over the map, then a message window with a face, Latin and
// double-byte text, gauges and a timer.
#include <string>

#include "VORN_RT/platform/core/Bitmap.h"

class TNimbraBoard;

// Where the parts stand, for those who check the picture.
struct TSampleLayout {
    static constexpr int32_t SkyRows = 2;                // map rows open to the parallax sky
    static constexpr TPoint RotatingPicture{56, 80};      // centres of the two pictures
    static constexpr TPoint FadingPicture{168, 64};
    static constexpr int32_t PictureRadius = 26;         // the emblem's shield
    static constexpr TPoint Face{262, 176};               // top-left of the face in the window
};

// Writes the pictures into GameFolder (which becomes the game folder) and draws.
void DrawSampleScreen(TNimbraBoard& screen, const std::string& gameFolder);
