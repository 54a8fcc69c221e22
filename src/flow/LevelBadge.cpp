/*
 * Redraws the label when the saved level differs from the one last drawn, and on every change of
 * word, which the level comparison alone would miss.
 */
#include "flow/LevelBadge.h"

#include "foundation/DataManager.h"
#include "platform/ui/Text.h"

namespace Quavel {

void LevelBadge::Refresh() {
    if (!text) return;
    const int level = DATAMANAGER ? DATAMANAGER->GetLevel() : 1;
    _shown = level;
    text->text = word + " " + std::to_string(level);
}

void LevelBadge::SetWord(const std::string& w) {
    word = w;
    Refresh();
}

void LevelBadge::Update() {
    if (DATAMANAGER && DATAMANAGER->GetLevel() != _shown) Refresh();
}

}  // namespace Quavel
