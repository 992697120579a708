#pragma once
// The party as a group: which actors travel in it and in which order (at most
// four), the inventory with counts and use counters, the gold, two countdown
// timers, the battle and step statistics, the battle turn counter and the
// face images of the current members. GetMember is how every scene reaches the
// actor in a party position.
#include <array>
#include <cstdint>
#include <string>

#include "VORN_RT/data/Catalog.h"
#include "VORN_RT/media/NimbraSheet.h"

class TVyrgPlayerItem;

class TVyrgPartyInfo : public TCatalogBaseItem {
public:
    static constexpr int32_t kMaxMembers = 4;
    static constexpr int32_t kMaxItemCount = 99;
    static constexpr int32_t kMaxGold = 999999;
    static constexpr int32_t kMaxTimerFrames = 359999;

    struct TTimer {
        int32_t Frames = 0;
        uint8_t Running = 0;
        uint8_t Visible = 0;
        uint8_t InBattle = 0;
    };

    TVyrgPartyInfo();
    TVyrgPartyInfo(const TVyrgPartyInfo&) = delete;
    TVyrgPartyInfo& operator=(const TVyrgPartyInfo&) = delete;

    void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
    // The database's initial party with its faces, nothing else.
    void Clear() override;
    // The chunks, brought back within what their blocks hold, then the faces
    // and the party walker's graphic.
    void LoadFromStream(TStream& stream) override;

    // ---- members
    int32_t MemberCount() const { return memberCount_; }
    int32_t MemberId(int32_t position) const;
    // The actor of party position 0..count-1, nil outside.
    TVyrgPlayerItem* GetMember(int32_t position) const;
    void AddMember(int32_t actorId);
    void RemoveMember(int32_t actorId);
    bool HasMember(int32_t actorId) const;
    // Position 0..3; the face of a position past the members is cleared.
    TNimbraSheet& FaceSheet(int32_t position);
    void DrawFace(TNimbraBoard& board, int32_t position, int32_t x, int32_t y);
    void LoadFace(int32_t position);
    int32_t AverageAgility() const;
    int32_t AverageLevel() const;
    // 0 for a healthy party with full SP, 100 for one at 0 HP and 0 SP or with
    // no member at all.
    int32_t Exhaustion() const;

    // ---- inventory (entries in ascending item id)
    void GainItem(int32_t itemId, int32_t count);
    void LoseItem(int32_t itemId, int32_t count);
    void UseItem(int32_t itemId);
    int32_t ItemCount(int32_t itemId) const;
    int32_t InventoryCount() const { return inventoryCount_; }
    int32_t ItemIdAt(int32_t position) const;
    int32_t ItemCountAt(int32_t position) const;
    int32_t ItemUsesAt(int32_t position) const;
    int32_t EquippedCount(int32_t itemId) const;
    bool HasItem(int32_t itemId) const;
    bool CanUseItemNow(int32_t itemId) const;

    // ---- gold
    int32_t Gold = 0;
    void GainGold(int32_t amount);
    void LoseGold(int32_t amount);

    // ---- timers: 0 is timer 1, any other value timer 2
    std::array<TTimer, 2> Timers{};
    void SetTimer(int32_t timer, int32_t seconds);
    void StartTimer(int32_t timer, bool visible, bool inBattle);
    void StopTimer(int32_t timer);
    void UpdateTimers();
    int32_t Timer1Seconds() const { return Timers[0].Frames / 60; }
    int32_t Timer2Seconds() const { return Timers[1].Frames / 60; }

    // ---- counters
    int32_t Battles = 0;
    int32_t Victories = 0;
    int32_t Defeats = 0;
    int32_t Escapes = 0;
    int32_t Turns = 0;
    int32_t Steps = 0;
    void CountBattle() { ++Battles; }
    void CountVictory() { ++Victories; }
    void CountDefeat() { ++Defeats; }
    void CountEscape() { ++Escapes; }
    void ResetTurns() { Turns = 0; }
    void NextTurn() { ++Turns; }
    bool IsTurn(int32_t a, int32_t b) const;
    void CountStep() { ++Steps; }

private:
    int32_t FindItem(int32_t itemId) const;
    void RemoveItemAt(int32_t position);
    TTimer& TimerOf(int32_t timer) { return Timers[timer == 0 ? 0 : 1]; }

    int32_t memberCount_ = 0;
    TCatalogBlock members_;  // uint16 actor ids
    int32_t inventoryCount_ = 0;
    TCatalogBlock itemIds_;     // uint16
    TCatalogBlock itemCounts_;  // uint8
    TCatalogBlock itemUses_;    // uint8
    std::array<TNimbraSheet, kMaxMembers> faces_;
};

// The game's party info; nil while no save state exists.
extern TVyrgPartyInfo* VyrgPartyInfo;
