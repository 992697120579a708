#pragma once
// The game database: the eighteen tables read once from the game folder's
// database file, which everything else looks its rows up in.
#include <cstdint>
#include <memory>
#include <string>

#include "VORN_RT/data/Catalog.h"
#include "VORN_RT/data/VD_Animation.h"
#include "VORN_RT/data/VD_Attrib.h"
#include "VORN_RT/data/VD_Battle.h"
#include "VORN_RT/data/VD_BattleMyCharacter.h"
#include "VORN_RT/data/VD_ChipSet.h"
#include "VORN_RT/data/VD_CmnEvent.h"
#include "VORN_RT/data/VD_Ground.h"
#include "VORN_RT/data/VD_Item.h"
#include "VORN_RT/data/VD_Job.h"
#include "VORN_RT/data/VD_MonGroup.h"
#include "VORN_RT/data/VD_Monster.h"
#include "VORN_RT/data/VD_Player.h"
#include "VORN_RT/data/VD_Skill.h"
#include "VORN_RT/data/VD_Status.h"
#include "VORN_RT/data/VD_Switch.h"
#include "VORN_RT/data/VD_System.h"
#include "VORN_RT/data/VD_Variable.h"
#include "VORN_RT/data/VD_Vocabulary.h"

// The name of the database file in the game folder.
inline constexpr char kDataBaseFileName[] = "VORN_RT.vdb";
inline constexpr char kDataBaseMagic[] = "VyrDataBase";

class TVyrDataBase {
public:
    // The tables, in the order they are created.
    std::unique_ptr<TVyrPlayer> Player;
    std::unique_ptr<TVyrJob> Job;
    std::unique_ptr<TVyrSkill> Skill;
    std::unique_ptr<TVyrItem> Item;
    std::unique_ptr<TVyrMonster> Monster;
    std::unique_ptr<TVyrMonGroup> MonGroup;
    std::unique_ptr<TVyrGround> Ground;
    std::unique_ptr<TVyrAttrib> Attrib;
    std::unique_ptr<TVyrStatus> Status;
    std::unique_ptr<TVyrAnimation> Animation;
    std::unique_ptr<TVyrChipSet> ChipSet;
    std::unique_ptr<TVyrVocabulary> Vocabulary;
    std::unique_ptr<TVyrSystem> System;
    std::unique_ptr<TVyrSwitch> Switch;
    std::unique_ptr<TVyrVariable> Variable;
    std::unique_ptr<TVyrCommonEvent> CommonEvent;
    std::unique_ptr<TVyrAnimation2> Animation2;
    std::unique_ptr<TVyrBattle> Battle;

    // Byte size and file-age stamp of the file at the last load; 0 after a reset.
    int32_t LoadedSize = 0;
    int32_t LoadedAge = 0;

    // Creates the tables and resets them. The newest database is the process
    // database: the globals below reach its tables; when the process database
    // is freed they reach the newest one still alive, or nil.
    TVyrDataBase();
    ~TVyrDataBase();
    TVyrDataBase(const TVyrDataBase&) = delete;
    TVyrDataBase& operator=(const TVyrDataBase&) = delete;

    // Makes this the process database until another one is created or activated.
    void Activate() { Bind(); }

    static void ResetTable(TCatalog& table, int32_t n);
    // Every list table to one row (Id 1) in its reset state, the three
    // records reset, LoadedSize and LoadedAge 0.
    void Reset();
    // The magic, then top-level chunks (id, length, payload) to the end of the
    // stream; a table whose chunk is absent keeps what it holds.
    void LoadFromStream(TStream& stream);
    void LoadFromFile(const std::string& fileName);
    // GamePath + "VORN_RT.vdb" (found case-insensitively).
    void LoadFromGameFolder(const std::string& gamePath);

    // The table that top-level chunk Id fills, or nil for an id that is skipped.
    TCatalogPersistent* TableOfChunk(int32_t id) const;

private:
    void Bind();
};

// The process database and its tables; nil while no database exists.
extern TVyrDataBase* VyrDataBase;
extern TVyrPlayer* VyrPlayer;
extern TVyrJob* VyrJob;
extern TVyrSkill* VyrSkill;
extern TVyrItem* VyrItem;
extern TVyrMonster* VyrMonster;
extern TVyrMonGroup* VyrMonGroup;
extern TVyrGround* VyrGround;
extern TVyrAttrib* VyrAttrib;
extern TVyrStatus* VyrStatus;
extern TVyrAnimation* VyrAnimation;
extern TVyrChipSet* VyrChipSet;
extern TVyrVocabulary* VyrVocabulary;
extern TVyrSystem* VyrSystem;
extern TVyrSwitch* VyrSwitch;
extern TVyrVariable* VyrVariable;
extern TVyrCommonEvent* VyrCommonEvent;
extern TVyrAnimation2* VyrAnimation2;
extern TVyrBattle* VyrBattle;

// Row counts of the process database's condition and attribute tables, which
// bound the sets and rank lists a record writes; unbounded while no database
// exists.
int32_t DataBaseConditionCount();
int32_t DataBaseAttributeCount();
