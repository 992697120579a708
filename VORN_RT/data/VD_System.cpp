/*
 * Ties the numbered chunks of the system, music, sound and test-party records to their fields, and
 * gives those fields their reset values. DescribeField receives an id and passes the address of
 * the matching field to the TCatalogVarData; an id without a field leaves it untouched. The music,
 * sound and transition chunks go through the member-pointer tables of the header, which the
 * system's Clear walks too. Loading and saving stay with the base class, apart from the two
 * overrides that move the equipment slots and raise the save counter.
 */
#include "VORN_RT/data/VD_System.h"

#include <algorithm>

namespace {

// Write size of a block of Count 16-bit entries. The count comes from its own
// chunk, so it is clamped instead of multiplied blindly.
int32_t WordBlockSize(int32_t count) { return std::clamp(count, 0, INT32_MAX / 2) * 2; }

}  // namespace

void TVyrMusic::DescribeField(int32_t id, TCatalogVarData& vd, bool) {
    switch (id) {
    case 1: vd.SetString(&Name, false); break;
    case 2: vd.SetInteger(&FadeIn, 0); break;
    case 3: vd.SetInteger(&Volume, 100); break;
    case 4: vd.SetInteger(&Tempo, 100); break;
    case 5: vd.SetInteger(&Balance, 50); break;
    default: break;
    }
}

void TVyrMusic::Clear() {
    Name = "(OFF)";
    FadeIn = 0;
    Volume = 100;
    Tempo = 100;
    Balance = 50;
}

// The pointer form of dynamic_cast yields nullptr for another type, so a wrong source raises
// nothing and this record keeps its values.
void TVyrMusic::Assign(TCatalogBaseItem& source) {
    if (auto* music = dynamic_cast<TVyrMusic*>(&source)) CopyFrom(*music);
}

void TVyrMusic::CopyFrom(const TVyrMusic& other) {
    if (&other == this) return;
    Name = other.Name;
    FadeIn = other.FadeIn;
    Volume = other.Volume;
    Tempo = other.Tempo;
    Balance = other.Balance;
}

// Names are compared exactly, so a difference in letter case alone makes two records differ. A new
// field has to join this test as well as CopyFrom and Clear.
bool TVyrMusic::SameAs(const TVyrMusic& other) const {
    return Name == other.Name && FadeIn == other.FadeIn && Volume == other.Volume && Tempo == other.Tempo &&
           Balance == other.Balance;
}

// Uses the same ids as the music record for the fields both have; 2 has no case because a sound
// has no fade-in.
void TVyrSound::DescribeField(int32_t id, TCatalogVarData& vd, bool) {
    switch (id) {
    case 1: vd.SetString(&Name, false); break;
    case 3: vd.SetInteger(&Volume, 100); break;
    case 4: vd.SetInteger(&Tempo, 100); break;
    case 5: vd.SetInteger(&Balance, 50); break;
    default: break;
    }
}

void TVyrSound::Clear() {
    Name = "(OFF)";
    Volume = 100;
    Tempo = 100;
    Balance = 50;
}

void TVyrSound::Assign(TCatalogBaseItem& source) {
    if (auto* sound = dynamic_cast<TVyrSound*>(&source)) CopyFrom(*sound);
}

void TVyrSound::CopyFrom(const TVyrSound& other) {
    if (&other == this) return;
    Name = other.Name;
    Volume = other.Volume;
    Tempo = other.Tempo;
    Balance = other.Balance;
}

bool TVyrSound::SameAs(const TVyrSound& other) const {
    return Name == other.Name && Volume == other.Volume && Tempo == other.Tempo && Balance == other.Balance;
}

void TVyrTestPlayerItem::DescribeField(int32_t id, TCatalogVarData& vd, bool reading) {
    // Ids 11 to 15 stand for slots 0 to 4, so id 13 is slot 2.
    if (id >= 11 && id < 11 + kSlotCount) {
        int32_t slot = id - 11;
        // When writing, the 16-bit slot is widened into its integer first, so the stored chunk
        // follows Equipment. When reading, the integer is only the landing place, and
        // LoadFromStream moves it on afterwards.
        if (!reading) equipmentChunks_[slot] = Equipment[slot];
        vd.SetInteger(&equipmentChunks_[slot], 0);
        return;
    }
    switch (id) {
    case 1: vd.SetInteger(&Hero, 1); break;
    case 2: vd.SetInteger(&Level, 1); break;
    default: break;
    }
}

void TVyrTestPlayerItem::Clear() {
    Hero = 1;
    Level = 1;
    for (int32_t slot = 0; slot < kSlotCount; ++slot) {
        Equipment[slot] = 0;
        equipmentChunks_[slot] = 0;
    }
}

void TVyrTestPlayerItem::LoadFromStream(TStream& stream) {
    TCatalogBaseItem::LoadFromStream(stream);
    // Runs after the base class has filled the integers. Only the low 16 bits are kept: a stored
    // 0x00030012 becomes item id 18.
    for (int32_t slot = 0; slot < kSlotCount; ++slot)
        Equipment[slot] = static_cast<uint16_t>(static_cast<uint32_t>(equipmentChunks_[slot]) & 0xFFFFu);
}

