#pragma once
// Event scripts (command lines) and the stored form of map events and their pages.
#include <memory>
#include <string>
#include <vector>

#include "VORN_RT/data/Catalog.h"
#include "VORN_RT/data/VD_MoveRoute.h"

class TVyrEventScriptLine {
public:
    int32_t Code = 0;
    int32_t Indent = 0;
    std::string Text;
    int32_t ParamCount = 0;

    // A missing operand reads as 0, so a short line never reads past its operands.
    int32_t GetParam(int32_t index) const {
        return index >= 0 && index < ParamCount ? Operands()[index] : 0;
    }
    void SetParam(int32_t index, int32_t value) {
        if (index >= 0 && index < ParamCount) Operands()[index] = value;
    }
    // Entries beyond the old count start at 0.
    void SetParamCount(int32_t n);

private:
    // Most commands take a handful of operands: those stay inside the line,
    // so a script of thousands of lines loads without an allocation per line.
    static constexpr int32_t kInlineOperands = 6;
    int32_t* Operands() { return ParamCount > kInlineOperands ? more_.data() : inline_; }
    const int32_t* Operands() const { return ParamCount > kInlineOperands ? more_.data() : inline_; }
    int32_t inline_[kInlineOperands] = {};
    std::vector<int32_t> more_;  // all the operands of a longer line
};

class TVyrEventScriptList {
public:
    int32_t Count() const { return static_cast<int32_t>(lines_.size()); }
    // Raises EListError for an index outside the list.
    TVyrEventScriptLine& GetLine(int32_t index);
    const TVyrEventScriptLine& GetLine(int32_t index) const;
    void Add(std::unique_ptr<TVyrEventScriptLine> line) {
        Prepared.reset();
        lines_.push_back(std::move(*line));
    }
    void Clear() {
        Prepared.reset();
        lines_.clear();
    }
    // Decodes lines from the stream's position to its end.
    void LoadFromStream(TStream& stream);
    void Load(TByteCursor& cursor);
    void SaveToStream(TStream& stream) const;
    // A deep copy through the encoded form: the two lists share nothing.
    void Assign(const TVyrEventScriptList& source);

    // The interpreter's prepared form of these lines, made once and shared by
    // every frame that runs them. Adding, clearing and loading empty it;
    // a line changed in place through GetLine is not seen by it (the
    // database's and the map file's lists never change while a game runs).
    mutable std::shared_ptr<const void> Prepared;

private:
    // Lines are held by value: a script loads without an allocation per line.
    // Only a load or Add changes the list, so a line's address holds between them.
    std::vector<TVyrEventScriptLine> lines_;
};

// A row that holds a script: the encoded block for the file, the decoded lines
// for everything else. Subclasses describe the two chunks at their own ids.
class TVyrBaseEventPageItem : public TCatalogItem {
public:
    explicit TVyrBaseEventPageItem(int32_t id = 0) : TCatalogItem(id) { TVyrBaseEventPageItem::Clear(); }
    int32_t ScriptSize = 0;
    TCatalogBlock ScriptBlock;
    TVyrEventScriptList Commands;

    void Clear() override;
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;
    void DecodeScript();
    void EncodeScript();

protected:
    // Describes the size chunk at SizeId and the block chunk at BlockId; true
    // when Id was one of them.
    bool DescribeScript(int32_t id, TCatalogVarData& varData, int32_t sizeId, int32_t blockId);
};

class TVyrEventCondition : public TCatalogBaseItem {
public:
    // Bit 0 switch A on, 1 switch B on, 2 variable comparison, 3 item
    // possessed, 4 hero in the party, 5 timer 1, 6 timer 2.
    uint8_t Flags = 0;
    int32_t SwitchA = 1;
    int32_t SwitchB = 1;
    int32_t Variable = 1;
    int32_t VariableValue = 0;
    int32_t Item = 1;
    int32_t Hero = 1;
    int32_t Timer1Seconds = 0;
    int32_t Timer2Seconds = 0;
    // 0 equal, 1 greater or equal, 2 less or equal, 3 greater, 4 less, 5 not equal.
    int32_t Comparison = 1;

    TVyrEventCondition() { TVyrEventCondition::Clear(); }
    void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
    void Clear() override;
};

class TVyrEventPageItem : public TVyrBaseEventPageItem {
public:
    explicit TVyrEventPageItem(int32_t id = 0) : TVyrBaseEventPageItem(id) { TVyrEventPageItem::Clear(); }
    TVyrEventCondition Condition;
    std::string GraphicName;
    int32_t GraphicIndex = 0;
    uint8_t Direction = 2;
    int32_t Pattern = 1;
    uint8_t Transparent = 0;
    uint8_t MoveType = 0;
    int32_t Frequency = 3;
    uint8_t Trigger = 0;
    uint8_t Layer = 0;
    uint8_t NoOverlap = 0;
    uint8_t AnimationType = 0;
    int32_t Speed = 3;
    TVyrMoveRoute MoveRoute;

    void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
    void Clear() override;
};

class TVyrEventPage : public TCatalogOf<TVyrEventPageItem> {
public:
    TVyrEventPageItem& FindByID(int32_t id) const;
    TVyrEventPageItem& GetItem(int32_t index) const;
};

class TVyrEventItem : public TCatalogItem {
public:
    explicit TVyrEventItem(int32_t id = 0) : TCatalogItem(id) { TVyrEventItem::Clear(); }
    int32_t X = 0;
    int32_t Y = 0;
    TVyrEventPage Pages;

    void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
    void Clear() override;
};

class TVyrEvent : public TCatalogOf<TVyrEventItem> {
public:
    TVyrEventItem& FindByID(int32_t id) const;
    TVyrEventItem& GetItem(int32_t index) const;
};
