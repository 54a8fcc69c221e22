// RewardRow: what a battle earned, on its result card. The parts the battle queued in
// the reward chest (ChestManager::earned: the win's three, the defeat's consolation
// parts) show as icons in a centred row, each a block in its tier's colour with the
// tier's number ("1".."9", as on the board), popping in one after the other once the
// card has opened. Optional lines: the rank reached ("Rank N reached": N counts the
// rank pictures from 1, so it names the badge above it) and the new level ("Level N").
// Texts come from the language tables; the row follows the chest every frame, because
// the result's rewards are queued right after the card is shown.
#pragma once

#include "flow/ChestManager.h"
#include "foundation/QVBehaviour.h"

#include <vector>

namespace platform::ui {
class Text;
}

namespace Quavel {

class RewardRow : public QVBehaviour {
public:
    static constexpr float kFirstDelay = 0.6f;  // seconds of game time after the card shows
    static constexpr float kStep = 0.15f;       // between icons

    Ref<platform::Node> row;                 // the icons' parent (a widget), laid out centred
    Ref<platform::ui::Text> rankCaption;     // optional: "Rank N reached"
    Ref<platform::ui::Text> levelLine;       // optional: "Level N"
    std::vector<platform::vec4> tierColors;  // block colour per tier (the last one past the end)
    float iconSize = 120.f;                  // canvas units
    float spacing = 150.f;

    // "Rank N reached" for the stored level, from the tables.
    std::string RankCaption() const;
    int shownIcons() const { return int(_shown.size()); }

    void OnEnable() override;
    void LateUpdate() override;

private:
    void Rebuild();
    std::vector<ChestManager::QueuedReward> _shown;
};

}  // namespace Quavel
