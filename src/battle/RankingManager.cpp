#include "battle/RankingManager.h"

#include "battle/EnemyTank.h"
#include "battle/Map.h"
#include "flow/Game.h"
#include "foundation/DataManager.h"
#include "platform/core/Log.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>

namespace Quavel {

using namespace platform;

void RankingManager::OnEnable() {
    ResetEverything();
    SetUpNameList();
    SetUpItemList();
    // Once per arena (a fresh one comes with every Home; its event goes with it). The
    // ranking hears its destructions until the arena is replaced, shown or not.
    if (Map* map = Map::Current(); map && map != _arena.get()) {
        _arena = map;
        map->onEnemyRemoved.Subscribe(*this, [this](Node* t) { UpdateRankingList(t); });
    }
}

void RankingManager::ResetEverything() {
    rankNameList.clear();
    deadList.clear();
    deadCount = 0;
    for (auto& row : itemRankList) {
        if (!row) continue;
        row->node().SetActive(true);
        row->activeInGame = true;
        if (row->textRank) row->textRank->node().SetActive(true);
        if (row->iconDeath) row->iconDeath->SetActive(false);
        if (row->bgImg) row->bgImg->color = row->originalColor;
    }
}

void RankingManager::SetUpNameList() {
    std::vector<std::string> names;
    if (Map* map = Map::Current(); map && map->enemies) {
        for (auto& child : map->enemies->children()) {
            auto* e = child->GetComponent<EnemyTank>();
            names.push_back(e && e->pseudoText ? e->pseudoText->text : child->name);
        }
    }
    std::string player = DATAMANAGER ? DATAMANAGER->GetPlayerName() : "";
    SetUpNameList(names, player);
}

void RankingManager::SetUpNameList(const std::vector<std::string>& enemyNames,
                                   const std::string& playerName) {
    rankNameList = enemyNames;
    rankNameList.push_back(playerName);
}

void RankingManager::SetUpItemList() {
    if (itemRankList.size() < rankNameList.size() && !rowTemplate)
        Log::Error("Battle", "ranking: {} tanks but {} rows and no row template",
                   rankNameList.size(), itemRankList.size());
    while (itemRankList.size() < rankNameList.size() && rowTemplate) _AddRow();
    for (size_t i = 0; i < itemRankList.size(); ++i) {
        RankItem* row = itemRankList[i].get();
        if (!row) continue;
        if (i < rankNameList.size()) {
            row->activeInGame = true;
            if (row->textName) row->textName->text = rankNameList[i];
        } else {
            row->activeInGame = false;
            row->node().SetActive(false);
        }
    }
}

void RankingManager::_AddRow() {
    Node* parent = rowParent ? rowParent.get() : &node();
    Node* n = scene().Instantiate(rowTemplate, parent);
    RankItem* row = n->GetComponentInChildren<RankItem>(true);
    if (!row) {
        Log::Error("Battle", "ranking: the row template has no RankItem");
        scene().Destroy(n);
        // Clearing the template ends the loop in SetUpItemList, which would otherwise never finish
        // because the list doesn't grow.
        rowTemplate = {};
        return;
    }
    // Below the last row, numbered after it.
    auto* rt = n->GetComponent<ui::RectTransform>();
    if (!itemRankList.empty() && itemRankList.back() && rt) {
        if (auto* last = itemRankList.back()->node().GetComponent<ui::RectTransform>())
            rt->SetAnchoredPosition(last->anchoredPosition() + rowStep);
    }
    // The size is read before the push: with 5 rows present, the new one is numbered 6.
    if (row->textRank) row->textRank->text = std::to_string(itemRankList.size() + 1);
    itemRankList.push_back(row);
}

std::vector<RankItem*> RankingManager::ActivatedRankItems() const {
    std::vector<RankItem*> rows;
    for (auto& row : itemRankList)
        if (row && row->activeInGame) rows.push_back(row.get());
    return rows;
}

float RankingManager::_CanvasScale(const RankItem& row) const {
    // A UI node's world position is in screen pixels: the slide is authored in canvas
    // units so it looks the same on every screen.
    for (Node* n = &row.node(); n; n = n->parent()) {
        // The nearest canvas up the tree sets the scale; with none, one canvas unit counts as one
        // pixel.
        if (auto* c = n->GetComponent<ui::Canvas>()) return c->scaleFactor();
    }
    return 1.f;
}

void RankingManager::MoveOutScreen(const std::vector<RankItem*>& rows) {
    for (size_t i = 0; i < rows.size(); ++i) {
        RankItem* row = rows[i];
        if (!row->bgImg) continue;
        Ref<Node> bg = &row->bgImg->node();
        float scale = _CanvasScale(*row);
        // The slide starts from wherever the row is when its turn comes.
        InvokeCallback(float(i) / 5.f + 0.1f, [bg, scale] {
            if (bg)
                Tween::MoveX(bg.get(), bg->position().x + kSlideOut * scale, kSlideTime)
                    .Ease(Ease::InOutQuad);
        });
    }
}

void RankingManager::MoveInScreen(const std::vector<RankItem*>& rows) {
    int a = 1;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it, ++a) {
        RankItem* row = *it;
        if (!row->bgImg || !row->placeHolder) continue;
        Ref<Node> bg = &row->bgImg->node();
        Ref<Node> home = row->placeHolder;
        InvokeCallback(float(a) / 5.f + 0.1f, [bg, home] {
            if (bg && home)
                Tween::MoveX(bg.get(), home->position().x, kSlideTime).Ease(Ease::InOutQuad);
        });
    }
}

