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

    // ---- the map scene
    virtual void RestAtInn() {}
    // Game over when the party is not empty and every member is dead.
    virtual void CheckGameOver() {}
    // Switches from the map into the battle whose set-up the caller has
    // written into the battle context.
    virtual void StartBattle() {}
};

// The registered port; nil while none is.
extern TVyrgScenePort* VyrgScenePort;
// The registered port, or one that answers as if there were no window.
TVyrgScenePort& ScenePort();
