#pragma once
// A record with one field of every chunk kind, and a keyed list of rows: the
// smallest classes that reach every path of the chunk loader and writer.
#include <algorithm>

#include "VORN_RT/data/Catalog.h"

class TSubRecord : public TCatalogBaseItem {
public:
    int32_t Value = 5;
    void DescribeField(int32_t id, TCatalogVarData& vd, bool) override {
        if (id == 1) vd.SetInteger(&Value, 0);
    }
    void Clear() override { Value = 5; }
};

class TRow : public TCatalogItem {
public:
    int32_t Number = 0;
    void DescribeField(int32_t id, TCatalogVarData& vd, bool) override {
        if (id == 1) vd.SetString(&Name, true);
        if (id == 2) vd.SetInteger(&Number, 0);
    }
    void Clear() override {
        Name.clear();
        Number = 0;
    }
};

using TRows = TCatalogOf<TRow>;

// One field of every kind.
class TAllKinds : public TCatalogBaseItem {
public:
    int32_t Int = 0;
    uint16_t Raw = 0;
    int32_t BlockCount = 0;
    TCatalogBlock Block;
    std::string Str;
    std::string OmitStr;
    TRows List;
    TSubRecord Sub;
    uint8_t Flag = 0;
    double Real = 0.0;
    int32_t Untouched = 0;  // described but left alone by the reset

    TAllKinds() { TAllKinds::Clear(); }
    void DescribeField(int32_t id, TCatalogVarData& vd, bool) override {
        switch (id) {
        case 1: vd.SetInteger(&Int, 7); break;
        case 2: vd.SetRaw(&Raw, 2); break;
        case 3: vd.SetInteger(&BlockCount, 0); break;
        // Bounded so that a fuzzed count cannot make the writer pad gigabytes.
        case 4: vd.SetBlock(&Block, std::clamp(BlockCount, 0, 4096) * 2); break;
        case 5: vd.SetString(&Str, false); break;
        case 6: vd.SetString(&OmitStr, true); break;
        case 7: vd.SetList(&List); break;
        case 8: vd.SetRecord(&Sub); break;
        case 9: vd.SetBoolean(&Flag, 1); break;
        case 10: vd.SetDouble(&Real, 0.5); break;
        case 11: vd.SetInteger(&Untouched, 0); break;
        default: break;
        }
    }
    void Clear() override {
        Int = 7;
        Raw = 0x0102;
        BlockCount = 0;
        Block.clear();
        Str.clear();
        OmitStr.clear();
        List.Clear();
        Sub.Clear();
        Flag = 1;
        Real = 0.5;
    }
};
