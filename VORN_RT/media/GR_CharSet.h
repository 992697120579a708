#pragma once
// The character-sheet cache: the 288x256 sheets of the map walkers, loaded
// once from the "CharSet" folder and kept while in use, and the drawing of one
// 24x32 frame with the walker's transparency, bush depth and grey state.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "VORN_RT/data/VD_Map.h"
#include "VORN_RT/media/NimbraSheet.h"

constexpr int CharSetWidth = 288;
constexpr int CharSetHeight = 256;
// Trim drops unused sheets only while this many or more are cached.
constexpr int CharSetKeepCount = 20;

class TVyrCharSetGraphic : public TVyrMapCharSetCache {
public:
    TVyrCharSetGraphic() = default;
    ~TVyrCharSetGraphic() override { Clear(); }

    void Clear();
    int32_t IndexOf(const std::string& name) const;
    // Raises the load errors of the sheet; the entry then stays, cleared.
    int32_t Acquire(const std::string& name, bool flag) override;
    // nullptr for an index outside the cache.
    TNimbraSheet* GetSheet(int32_t index) const;
    void ClearMarks() override;
    void Trim() override;
    // One frame centred on X with its bottom edge at Bottom; nothing for an
    // index outside the cache. Spare has no effect.
    void Draw(TNimbraBoard& board, int32_t x, int32_t bottom, int32_t sheetIndex, int32_t charIndex,
              int32_t direction, int32_t pattern, int32_t bushMode, int32_t spare);

    int32_t Count() const { return static_cast<int32_t>(Names.size()); }

    std::vector<std::string> Names;
    std::vector<std::unique_ptr<TNimbraSheet>> Sheets;
    std::vector<int32_t> Marks;
    bool ColorKey = false;
    int32_t OpacityLevel = 0;
    bool Grey = false;
};

// The 24x32 source rectangle of a frame within a character sheet.
TRect CharFrameRect(int32_t charIndex, int32_t direction, int32_t pattern);

// Names compare ignoring the case of single-byte letters; bytes of
// double-byte characters (whose trail bytes may look like letters) compare exactly.
bool SameAssetName(const std::string& a, const std::string& b);
