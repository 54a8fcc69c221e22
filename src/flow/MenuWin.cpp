/*
 * Plays the win screen's animations and hands the next press to the exit. OnEnable first puts the
 * animated nodes and the trophy row back to a starting state, then calls WinMenu, which starts the
 * pop-up's growth and the trophies. That order matters, because the growth tween starts from the
 * small scale set beforehand.
 */
#include "flow/MenuWin.h"

#include "flow/TrophyRow.h"
#include "flow/VfxManager.h"
#include "foundation/DataManager.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace Quavel {

using namespace platform;

void MenuWin::Start() {
    if (bNext) {
        bNext->onClick.Subscribe(*this, [this] {
            _exit.Leave([] {
                if (GAME) GAME->set_state(Game::States::Home);
            });
        });
    }
}

void MenuWin::OnEnable() {
    _exit.Arm(Game::States::Win);
    if (popUp) popUp->SetLocalScale(vec3(0.1f));
    if (textNewRank) {
        Tweens::Kill(textNewRank.get());
        Tween::Scale(textNewRank.get(), 0.7f, 0.5f).Loops(-1, LoopType::Yoyo);
    }
    if (glowBehind) {
        // Restarted cleanly on every showing: the glow's old loops would otherwise pile
        // up and the pulse would fight itself.
        Tweens::Kill(glowBehind.get());
        glowBehind->SetLocalScale(vec3(1.f));
        glowBehind->SetLocalEulerAngles(vec3(0.f));
        Tween::Scale(glowBehind.get(), 0.7f, 0.5f).Loops(-1, LoopType::Yoyo);
        // Incremental loops continue from where the last one ended, 180 then 360 degrees, so the
        // spin never jumps back.
        Tween::LocalRotate(glowBehind.get(), {0.f, 0.f, 180.f}, 3.f, RotateMode::FastBeyond360)
            .Ease(Ease::Linear)
            .Loops(-1, LoopType::Incremental);
    }
    TrophyRow::Clear(alignTrophies.get());
    WinMenu();
}

void MenuWin::WinMenu() {
    if (popUp) Tween::Scale(popUp.get(), 1.f, 1.f).Ease(Ease::InQuart);
    TrophyRow::Schedule(*this, alignTrophies.get(), GAME ? GAME->DeadCount() : 0);
    if (winMenu) winMenu->SetActive(true);
    if (newRank && GAME && GAME->vfxManager) {
        const int level = DATAMANAGER ? DATAMANAGER->GetLevel() : 1;
        // The level is already advanced here: a win at level 4 stores 5 and asks for sprite 4.
        newRank->sprite = GAME->vfxManager->GetSpriteRank(level - 1);
    }
}

}  // namespace Quavel
