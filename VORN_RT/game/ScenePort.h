#pragma once
// What the game state needs of the scenes, without including any: the
// message window as the interpreters drive it (set up, lines, closing, the
// inn's answer) and the map scene's inn rest. The main form registers the
// object that answers (VyrgScenePort); while none is registered the port
// without scenes below answers: there is no window, it is never created, it
// takes no lines, and nothing rests.
//
// Every operation is pure: a scene that leaves one out does not build, so a
// command can never do nothing in the program while a test fake answers it.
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
    virtual bool MessageCreated() const = 0;
    // 0 while not closing; counts up from 1 while the close animation runs.
    virtual int32_t MessageClosingCounter() const = 0;
    // Set by a set-up on the map, cleared when hidden (and by the map scene
    // while the window closes).
    virtual bool MessageShownOnMap() const = 0;
    // Placed at the top of the screen (the timers then move down).
    virtual bool MessageAtTop() const = 0;
    virtual void SetupMessageForMap() = 0;
    virtual void SetupMessageForBattle() = 0;
    virtual void AddMessageLine(const std::string& text) = 0;
    virtual int32_t MessageLineCount() const = 0;
    virtual void CloseMessage() = 0;
    // A choice line; the cancel setting (0: cancel does nothing, n: cancel
    // answers n - 1) and where the chosen number is written.
    virtual void AddMessageChoice(const std::string& text) = 0;
    virtual void SetMessageCancel(int32_t cancelResult) = 0;
    virtual void SetMessageResult(TVyrgResultHandle target) = 0;
    // A number input of Digits digits that stores into Variable when confirmed.
    virtual void SetMessageNumberInput(int32_t digits, int32_t variable) = 0;

    // ---- the inn's question, asked through the message window
    virtual bool InnPending() const = 0;
    virtual void ClearInnPending() = 0;
    virtual int32_t InnPrice() const = 0;
    // Where the chosen answer was written (0: stay).
    virtual TVyrgResultHandle InnAnswer() const = 0;
    // Marks the inn step as pending: the price, and where the answer goes.
    virtual void SetInnQuestion(int32_t price, TVyrgResultHandle answer) = 0;
    // Takes the window off the screen at once (a scene call leaves the map).
    virtual void HideMessage() = 0;

    // ---- set-ups of the scenes an event command calls
    virtual void SetupShop(int32_t kind, int32_t messageSet, TVyrgResultHandle result, std::vector<int32_t> goods) = 0;
    virtual void SetupNameEntry(int32_t actorId, int32_t firstPage, bool showName) = 0;
    // The save scene in saving mode, as called from the map.
    virtual void SetupSaveFromMap() = 0;
    // Fades the scene on the screen out (the battle's when the scene id is the
    // battle's, else the map's).
    virtual void FadeOutScene(double step) = 0;

    // ---- the map scene
    virtual void RestAtInn() = 0;
    // Game over when the party is not empty and every member is dead.
    virtual void CheckGameOver() = 0;
    // Switches from the map into the battle whose set-up the caller has
    // written into the battle context.
    virtual void StartBattle() = 0;
    // A teleport of the party: stored, then carried out (transitions, the
    // move, one frame of the new events) unless a step must finish first.
    virtual void RequestTeleport(int32_t mapId, int32_t x, int32_t y, int32_t facing) = 0;
    virtual void ExecuteTeleport() = 0;
    // The screen transitions of the scene being shown; both block until done.
    virtual void EraseScreen(uint8_t type) = 0;
    virtual void ShowScreen(uint8_t type) = 0;
};

// The port while no scene is registered, and the base of test fakes, which
// answer only what they watch.
class TVyrgNoScenePort : public TVyrgScenePort {
public:
    bool MessageCreated() const override { return false; }
    int32_t MessageClosingCounter() const override { return 0; }
    bool MessageShownOnMap() const override { return false; }
    bool MessageAtTop() const override { return false; }
    void SetupMessageForMap() override {}
    void SetupMessageForBattle() override {}
    void AddMessageLine(const std::string& text) override { (void)text; }
    int32_t MessageLineCount() const override { return 0; }
    void CloseMessage() override {}
    void AddMessageChoice(const std::string& text) override { (void)text; }
    void SetMessageCancel(int32_t cancelResult) override { (void)cancelResult; }
    void SetMessageResult(TVyrgResultHandle target) override { (void)target; }
    void SetMessageNumberInput(int32_t digits, int32_t variable) override { (void)digits, (void)variable; }
    bool InnPending() const override { return false; }
    void ClearInnPending() override {}
    int32_t InnPrice() const override { return 0; }
    TVyrgResultHandle InnAnswer() const override { return {}; }
    void SetInnQuestion(int32_t price, TVyrgResultHandle answer) override { (void)price, (void)answer; }
    void HideMessage() override {}
    void SetupShop(int32_t kind, int32_t messageSet, TVyrgResultHandle result, std::vector<int32_t> goods) override {
        (void)kind, (void)messageSet, (void)result, (void)goods;
    }
    void SetupNameEntry(int32_t actorId, int32_t firstPage, bool showName) override {
        (void)actorId, (void)firstPage, (void)showName;
    }
    void SetupSaveFromMap() override {}
    void FadeOutScene(double step) override { (void)step; }
    void RestAtInn() override {}
    void CheckGameOver() override {}
    void StartBattle() override {}
    void RequestTeleport(int32_t mapId, int32_t x, int32_t y, int32_t facing) override {
        (void)mapId, (void)x, (void)y, (void)facing;
    }
    void ExecuteTeleport() override {}
    void EraseScreen(uint8_t type) override { (void)type; }
    void ShowScreen(uint8_t type) override { (void)type; }
};

// The registered port; nil while none is.
extern TVyrgScenePort* VyrgScenePort;
// The registered port, or the port without scenes.
TVyrgScenePort& ScenePort();
