// RankingView: the compact look of the battle ranking, over RankingManager's rows
// (which keep their order, names and animations). At most `maxRows` rows show, in
// the ranking's order; when there are more tanks, the last visible place goes to the
// player's own row, so the player always sees where they stand. The player's row is
// highlighted and marked "you" where the other rows show their place number (at the
// start the player is listed after the enemies, as the ranking counts survivors in
// starting order; a number there would read as last place).
// Rows that do not show are transparent (their CanvasGroup), never deactivated, and
// rows are never moved: the manager owns their activity and layout. A shown row's
// contents (its resting place and background) are offset to its slot instead.
#pragma once

#include "foundation/QVBehaviour.h"

namespace Quavel {

class RankingManager;
class RankItem;

class RankingView : public QVBehaviour {
public:
    Ref<RankingManager> manager;
    int maxRows = 4;
    platform::vec2 firstRow{0.f};  // anchored position of the top row, canvas units
    float rowStep = 54.f;          // canvas units from one row to the next, downward

    // The row that is the player's (null when the ranking has no player row).
    RankItem* PlayerRow() const;
    // Whether a row shows this frame.
    bool IsShown(const RankItem& row) const;

    void LateUpdate() override;
};

}  // namespace Quavel
