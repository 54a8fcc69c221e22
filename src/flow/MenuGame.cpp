#include "flow/MenuGame.h"

#include "flow/BattleLinks.h"
#include "foundation/DataManager.h"
#include "platform/core/Random.h"
#include "platform/input/Input.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "services/QVConfig.h"
#include "services/QVManager.h"
#include "services/SoundManager.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Quavel {

using namespace platform;
using GameUtils::QVManager;

void MenuGame::OnEnable() {
    _exit.Arm(Game::States::Playing);
}

void MenuGame::Start() {
    if (bBack) {
        bBack->onClick.Subscribe(*this, [this] {
            _exit.Leave([] {
                if (QVManager* hub = QVMANAGER.get(); hub && hub->soundManager)
                    hub->soundManager->PlayEffect("Click", 0.3f, Random::Range(0.7f, 1.2f));
                if (GAME) GAME->set_state(Game::States::Home);
            });
        });
    }
    const bool sampled = GAME && GAME->InAnySoundSample();
    if (bSound) bSound->node().SetActive(sampled);
    if (sampled) SoundButton();
}

void MenuGame::Update() {
    if (bBack && bBack->node().activeInHierarchy() && Input::GetKeyDown(Key::Escape))
        bBack->Press();
}

void MenuGame::SoundButton() {
    _soundOn = DATAMANAGER ? DATAMANAGER->GetBool("SoundOn", true) : true;
    QVManager* hub = QVMANAGER.get();
    if (hub && hub->qvConfig) hub->qvConfig->SoundEffect = _soundOn;
    if (bSoundImage) bSoundImage->color = _soundOn ? kSoundOnTint : kSoundOffTint;
    // A repeated call rereads the stored switch, but the flag prevents a second subscription,
    // which would make one press toggle the sound twice.
    if (bSound && !_soundHooked) {
        _soundHooked = true;
        bSound->onClick.Subscribe(*this, [this] { ToggleSound(); });
    }
}

void MenuGame::ToggleSound() {
    QVManager* hub = QVMANAGER.get();
    // The player tank's loops are keyed by its instance number.
    const platform::Object* player = PLAYER.object();
    const std::string key = player ? std::to_string(player->GetInstanceID()) : "";
    const bool loops = GAME && GAME->ABSOUND();
    // The switch lasts for this run; "SoundOn" is not written.
    _soundOn = !_soundOn;
    if (hub && hub->qvConfig) hub->qvConfig->SoundEffect = _soundOn;
    if (bSoundImage) bSoundImage->color = _soundOn ? kSoundOnTint : kSoundOffTint;
    if (!loops || !hub || !hub->soundManager) return;
    if (_soundOn) {
        // The engine loop comes back at its own volume (a one-shot at full volume
        // would leave the engine silent for the rest of the battle).
        if (auto* p = LinkOf<IPlayerLink>(PLAYER)) p->ResumeEngineSound();
    } else {
        hub->soundManager->PauseEffect("MoteurTank" + key);
        hub->soundManager->PauseEffect("Drive" + key);
    }
}

vec4 MenuGame::HealthColor(float fraction) {
    const float f = std::isfinite(fraction) ? std::clamp(fraction, 0.f, 1.f) : 0.f;
    const vec4 red{0.90f, 0.20f, 0.16f, 1.f}, yellow{0.98f, 0.80f, 0.18f, 1.f},
        green{0.30f, 0.74f, 0.29f, 1.f};
    return f < 0.5f ? glm::mix(red, yellow, f * 2.f) : glm::mix(yellow, green, f * 2.f - 1.f);
}

void MenuGame::UpdateHPBar(float maxHp, float currentHP) {
    if (!fillLife) return;
    const float target = maxHp > 0.f ? currentHP / maxHp : 0.f;
    Tween::ImageFill(fillLife.get(), target, 0.5f);
    const float before = _healthFraction;
    _healthFraction = std::isfinite(target) ? std::clamp(target, 0.f, 1.f) : 0.f;
    if (_healthFraction >= before) fillLife->color = HealthColor(_healthFraction);
}

void MenuGame::BlinkRed() {
    if (!fillLife) return;
    ui::Image* img = fillLife.get();
    // Back to the bar's own colour for the health left (read when the blink is made:
    // the hit that blinks has already moved the health).
    Tween::ImageColor(img, {1.f, 0.f, 0.f, 1.f}, 0.25f)
        .Then(Tween::ImageColor(img, HealthColor(_healthFraction), 0.1f));
}

}  // namespace Quavel
