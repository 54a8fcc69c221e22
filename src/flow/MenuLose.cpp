/*
 * Fills the defeat screen from the battle's results each time it is enabled: place, trophies and
 * rank picture. Start hooks the retry button, whose exit is armed for the Lose state in OnEnable.
 */
#include "flow/MenuLose.h"

#include "flow/MenuGame.h"
#include "flow/MenuHome.h"
#include "flow/TrophyRow.h"
#include "flow/VfxManager.h"
#include "foundation/DataManager.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/I18nManager.h"
#include "services/QVManager.h"

#include <algorithm>

namespace Quavel {

using namespace platform;

std::string MenuLose::RankText(const std::vector<std::string>& rankNameList,
                               const std::string& name, const std::string& format) {
    // The first match counts when names repeat. With A, B, C and the name B, the index is 1, the
    // place 2, and "#{rank}" becomes "#2".
    auto it = std::find(rankNameList.begin(), rankNameList.end(), name);
    const int place = it == rankNameList.end() ? 0 : int(it - rankNameList.begin()) + 1;
    static const std::string kSlot = "{rank}";
    std::string text = format;
    const size_t at = text.find(kSlot);
    // A format without the slot still shows the place, added at its end.
    if (at == std::string::npos) return text + std::to_string(place);
    return text.replace(at, kSlot.size(), std::to_string(place));
}

void MenuLose::Start() {
    if (bRetry) {
        bRetry->onClick.Subscribe(*this, [this] {
            _exit.Leave([] {
                if (GAME) GAME->set_state(Game::States::Home);
            });
        });
    }
    if (FillLoot) {
        FillLoot->fillAmount = 0.f;
        Tween::ImageFill(FillLoot.get(), 0.33f, 1.f);
    }
}

void MenuLose::OnEnable() {
    _exit.Arm(Game::States::Lose);
    if (textLose) {
        const std::string name = DATAMANAGER ? DATAMANAGER->GetPlayerName() : "";
        MenuGame* battle = GAME ? GAME->menuGame.get() : nullptr;
        std::string format = kRankFallback;
        if (QVMANAGER && QVMANAGER->i18nManager)
            format = QVMANAGER->i18nManager->GetString(kRankKey);
        // rankNames may be unset, and calling an empty std::function throws; an empty list gives
        // place 0 instead.
        textLose->text =
            RankText(battle && battle->rankNames ? battle->rankNames() : std::vector<std::string>{},
                     name, format);
    }
    // Clear before scheduling, so trophies of an earlier defeat don't add to this one's.
    TrophyRow::Clear(alignTrophies.get());
    TrophyRow::Schedule(*this, alignTrophies.get(), GAME ? GAME->DeadCount() : 0);
    if (newRank && GAME && GAME->vfxManager) {
        const int level = DATAMANAGER ? DATAMANAGER->GetLevel() : 1;
        // Levels count from 1 and the sprite index from 0, so level 1 asks for sprite 0.
        newRank->sprite = GAME->vfxManager->GetSpriteRank(level - 1);
    }
}

}  // namespace Quavel
