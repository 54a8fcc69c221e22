#include "flow/MenuHome.h"

#include "flow/SettingsButton.h"
#include "flow/VfxManager.h"
#include "foundation/DataManager.h"
#include "merge/TierLabel.h"
#include "platform/core/Random.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "services/AdsManager.h"
#include "services/NoInternetManager.h"
#include "services/QVManager.h"
#include "services/SoundManager.h"

namespace Quavel {

using namespace platform;
using GameUtils::QVManager;

std::string MenuHome::LoadOrMakeName() {
    if (!DATAMANAGER) return "";
    std::string name = DATAMANAGER->GetPlayerName();
    if (name.empty()) {
        name = "Player" + std::to_string(Random::Range(500, 9999));
        DATAMANAGER->SetPlayerName(name);
    }
    return name;
}

void MenuHome::ShowRank() {
    if (!newRank || !GAME || !GAME->vfxManager) return;
    const int level = DATAMANAGER ? DATAMANAGER->GetLevel() : 1;
    // Levels count from 1 and the sprite index from 0, so level 1 asks for sprite 0.
    newRank->sprite = GAME->vfxManager->GetSpriteRank(level - 1);
}

void MenuHome::OnEnable() {
    if (Node* labels = TierLabel::screenCanvas.get()) labels->SetActive(true);
    _exit.Arm(Game::States::Home);
    ShowRank();
    if (bPlay) bPlay->interactable = false;
    if (playLock) {
        Tweens::Kill(playLock.get());
        playLock->fillAmount = 0.f;
        playLock->node().SetActive(true);
        Tween::ImageFill(playLock.get(), 1.f, kPlayLockSeconds).Ease(Ease::Linear);
    }
    // A task of this component: hiding the screen cancels it, the next showing locks anew.
    _unlock = InvokeCallback(kPlayLockSeconds, [this] {
        if (bPlay) bPlay->interactable = true;
        if (playLock) playLock->node().SetActive(false);
    });
}

void MenuHome::OnDisable() {
    // The home board stays in the world during a battle (its bubbles count down), and
    // the battle camera can have it in front: its labels would be pulled in at the
    // screen's edge over the battle and the result cards.
    if (Node* labels = TierLabel::screenCanvas.get()) labels->SetActive(false);
}

void MenuHome::Start() {
    if (bPlay) {
        bPlay->onClick.Subscribe(*this, [this] {
            _exit.Leave([] {
                if (GAME) GAME->set_state(Game::States::Playing);
                if (QVManager* hub = QVMANAGER.get(); hub && hub->soundManager) {
                    hub->soundManager->PlayEffect("Click", 0.3f, Random::Range(0.7f, 1.2f));
                    hub->soundManager->PlayEffect("Start", 0.2f, 1.2f);
                }
            });
        });
    }
    // The header's settings button carries its own SettingsButton, which opens the panel.
    if (bSetting && !bSetting->GetComponent<SettingsButton>())
        bSetting->onClick.Subscribe(*this, [] { SettingsButton::OpenSettings(); });
    if (inputName) {
        inputName->SetTextWithoutNotify(LoadOrMakeName());
        inputName->onValueChanged.Subscribe(*this, [](const std::string& text) {
            if (DATAMANAGER) DATAMANAGER->SetPlayerName(text);
        });
    }
}

void MenuHome::LateUpdate() {
    QVManager* hub = QVMANAGER.get();
    if (!hub) return;
    // The connection check waits until no full-screen advert is showing.
    if (hub->adsManager && hub->adsManager->IsInterstitialOrRewardedVisible()) return;
    if (hub->noInternetManager) hub->noInternetManager->CheckInternet();
}

}  // namespace Quavel
