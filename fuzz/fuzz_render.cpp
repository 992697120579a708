// Game text, tile ids and window sizes come from event data: the renderers
// must never write outside their targets or read outside their sheets,
// whatever the bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "VORN_RT/media/GR_CharSet.h"
#include "VORN_RT/media/GR_ChipSet.h"
#include "VORN_RT/media/GR_System.h"

namespace {

// Fixed box glyphs: the font back end is not what is tested here.
class TBoxRasterizer : public TGlyphRasterizer {
public:
    void Draw(const std::string&, TGlyphFaceRole, char32_t cp, TGlyphMask& mask) override
    {
        for (int y = 0; y < GlyphCellSize; ++y)
            for (int x = 0; x < static_cast<int>(cp % 13); ++x)
                mask.Set(x, y);
    }
};

int32_t Take16(const uint8_t*& data, size_t& size)
{
    if (size < 2)
        return 0;
    const int32_t v = static_cast<int16_t>(data[0] | data[1] << 8);
    data += 2;
    size -= 2;
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TVyrSystemGraphic* sys = new TVyrSystemGraphic(std::make_unique<TBoxRasterizer>());
    static TVyrChipSetGraphic* chips = new TVyrChipSetGraphic();
    TNimbraSheet target;
    target.SetSize(64, 32);
    TNimbraBoard board;
    board.SetSize(48, 40);

    const int32_t x = Take16(data, size) % 80, y = Take16(data, size) % 48, color = Take16(data, size);
    const int32_t w = Take16(data, size) % 200, h = Take16(data, size) % 200;
    sys->WindowBackMode = color & 1;
    sys->DrawWindow(target, x, y, w, h);
    sys->DrawCursor(target, Bounds(x, y, w, h), color & 1);
    const int32_t tile = Take16(data, size), anim = Take16(data, size), tileSize = Take16(data, size) % 64;
    chips->SetColorKey(anim & 1);
    chips->DrawTile(board, x, y, tileSize, false, static_cast<uint16_t>(tile), anim);
    chips->IsOpaque(static_cast<uint16_t>(tile));
    chips->LinkedAutotile(tile);
    sys->DrawText(target, x, y, std::string(reinterpret_cast<const char*>(data), size), color);
    return 0;
}
