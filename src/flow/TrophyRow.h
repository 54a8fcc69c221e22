// TrophyRow: the result screens' row of trophies, one per enemy tank destroyed in the
// battle. Trophy i is scheduled i / 5 + 0.15 s of game time after the screen shows
// (0.15, 0.35, 0.55 ...): the catalogue's "Trophy" effect as a child of the row node,
// popping from scale 0 to 1 over 0.1 s, then the "GetTrophy" sound. The row lays its
// trophies out side by side, centred, `spacing` canvas units apart, and wraps onto a
// second line past `perLine` (a battle rarely has more than a dozen enemies).
#pragma once

#include "platform/scene/Scene.h"

namespace Quavel {

class QVBehaviour;

struct TrophyRow {
    static constexpr float kFirstDelay = 0.15f;  // seconds of game time
    static constexpr float kStep = 0.2f;         // between trophies
    static constexpr float kPopSeconds = 0.1f;

    // When trophy i shows, after the screen shows.
    static float DelayOf(int i) { return float(i) / 5.f + kFirstDelay; }
    // Destroys the previous row.
    static void Clear(platform::Node* row);
    // Schedules `count` trophies on `owner` (its tasks stop when it is hidden).
    static void Schedule(QVBehaviour& owner, platform::Node* row, int count, float spacing = 150.f,
                         int perLine = 7);
};

}  // namespace Quavel
