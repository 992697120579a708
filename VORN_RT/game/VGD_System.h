#pragma once
// The system-wide state of a running game: the scene id the frame loop
// dispatches on, the frame counter, switches and variables, message options
// and face, the music playing and to resume, the game's overrides of the
// database's system music, sounds, graphic and transitions, the permissions
// and save counters. It owns the loaded system graphic and the face sheet and
// plays the music and sounds for the whole program.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "VORN_RT/data/Catalog.h"
#include "VORN_RT/data/VD_System.h"
#include "VORN_RT/media/GR_System.h"
#include "VORN_RT/media/NimbraSheet.h"

class TVyrgSystem : public TCatalogBaseItem {
public:
    // Scene ids.
    enum : uint8_t {
        sceneMap = 0, sceneMenu, sceneBattle, sceneShop, sceneName, sceneSaveFile, sceneTitle, sceneGameOver,
        sceneDebug
    };
    // Override slots of the music and sound tables (chunks 71..74, 79..82 and 91..102).
    enum TMusicSlot { msTitle, msBattle, msVictory, msInn, msBoat, msShip, msAirship, msGameOver, msCount };
    enum TSoundSlot {
        ssCursor, ssDecision, ssCancel, ssBuzzer, ssBattleStart, ssEscape, ssEnemyAttack, ssEnemyDamaged,
        ssAllyDamaged, ssEvasion, ssEnemyDefeated, ssItemUse, ssCount
    };
    enum TTransitionSlot { tsTeleportErase, tsTeleportShow, tsBattleStartErase, tsBattleStartShow, tsBattleEndErase,
                           tsBattleEndShow, tsCount };

    // Rasterizer nullptr: the font back end (tests give fixed shapes).
    explicit TVyrgSystem(std::unique_ptr<TGlyphRasterizer> rasterizer = nullptr);
    TVyrgSystem(const TVyrgSystem&) = delete;
    TVyrgSystem& operator=(const TVyrgSystem&) = delete;

    void DescribeField(int32_t id, TCatalogVarData& varData, bool reading) override;
    // The new-game state; reloads the system graphic, preloads the four
    // system sounds and clears the face.
    void Clear() override;
    // The chunk load, then the system graphic and the face are reloaded.
    void LoadFromStream(TStream& stream) override;

    uint8_t SceneId = 0;
    int32_t FrameCount = 0;

    // ---- switches (1-based, 0 off, 1 on) and variables (1-based, 32-bit).
    // Reads outside the count, or past what a damaged save's block holds, give
    // 0; writes below 1 are ignored and above the count grow the arrays. Ids
    // above kMaxNumberedId read 0 and are not written, so no event command
    // can make the arrays gigabytes long.
    static constexpr int32_t kMaxNumberedId = 1000000;
    uint8_t GetSwitch(int32_t id) const;
    void SetSwitch(int32_t id, uint8_t value);
    void SetSwitchCount(int32_t count);
    int32_t SwitchCount() const { return switchCount_; }
    int32_t GetVariable(int32_t id) const;
    void SetVariable(int32_t id, int32_t value);
    void SetVariableCount(int32_t count);
    int32_t VariableCount() const { return variableCount_; }

    // ---- message options and face
    int32_t MessageTransparent = 0;
    int32_t MessagePosition = 2;
    uint8_t MessageAvoidsParty = 1;
    uint8_t EventsMoveDuringMessage = 0;
    std::string FaceName;
    int32_t FaceIndex = 0;
    int32_t FaceRight = 0;
    uint8_t FaceMirrored = 0;
    uint8_t FaceEnabled = 0;
    TNimbraSheet FaceSheet;  // 48x48
    // Loads the face cell named by FaceName and FaceIndex (LoadFaceCell),
    // mirrored when asked.
    void LoadFace();
    bool FaceShown() const { return !FaceName.empty() && FaceEnabled != 0; }