uint16_t TVyrTestPlayerItem::GetEquipment(int32_t slot) const {
    return slot >= 0 && slot < kSlotCount ? Equipment[slot] : 0;
}

void TVyrSystem::DescribeField(int32_t id, TCatalogVarData& vd, bool) {
    // The range test keeps the index inside the table of 8: id 33 gives index 2, VictoryMusic.
    if (id >= 31 && id <= 38) {
        vd.SetRecord(&(this->*kSystemMusics[id - 31]));
        return;
    }
    if (id >= 41 && id <= 52) {
        vd.SetRecord(&(this->*kSystemSounds[id - 41]));
        return;
    }
    if (id >= 61 && id <= 66) {
        vd.SetRaw(&(this->*kSystemTransitions[id - 61]), 1);
        return;
    }
    switch (id) {
    case 10: vd.SetInteger(&OptionC, 2000); break;
    case 11: vd.SetString(&BoatGraphic, true); break;
    case 12: vd.SetString(&ShipGraphic, true); break;
    case 13: vd.SetString(&AirshipGraphic, true); break;
    case 14: vd.SetInteger(&BoatIndex, 0); break;
    case 15: vd.SetInteger(&ShipIndex, 0); break;
    case 16: vd.SetInteger(&AirshipIndex, 0); break;
    case 17: vd.SetString(&TitleGraphic, true); break;
    case 18: vd.SetString(&GameOverGraphic, true); break;
    case 19: vd.SetString(&SystemGraphic, true); break;
    case 20: vd.SetString(&System2Graphic, true); break;
    case 21: vd.SetInteger(&PartyCount, 1); break;
    // The size follows PartyCount as it stands at this call; a count of 4 gives 8 bytes.
    case 22: vd.SetBlock(&Party, WordBlockSize(PartyCount)); break;
    case 26: vd.SetInteger(&MenuCommandCount, 1); break;
    case 27: vd.SetBlock(&MenuCommands, WordBlockSize(MenuCommandCount)); break;
    case 71: vd.SetInteger(&WindowMode, 0); break;
    case 72: vd.SetInteger(&Font, 0); break;
    case 81: vd.SetInteger(&OptionA, 1); break;
    case 82: vd.SetRaw(&OptionB, 1); break;
    case 84: vd.SetString(&BattleTestBackdrop, true); break;
    case 85: vd.SetList(&BattleTestParty); break;
    case 91: vd.SetInteger(&SaveCounter, 0); break;
    case 94: vd.SetInteger(&OptionG, 1); break;
    case 95: vd.SetInteger(&OptionD, 0); break;
    case 96: vd.SetInteger(&OptionE, 0); break;
    case 97: vd.SetInteger(&UsabilityByClass, 0); break;
    case 98: vd.SetInteger(&OptionF, 0); break;
    case 99: vd.SetInteger(&FrameShown, 0); break;
    case 100: vd.SetString(&FrameGraphic, true); break;
    case 101: vd.SetBoolean(&FacingBySide, 0); break;
    default: break;
    }
}

void TVyrSystem::Clear() {
    BoatGraphic.clear();
    BoatIndex = 0;
    ShipGraphic.clear();
    ShipIndex = 0;
    AirshipGraphic.clear();
    AirshipIndex = 0;
    TitleGraphic.clear();
    GameOverGraphic.clear();
    SystemGraphic.clear();
    PartyCount = 1;
    // One 16-bit entry with the low byte first, hero id 1, which agrees with the PartyCount of 1
    // above.
    Party = {1, 0};
    // Each table entry is applied to this object, so a record added to a table is reset here
    // without further code.
    for (auto music : kSystemMusics) (this->*music).Clear();
    for (auto sound : kSystemSounds) (this->*sound).Clear();
    for (auto transition : kSystemTransitions) this->*transition = 0;
    WindowMode = 0;
    Font = 0;
    OptionA = 1;
    OptionB = 1;
    BattleTestBackdrop.clear();
    BattleTestParty.Clear();
    SaveCounter = 0;
    OptionC = 2000;
    MenuCommandCount = 1;
    // One entry, zero until a file replaces the list.
    MenuCommands.assign(2, 0);
    System2Graphic.clear();
    FrameGraphic.clear();
    FrameShown = 0;
    FacingBySide = 0;
    UsabilityByClass = 0;
    OptionD = 0;
    OptionF = 0;
    OptionG = 1;
}

void TVyrSystem::SaveToStream(TStream& stream) {
    // The sum is done unsigned because signed overflow is undefined; after 2147483647 the counter
    // goes on at -2147483648.
    SaveCounter = static_cast<int32_t>(static_cast<uint32_t>(SaveCounter) + 1u);
    TCatalogBaseItem::SaveToStream(stream);
}

int32_t TVyrSystem::GetPartyMember(int32_t index) const {
    return BlockElement<uint16_t>(Party, PartyCount, index, 0);
}

int32_t TVyrSystem::GetMenuCommand(int32_t index) const {
    return BlockElement<uint16_t>(MenuCommands, MenuCommandCount, index, 0);
}
