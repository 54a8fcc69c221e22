// RankingManager: the battle's survivor ranking on the battle screen. What the game
// flow reads of it: `deadCount`, the enemy tanks destroyed in this battle (one trophy
// each on the result screens, the size of a defeat's consolation), and
// `rankNameList`, the nicknames in ranking order (the defeat screen shows the place of
// the player's name). The battle fills both; they start empty with each battle.
#pragma once

#include "flow/BattleLinks.h"
#include "foundation/QVBehaviour.h"

#include <string>
#include <vector>

namespace Quavel {

class RankingManager : public QVBehaviour, public IRankingLink {
public:
    int deadCount = 0;
    std::vector<std::string> rankNameList;

    int DeadCount() const override { return deadCount; }
    const std::vector<std::string>& RankNames() const override { return rankNameList; }
};

}  // namespace Quavel