    // ---- music
    uint8_t MusicStopped = 0;
    TVyrMusic CurrentMusic;
    TVyrMusic MapMusic;
    TVyrMusic MusicBeforeBattle;
    TVyrMusic MemorizedMusic;
    static std::string MusicPath(const std::string& name);
    static std::string SoundPath(const std::string& name);
    void PlayMusic(const TVyrMusic& music, bool forced);
    void FadeOutMusic(int32_t milliseconds);
    void StopMusic();
    void PlaySound(const TVyrSound& sound);
    // How PlaySound reaches the audio layer: the flat sound function,
    // re-pointed by tests that keep a log of what played.
    using TSoundPlayer = int32_t (*)(const char* name, int32_t volume, int32_t tempo, int32_t balance);
    static TSoundPlayer SoundPlayer;

    // ---- effective system values: the override when its name is set, else
    // the database's; the setters clear an override equal to the database.
    const TVyrMusic& GetMusic(TMusicSlot slot) const;
    void SetMusic(TMusicSlot slot, const TVyrMusic& music);
    const TVyrSound& GetSound(TSoundSlot slot) const;
    void SetSound(TSoundSlot slot, const TVyrSound& sound);
    uint8_t GetTransition(TTransitionSlot slot) const;
    void SetTransition(TTransitionSlot slot, uint8_t value);
    TVyrMusic MusicOverride[msCount];
    TVyrSound SoundOverride[ssCount];
    std::array<uint8_t, tsCount> TransitionOverride{};

    const TVyrMusic& TitleMusic() const { return GetMusic(msTitle); }
    const TVyrMusic& BattleMusic() const { return GetMusic(msBattle); }
    void SetBattleMusic(const TVyrMusic& m) { SetMusic(msBattle, m); }
    const TVyrMusic& VictoryMusic() const { return GetMusic(msVictory); }
    void SetVictoryMusic(const TVyrMusic& m) { SetMusic(msVictory, m); }
    const TVyrMusic& InnMusic() const { return GetMusic(msInn); }
    void SetInnMusic(const TVyrMusic& m) { SetMusic(msInn, m); }
    const TVyrMusic& Vehicle1Music() const { return GetMusic(msBoat); }
    void SetVehicle1Music(const TVyrMusic& m) { SetMusic(msBoat, m); }
    const TVyrMusic& Vehicle2Music() const { return GetMusic(msShip); }
    void SetVehicle2Music(const TVyrMusic& m) { SetMusic(msShip, m); }
    const TVyrMusic& AirshipMusic() const { return GetMusic(msAirship); }
    void SetAirshipMusic(const TVyrMusic& m) { SetMusic(msAirship, m); }
    const TVyrMusic& GameOverMusic() const { return GetMusic(msGameOver); }
    void SetGameOverMusic(const TVyrMusic& m) { SetMusic(msGameOver, m); }
    const TVyrSound& CursorSound() const { return GetSound(ssCursor); }
    void SetCursorSound(const TVyrSound& s) { SetSound(ssCursor, s); }
    const TVyrSound& DecisionSound() const { return GetSound(ssDecision); }
    void SetDecisionSound(const TVyrSound& s) { SetSound(ssDecision, s); }
    const TVyrSound& CancelSound() const { return GetSound(ssCancel); }
    void SetCancelSound(const TVyrSound& s) { SetSound(ssCancel, s); }
    const TVyrSound& BuzzerSound() const { return GetSound(ssBuzzer); }
    void SetBuzzerSound(const TVyrSound& s) { SetSound(ssBuzzer, s); }
    const TVyrSound& BattleStartSound() const { return GetSound(ssBattleStart); }
    void SetBattleStartSound(const TVyrSound& s) { SetSound(ssBattleStart, s); }
    const TVyrSound& EscapeSound() const { return GetSound(ssEscape); }
    void SetEscapeSound(const TVyrSound& s) { SetSound(ssEscape, s); }
    const TVyrSound& EnemyAttackSound() const { return GetSound(ssEnemyAttack); }
    void SetEnemyAttackSound(const TVyrSound& s) { SetSound(ssEnemyAttack, s); }
    const TVyrSound& EnemyDamagedSound() const { return GetSound(ssEnemyDamaged); }
    void SetEnemyDamagedSound(const TVyrSound& s) { SetSound(ssEnemyDamaged, s); }
    const TVyrSound& AllyDamagedSound() const { return GetSound(ssAllyDamaged); }
    void SetAllyDamagedSound(const TVyrSound& s) { SetSound(ssAllyDamaged, s); }
    const TVyrSound& EvasionSound() const { return GetSound(ssEvasion); }
    void SetEvasionSound(const TVyrSound& s) { SetSound(ssEvasion, s); }
    const TVyrSound& EnemyDefeatedSound() const { return GetSound(ssEnemyDefeated); }
    void SetEnemyDefeatedSound(const TVyrSound& s) { SetSound(ssEnemyDefeated, s); }
    const TVyrSound& ItemUseSound() const { return GetSound(ssItemUse); }
    void SetItemUseSound(const TVyrSound& s) { SetSound(ssItemUse, s); }
    uint8_t TeleportEraseTransition() const { return GetTransition(tsTeleportErase); }
    void SetTeleportEraseTransition(uint8_t v) { SetTransition(tsTeleportErase, v); }
    uint8_t TeleportShowTransition() const { return GetTransition(tsTeleportShow); }
    void SetTeleportShowTransition(uint8_t v) { SetTransition(tsTeleportShow, v); }
    uint8_t BattleStartEraseTransition() const { return GetTransition(tsBattleStartErase); }
    void SetBattleStartEraseTransition(uint8_t v) { SetTransition(tsBattleStartErase, v); }
    uint8_t BattleStartShowTransition() const { return GetTransition(tsBattleStartShow); }
    void SetBattleStartShowTransition(uint8_t v) { SetTransition(tsBattleStartShow, v); }
    uint8_t BattleEndEraseTransition() const { return GetTransition(tsBattleEndErase); }
    void SetBattleEndEraseTransition(uint8_t v) { SetTransition(tsBattleEndErase, v); }
    uint8_t BattleEndShowTransition() const { return GetTransition(tsBattleEndShow); }
    void SetBattleEndShowTransition(uint8_t v) { SetTransition(tsBattleEndShow, v); }

