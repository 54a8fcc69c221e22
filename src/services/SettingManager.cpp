#include "services/SettingManager.h"

#include "platform/device/Device.h"
#include "platform/scene/Time.h"
#include "services/QVManager.h"

namespace Quavel::GameUtils {

using namespace platform;

namespace {
void SetShown(const Ref<Node>& n, bool shown) {
    if (n) n->SetActive(shown);
}
bool Shown(const Ref<Node>& n) {
    return n && n->activeSelf();
}
}  // namespace

void SettingManager::Awake() {
    BaseManager::Awake();
    const QVConfig& c = config();
    SetShown(bSoundEffect, c.SoundEffect);
    SetShown(bSoundMusic, c.SoundMusic);
    SetShown(bVibration, c.Vibration);
    SetShown(bLang, false);
    _versionText = "v" + Device::AppVersion() + "  sdk" + QVConfig::VERSION;
    if (auto* hub = qvManager(); hub && hub->abTestingManager) {
        const std::string sample = hub->abTestingManager->GetPlayerSample();
        if (!sample.empty()) _versionText += " (" + sample + ")";
    }
    if (onVersionText) onVersionText(_versionText);
}

void SettingManager::Start() {
    auto* hub = qvManager();
    if (hub && hub->i18nManager && hub->i18nManager->LanguageCount() > 1) {
        SetShown(bLang, true);
        if (onFlag) onFlag(hub->i18nManager->GetCurrentStrite());
    }
    SetShown(panelBts,
             Shown(bSoundEffect) || Shown(bSoundMusic) || Shown(bVibration) || Shown(bLang));
    UpdateIHM();
}

void SettingManager::Show() {
    node().SetActive(true);
}

void SettingManager::OnClose() {
    node().SetActive(false);
}

void SettingManager::OnDataPrivacy() {
    if (auto* hub = qvManager(); hub && hub->adsManager) hub->adsManager->DisplayGDPR();
}

void SettingManager::OnSoundEffect() {
    if (auto* hub = qvManager(); hub && hub->dataManager) hub->dataManager->ToggleSoundEffect();
    UpdateIHM();
}

void SettingManager::OnSoundMusic() {
    auto* hub = qvManager();
    if (hub && hub->dataManager) hub->dataManager->ToggleSoundMusic();
    if (hub && hub->soundManager) hub->soundManager->CheckStartStopMusic();
    UpdateIHM();
}

void SettingManager::OnVibration() {
    auto* hub = qvManager();
    if (hub && hub->dataManager) hub->dataManager->ToggleVibration();
    if (hub && hub->vibrationManager) hub->vibrationManager->LightImpact(0.03f, "");
    UpdateIHM();
}

void SettingManager::OnLang() {
    auto* hub = qvManager();
    if (!hub || !hub->i18nManager) return;
    hub->i18nManager->NextLanguages();
    if (onFlag) onFlag(hub->i18nManager->GetCurrentStrite());
}

void SettingManager::OnVersion() {
    const float now = Time::time();
    // A second tap within 0.3 s opens the ad mediation SDK's test tool; there is no
    // such tool on this platform, so the request is only counted.
    if (now - _versionLastClick < 0.3f) ++testToolOpened;
    _versionLastClick = now;
}

void SettingManager::UpdateIHM() {
    auto* hub = qvManager();
    if (!hub || !hub->dataManager) return;
    const QVConfig& c = config();
    auto tint = [&](const Ref<Node>& b, bool on, glm::vec4& store) {
        store = on ? COLOR_ON : COLOR_OFF;
        if (b && onTint) onTint(*b, store);
    };
    if (c.SoundEffect) tint(bSoundEffect, hub->dataManager->GetSoundEffect(), tintSoundEffect);
    if (c.SoundMusic) tint(bSoundMusic, hub->dataManager->GetSoundMusic(), tintSoundMusic);
    if (c.Vibration) tint(bVibration, hub->dataManager->GetVibration(), tintVibration);
}

}  // namespace Quavel::GameUtils
