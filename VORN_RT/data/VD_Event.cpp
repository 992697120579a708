/*
 * Keeps event scripts in two forms, encoded bytes for the file and decoded lines for use, and
 * stores map events, their pages and page conditions around them. Loading a page fills the block
 * through DescribeField and then decodes it into Commands; saving encodes Commands first, so an
 * edit made to the block alone is lost. An encoded line is a code, an indent, a text and a counted
 * run of operands. CountLines, Load and SaveToStream each walk that layout, so a change to it must
 * be made in all three.
 */
#include "VORN_RT/data/VD_Event.h"

#include <algorithm>
#include <utility>

#include "VORN_RT/data/StreamUtils.h"
#include "VORN_RT/data/LookupMessages.h"

namespace {
// The whole lines ahead, counted without decoding them, so that a script's
// list is allocated once. Damage ends the count; the decode then reports it.
size_t CountLines(const TByteCursor& cursor) {
    if (cursor.Remaining() == 0) return 0;
    const uint8_t* p = cursor.Bytes + cursor.At;
    const uint8_t* const end = cursor.Bytes + cursor.End;
    // Reads one number of 7 bits a byte, highest part first, where a set top bit means another
    // byte follows: 0x81 0x48 gives 1 x 128 + 72 = 200. False means the bytes ran out before the
    // last one.
    auto next = [&](uint32_t& value) {
        value = 0;
        while (p < end) {
            const uint8_t b = *p++;
            value = (value << 7) | (b & 0x7Fu);
            if ((b & 0x80u) == 0) return true;
        }
        return false;
    };
    size_t lines = 0;
    uint32_t v;
    while (p < end) {
        // The three reads are code, indent and text length, so v ends up as the length. It is
        // checked against the bytes left before p moves, which keeps p from passing end.
        if (!next(v) || !next(v) || !next(v) || v > static_cast<uint64_t>(end - p)) break;
        p += v;
        uint32_t operands;
        if (!next(operands) || operands > static_cast<uint64_t>(end - p)) break;
        // Operands vary in width, so they are stepped over one by one; a line cut off here is not
        // counted.
        for (uint32_t i = 0; i < operands; ++i)
            if (!next(v)) return lines;
        ++lines;
    }
    return lines;
}
}  // namespace

// ParamCount tells Operands() which store is live, so values are moved between the stores while it
// still holds the old count, and it is updated last.
void TVyrEventScriptLine::SetParamCount(int32_t n) {
    n = std::max(n, 0);
    if (n > kInlineOperands) {
        // Growing from 2 to 8 copies the two inline values and then adds six zeros. A line that is
        // already long has its operands in more_ and needs only the resize.
        if (ParamCount <= kInlineOperands) more_.assign(inline_, inline_ + ParamCount);
        more_.resize(static_cast<size_t>(n), 0);
    } else {
        // Shrinking from 8 to 3 brings the first three values back inline; the fill then zeroes
        // entries 3 to 5, so no stale value shows up if the line grows again.
        if (ParamCount > kInlineOperands) std::copy(more_.begin(), more_.begin() + n, inline_);
        std::fill(inline_ + std::min(n, ParamCount), inline_ + kInlineOperands, 0);
        // Swapping with an empty vector gives the memory back, which clear() would not do.
        std::vector<int32_t>().swap(more_);
    }
    ParamCount = n;
}

const TVyrEventScriptLine& TVyrEventScriptList::GetLine(int32_t index) const {
    if (index < 0 || index >= Count()) throw EListError(index);
    return lines_[static_cast<size_t>(index)];
}

TVyrEventScriptLine& TVyrEventScriptList::GetLine(int32_t index) {
    // as_const selects the const overload, which does the range check; without it this method
    // would call itself forever.
    return const_cast<TVyrEventScriptLine&>(std::as_const(*this).GetLine(index));
}

void TVyrEventScriptList::LoadFromStream(TStream& stream) {
    TCursorOf cursor(stream);
    Load(*cursor);
}

// Replaces the whole list. If the data turns out damaged, the exception leaves the lines decoded
// up to then in place.
void TVyrEventScriptList::Load(TByteCursor& cursor) {
    Clear();
    lines_.reserve(CountLines(cursor));
    while (cursor.Remaining() > 0) {
        TVyrEventScriptLine line;
        line.Code = ReadBerInt(cursor);
        line.Indent = ReadBerInt(cursor);
        line.Text = ReadBerString(cursor);
        int32_t n = ReadBerInt(cursor);
        // Each operand takes at least one byte: a count the rest cannot hold is
        // damage, refused before the operand array is allocated.
        if (n < 0 || n > cursor.Remaining()) throw EReadError();
        // The count has to be set first, because SetParam ignores an index outside it.
        line.SetParamCount(n);
        for (int32_t i = 0; i < n; ++i) line.SetParam(i, ReadBerInt(cursor));
        lines_.push_back(std::move(line));
    }
}

void TVyrEventScriptList::SaveToStream(TStream& stream) const {
    for (const auto& line : lines_) {
        WriteBerInt(stream, line.Code);
        WriteBerInt(stream, line.Indent);
        WriteBerString(stream, line.Text);
        WriteBerInt(stream, line.ParamCount);
        for (int32_t i = 0; i < line.ParamCount; ++i) WriteBerInt(stream, line.GetParam(i));
    }
}

void TVyrEventScriptList::Assign(const TVyrEventScriptList& source) {
    // The source is fully encoded before this list is cleared, so assigning a list to itself works
    // as well. The rewind is needed because saving leaves the position at the end.
    TMemoryStream scratch;
    source.SaveToStream(scratch);
    scratch.SetPosition(0);
    LoadFromStream(scratch);
}

