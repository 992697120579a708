#pragma once
// What the game state needs of the battle scene, without including it: the
// flag that lets enemies act (the map interpreter does nothing while it is
// 0), the flag that lets battle events run, the result of the last battle
// and whether an enemy of the troop still lives. The battle scene registers
// it (VyrgBattleContext); while none is registered there is no battle:
// enemies may act, no event runs and no enemy lives. Whoever opens a battle
// (a random encounter, the battle command) first writes its set-up here.
//
// The battler code adds what it needs here. Main thread only.
#include <cstdint>
#include <string>

#include "VORN_RT/game/VGD_Scripter.h"

enum TVyrBattleResult : uint8_t { brVictory = 0, brEscape = 1, brDefeat = 2, brAborted = 3 };

class TVyrgBattleContext {
public:
    virtual ~TVyrgBattleContext() = default;

    uint8_t EnemiesMayAct = 1;  // 1 after every reset of the battle scene
    uint8_t EventsMayRun = 0;
    uint8_t Result = brVictory;
    // The branch byte of the battle command that opened the battle.
    TVyrgResultHandle ResultTarget;

    // ---- the set-up of the next battle
    int32_t TroopId = 0;          // the monster group
    int32_t BackgroundMode = 0;   // 0: the terrain chooses the backdrop
    uint8_t Condition = 0;        // 0 normal, 1 initiative, 2 back attack, 3 surround, 4 pincer
    std::string BackdropName;
    int32_t TerrainId = 0;
    uint8_t EscapeAllowed = 1;
    uint8_t DefeatAllowed = 0;    // 0: a defeat ends the game
    uint8_t FirstStrike = 0;
    uint8_t EventBattle = 0;

    // Keeps the result and writes it where the battle command asked, if
    // that frame still exists.
    void SetResult(uint8_t result) {
        Result = result;
        ResultTarget.Write(result);
    }
    // Some enemy of the troop is present with HP above 0.
    virtual bool AnyEnemyAlive() const { return false; }
};

// The registered battle; nil while none is.
extern TVyrgBattleContext* VyrgBattleContext;