    // ---- system graphic
    std::string GraphicNameOverride;
    int32_t WindowModeOverride = 0;
    int32_t FontOverride = 0;
    std::string SystemGraphicName() const;
    int32_t WindowMode() const;
    int32_t FontChoice() const;
    std::string System2GraphicName() const;
    void SetSystemGraphic(const std::string& name, int32_t windowMode, int32_t font);
    void ReloadSystemGraphic();
    void PreloadSystemSounds();
    TVyrSystemGraphic& Graphic() { return *graphic_; }

    // ---- permissions and counters
    uint8_t TeleportAllowed = 1;
    uint8_t EscapeAllowed = 1;
    uint8_t SaveAllowed = 1;
    uint8_t MenuAllowed = 1;
    std::string BattleBackgroundName;
    int32_t SaveCount = 0;
    int32_t LastSaveSlot = 1;
    uint8_t GaugeWaitMode = 0;
    int32_t BattleBackgroundNumber = 0;  // not saved

private:
    std::unique_ptr<TVyrSystemGraphic> graphic_;
    int32_t switchCount_ = 0;
    TCatalogBlock switches_;
    int32_t variableCount_ = 0;
    TCatalogBlock variables_;
};

// The 48x48 face cell Index (four a row) of face set Name into Sheet. No
// name, a negative index or a cell that starts outside the image leaves the
// sheet cleared; a missing or broken file raises the loader's error naming it.
void LoadFaceCell(TNimbraSheet& sheet, const std::string& name, int32_t index);

// The game's system record; nil while no save state exists.
extern TVyrgSystem* VyrgSystem;
