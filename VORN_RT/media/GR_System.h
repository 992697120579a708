#pragma once
// The system graphic (window skin, cursor, arrows, timer digits, text colours
// and shadow), the second system graphic (gauges, status icons, large digits),
// the frame overlay, the built-in pictogram sheet, and the text renderer that
// every window draws its strings with.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "VORN_RT/media/NimbraSheet.h"
#include "VORN_RT/platform/Glyph.h"

// Layout of the font-name fields inside the executable (see GR_System.cpp).
constexpr size_t FontFieldsSize = 48;
constexpr size_t FontField1Offset = 12;  // first text, after the 4-byte mark, -1 and the length
constexpr size_t FontField2Offset = 36;  // 24 bytes after the first text
constexpr size_t FontField1Room = 14;
constexpr size_t FontField2Room = 10;
extern "C" volatile uint8_t VornFontFields[FontFieldsSize];

// The face name of field 0 or 1: its room up to the first zero byte, trailing
// blanks removed.
std::string FontFieldName(int field);

class TVyrSystemGraphic {
public:
    // Rasterizer nullptr: the font back end. Raises when "EXFONT" is missing.
    explicit TVyrSystemGraphic(std::unique_ptr<TGlyphRasterizer> rasterizer = nullptr);
    TVyrSystemGraphic(const TVyrSystemGraphic&) = delete;
    TVyrSystemGraphic& operator=(const TVyrSystemGraphic&) = delete;

    void Load(const std::string& systemName, const std::string& system2Name, const std::string& frameName);
    void SetFont(int32_t choice);
    TColor BackgroundColor() const;

    // Writes System palette indexes into Target; never outside it.
    void DrawText(TNimbraSheet& target, int32_t x, int32_t y, const std::string& text, int32_t color);
    void DrawWindow(TNimbraSheet& target, int32_t x, int32_t y, int32_t width, int32_t height);
    void DrawWindowBack(TNimbraSheet& target, int32_t x, int32_t y, int32_t width, int32_t height);
    void DrawWindowFrame(TNimbraSheet& target, int32_t x, int32_t y, int32_t width, int32_t height);
    void DrawCursor(TNimbraSheet& target, const TRect& rect, int32_t frame);

    // These draw on Screen, or while it is not set on the drawing component's
    // screen board; nothing without either.
    void DrawUpArrow(int32_t x, int32_t y);
    void DrawDownArrow(int32_t x, int32_t y);
    void DrawEquipArrow(int32_t x, int32_t y, int32_t kind, int32_t frame);
    void DrawVehicleShadow(int32_t x, int32_t y, int32_t alpha);
    void DrawTimer(int32_t x, int32_t y, int32_t frames);
    void DrawGauge(int32_t x, int32_t y, int32_t value, int32_t kind);
    void DrawGaugeTranslucent(int32_t x, int32_t y, int32_t value, int32_t kind);
    void DrawSystem2AnimA(int32_t x, int32_t y, int32_t time);
    void DrawSystem2AnimB(int32_t x, int32_t y, int32_t time);
    void DrawBigNumber(int32_t x, int32_t y, int32_t value);
    void DrawFrameOverlay();

    TNimbraSheet System;
    TNimbraSheet Glyphs;
    TGlyphCache GlyphBoard;
    int32_t WindowBackMode = 0;
    int32_t FontChoice = 0;
    TNimbraSheet System2;
    TNimbraSheet TranslucentGauge;
    TNimbraSheet Frame;
    TNimbraBoard* Screen = nullptr;  // not owned
    // Screen, or the drawing component's screen board; nullptr without either.
    TNimbraBoard* ScreenBoard() const;

private:
    void DrawGaugeFrom(TNimbraBoard& screen, TNimbraSheet& sheet, int32_t row, int32_t x, int32_t y, int32_t value);
    void DrawSystem2Anim(int32_t x, int32_t y, int32_t time, int32_t row);
    void PaintGlyph(TNimbraSheet& target, int32_t x, int32_t y, const TGlyphMask& mask, int32_t cx, int32_t cy,
                    uint8_t shadow);
    const TGlyphMask& PictogramMask(uint8_t letter);

    std::unique_ptr<TGlyphMask[]> pictograms_;  // the 52 masks of Glyphs, made once
};
