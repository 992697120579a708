/*
 * Decodes and encodes battle animation rows, keeping the encoded bytes beside the decoded fields.
 * The DescribeField methods map chunk ids to members, and Clear supplies the reset state. A row's
 * BytesStale decides whether SaveToStream encodes the fields anew or copies RecordBytes, so code
 * that edits a row must set it before the next save. The table stores a count and then an id
 * before each row's record, and it marks its existing rows stale before loading.
 */
#include "VORN_RT/data/VD_Animation.h"

#include <algorithm>
#include <vector>

#include "VORN_RT/data/StreamUtils.h"
#include "VORN_RT/data/LookupMessages.h"

// Defaults given here match the values Clear sets, so change the two together.
void TVyrAnimationCellItem::DescribeField(int32_t id, TCatalogVarData& vd, bool) {
    switch (id) {
    case 1: vd.SetBoolean(&Visible, 1); break;
    case 2: vd.SetInteger(&CellIndex, 0); break;
    case 3: vd.SetInteger(&X, 0); break;
    case 4: vd.SetInteger(&Y, 0); break;
    case 5: vd.SetInteger(&Zoom, 100); break;
    case 6: vd.SetInteger(&Red, 100); break;
    case 7: vd.SetInteger(&Green, 100); break;
    case 8: vd.SetInteger(&Blue, 100); break;
    case 9: vd.SetInteger(&Saturation, 100); break;
    case 10: vd.SetInteger(&Transparency, 0); break;
    default: break;
    }
}

void TVyrAnimationCellItem::Clear() {
    Visible = 1;
    CellIndex = 0;
    X = 0;
    Y = 0;
    Zoom = 100;
    Red = 100;
    Green = 100;
    Blue = 100;
    Saturation = 100;
    Transparency = 0;
}

void TVyrAnimationPatternItem::DescribeField(int32_t id, TCatalogVarData& vd, bool) {
    if (id == 1) vd.SetList(&Cells);
}

void TVyrAnimationTimingItem::DescribeField(int32_t id, TCatalogVarData& vd, bool) {
    switch (id) {
    case 1: vd.SetInteger(&Frame, 0); break;
    case 2: vd.SetRecord(&Sound); break;
    // The 1 here is not a default: Clear resets FlashScope to 0.
    case 3: vd.SetRaw(&FlashScope, 1); break;
    case 4: vd.SetInteger(&FlashRed, 31); break;
    case 5: vd.SetInteger(&FlashGreen, 31); break;
    case 6: vd.SetInteger(&FlashBlue, 31); break;
    case 7: vd.SetInteger(&FlashStrength, 31); break;
    case 8: vd.SetInteger(&FrameValue, 0); break;
    default: break;
    }
}

void TVyrAnimationTimingItem::Clear() {
    Frame = 0;
    Sound.Clear();
    FlashScope = 0;
    FlashRed = 31;
    FlashGreen = 31;
    FlashBlue = 31;
    FlashStrength = 31;
    FrameValue = 0;
}

void TVyrAnimationItem::DescribeField(int32_t id, TCatalogVarData& vd, bool) {
    switch (id) {
    case 1: vd.SetString(&Name, true); break;
    case 2: vd.SetString(&SheetName, true); break;
    case 3: vd.SetBoolean(&LargeCells, 0); break;
    case 6: vd.SetList(&Timings); break;
    case 9: vd.SetRaw(&Scope, 1); break;
    case 10: vd.SetRaw(&VerticalAnchor, 1); break;
    case 12: vd.SetList(&Frames); break;
    default: break;
    }
}

void TVyrAnimationItem::Clear() {
    Name.clear();
    SheetName.clear();
    LargeCells = 0;
    Timings.Clear();
    Scope = 0;
    VerticalAnchor = 2;
    // A reset row gets 20 frames rather than an empty list, while Timings is emptied.
    Frames.SetCount(kResetFrames);
    RecordBytes.Clear();
    // The fields have just changed, so a later save must encode them instead of writing the old
    // bytes.
    BytesStale = true;
}

