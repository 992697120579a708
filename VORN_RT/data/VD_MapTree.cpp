/*
 * Loads the map tree from the game folder and finds the row that decides an inherited setting.
 * LoadFromGameFolder reads the file into memory and hands it to LoadTree, which takes its sections
 * in a fixed order, while the DescribeField methods tie chunk ids to fields for the records inside
 * them. TreeOrder holds pointers into the loaded rows, so it is valid only until those rows are
 * replaced. DecidingRow climbs by parent id and depends on the rows, not on TreeOrder.
 */
#include "VORN_RT/data/VD_MapTree.h"

#include "VORN_RT/data/StreamUtils.h"
#include "VORN_RT/platform/core/Files.h"
#include "VORN_RT/data/LookupMessages.h"

namespace {
}  // namespace

void TVyrEncountItem::DescribeField(int32_t id, TCatalogVarData& vd, bool) {
    if (id == 1) vd.SetInteger(&MonsterGroup, 0);
}

void TVyrMapTreeItem::DescribeField(int32_t id, TCatalogVarData& vd, bool) {
    switch (id) {
    case 1: vd.SetString(&Name, true); break;
    case 2: vd.SetInteger(&ParentId, 0); break;
    case 3: vd.SetInteger(&Depth, 0); break;
    case 4: vd.SetRaw(&RowType, 1); break;
    case 5: vd.SetInteger(&Setting5, 0); break;
    case 6: vd.SetInteger(&Setting6, 0); break;
    case 7: vd.SetBoolean(&Setting7, 0); break;
    case 11: vd.SetRaw(&MusicMode, 1); break;
    case 12: vd.SetRecord(&Music); break;
    case 21: vd.SetRaw(&BackdropMode, 1); break;
    case 22: vd.SetString(&BackdropName, true); break;
    case 31: vd.SetRaw(&TeleportPermission, 1); break;
    case 32: vd.SetRaw(&EscapePermission, 1); break;
    case 33: vd.SetRaw(&SavePermission, 1); break;
    case 41: vd.SetList(&Encounters); break;
    case 44: vd.SetInteger(&EncounterSteps, 25); break;
    // The four 32-bit edges form one raw chunk of 16 bytes; the size must follow any change to the
    // array.
    case 51: vd.SetRaw(AreaRect.data(), 16); break;
    default: break;
    }
}

void TVyrMapTreeItem::Clear() {
    MusicMode = 0;
    Music.Clear();
    BackdropMode = 0;
    BackdropName.clear();
    TeleportPermission = 0;
    EscapePermission = 0;
    SavePermission = 0;
    Encounters.Clear();
    EncounterSteps = 25;
}

void TVyrMapStartPosition::DescribeField(int32_t id, TCatalogVarData& vd, bool) {
    // The tens of the id pick the index and the units pick the field: id 23 gives who 2 and what
    // 3, so Y[2]. Ids such as 4 or 41 describe nothing.
    const int32_t who = id / 10;
    const int32_t what = id % 10;
    if (who > 3 || what < 1 || what > 3) return;
    auto& field = what == 1 ? MapId : what == 2 ? X : Y;
    vd.SetInteger(&field[static_cast<size_t>(who)], 0);
}

void TVyrMapStartPosition::Clear() {
    MapId.fill(0);
    X.fill(0);
    Y.fill(0);
}

int32_t TVyrMapStartPosition::MapOf(int32_t index) const {
    return index >= 0 && index < 4 ? MapId[static_cast<size_t>(index)] : 0;
}

int32_t TVyrMapStartPosition::XOf(int32_t index) const {
    return index >= 0 && index < 4 ? X[static_cast<size_t>(index)] : 0;
}

int32_t TVyrMapStartPosition::YOf(int32_t index) const {
    return index >= 0 && index < 4 ? Y[static_cast<size_t>(index)] : 0;
}

TVyrMapTree* VyrMapTree = nullptr;

void TVyrMapTree::LoadFromGameFolder(const std::string& gamePath) {
    TMemoryStream stream;
    stream.LoadFromFile(IncludeTrailingPathDelimiter(gamePath) + kFileName);
    LoadTree(stream);
}

void TVyrMapTree::LoadTree(TStream& stream) {
    // The order list points into the rows, which the row load replaces.
    TreeOrder.clear();
    // Checked before any row is read, so a wrong magic leaves the old rows in place, though
    // TreeOrder is already empty.
    if (ReadBerString(stream) != kMagic) throw EReadError(kVyrWrongMagicMessage);
    LoadFromStream(stream);
    const int32_t n = ReadBerInt(stream);
    // Every id takes at least one byte.
    if (n < 0 || n > stream.Remaining()) throw EReadError();
    TreeOrder.reserve(static_cast<size_t>(n));
    // The rows must be loaded by now, since each id is turned into a row pointer. An id without a
    // row raises the missing-map error and ends the load, leaving the entries added so far.
    for (int32_t i = 0; i < n; ++i) TreeOrder.push_back(&FindByID(ReadBerInt(stream)));
    TreeValue = ReadBerInt(stream);
    StartPosition.LoadFromStream(stream);
}

TVyrMapTreeItem& TVyrMapTree::GetItem(int32_t index) const { return ItemAtOrRaise(*this, index, missing::kMap); }

TVyrMapTreeItem& TVyrMapTree::FindByID(int32_t id) const { return FindOrRaise(*this, id, missing::kMap); }

const TVyrMapTreeItem* TVyrMapTree::DecidingRow(int32_t mapId, uint8_t TVyrMapTreeItem::*setting) const {
    int32_t id = mapId;
    // A path without a repeated row has at most Count() rows, so this bound ends a parent cycle.
    // If map 7 has 0 and its parent 3 has 2, the first step moves to id 3 and the second returns
    // row 3.
    for (int32_t step = 0; step < Count(); ++step) {
        const TVyrMapTreeItem* row = Find(id);
        if (!row) return nullptr;
        if (row->*setting != 0) return row;
        id = row->ParentId;
    }
    return nullptr;
}
