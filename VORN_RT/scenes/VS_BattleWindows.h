#pragma once
// The battle's own windows and the active-time arithmetic they run: the
// one-line battle message at the top of the screen, and the gauge increment
// and ready-queue steps of the party status window. The battle scene owns the
// windows and calls these once per frame from its common tick. Main thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "VORN_RT/game/BattleContext.h"
#include "VORN_RT/game/VGD_Unit.h"
#include "VORN_RT/scenes/GameWindows.h"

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

}  // namespace BattleGauge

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
