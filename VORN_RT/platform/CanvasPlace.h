#pragma once
// Where the window's canvas (320x240 or 640x480) stands on the pixels the
// window really has: enlarged by the largest whole factor that fits, so that
// every game pixel is the same number of screen pixels wide and high, and
// centred, with black around it. A full-screen desktop of 1920x1080 shows a
// 320x240 canvas four times enlarged, 1280x960 at (320, 60); a window of the
// canvas's own size shows it as it is. An output smaller than the canvas
// shows it unenlarged, centred and cut at the edges.
//
// Pure arithmetic, for the SDL back end's presentation and its mouse, so the
// picture and the mouse always use the same rectangle.
#include "VORN_RT/platform/core/Bitmap.h"

struct TCanvasPlace {
    int32_t Left = 0, Top = 0;  // the canvas's top left on the output
    int32_t Scale = 1;          // output pixels per canvas pixel
    int32_t Width = 0, Height = 0;  // the canvas on the output

    // A rectangle of the canvas in output pixels.
    TRect OnOutput(const TRect& canvas) const;
    // An output position as the canvas pixel under it (outside the canvas
    // too: positions left of or above it come out negative).
    void ToCanvas(int32_t& x, int32_t& y) const;
    // The output position at the centre of a canvas pixel.
    void FromCanvas(int32_t& x, int32_t& y) const;
};

TCanvasPlace PlaceCanvas(int32_t outputWidth, int32_t outputHeight, int32_t canvasWidth, int32_t canvasHeight);
