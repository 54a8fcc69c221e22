// The battle ranking list: a column of rows on the right edge of the battle screen,
// under the top bar, one per tank (the place number in a badge, the nickname, and a
// death icon that replaces the badge once the tank is destroyed). Rows slide out to
// the right when the list reorders.
#pragma once

#include "platform/scene/Scene.h"

namespace Quavel {
class RankingManager;
}

namespace content {

inline constexpr int kRankingRows = 8;  // rows made up front; more are added when needed

// Builds the list under a screen-canvas node `parent` and returns its manager.
Quavel::RankingManager* BuildRankingList(platform::Node& parent, int rows = kRankingRows);

}  // namespace content
