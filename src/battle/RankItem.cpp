/*
 * Switches a ranking row to its destroyed look; the colour saved in Awake lets RankingManager undo
 * that for another battle.
 */
#include "battle/RankItem.h"

namespace Quavel {

void RankItem::Awake() {
    QVBehaviour::Awake();
    if (bgImg) originalColor = bgImg->color;
}

void RankItem::GoDead(const std::string& name) {
    if (iconDeath) iconDeath->SetActive(true);
    if (textRank) textRank->node().SetActive(false);
    if (bgImg) bgImg->color = kDeadColor;
    if (textName) textName->text = name;
}

}  // namespace Quavel
