/*
 * Converts a route between its list of command objects and the packed bytes stored in the route's
 * chunks. Loading lets the base class fill CommandSize and CommandBlock and then decodes them into
 * Commands; saving encodes Commands back into that pair before the base class writes it. Between
 * the two, Commands is the working copy, and changes to it reach the block when EncodeCommands
 * runs.
 */
#include "VORN_RT/data/VD_MoveRoute.h"

#include <algorithm>

#include "VORN_RT/data/StreamUtils.h"

void TVyrMoveRouteItem::Clear() { *this = TVyrMoveRouteItem(); }

void TVyrMoveRouteItem::LoadFromStream(TStream& stream) {
    // Drops the operands of an earlier command, since the cases below fill just the fields their
    // code uses.
    Clear();
    Code = ReadBerInt(stream);
    switch (Code) {
    case 32:
    case 33:
        SwitchId = ReadBerInt(stream);
        break;
    case 34:
        GraphicName = ReadBerString(stream);
        GraphicIndex = ReadBerInt(stream);
        break;
    case 35:
        SoundName = ReadBerString(stream);
        SoundVolume = ReadBerInt(stream);
        SoundTempo = ReadBerInt(stream);
        SoundBalance = ReadBerInt(stream);
        break;
    default:
        break;
    }
}

void TVyrMoveRouteItem::SaveToStream(TStream& stream) const {
    WriteBerInt(stream, Code);
    // Operands must be written in the order LoadFromStream reads them. Commands are packed with no
    // length of their own, so one field too many or too few would shift the reading of those that
    // follow.
    switch (Code) {
    case 32:
    case 33:
        WriteBerInt(stream, SwitchId);
        break;
    case 34:
        WriteBerString(stream, GraphicName);
        WriteBerInt(stream, GraphicIndex);
        break;
    case 35:
        WriteBerString(stream, SoundName);
        WriteBerInt(stream, SoundVolume);
        WriteBerInt(stream, SoundTempo);
        WriteBerInt(stream, SoundBalance);
        break;
    default:
        break;
    }
}

void TVyrMoveRoute::DescribeField(int32_t id, TCatalogVarData& vd, bool) {
    switch (id) {
    case 11: vd.SetInteger(&CommandSize, 0); break;
    case 12: vd.SetBlock(&CommandBlock, CommandSize); break;
    case 21: vd.SetBoolean(&Repeat, 1); break;
    case 22: vd.SetBoolean(&Skippable, 0); break;
    default: break;
    }
}

void TVyrMoveRoute::Clear() {
    CommandSize = 0;
    TCatalogBlock().swap(CommandBlock);
    Repeat = 1;
    Skippable = 0;
    Commands.clear();
}

void TVyrMoveRoute::LoadFromStream(TStream& stream) {
    TCatalogBaseItem::LoadFromStream(stream);
    DecodeCommands();
}

void TVyrMoveRoute::SaveToStream(TStream& stream) {
    EncodeCommands();
    TCatalogBaseItem::SaveToStream(stream);
}

// Const protects the list, not the commands: the caller may edit the command it gets.
TVyrMoveRouteItem& TVyrMoveRoute::GetCommand(int32_t index) const {
    if (index < 0 || index >= Count()) throw EListError(index);
    return *Commands[static_cast<size_t>(index)];
}

void TVyrMoveRoute::Add(std::unique_ptr<TVyrMoveRouteItem> command) { Commands.push_back(std::move(command)); }

void TVyrMoveRoute::SetData(const uint8_t* bytes, int32_t length) {
    // DecodeCommands appends, so the old commands have to go first.
    Commands.clear();
    length = std::max(length, 0);
    CommandBlock.assign(bytes, bytes + length);
    CommandSize = length;
    DecodeCommands();
}

bool TVyrMoveRoute::SameCommands(const TVyrMoveRoute& other) const {
    if (Count() != other.Count()) return false;
    for (size_t i = 0; i < Commands.size(); ++i)
        if (Commands[i]->Code != other.Commands[i]->Code) return false;
    return true;
}

void TVyrMoveRoute::DecodeCommands() {
    // Trusts neither number alone: a CommandSize of 12 over an 8-byte block decodes 8 bytes, and a
    // negative size decodes none.
    int64_t size = std::clamp<int64_t>(CommandSize, 0, static_cast<int64_t>(CommandBlock.size()));
    TMemoryStream scratch(CommandBlock.data(), size);
    TStreamView commands(scratch, size);
    while (commands.Remaining() > 0) {
        auto command = std::make_unique<TVyrMoveRouteItem>();
        command->LoadFromStream(commands);
        Commands.push_back(std::move(command));
    }
}

void TVyrMoveRoute::EncodeCommands() {
    TMemoryStream scratch;
    for (const auto& command : Commands) command->SaveToStream(scratch);
    // Size and block are both taken from the same scratch stream, so chunks 11 and 12 agree when
    // they are written.
    CommandSize = static_cast<int32_t>(scratch.Size());
    CommandBlock = scratch.TakeBytes();
}
