#pragma once
// Move routes: the walking commands a map walker carries out one after another.
#include <memory>
#include <string>
#include <vector>

#include "VORN_RT/data/Catalog.h"

class TVyrMoveRouteItem {
public:
    int32_t Code = 0;
    int32_t SwitchId = 0;
    std::string GraphicName;
    int32_t GraphicIndex = 0;
    std::string SoundName;
    int32_t SoundVolume = 0;
    int32_t SoundTempo = 0;
    int32_t SoundBalance = 0;

    void Clear();
    void LoadFromStream(TStream& stream);
    void SaveToStream(TStream& stream) const;
};

class TVyrMoveRoute : public TCatalogBaseItem {
public:
    std::vector<std::unique_ptr<TVyrMoveRouteItem>> Commands;
    int32_t CommandSize = 0;
    TCatalogBlock CommandBlock;
    uint8_t Repeat = 1;
    uint8_t Skippable = 0;

    TVyrMoveRoute() { TVyrMoveRoute::Clear(); }

    void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
    void Clear() override;
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;

    int32_t Count() const { return static_cast<int32_t>(Commands.size()); }
    // Raises EListError for an index outside the route.
    TVyrMoveRouteItem& GetCommand(int32_t index) const;
    void Add(std::unique_ptr<TVyrMoveRouteItem> command);
    // Replaces the commands by the ones encoded in Bytes; Repeat and Skippable
    // are the caller's to set.
    void SetData(const uint8_t* bytes, int32_t length);
    // Same count and the same code at every position (operands not compared).
    bool SameCommands(const TVyrMoveRoute& other) const;

    void DecodeCommands();
    void EncodeCommands();
};
