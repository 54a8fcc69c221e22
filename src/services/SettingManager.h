// SettingManager: the settings panel: close, on/off buttons for sound effects, music
// and vibration (tinted COLOR_ON / COLOR_OFF after the player's setting), the
// language button showing the current language's flag, the data-privacy button and
// the version line "v<app version>  sdk<layer version>[ (<A/B sample>)]".
// A feature's button shows only when the configuration says the game has it.
//
// The panel's node starts inactive; Show() opens it, the close button hides it. The
// widgets are plain nodes here; `onTint`, `onFlag` and `onVersionText` let the view
// draw them.
#pragma once

#include "platform/core/Math.h"
#include "services/BaseManager.h"

#include <functional>
#include <string>

namespace Quavel::GameUtils {

class SettingManager : public BaseManager {
public:
    static inline const glm::vec4 COLOR_ON{1.f, 1.f, 1.f, 1.f};
    static inline const glm::vec4 COLOR_OFF{0.7f, 0.7f, 0.7f, 1.f};

    Ref<platform::Node> bClose, bDataPrivacy, bSoundEffect, bSoundMusic, bVibration, bLang,
        bVersion;
    Ref<platform::Node> panelBts;  // the group holding the setting buttons
    Ref<platform::Node> content;

    // View hooks: tint a button's image, show a flag picture (resource path), set the
    // version line.
    std::function<void(platform::Node& button, const glm::vec4& tint)> onTint;
    std::function<void(const std::string& flagPath)> onFlag;
    std::function<void(const std::string& text)> onVersionText;

    void Awake() override;
    void Start() override;
    void Show();
    void UpdateIHM();

    // What the buttons do (the view binds its clicks to these).
    void OnClose();
    void OnDataPrivacy();
    void OnSoundEffect();
    void OnSoundMusic();
    void OnVibration();
    void OnLang();
    void OnVersion();

    const std::string& versionText() const { return _versionText; }
    // Tint last given to each button (tests).
    glm::vec4 tintSoundEffect{1.f}, tintSoundMusic{1.f}, tintVibration{1.f};
    // Number of times the mediation test tool was asked for by a double tap.
    int testToolOpened = 0;

private:
    float _versionLastClick = 0.f;
    std::string _versionText;
};

}  // namespace Quavel::GameUtils
