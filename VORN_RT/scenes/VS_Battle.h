#pragma once
// The battle scene (scene id 2). Whoever opens a battle fills the set-up of
// the battle context it derives from and switches the scene id; the scene
// opens the battle on its first update: the background, the troop and the
// party placed by the battle condition, the escape rate, the battle-start
// transition and the battlers' facing. Every frame it runs the screen effects
// and both sides' battlers and draws the background, the battlers in the
// order of their feet, both sides' battle animations and the damage popups.
//
// EVyrBattleEnd ends a battle: it unwinds every nested loop of the battle and
// only Update catches it. Main thread only.
#include <cstdint>
#include <vector>

#include "VORN_RT/game/BattleContext.h"
#include "VORN_RT/game/VGD_Panorama.h"
#include "VORN_RT/media/NimbraSheet.h"
#include "VORN_RT/scenes/VS_Base.h"

// Not an EVornError: nothing that handles errors may swallow the end of a battle.
class EVyrBattleEnd {};

class TVyrBattleScene : public TVyrScene, public TVyrgBattleContext {
public:
    // One battler in the draw order: Kind 0 an enemy (Index its troop index),
    // 1 an actor (Index its actor id).
    struct TOrder {
        int32_t Kind = 0;
        int32_t Index = 0;
        int32_t Key = 0;
    };
    // Ascending key; of equal keys the larger index first.
    static bool CompareOrder(const TOrder& a, const TOrder& b);

    TVyrBattleScene();

    void Reset() override;
    // Once per frame while the scene id selects this scene.
    void Update();
    void Draw() override;

    // The opening, run by the first update after a reset.
    void StartBattle();
    // One frame of battle life, pumped by every nested wait of the battle.
    void CommonTick();
    // The backdrop picture, or the two layers of a terrain with a frame-style
    // background. An empty backdrop name loads nothing; a named picture that
    // is missing raises the file-open error naming it.
    void LoadBackdrop() override;
    // The shown enemies and the party members in draw order.
    std::vector<TOrder> DrawOrder() const;

    TNimbraSheet BackdropSheet;
    TVyrgPanorama BackLayer;
    TVyrgPanorama FrontLayer;
    bool Started = false;

private:
    // The terrain's frame-style background is shown instead of the backdrop.
    bool FrameStyle() const;
    void DrawBackground(TNimbraBoard& board);
    void DrawAnimations(TNimbraBoard& board, const std::vector<TOrder>& order);
};

extern TVyrBattleScene* VyrBattleScene;
