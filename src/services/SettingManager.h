// SettingManager: the settings panel: close, on/off buttons for sound effects, music
// and vibration (their images tinted COLOR_ON / COLOR_OFF after the player's
// setting), the language button showing the current language's flag, the
// data-privacy button and the version line "v<app version>  sdk<layer version>"
// followed by " (<A/B sample>)" when the player has one. A feature's button shows
// only when the configuration says the game has it.
//
// The panel's node starts inactive (its creation step runs on the first Show());
// Show() opens it, the close button hides it. The home menu binds its settings
// button to Show. The flag is set in the creation step, so the panel's first frame
// shows it.
//
// An on/off button may carry a switch (scene contract: child "Switch" with an image,
// a child "Knob" and a text "State"): UpdateIHM slides the knob right and colours
// the track green with "settings_on" for on, left and grey with "settings_off" for
// off, so the state reads at a glance and not only from the tint.
#pragma once

#include "platform/core/Math.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/BaseManager.h"
#include "services/LicencesPanel.h"

#include <string>

namespace Quavel::GameUtils {

class SettingManager : public BaseManager {
public:
    static inline const glm::vec4 COLOR_ON{1.f, 1.f, 1.f, 1.f};
    static inline const glm::vec4 COLOR_OFF{0.7f, 0.7f, 0.7f, 1.f};

    Ref<platform::ui::Button> bClose, bDataPrivacy, bSoundEffect, bSoundMusic, bVibration, bLang;
    Ref<platform::Node> panelBts;  // the group holding the setting buttons
    Ref<platform::Node> content;
    Ref<platform::ui::Text> tVersion;
    Ref<platform::ui::Button> bVersion;
    // A tap on the version line opens the licences and notices (a double tap asks
    // for the ad test tool instead, so the single tap waits out the double tap's
    // 0.3 s before it opens them).
    Ref<LicencesPanel> licences;
    // Optional: where the flag shows (default: bLang's own image).
    Ref<platform::ui::Image> imgLangFlag;
    // Distance between the tops of two rows of panelBts, canvas units; the rows shown
    // are stacked from the top with no gap for a hidden one, and `content` (the panel)
    // loses one step of height per hidden row, so it fits the rows it shows. 0: rows
    // and panel stay put.
    float rowStep = 0.f;

    void Awake() override;
    void Start() override;
    // Esc (or a phone's back button) closes the open panel as its close button does.
    void Update() override;
    void Show();
    void UpdateIHM();

    // Number of times a double tap on the version line asked for the ad mediation
    // SDK's test tool (there is none on this platform).
    int testToolOpened() const { return _testToolOpened; }

private:
    void _ShowFlag();
    void _SetUpLanguage();
    void _StackRows();
    float _fullHeight = -1.f;  // content's authored height, for every row shown
    void _ShowSwitch(const Ref<platform::ui::Button>& b, bool on);
    void _OnVersion();
    float _versionLastClick = -1.f;
    bool _licencesPending = false;
    int _testToolOpened = 0;
};

}  // namespace Quavel::GameUtils
