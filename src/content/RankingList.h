// The battle ranking list: a column of compact rows on the right edge of the battle
// screen, under the sound button, one per tank (the place number in a badge, the
// nickname, and a death icon that replaces the badge once the tank is destroyed; the
// player's row is blue with a "you" tag). At most four show; with more tanks the
// fourth place shown is the player's. Rows slide out to the right when the list
// reorders.
#pragma once

#include "platform/scene/Scene.h"

namespace Quavel {
class RankingManager;
}

namespace content {

inline constexpr int kRankingRows = 8;
// Canvas units from the top of the screen to the bottom of the top band: the top bar
// and the visible rows of the list end above it, the arena's open area begins there.
inline constexpr float kTopBandHeight = 505.f;  // rows made up front; more are added when needed

// Builds the list under a screen-canvas node `parent` and returns its manager.
Quavel::RankingManager* BuildRankingList(platform::Node& parent, int rows = kRankingRows);

}  // namespace content
