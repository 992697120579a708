#pragma once
// The game-wide system settings, and the music and sound records that the
// game state and the event commands also use for their own overrides.
#include <cstdint>
#include <string>

#include "VORN_RT/data/Catalog.h"

class TVyrMusic : public TCatalogBaseItem {
public:
    std::string Name = "(OFF)";  // "(OFF)" stops the music
    int32_t FadeIn = 0;          // milliseconds
    int32_t Volume = 100;
    int32_t Tempo = 100;
    int32_t Balance = 50;        // 0 left, 50 centre, 100 right

    TVyrMusic() { TVyrMusic::Clear(); }
    void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
    void Clear() override;
    // Copies directly from another music record; any other source is ignored.
    void Assign(TCatalogBaseItem& source) override;
    void CopyFrom(const TVyrMusic& other);
    bool SameAs(const TVyrMusic& other) const;
};

class TVyrSound : public TCatalogBaseItem {
public:
    std::string Name = "(OFF)";  // "(OFF)" plays nothing
    int32_t Volume = 100;
    int32_t Tempo = 100;
    int32_t Balance = 50;

    TVyrSound() { TVyrSound::Clear(); }
    void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
    void Clear() override;
    // Copies directly from another sound record; any other source is ignored.
    void Assign(TCatalogBaseItem& source) override;
    void CopyFrom(const TVyrSound& other);
    bool SameAs(const TVyrSound& other) const;
};

// A member of the battle-test party.
class TVyrTestPlayerItem : public TCatalogItem {
public:
    explicit TVyrTestPlayerItem(int32_t id = 0) : TCatalogItem(id) { TVyrTestPlayerItem::Clear(); }
    static constexpr int32_t kSlotCount = 5;

    int32_t Hero = 1;
    int32_t Level = 1;
    // Item ids in equipment-slot order: weapon, shield, armour, helmet, accessory.
    uint16_t Equipment[kSlotCount] = {};

    void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
    void Clear() override;
    void LoadFromStream(TStream& stream) override;
    // The item id of slot 0..4; 0 for any other slot.
    uint16_t GetEquipment(int32_t slot) const;

private:
    // The integer chunks the slots travel in: stored files may fill the upper
    // 16 bits, which carry nothing.
    int32_t equipmentChunks_[kSlotCount] = {};
};

class TVyrTestPlayer : public TCatalogOf<TVyrTestPlayerItem> {
public:
    // Member at a list position, nullptr outside.
    TVyrTestPlayerItem* GetItem(int32_t index) const { return ItemAt(index); }
};

class TVyrSystem : public TCatalogBaseItem {
public:
    std::string BoatGraphic;
    int32_t BoatIndex = 0;
    std::string ShipGraphic;
    int32_t ShipIndex = 0;
    std::string AirshipGraphic;
    int32_t AirshipIndex = 0;
    std::string TitleGraphic;
    std::string GameOverGraphic;
    std::string SystemGraphic;
    int32_t PartyCount = 1;
    TCatalogBlock Party;  // unsigned 16-bit hero ids
    TVyrMusic TitleMusic;
    TVyrMusic BattleMusic;
    TVyrMusic VictoryMusic;
    TVyrMusic InnMusic;
    TVyrMusic BoatMusic;
    TVyrMusic ShipMusic;
    TVyrMusic AirshipMusic;
    TVyrMusic GameOverMusic;
    TVyrSound CursorSound;
    TVyrSound DecisionSound;
    TVyrSound CancelSound;
    TVyrSound BuzzerSound;
    TVyrSound BattleStartSound;
    TVyrSound EscapeSound;
    TVyrSound EnemyAttackSound;
    TVyrSound EnemyDamagedSound;
    TVyrSound AllyDamagedSound;
    TVyrSound EvasionSound;
    TVyrSound EnemyDefeatedSound;
    TVyrSound ItemUseSound;
    uint8_t TeleportEraseTransition = 0;
    uint8_t TeleportShowTransition = 0;
    uint8_t BattleStartEraseTransition = 0;
    uint8_t BattleStartShowTransition = 0;
    uint8_t BattleEndEraseTransition = 0;
    uint8_t BattleEndShowTransition = 0;
    int32_t WindowMode = 0;
    int32_t Font = 0;  // 0 the first font name, otherwise the second
    int32_t OptionA = 1;
    uint8_t OptionB = 1;
    std::string BattleTestBackdrop;
    TVyrTestPlayer BattleTestParty;
    int32_t SaveCounter = 0;
    int32_t OptionC = 2000;
    int32_t MenuCommandCount = 1;
    TCatalogBlock MenuCommands;  // unsigned 16-bit command codes
    std::string System2Graphic;
    std::string FrameGraphic;
    int32_t FrameShown = 0;
    uint8_t FacingBySide = 0;
    int32_t UsabilityByClass = 0;
    int32_t OptionD = 0;
    int32_t OptionE = 0;  // the reset leaves it alone
    int32_t OptionF = 0;
    int32_t OptionG = 1;

    TVyrSystem() { TVyrSystem::Clear(); }
    void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
    void Clear() override;
    // Every save raises the save counter first.
    void SaveToStream(TStream& stream) override;

    // Hero id at Index of the starting party; 0 outside the count or the block.
    int32_t GetPartyMember(int32_t index) const;
    // Command code at Index of the main menu; 0 outside the count or the block.
    int32_t GetMenuCommand(int32_t index) const;
};

// The system musics, sounds and transitions in the order of their chunks
// (31..38, 41..52, 61..66).
inline TVyrMusic TVyrSystem::* const kSystemMusics[8] = {
    &TVyrSystem::TitleMusic, &TVyrSystem::BattleMusic, &TVyrSystem::VictoryMusic, &TVyrSystem::InnMusic,
    &TVyrSystem::BoatMusic,  &TVyrSystem::ShipMusic,   &TVyrSystem::AirshipMusic, &TVyrSystem::GameOverMusic,
};

inline TVyrSound TVyrSystem::* const kSystemSounds[12] = {
    &TVyrSystem::CursorSound,      &TVyrSystem::DecisionSound,     &TVyrSystem::CancelSound,
    &TVyrSystem::BuzzerSound,      &TVyrSystem::BattleStartSound,  &TVyrSystem::EscapeSound,
    &TVyrSystem::EnemyAttackSound, &TVyrSystem::EnemyDamagedSound, &TVyrSystem::AllyDamagedSound,
    &TVyrSystem::EvasionSound,     &TVyrSystem::EnemyDefeatedSound, &TVyrSystem::ItemUseSound,
};

inline uint8_t TVyrSystem::* const kSystemTransitions[6] = {
    &TVyrSystem::TeleportEraseTransition,    &TVyrSystem::TeleportShowTransition,
    &TVyrSystem::BattleStartEraseTransition, &TVyrSystem::BattleStartShowTransition,
    &TVyrSystem::BattleEndEraseTransition,   &TVyrSystem::BattleEndShowTransition,
};