void RankingManager::UpdateRankingList(Node* tank) {
    if (!tank) return;
    auto* e = tank->GetComponent<EnemyTank>();
    // The name is read at once, because the tank's node may be gone when the delayed steps run.
    UpdateRankingList(e && e->pseudoText ? e->pseudoText->text : tank->name);
}

void RankingManager::UpdateRankingList(const std::string& tankName) {
    std::vector<RankItem*> rows = ActivatedRankItems();
    MoveOutScreen(rows);
    // The death counts now: a player destroyed before the rows are renamed (hiding the
    // battle screen drops the pending callbacks) still gets its trophy, its
    // consolation part and its place. Only the rows' names wait for the animation.
    _CountDeath(tankName);
    std::vector<Ref<RankItem>> held(rows.begin(), rows.end());
    InvokeCallback(kRenameDelay, [this, held] {
        std::vector<RankItem*> live;
        for (auto& r : held)
            if (r) live.push_back(r.get());
        _ShowNames(live);
        RankListUpdate();
    });
    InvokeCallback(kMoveInDelay, [this, held] {
        std::vector<RankItem*> live;
        for (auto& r : held)
            if (r) live.push_back(r.get());
        MoveInScreen(live);
    });
}

void RankingManager::NameListUpdate(const std::string& tankName,
                                    const std::vector<RankItem*>& rows) {
    _CountDeath(tankName);
    _ShowNames(rows);
}

void RankingManager::_CountDeath(const std::string& tankName) {
    auto it = std::find(rankNameList.begin(), rankNameList.end(), tankName);
    if (it != rankNameList.end()) rankNameList.erase(it);
    ManageDeadList(tankName);
}

void RankingManager::_ShowNames(const std::vector<RankItem*>& rows) {
    // The names as they stand (a later death may already be counted): every row of
    // the dead tail carries its death mark; marking a row twice changes nothing.
    const size_t firstDead = rankNameList.size() - size_t(deadCount);
    for (size_t i = 0; i < rows.size() && i < rankNameList.size(); ++i) {
        if (rows[i]->textName) rows[i]->textName->text = rankNameList[i];
        if (i >= firstDead) rows[i]->GoDead(rankNameList[i]);
    }
}

void RankingManager::ManageDeadList(const std::string& addName) {
    // Strips the old dead tail so it can be rebuilt with the newcomer in front. deadCount must
    // still be the old count here, so it is raised only afterwards; the size test keeps at least
    // one name.
    for (int k = 0; k < deadCount && rankNameList.size() > 1; ++k) rankNameList.pop_back();
    deadCount += 1;
    deadList.push_back(addName);
    rankNameList.insert(rankNameList.end(), deadList.rbegin(), deadList.rend());
}

void RankingManager::RankListUpdate() {
    // Goes by position in the full row list, whereas NameListUpdate handles just the rows captured
    // when the tank was lost.
    for (size_t i = 0; i < itemRankList.size() && i < rankNameList.size(); ++i) {
        if (itemRankList[i] && itemRankList[i]->textName)
            itemRankList[i]->textName->text = rankNameList[i];
    }
}

}  // namespace Quavel
