// RankingManager: the battle-royale ranking on the battle screen. One row per tank:
// the survivors on top in their starting order (the player last), the destroyed
// tanks below them, the most recently destroyed first, greyed with a death icon.
//
// It is rebuilt whenever the battle screen is shown (OnEnable) and updated each time
// the map reports a destroyed enemy: the rows slide out to the right one after the
// other, the names change at 1.5 s, and the rows slide back in from the bottom up.
// `deadCount` (enemies destroyed this battle) also sizes the consolation reward of a
// lost battle and the trophies of the result screens.
//
// Invariant after each update: rankNameList = the surviving names in starting order,
// then the destroyed names from the most recent to the earliest; its last deadCount
// entries are the destroyed ones.
//
// A battle with more tanks than rows gets more rows, made from `rowTemplate` under
// `rowParent` (every tank keeps its row; nothing is indexed past the list).
#pragma once

#include "battle/RankItem.h"
#include "foundation/QVBehaviour.h"

#include <string>
#include <vector>

namespace Quavel {

class Map;

class RankingManager : public QVBehaviour {
public:
    // Seconds, from the destruction: rows leave 0.1 s + 0.2 s apart, names change at
    // kRenameDelay, rows come back from kMoveInDelay + 0.2 s each, bottom row first.
    static constexpr float kRenameDelay = 1.5f;
    static constexpr float kMoveInDelay = 1.f;
    static constexpr float kSlideTime = 0.5f;
    static constexpr float kSlideOut = 750.f;  // canvas units to the right

    std::vector<Ref<RankItem>> itemRankList;  // the rows, top to bottom
    std::vector<std::string> rankNameList;    // names in display order
    std::vector<std::string> deadList;        // destroyed names, in order of destruction
    int deadCount = 0;                        // enemies destroyed this battle

    // Where extra rows come from when a battle has more tanks than rows; each new row
    // is placed one `rowStep` (canvas units) below the last one. An empty template
    // means no rows can be added (logged once per battle).
    platform::Template rowTemplate;
    Ref<platform::Node> rowParent;
    platform::vec2 rowStep{0.f, -110.f};

    // when the battle screen is shown: ResetEverything, SetUpNameList, SetUpItemList,
    // and from then on the arena's destructions (Map::onEnemyRemoved) update the list
    void OnEnable() override;

    void ResetEverything();
    // The enemies' shown nicknames (children of GAME.map.enemies in sibling order),
    // then the stored player name.
    void SetUpNameList();
    void SetUpNameList(const std::vector<std::string>& enemyNames, const std::string& playerName);
    void SetUpItemList();

    // After a destruction reported by the map: slide out, rename, slide in.
    void UpdateRankingList(platform::Node* tank);
    void UpdateRankingList(const std::string& tankName);

    std::vector<RankItem*> ActivatedRankItems() const;
    void MoveOutScreen(const std::vector<RankItem*>& tempRankList);
    void MoveInScreen(const std::vector<RankItem*>& tempRankList);
    void NameListUpdate(const std::string& tankName, const std::vector<RankItem*>& tempRankList);
    void ManageDeadList(const std::string& addName);
    void RankListUpdate();

private:
    Ref<Map> _arena;  // the arena whose destructions this ranking hears
    void _AddRow();
    // A destruction in the name list and the count (at once), and the rows' names and
    // death marks from the list as it stands (after the slide-out).
    void _CountDeath(const std::string& tankName);
    void _ShowNames(const std::vector<RankItem*>& rows);
    // Canvas units to world units (screen pixels) for the row's canvas.
    float _CanvasScale(const RankItem& row) const;
};

}  // namespace Quavel
