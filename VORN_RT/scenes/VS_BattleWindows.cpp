#include "VORN_RT/scenes/VS_BattleWindows.h"

#include <algorithm>
#include <limits>

#include "VORN_RT/game/VGD_Common.h"

namespace BattleGauge {

int32_t Increment(int32_t agility, int32_t battlers, int64_t agilitySum) {
    // 64 bits: a large agility times a full battle passes 32 bits.
    const int64_t step = (int64_t{agility} + 1) * 3000 * int64_t{battlers} / std::max<int64_t>(1, agilitySum);
    return static_cast<int32_t>(std::clamp<int64_t>(step, 1, TVyrgUnitItem::kFullGauge));
}

void AppendReady(TReadyQueue& queue, int32_t position) {
    for (size_t slot = 0; slot + 1 < queue.size(); ++slot) {
        if (queue[slot] == position) return;
        if (queue[slot] == -1) {
            queue[slot] = position;
            return;
        }
    }
}

void DropOneUnable(TReadyQueue& queue, int32_t partySize, const std::function<bool(int32_t)>& canAct) {
    if (queue[0] <= -1) return;
    const size_t limit = static_cast<size_t>(std::clamp<int32_t>(partySize, 0, static_cast<int32_t>(queue.size())));
    for (size_t slot = 0; slot < limit; ++slot) {
        const int32_t p = queue[slot];
        if (p < 0 || p >= partySize || canAct(p)) continue;
        std::move(queue.begin() + static_cast<std::ptrdiff_t>(slot) + 1, queue.end(),
                  queue.begin() + static_cast<std::ptrdiff_t>(slot));
        queue.back() = -1;
        return;
    }
}

int32_t FirstMatching(const TReadyQueue& queue, int32_t partySize, const std::function<bool(int32_t)>& forced) {
    for (size_t slot = 0; slot < queue.size(); ++slot) {
        const int32_t p = queue[slot];
        if (p >= 0 && p < partySize && forced(p)) return p;
    }
    return -1;
}

}  // namespace BattleGauge

void TVyrBattleMessageWindow::Clear() {
    Setup(0, 0, 320, 32, false);
    for (std::string& line : lines_) line.clear();
    Refresh();
}

void TVyrBattleMessageWindow::SetLine(int32_t line, const std::string& text) {
    if (line < 0 || line >= kLines) throw EVyrAssertion("VS_Battle");
    lines_[static_cast<size_t>(line)] = text;
    Refresh();
}

void TVyrBattleMessageWindow::Refresh() {
    TVyrWindow::Refresh();
    for (int32_t k = 0; k < kLines; ++k)
        if (!lines_[static_cast<size_t>(k)].empty()) DrawText(8, 8 + 16 * k, lines_[static_cast<size_t>(k)], 0, true);
}

// ---- declared ahead of their bodies
namespace BattleGauge {
TAgilitySum PresentAgility() { return {}; }
}  // namespace BattleGauge
void TVyrBattleStatusWindow::Setup() {}
void TVyrBattleStatusWindow::DrawRows() {}
void TVyrBattleStatusWindow::CustomInput() {}
int32_t TVyrBattleStatusWindow::FirstForcedReady() const { return -1; }
void TVyrBattleStatusWindow::UpdateEnemyGauges(const BattleGauge::TAgilitySum&) {}
void TVyrBattleStatusWindow::Update() { TVyrWindow::Update(); }
void TVyrBattleStatusWindow::Draw() { TVyrWindow::Draw(); }
void TVyrBattleStatusWindow::UpdatePartyGauges(const BattleGauge::TAgilitySum&) {}
void TVyrBattleStatusWindow::ChooseActor() {}
void TVyrCommandWindow2::DrawItem(int32_t, int32_t, int32_t) {}
void TVyrCommandWindow2::Update() { TVyrWindow::Update(); }
void TVyrCommandWindow2::HideForChoice() {}
bool TVyrCommandWindow2::Decide(int32_t&, bool&) { return false; }
TVyrBattleMonsterWindow::TVyrBattleMonsterWindow() : ConditionStrip(std::make_unique<TVyrWindow>()) {}
void TVyrBattleMonsterWindow::Setup() {}
void TVyrBattleMonsterWindow::RefreshTargets() {}
int32_t TVyrBattleMonsterWindow::SelectedEnemy() const { return -1; }
bool TVyrBattleMonsterWindow::HasConditions() const { return false; }
void TVyrBattleMonsterWindow::DrawConditions() {}
void TVyrBattleMonsterWindow::DrawItem(int32_t, int32_t, int32_t) {}
void TVyrBattleMonsterWindow::Hide() { TVyrWindow::Hide(); }
void TVyrBattleMonsterWindow::ListTargets() {}