void TVyrBaseEventPageItem::Clear() {
    ScriptSize = 4;
    // Four zero bytes decode to one line: code 0, indent 0, empty text, no operands.
    ScriptBlock.assign(4, 0);
    DecodeScript();
}

void TVyrBaseEventPageItem::LoadFromStream(TStream& stream) {
    TCatalogBaseItem::LoadFromStream(stream);
    DecodeScript();
}

void TVyrBaseEventPageItem::SaveToStream(TStream& stream) {
    EncodeScript();
    TCatalogBaseItem::SaveToStream(stream);
}

void TVyrBaseEventPageItem::DecodeScript() {
    // A stored size may disagree with the block: 10 with a block of 6 bytes decodes 6, and a
    // negative size decodes nothing.
    int64_t size = std::clamp<int64_t>(ScriptSize, 0, static_cast<int64_t>(ScriptBlock.size()));
    TByteCursor script{ScriptBlock.data(), 0, size, 0};
    Commands.Load(script);
}

void TVyrBaseEventPageItem::EncodeScript() {
    TMemoryStream scratch;
    Commands.SaveToStream(scratch);
    // Size and block come from the same encoding, so the two chunks agree in the file.
    ScriptSize = static_cast<int32_t>(scratch.Size());
    ScriptBlock = scratch.TakeBytes();
}

// The size id should come before the block id, as in 21, 22 and 51, 52, because SetBlock is given
// ScriptSize.
bool TVyrBaseEventPageItem::DescribeScript(int32_t id, TCatalogVarData& vd, int32_t sizeId, int32_t blockId) {
    if (id == sizeId) {
        vd.SetInteger(&ScriptSize, 0);
        return true;
    }
    if (id == blockId) {
        vd.SetBlock(&ScriptBlock, ScriptSize);
        return true;
    }
    return false;
}

void TVyrEventCondition::DescribeField(int32_t id, TCatalogVarData& vd, bool) {
    switch (id) {
    case 1: vd.SetRaw(&Flags, 1); break;
    case 2: vd.SetInteger(&SwitchA, 1); break;
    case 3: vd.SetInteger(&SwitchB, 1); break;
    case 4: vd.SetInteger(&Variable, 1); break;
    case 5: vd.SetInteger(&VariableValue, 0); break;
    case 6: vd.SetInteger(&Item, 1); break;
    case 7: vd.SetInteger(&Hero, 0); break;
    case 8: vd.SetInteger(&Timer1Seconds, 0); break;
    case 9: vd.SetInteger(&Timer2Seconds, 0); break;
    case 10: vd.SetInteger(&Comparison, 1); break;
    default: break;
    }
}

void TVyrEventCondition::Clear() {
    Flags = 0;
    SwitchA = 1;
    SwitchB = 1;
    Variable = 1;
    VariableValue = 0;
    Item = 1;
    Hero = 1;
    Timer1Seconds = 0;
    Timer2Seconds = 0;
    Comparison = 1;
}

void TVyrEventPageItem::DescribeField(int32_t id, TCatalogVarData& vd, bool) {
    if (DescribeScript(id, vd, 51, 52)) return;
    switch (id) {
    case 2: vd.SetRecord(&Condition); break;
    case 21: vd.SetString(&GraphicName, true); break;
    case 22: vd.SetInteger(&GraphicIndex, 0); break;
    case 23: vd.SetRaw(&Direction, 1); break;
    case 24: vd.SetInteger(&Pattern, 1); break;
    case 25: vd.SetRaw(&Transparent, 1); break;
    case 31: vd.SetRaw(&MoveType, 1); break;
    case 32: vd.SetInteger(&Frequency, 3); break;
    case 33: vd.SetRaw(&Trigger, 1); break;
    case 34: vd.SetRaw(&Layer, 1); break;
    case 35: vd.SetRaw(&NoOverlap, 1); break;
    case 36: vd.SetRaw(&AnimationType, 1); break;
    case 37: vd.SetInteger(&Speed, 3); break;
    case 41: vd.SetRecord(&MoveRoute); break;
    default: break;
    }
}

void TVyrEventPageItem::Clear() {
    Condition.Clear();
    GraphicName.clear();
    GraphicIndex = 0;
    Direction = 2;
    Pattern = 1;
    Transparent = 0;
    MoveType = 0;
    Frequency = 3;
    Trigger = 0;
    Layer = 0;
    NoOverlap = 0;
    AnimationType = 0;
    Speed = 3;
    MoveRoute.Clear();
    TVyrBaseEventPageItem::Clear();
}

TVyrEventPageItem& TVyrEventPage::FindByID(int32_t id) const { return FindOrRaise(*this, id, missing::kEventPage); }

TVyrEventPageItem& TVyrEventPage::GetItem(int32_t index) const { return ItemAtOrRaise(*this, index, missing::kEventPage); }

void TVyrEventItem::DescribeField(int32_t id, TCatalogVarData& vd, bool) {
    switch (id) {
    case 1: vd.SetString(&Name, true); break;
    case 2: vd.SetInteger(&X, 0); break;
    case 3: vd.SetInteger(&Y, 0); break;
    case 5: vd.SetList(&Pages); break;
    default: break;
    }
}

void TVyrEventItem::Clear() {
    Name.clear();
    X = 0;
    Y = 0;
    // A cleared event has one page, not an empty list.
    Pages.SetCount(1);
}

TVyrEventItem& TVyrEvent::FindByID(int32_t id) const { return FindOrRaise(*this, id, missing::kEvent); }

TVyrEventItem& TVyrEvent::GetItem(int32_t index) const { return ItemAtOrRaise(*this, index, missing::kEvent); }
