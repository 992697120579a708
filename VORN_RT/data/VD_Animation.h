#pragma once
// Battle animations: frames of cells cut from one sheet, and timed sound and
// flash effects. A row keeps the exact bytes of its record next to the
// decoded form, so saving writes back exactly what was read.
#include <cstdint>
#include <string>

#include "VORN_RT/data/Catalog.h"
#include "VORN_RT/data/VD_System.h"


class TVyrAnimationCellItem : public TCatalogItem {
public:
    explicit TVyrAnimationCellItem(int32_t id = 0) : TCatalogItem(id) { TVyrAnimationCellItem::Clear(); }
    uint8_t Visible = 1;
    int32_t CellIndex = 0;  // row by row, 5 cells a row
    int32_t X = 0;          // from the anchor; negated when mirrored
    int32_t Y = 0;
    int32_t Zoom = 100;
    int32_t Red = 100;
    int32_t Green = 100;
    int32_t Blue = 100;
    int32_t Saturation = 100;
    int32_t Transparency = 0;

    void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
    void Clear() override;
};

class TVyrAnimationCell : public TCatalogOf<TVyrAnimationCellItem> {
public:
    // Row at a list position, nullptr outside.
    TVyrAnimationCellItem* GetItem(int32_t index) const { return ItemAt(index); }
};

// One frame.
class TVyrAnimationPatternItem : public TCatalogItem {
public:
    explicit TVyrAnimationPatternItem(int32_t id = 0) : TCatalogItem(id) { TVyrAnimationPatternItem::Clear(); }
    TVyrAnimationCell Cells;

    void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
    void Clear() override { Cells.Clear(); }
};

class TVyrAnimationPattern : public TCatalogOf<TVyrAnimationPatternItem> {
public:
    TVyrAnimationPatternItem* GetItem(int32_t index) const { return ItemAt(index); }
};

// A sound and flash effect at one frame.
class TVyrAnimationTimingItem : public TCatalogItem {
public:
    explicit TVyrAnimationTimingItem(int32_t id = 0) : TCatalogItem(id) { TVyrAnimationTimingItem::Clear(); }
    int32_t Frame = 0;
    TVyrSound Sound;
    uint8_t FlashScope = 0;  // 0 no flash; 1 and 2 the player's two flash targets
    int32_t FlashRed = 31;
    int32_t FlashGreen = 31;
    int32_t FlashBlue = 31;
    int32_t FlashStrength = 31;
    int32_t FrameValue = 0;

    void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
    void Clear() override;
};

class TVyrAnimationTiming : public TCatalogOf<TVyrAnimationTimingItem> {
public:
    TVyrAnimationTimingItem* GetItem(int32_t index) const { return ItemAt(index); }
};

class TVyrAnimationItem : public TCatalogItem {
public:
    static constexpr int32_t kResetFrames = 20;

    std::string SheetName;
    uint8_t LargeCells = 0;  // nonzero: folder "Battle2", 128 x 128 cells; else "Battle", 96 x 96
    TVyrAnimationTiming Timings;
    uint8_t Scope = 0;           // 1: once in the middle of the screen; otherwise on each target
    uint8_t VerticalAnchor = 2;  // on a map target: 0 top, 1 middle, 2 bottom
    TVyrAnimationPattern Frames;
    TMemoryStream RecordBytes;  // the row's encoded record, as read or last written
    bool BytesStale = true;     // RecordBytes does not reflect the row

    explicit TVyrAnimationItem(int32_t id = 0) : TCatalogItem(id) { TVyrAnimationItem::Clear(); }
    void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
    void Clear() override;
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;
    int32_t FrameCount() const { return Frames.Count(); }
};

class TVyrAnimation : public TCatalogOf<TVyrAnimationItem> {
public:
    TVyrAnimationItem& FindByID(int32_t id) const;
    TVyrAnimationItem& GetItem(int32_t index) const;

    // A full read or a fresh encoding of one row, keeping no cache for it.
    void LoadItem(int32_t index, TStream& stream) override;
    void SaveItem(int32_t index, TStream& stream) override;
    // Not cleared first: rows beyond the stored count are deleted from the end,
    // the others are read again in place.
    void LoadFromStream(TStream& stream) override;
    // The keyed-list form, each row written from its kept bytes.
    void SaveToStream(TStream& stream) override;
};
