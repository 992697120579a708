#pragma once
// What the game state needs of the scenes, without including any: the
// message window as the interpreters drive it (set up, lines, closing, the
// inn's answer) and the map scene's inn rest. The main form registers the
// object that answers (VyrgScenePort); while none is registered there is no
// window: it is never created, it takes no lines, and nothing rests.
//
// The windows, party-walker, map-scene and battler code add their operations
// here as they need them. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "VORN_RT/game/VGD_Scripter.h"

class TVyrgScenePort {
public:
    virtual ~TVyrgScenePort() = default;

    // ---- the message window
    // Open on the screen (opening, showing or closing).
    virtual bool MessageCreated() const { return false; }
    // 0 while not closing; counts up from 1 while the close animation runs.
    virtual int32_t MessageClosingCounter() const { return 0; }
    // Set by a set-up on the map, cleared when hidden (and by the map scene
    // while the window closes).
    virtual bool MessageShownOnMap() const { return false; }
    // Placed at the top of the screen (the timers then move down).
    virtual bool MessageAtTop() const { return false; }
    virtual void SetupMessageForMap() {}
    virtual void SetupMessageForBattle() {}
    virtual void AddMessageLine(const std::string& text) { (void)text; }
    virtual int32_t MessageLineCount() const { return 0; }
    virtual void CloseMessage() {}
    // A choice line; the cancel setting (0: cancel does nothing, n: cancel
    // answers n - 1) and where the chosen number is written.
    virtual void AddMessageChoice(const std::string& text) { (void)text; }
    virtual void SetMessageCancel(int32_t cancelResult) { (void)cancelResult; }
    virtual void SetMessageResult(TVyrgResultHandle target) { (void)target; }
    // A number input of Digits digits that stores into Variable when confirmed.
    virtual void SetMessageNumberInput(int32_t digits, int32_t variable) { (void)digits, (void)variable; }

    // ---- the inn's question, asked through the message window
    virtual bool InnPending() const { return false; }
    virtual void ClearInnPending() {}
    virtual int32_t InnPrice() const { return 0; }
    // Where the chosen answer was written (0: stay).
    virtual TVyrgResultHandle InnAnswer() const { return {}; }
    // Marks the inn step as pending: the price, and where the answer goes.
    virtual void SetInnQuestion(int32_t price, TVyrgResultHandle answer) { (void)price, (void)answer; }
    // Takes the window off the screen at once (a scene call leaves the map).
    virtual void HideMessage() {}

    // ---- set-ups of the scenes an event command calls
    virtual void SetupShop(int32_t kind, int32_t messageSet, TVyrgResultHandle result, std::vector<int32_t> goods) {
        (void)kind, (void)messageSet, (void)result, (void)goods;
    }
    virtual void SetupNameEntry(int32_t actorId, int32_t firstPage, bool showName) {
        (void)actorId, (void)firstPage, (void)showName;
    }
    // The save scene in saving mode, as called from the map.
    virtual void SetupSaveFromMap() {}
    // Fades the scene on the screen out (the battle's when the scene id is the
    // battle's, else the map's).
    virtual void FadeOutScene(double step) { (void)step; }

    // ---- the map scene
    virtual void RestAtInn() {}
    // Game over when the party is not empty and every member is dead.
    virtual void CheckGameOver() {}
    // Switches from the map into the battle whose set-up the caller has
    // written into the battle context.
    virtual void StartBattle() {}
    // A teleport of the party: stored, then carried out (transitions, the
    // move, one frame of the new events) unless a step must finish first.
    virtual void RequestTeleport(int32_t mapId, int32_t x, int32_t y, int32_t facing) {
        (void)mapId, (void)x, (void)y, (void)facing;
    }
    virtual void ExecuteTeleport() {}
    // The screen transitions of the scene being shown; both block until done.
    virtual void EraseScreen(uint8_t type) { (void)type; }
    virtual void ShowScreen(uint8_t type) { (void)type; }
};

// The registered port; nil while none is.
extern TVyrgScenePort* VyrgScenePort;
// The registered port, or one that answers as if there were no window.
TVyrgScenePort& ScenePort();
