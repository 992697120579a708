#pragma once
// The battle's own windows and the active-time engine they run: the party
// status window (rows, gauges, the ready queue and which actor is commanded
// next), the actor command window with its decisions per command kind, the
// enemy list with its condition strip, and the one-line battle message at the
// top of the screen. The battle scene owns them and updates them once per
// frame from its common tick; the windows call back into the scene they
// belong to. Main thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "VORN_RT/game/BattleContext.h"
#include "VORN_RT/game/VGD_Unit.h"
#include "VORN_RT/scenes/GameWindows.h"

class TVyrBattleScene;

// Party positions of the actors whose gauge is full, in order; -1 empty. Only
// the first four slots fill, the fifth stays -1.
using TReadyQueue = std::array<int32_t, TVyrgBattleContext::kReadyQueueSize>;

namespace BattleGauge {

// What a charging battler adds to its gauge each frame: (Agility + 1) x 3000
// x Battlers div Max(1, AgilitySum), at least 1, where Battlers is the number
// of present battlers of both sides and AgilitySum the sum of their battle
// agility. A battler of average agility fills its gauge in about 100 frames,
// whatever the size of the battle.
int32_t Increment(int32_t agility, int32_t battlers, int64_t agilitySum);

// Appends Position unless the first four slots hold it already or are full.
void AppendReady(TReadyQueue& queue, int32_t position);

// Removes the first slot (among the first PartySize) whose member cannot
// act, moving the later slots forward; empty slots and positions beyond a
// shrunk party are passed over. Nothing when the head is empty.
void DropOneUnable(TReadyQueue& queue, int32_t partySize, const std::function<bool(int32_t position)>& canAct);

// The first queued position (below PartySize) that Forced accepts; -1 none.
int32_t FirstMatching(const TReadyQueue& queue, int32_t partySize, const std::function<bool(int32_t position)>& forced);

// The first queued position below PartySize; -1 none. Slots emptied or
// left behind by a shrunk party are passed over.
int32_t ReadyHead(const TReadyQueue& queue, int32_t partySize);

// The present battlers of both sides and the sum of their battle agility
// (an actor's with the acting hand's weapon), from which every gauge
// increment of a frame is computed.
struct TAgilitySum {
    int32_t Battlers = 0;
    int64_t Sum = 0;
};
TAgilitySum PresentAgility();

}  // namespace BattleGauge

// The party's rows (name, top condition, HP and SP) and, below the battlers,
// the active-time engine: each frame it charges both sides' gauges, queues
// the actors whose gauge is full, starts at most one enemy action and hands
// the next actor to the command window. The target status window is a
// second instance used only to pick an ally.
class TVyrBattleStatusWindow : public TVyrWindow {
public:
    explicit TVyrBattleStatusWindow(TVyrBattleScene& scene) : scene_(scene) {}
    using TVyrWindow::Setup;
    // Placed by the battle layout and the small-window option, rows drawn.
    void Setup();
    void DrawRows();
    // Down and up move only between members whose gauge is full.
    void CustomInput() override;
    // The first queued actor that a condition forces to attack or that acts
    // automatically; -1 none.
    int32_t FirstForcedReady() const;
    // The enemies' gauges; at most one enemy starts an action per frame.
    void UpdateEnemyGauges(const BattleGauge::TAgilitySum& agility);
    void Update() override;
    void Draw() override;

    bool CancelRequest = false;
    int32_t LastFlashed = -1;

private:
    // The party's gauges and the ready queue.
    void UpdatePartyGauges(const BattleGauge::TAgilitySum& agility);
    // Who is commanded next, in sub-state 1.
    void ChooseActor();
    // Where a big-digit number right-aligned at 72 starts.
    static int32_t BigNumberLeft(int32_t value);
    TVyrBattleScene& scene_;
};

// The commanded actor's battle commands and, last, the row change.
class TVyrCommandWindow2 : public TVyrWindow {
public:
    explicit TVyrCommandWindow2(TVyrBattleScene& scene) : scene_(scene) {}
    void DrawItem(int32_t x, int32_t y, int32_t item) override;
    void Update() override;

    int32_t ActorId = 0;

private:
    // Hidden in layouts 0 and 2; in layout 1 it stays and only loses its input.
    void HideForChoice();
    // The decision of this frame; false when none was taken, or when the
    // update ends here (Stop set).
    bool Decide(int32_t& command, bool& stop);
    TVyrBattleScene& scene_;
};

// The enemies that can be targeted, in troop order, and above the battle the
// strip of the ranked conditions of the enemy under the cursor.
class TVyrBattleMonsterWindow : public TVyrWindow {
public:
    static constexpr int32_t kMaxTargets = 10;

    TVyrBattleMonsterWindow();
    using TVyrWindow::Setup;
    void Setup();
    // The list again, unless the player is choosing from it.
    void RefreshTargets();
    // The troop index under the cursor; -1 when the list is empty.
    int32_t SelectedEnemy() const;
    bool HasConditions() const;
    void DrawConditions();
    void DrawItem(int32_t x, int32_t y, int32_t item) override;
    void Hide() override;

    std::array<int32_t, kMaxTargets> Targets{};
    std::unique_ptr<TVyrWindow> ConditionStrip;

private:
    void ListTargets();
};

// Four text lines at the top of the screen; at its 32-pixel height only line
// 0 shows.
class TVyrBattleMessageWindow : public TVyrWindow {
public:
    static constexpr int32_t kLines = 4;

    // Placed at the top, all lines empty.
    void Clear();
    // Line must be 0 to 3; anything else is a fault of the caller and raises
    // the assertion of the battle unit.
    void SetLine(int32_t line, const std::string& text);
    const std::string& Line(int32_t line) const { return lines_[static_cast<size_t>(line & 3)]; }
    void Refresh() override;

private:
    std::array<std::string, kLines> lines_;
};
