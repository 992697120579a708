#pragma once
// The real binary on the demo game, driven by a script, and the checks its
// shots are read with: texts and the timer drawn by the demo's own system
// graphic, compared pixel by pixel with the shot.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "VORN_RT/media/GR_System.h"
#include "GameRun.h"
#include "support/ScriptedRun.h"
#include "tools/lib/DemoArt.h"

#ifdef VORN_RT_EXECUTABLE

class RuntimeBinary : public GameFolderTest {
protected:
    int Play(const std::string& script) {
        return TScriptedRun(game, config).Run(VORN_RT_EXECUTABLE, folder.Write("script.txt", script));
    }
    // The shot a script wrote into the test's folder under Name.
    TShot Read(const std::string& name) {
        TShot shot;
        EXPECT_TRUE(shot.Read(folder.Path() + name)) << name;
        return shot;
    }
    // The demo's system graphic as the runtime loads it; Glyphs nullptr: the
    // font back end the runtime draws its text with.
    TVyrSystemGraphic& Graphic(std::unique_ptr<TGlyphRasterizer> glyphs = nullptr) {
        SetGamePath(game);
        graphic = std::make_unique<TVyrSystemGraphic>(std::move(glyphs));
        graphic->Load(kDemoSystemName, kDemoSystem2Name, "");
        graphic->SetFont(0);
        board.SetSize(320, 240);
        graphic->Screen = &board;
        return *graphic;
    }
    // The board's rectangle (X, Y, W, H) equals the shot's there.
    static bool SameAsShot(const TNimbraBoard& b, const TShot& shot, int32_t x0, int32_t y0, int32_t w, int32_t h) {
        for (int32_t y = y0; y < y0 + h; ++y)
            for (int32_t x = x0; x < x0 + w; ++x) {
                uint8_t rgb[3];
                WidenRgb565(b.ScanLine(y)[x], rgb);
                const size_t at = (static_cast<size_t>(y) * shot.Width + x) * 3;
                if (!std::equal(rgb, rgb + 3, shot.Rgb.begin() + static_cast<std::ptrdiff_t>(at))) return false;
            }
        return true;
    }
    // Every pixel that Draw puts on the board within the rectangle (X, Y, W,
    // H) has its colour in the shot; false when it puts none there.
    bool ShowsDrawing(const TShot& shot, int32_t x0, int32_t y0, int32_t w, int32_t h,
                      const std::function<void()>& draw) {
        constexpr uint16_t kUntouched = 0x0821;
        for (int32_t y = y0; y < y0 + h; ++y) std::fill_n(board.ScanLine(y) + x0, w, kUntouched);
        draw();
        bool drawn = false;
        for (int32_t y = y0; y < y0 + h; ++y)
            for (int32_t x = x0; x < x0 + w; ++x)
                if (board.ScanLine(y)[x] != kUntouched) {
                    if (!SameAsShot(board, shot, x, y, 1, 1)) return false;
                    drawn = true;
                }
        return drawn;
    }
    // Timer 1 shows Seconds at the top left (with or without its colon):
    // every pixel the timer draws is in the shot; the map shows around them.
    bool ShowsTimer(const TShot& shot, int32_t seconds) { return ShowsTimerAt(shot, 4, 4, seconds); }
    // The same for a timer drawn at (Left, Top).
    bool ShowsTimerAt(const TShot& shot, int32_t left, int32_t top, int32_t seconds) {
        const int32_t x0 = std::max(0, left - 4), y0 = std::max(0, top - 4);
        for (int32_t frames : {seconds * 60, seconds * 60 + 59})
            if (ShowsDrawing(shot, x0, y0, 48, 24, [&] { graphic->DrawTimer(left, top, frames); })) return true;
        return false;
    }
    using TTexts = std::vector<std::tuple<int32_t, int32_t, std::string, int32_t>>;
    // Every glyph pixel of the texts, drawn at their places in a window
    // whose contents start at (Left, Top) on the screen, has its colour in
    // the shot.
    bool ShowsText(const TShot& shot, int32_t left, int32_t top, const TTexts& texts) {
        TNimbraSheet sheet;
        sheet.SetSize(320 - left, 240 - top);
        sheet.Palette = graphic->System.Palette;
        sheet.UpdateColorTable();
        int32_t inked = 0;
        for (const auto& [x, y, text, colour] : texts) graphic->DrawText(sheet, x, y, text, colour);
        for (int32_t y = 0; y < sheet.Height(); ++y)
            for (int32_t x = 0; x < sheet.Width(); ++x) {
                const uint8_t index = sheet.ScanLine(y)[x];
                if (index == 0) continue;
                ++inked;
                uint8_t rgb[3];
                WidenRgb565(sheet.ColorTable[index], rgb);
                const size_t at = (static_cast<size_t>(y + top) * shot.Width + x + left) * 3;
                if (!std::equal(rgb, rgb + 3, shot.Rgb.begin() + static_cast<std::ptrdiff_t>(at))) return false;
            }
        return inked > 0;
    }
    // The same in a bottom message window.
    bool ShowsMessageText(const TShot& shot, const TTexts& texts) { return ShowsText(shot, 0, 160, texts); }
    std::unique_ptr<TVyrSystemGraphic> graphic;
    TNimbraBoard board;
};

#endif
