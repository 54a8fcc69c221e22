#include "battle/RankingView.h"

#include "battle/RankItem.h"
#include "battle/RankingManager.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Quavel {

using namespace platform;

RankItem* RankingView::PlayerRow() const {
    if (!manager) return nullptr;
    // The survivors come first in starting order with the player last among them,
    // and the player's own destruction ends the battle: the last survivor's name is
    // the player's. Its row is the one showing that name (the rows are renamed a
    // moment after a death is counted), the lowest such row that is not marked dead.
    const int index = int(manager->rankNameList.size()) - manager->deadCount - 1;
    if (index < 0 || index >= int(manager->rankNameList.size())) return nullptr;
    const std::string& name = manager->rankNameList[size_t(index)];
    RankItem* mine = nullptr;
    for (RankItem* row : manager->ActivatedRankItems()) {
        const bool dead = row->iconDeath && row->iconDeath->activeSelf();
        if (!dead && row->textName && row->textName->text == name) mine = row;
    }
    return mine;
}

bool RankingView::IsShown(const RankItem& row) const {
    auto* g = row.node().GetComponent<ui::CanvasGroup>();
    return row.node().activeInHierarchy() && (!g || g->alpha > 0.f);
}

void RankingView::LateUpdate() {
    if (!manager) return;
    std::vector<RankItem*> rows = manager->ActivatedRankItems();
    RankItem* mine = PlayerRow();
    const int n = int(rows.size());
    const int shown = std::max(1, maxRows);
    int mineIndex = -1;
    for (int i = 0; i < n; ++i)
        if (rows[size_t(i)] == mine) mineIndex = i;
    int slot = 0;
    for (int i = 0; i < n; ++i) {
        RankItem* row = rows[size_t(i)];
        const bool isMine = i == mineIndex;
        // With more rows than room, the last place shown is the player's (or the next
        // row in order when the player's is already among the first).
        const bool show =
            n <= shown || i < shown - 1 || isMine || (i == shown - 1 && mineIndex < shown - 1);
        if (auto* g = row->node().GetComponent<ui::CanvasGroup>()) g->alpha = show ? 1.f : 0.f;
        if (show) {
            // The row stays where the manager laid it out; its contents (the resting
            // place and the sliding background) move up to the row's slot.
            if (auto* rt = row->node().GetComponent<ui::RectTransform>()) {
                const float dy = firstRow.y - rowStep * float(slot) - rt->anchoredPosition().y;
                for (Node* part :
                     {row->placeHolder.get(), row->bgImg ? &row->bgImg->node() : nullptr}) {
                    auto* prt = part ? part->GetComponent<ui::RectTransform>() : nullptr;
                    if (prt && prt->anchoredPosition().y != dy)
                        prt->SetAnchoredPosition({prt->anchoredPosition().x, dy});
                }
            }
            ++slot;
        }
        if (row->bgImg) {
            Node& bg = row->bgImg->node();
            if (Node* badge = bg.Find("Badge")) badge->SetActive(!isMine);
            if (Node* you = bg.Find("You")) you->SetActive(isMine);
            if (Node* glow = bg.Find("Highlight")) glow->SetActive(isMine);
        }
    }
}

}  // namespace Quavel
