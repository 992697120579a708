/*
 * Fits the canvas to the output by a whole factor and converts positions both ways through the
 * resulting Left, Top and Scale. PlaceCanvas never gives a Scale below 1, which the divisions in
 * ToCanvas rely on.
 */
#include "VORN_RT/platform/CanvasPlace.h"

#include <algorithm>

namespace {

// Division that rounds towards minus infinity, so that the column left of
// the canvas is -1 and not 0.
int32_t FloorDiv(int32_t a, int32_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

}  // namespace

TCanvasPlace PlaceCanvas(int32_t outputWidth, int32_t outputHeight, int32_t canvasWidth, int32_t canvasHeight) {
    TCanvasPlace place;
    if (canvasWidth <= 0 || canvasHeight <= 0) return place;
    place.Scale = std::max<int32_t>(1, std::min(outputWidth / canvasWidth, outputHeight / canvasHeight));
    place.Width = canvasWidth * place.Scale;
    place.Height = canvasHeight * place.Scale;
    // An output of 300 for a canvas of 320 gives -10, cutting both edges alike.
    place.Left = FloorDiv(outputWidth - place.Width, 2);
    place.Top = FloorDiv(outputHeight - place.Height, 2);
    return place;
}

TRect TCanvasPlace::OnOutput(const TRect& canvas) const {
    return Rect(Left + canvas.Left * Scale, Top + canvas.Top * Scale, Left + canvas.Right * Scale,
                Top + canvas.Bottom * Scale);
}

void TCanvasPlace::ToCanvas(int32_t& x, int32_t& y) const {
    x = FloorDiv(x - Left, Scale);
    y = FloorDiv(y - Top, Scale);
}

void TCanvasPlace::FromCanvas(int32_t& x, int32_t& y) const {
    // Half a pixel inward: with Left 320 and Scale 4, canvas column 0 gives 322, which ToCanvas
    // turns back into 0.
    x = Left + x * Scale + Scale / 2;
    y = Top + y * Scale + Scale / 2;
}
