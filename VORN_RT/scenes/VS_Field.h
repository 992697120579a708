#pragma once
// The map scene: once per frame it advances the map world (common events,
// walkers and map events with their parallel processes, the message window,
// timers, screen effects, pictures, the map interpreter, the parallax
// background, a pending teleport) and draws the map picture in layers. It
// also carries out what the event commands, the party walker and the battle
// ask of the map: teleports, the switch into a battle, the inn rest and the
// game-over check.
//
// Main thread only. The blocking operations run nested frame loops through
// the scene base; only the game-over wait keeps the map world running, and
// then without stepping any interpreter, so the event that asked for it does
// not run on (or free itself by a teleport) before its command returns.
#include <cstdint>
#include <vector>

#include "VORN_RT/scenes/VS_Base.h"

class TVyrgCharacter;

class TVyrFieldScene : public TVyrScene {
public:
    void Reset() override;
    // Once per frame while the scene id selects this scene.
    void Update();
    void Draw() override;
    // Game over when the party is not empty and every member is dead: on the
    // map the message window closes first while the map keeps running.
    void CheckGameOver();

    void RequestTeleport(int32_t mapId, int32_t x, int32_t y, int32_t facing);
    // Carries out a pending request; nothing without one. The request stays
    // pending while a map event's process is inside its step, since the map
    // change would free that process under it: the scene's own update
    // carries it out once the step has returned.
    void ExecuteTeleport();
    // One frame of life for the events (after a teleport, before the screen shows).
    void UpdateEvents();
    // From the map into the battle whose set-up is in the battle context.
    void StartBattle();
    void RestAtInn();

    // The frame loop draws a lagging frame anyway while this is set.
    bool ForceDraw() const { return forceDraw_; }

    // The scene has faded in since its last reset or hand-over.
    bool Started = false;
    bool TeleportPending = false;
    int32_t TeleportMapId = 0;
    int32_t TeleportX = 0;
    int32_t TeleportY = 0;
    int32_t TeleportFacing = 0;  // 0 keep, 1 up, 2 right, 3 down, 4 left

    // The walkers Draw puts in each layer, in drawing order (below, same
    // level, above the party), as the last drawn frame built them.
    const std::vector<TVyrgCharacter*>& DrawList(int32_t layer) const { return lists_[layer & 3]; }
    // Draw's first step: gathers the walkers on the screen into the lists
    // and sorts them.
    void BuildDrawLists();

private:
    // Update with Interpreters false: walkers, windows and effects only.
    void Advance(bool interpreters);
    void DrawTiles(int32_t firstColumn, int32_t firstRow, int32_t ox, int32_t oy, bool above);

    // A walker's place in the drawing order: list, layer, screen y, party
    // last, screen x and the gathering order packed into one number.
    struct TDrawKey {
        unsigned __int128 order;
        TVyrgCharacter* walker;
        int32_t list, y;
    };

    bool forceDraw_ = false;
    std::vector<TVyrgCharacter*> lists_[4];  // 3: the airship drawn last
    std::vector<int32_t> rowY_;              // screen y of each walker in lists_[1]
    std::vector<TDrawKey> keys_;             // kept between frames for its capacity
};

extern TVyrFieldScene* VyrFieldScene;