void TVyrAnimationItem::LoadFromStream(TStream& stream) {
    const int64_t start = stream.Position();
    if (!BytesStale) {
        // The cached record is passed over only when the stream really holds
        // those bytes; anything else is read in full.
        const int64_t size = RecordBytes.Size();
        if (size <= stream.Remaining()) {
            std::vector<uint8_t> next(static_cast<size_t>(size));
            stream.ReadBuffer(next.data(), size);
            if (next == RecordBytes.Bytes()) return;
        }
        // The comparison consumed bytes that did not match, so the full parse has to begin again
        // at the record's start.
        stream.SetPosition(start);
    }
    TCatalogBaseItem::LoadFromStream(stream);
    const int64_t end = stream.Position();
    std::vector<uint8_t> bytes(static_cast<size_t>(end - start));
    // The record's length is known only after parsing, so the stream goes back and the same span
    // is read a second time, ending where the parse ended.
    stream.SetPosition(start);
    stream.ReadBuffer(bytes.data(), end - start);
    RecordBytes = TMemoryStream(std::move(bytes));
    BytesStale = false;
}

void TVyrAnimationItem::SaveToStream(TStream& stream) {
    if (BytesStale) {
        RecordBytes.Clear();
        TCatalogBaseItem::SaveToStream(RecordBytes);
        BytesStale = false;
    }
    stream.WriteBuffer(RecordBytes.Memory(), RecordBytes.Size());
}

TVyrAnimationItem& TVyrAnimation::FindByID(int32_t id) const { return FindOrRaise(*this, id, missing::kAnimation); }

TVyrAnimationItem& TVyrAnimation::GetItem(int32_t index) const {
    return ItemAtOrRaise(*this, index, missing::kAnimation);
}

void TVyrAnimation::LoadItem(int32_t index, TStream& stream) {
    TVyrAnimationItem& row = *ItemAt(index);
    // Stale beforehand forces a full parse even if the cached bytes would match; stale afterwards
    // makes the next ordinary save encode the row.
    row.BytesStale = true;
    row.LoadFromStream(stream);
    row.BytesStale = true;
}

void TVyrAnimation::SaveItem(int32_t index, TStream& stream) {
    TVyrAnimationItem& row = *ItemAt(index);
    // Forces a fresh encoding of the current fields, whatever RecordBytes holds.
    row.BytesStale = true;
    row.SaveToStream(stream);
    row.BytesStale = true;
}

void TVyrAnimation::LoadFromStream(TStream& stream) {
    try {
        // Each load reads its own bytes: a cache from an earlier load says
        // nothing about this stream.
        for (const auto& row : items_) static_cast<TVyrAnimationItem&>(*row).BytesStale = true;
        TCursorOf cursor(stream);
        int32_t n = ReadBerInt(*cursor);
        // Each row begins with an id of at least one byte, so a count above the remaining bytes
        // cannot be genuine and is refused before rows are added or deleted.
        if (n < 0 || n > cursor->Remaining()) throw EReadError();
        while (Count() > n) Delete(items_.back()->Id);
        TRowsInFileOrder rows(*this, n, cursor.Stream());
        for (int32_t i = 0; i < n; ++i) {
            int32_t id = ReadBerInt(*cursor);
            ItemAt(rows.IndexOf(id))->LoadFromStream(cursor.Stream());
        }
        rows.Finish();
    } catch (...) {
        // A failure part way through leaves an empty table, and the caller still gets the original
        // exception.
        Clear();
        throw;
    }
}

void TVyrAnimation::SaveToStream(TStream& stream) {
    WriteBerInt(stream, Count());
    for (const auto& row : items_) {
        WriteBerInt(stream, row->Id);
        row->SaveToStream(stream);
    }
}
