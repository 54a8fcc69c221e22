#include "flow/MenuLose.h"

#include "flow/BattleLinks.h"
#include "flow/MenuGame.h"
#include "flow/MenuHome.h"
#include "flow/TrophyRow.h"
#include "flow/VfxManager.h"
#include "foundation/DataManager.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <algorithm>

namespace Quavel {

using namespace platform;

std::string MenuLose::RankText(const std::vector<std::string>& rankNameList,
                               const std::string& name) {
    auto it = std::find(rankNameList.begin(), rankNameList.end(), name);
    const int place = it == rankNameList.end() ? 0 : int(it - rankNameList.begin()) + 1;
    return kRankPrefix + std::to_string(place);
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
        const std::string name =
            DATAMANAGER ? DATAMANAGER->GetPlayerName() : "";
        IRankingLink* ranking =
            GAME && GAME->menuGame ? LinkOf<IRankingLink>(GAME->menuGame->rankingManager) : nullptr;
        textLose->text =
            RankText(ranking ? ranking->RankNames() : std::vector<std::string>{}, name);
    }
    TrophyRow::Clear(alignTrophies.get());
    TrophyRow::Schedule(*this, alignTrophies.get(), GAME ? GAME->DeadCount() : 0);
    if (newRank && GAME && GAME->vfxManager) {
        const int level = DATAMANAGER ? DATAMANAGER->GetLevel() : 1;
        newRank->sprite = GAME->vfxManager->GetSpriteRank(level - 1);
    }
}

}  // namespace Quavel
