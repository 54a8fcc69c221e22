/*
 * Runs the settings panel: it decides which rows exist, wires the buttons to the other managers
 * and redraws the buttons from the stored settings. Awake hides the rows the game lacks, then
 * stacks the remaining ones; Start subscribes most of the buttons. A tap on a setting first
 * changes the stored value through the hub's managers, then calls UpdateIHM, which reads it back,
 * so the panel keeps no copy of its own. Taps on the version line are timed across _OnVersion and
 * Update, which share _versionLastClick and _licencesPending.
 */
#include "services/SettingManager.h"

#include "platform/input/Input.h"

#include "platform/device/Device.h"
#include "platform/scene/Time.h"
#include "platform/sdk/AdMediation.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "services/ABTestingManager.h"
#include "services/AdsManager.h"
#include "services/I18nManager.h"
#include "services/QVConfig.h"
#include "services/QVDataManager.h"
#include "services/QVManager.h"
#include "services/SoundManager.h"
#include "services/VibrationManager.h"

namespace Quavel::GameUtils {

using namespace platform;

namespace {
// A widget the scene leaves unset is skipped, so a panel may lack some of the buttons.
template <class T>
void SetShown(const Ref<T>& w, bool shown) {
    if (w) w->node().SetActive(shown);
}
template <class T>
bool Shown(const Ref<T>& w) {
    return w && w->node().activeSelf();
}
}  // namespace

void SettingManager::Awake() {
    BaseManager::Awake();
    const QVConfig& c = config();
    SetShown(bSoundEffect, c.SoundEffect);
    SetShown(bSoundMusic, c.SoundMusic);
    SetShown(bVibration, c.Vibration);
    // Hidden until _SetUpLanguage has found more than one language to choose from.
    SetShown(bLang, false);
    std::string version = "v" + Device::AppVersion() + "  sdk" + QVConfig::VERSION;
    if (auto* hub = qvManager(); hub && hub->abTestingManager) {
        const std::string sample = hub->abTestingManager->GetPlayerSample();
        if (!sample.empty()) version += " (" + sample + ")";
    }
    if (tVersion) tVersion->text = version;
    if (bVersion) bVersion->onClick.Subscribe(*this, [this] { _OnVersion(); });
    // The language button is set up here rather than on the first frame: the panel
    // wakes when it first opens, and its first drawn frame already shows the flag.
    _SetUpLanguage();
    // Has to follow every SetShown above and _SetUpLanguage, since it counts the rows that are
    // active at this moment.
    _StackRows();
    UpdateIHM();
}

void SettingManager::_SetUpLanguage() {
    auto* hub = qvManager();
    // With one language or none there is nothing to switch, so the button stays hidden and gets no
    // click handler.
    if (!hub || !hub->i18nManager || hub->i18nManager->LanguageCount() <= 1) return;
    SetShown(bLang, true);
    _ShowFlag();
    if (bLang) {
        bLang->onClick.Subscribe(*this, [this] {
            auto* h = qvManager();
            if (h && h->i18nManager) h->i18nManager->NextLanguages();
            // Comes after NextLanguages because the flag is read from the language then current.
            _ShowFlag();
            UpdateIHM();  // the switches' words follow the language
        });
    }
}

// Walks the children in order and moves only the active ones. With four rows, a rowStep of 100 and
// the second row hidden, the others land at y 0, -100 and -200, and a content height of 600
// becomes 500. Each row keeps its own x.
void SettingManager::_StackRows() {
    if (!panelBts || rowStep <= 0.f) return;
    float y = 0.f;
    int hidden = 0;
    for (auto& child : panelBts->children()) {
        if (!child->activeSelf()) {
            ++hidden;
            continue;
        }
        if (auto* rt = child->GetComponent<ui::RectTransform>()) {
            rt->SetAnchoredPosition({rt->anchoredPosition().x, y});
            y -= rowStep;
        }
    }
    // The panel fits what it shows: no empty band under two rows where four could be.
    if (auto* rt = content ? content->GetComponent<ui::RectTransform>() : nullptr) {
        // The authored height is taken once, while _fullHeight is still negative. Reading it again
        // after the panel has shrunk would take off the hidden rows a second time.
        if (_fullHeight < 0.f) _fullHeight = rt->sizeDelta.y;
        rt->SetSizeWithCurrentAnchors({rt->sizeDelta.x, _fullHeight - float(hidden) * rowStep});
    }
}

// Seconds between the two taps of a double tap on the version line.
constexpr float kDoubleTap = 0.3f;

void SettingManager::Update() {
    // The single tap's action waits here until a second tap can no longer make it a double one:
    // after a tap at 10.0 s the licences open on the first frame at 10.3 s or later.
    if (_licencesPending && Time::time() - _versionLastClick >= kDoubleTap) {
        _licencesPending = false;
        if (licences) licences->Show();
    }
    // The licences page above this panel closes first.
    if (licences && licences->isShown()) return;
    // Goes through the button, so Escape runs whatever is subscribed to its click; without a close
    // button the key does nothing.
    if (bClose && Input::GetKeyDown(Key::Escape)) bClose->Press();
}

void SettingManager::Start() {
    if (panelBts) {
        // The whole group goes when none of its four buttons is shown. This relies on Awake having
        // already set their visibility.
        panelBts->SetActive(Shown(bSoundEffect) || Shown(bSoundMusic) || Shown(bVibration) ||
                            Shown(bLang));
    }
    if (bClose) bClose->onClick.Subscribe(*this, [this] { node().SetActive(false); });
    if (bDataPrivacy) {
        bDataPrivacy->onClick.Subscribe(*this, [this] {
            if (auto* h = qvManager(); h && h->adsManager) h->adsManager->DisplayGDPR();
        });
    }
    if (bSoundEffect) {
        bSoundEffect->onClick.Subscribe(*this, [this] {
            if (auto* h = qvManager(); h && h->dataManager) h->dataManager->ToggleSoundEffect();
            UpdateIHM();
        });
    }
    if (bSoundMusic) {
        bSoundMusic->onClick.Subscribe(*this, [this] {
            auto* h = qvManager();
            if (h && h->dataManager) h->dataManager->ToggleSoundMusic();
            // Must come after the toggle: CheckStartStopMusic reads the stored setting to choose
            // between resuming and pausing.
            if (h && h->soundManager) h->soundManager->CheckStartStopMusic();
            UpdateIHM();
        });
    }
    if (bVibration) {
        bVibration->onClick.Subscribe(*this, [this] {
            auto* h = qvManager();
            if (h && h->dataManager) h->dataManager->ToggleVibration();
            // Felt only when vibration is now on.
            if (h && h->vibrationManager) h->vibrationManager->LightImpact(0.03f, "");
            UpdateIHM();
        });
    }
    UpdateIHM();
}

void SettingManager::Show() {
    node().SetActive(true);
}

void SettingManager::_ShowFlag() {
    auto* hub = qvManager();
    if (!bLang || !hub || !hub->i18nManager) return;
    // A separate flag image wins over the button's own, but bLang must be set in either case.
    ui::Image* img = imgLangFlag ? imgLangFlag.get() : bLang->GetComponent<ui::Image>();
    if (img) img->sprite = hub->i18nManager->GetCurrentStrite();
}

void SettingManager::_ShowSwitch(const Ref<ui::Button>& b, bool on) {
    // The switch is optional: a button without a "Switch" child keeps only its tint.
    Node* sw = b ? b->node().Find("Switch") : nullptr;
    if (!sw) return;
    static const vec4 kOnTrack{0.20f, 0.70f, 0.36f, 1.f}, kOffTrack{0.55f, 0.57f, 0.62f, 1.f};
    auto* track = sw->GetComponent<ui::Image>();
    if (track) track->color = on ? kOnTrack : kOffTrack;
    auto* trackRt = sw->GetComponent<ui::RectTransform>();
    const float half = trackRt ? trackRt->sizeDelta.x / 2.f : 0.f;
    if (Node* knob = sw->Find("Knob")) {
        if (auto* rt = knob->GetComponent<ui::RectTransform>()) {
            // Half the knob plus a margin of 10 from the track's end. For a track 160 wide and a
            // knob 50 wide, half is 80 and r is 35, so the knob's centre goes to 45 for on and -45
            // for off, measured from the middle of the track.
            const float r = rt->sizeDelta.x / 2.f + 10.f;
            rt->SetAnchoredPosition({on ? half - r : r - half, 0.f});
        }
    }
    if (Node* state = sw->Find("State")) {
        if (auto* t = state->GetComponent<ui::Text>()) {
            auto* hub = qvManager();
            const char* key = on ? "settings_on" : "settings_off";
            // Without a language manager the key itself is shown as the word.
            t->text = hub && hub->i18nManager ? hub->i18nManager->GetString(key) : key;
            t->alignment = on ? ui::TextAnchor::MiddleLeft : ui::TextAnchor::MiddleRight;
            // The word keeps to the side the knob leaves free (a long one, "Выкл",
            // ran under the knob): it shrinks to fit there instead.
            if (auto* rt = state->GetComponent<ui::RectTransform>(); rt && trackRt) {
                const Node* knob = sw->Find("Knob");
                const auto* knobRt = knob ? knob->GetComponent<ui::RectTransform>() : nullptr;
                const float edge = 22.f,
                            knobSide = (knobRt ? knobRt->sizeDelta.x : 0.f) + 20.f + 6.f;
                // The wider inset goes on the knob's side. With a knob 50 wide knobSide is 76, so
                // "on" insets the word by 22 on the left and 76 on the right, and "off" swaps the
                // two.
                const float left = on ? edge : knobSide, right = on ? knobSide : edge;
                rt->anchorMin = {0.f, 0.f};
                rt->anchorMax = {1.f, 1.f};
                // The anchors span the whole track, so a negative size delta shrinks the box by
                // both insets, and the shift below centres it between them. For "on" with the
                // 50-wide knob that is -98 in width and -27 in x; on a 160-wide track the word
                // gets 62 units.
                rt->sizeDelta = {-(left + right), -2.f * edge};
                rt->SetAnchoredPosition({(left - right) / 2.f, 0.f});
            }
        }
    }
}

void SettingManager::_OnVersion() {
    const float now = Time::time();
    // A negative _versionLastClick means that no tap has happened yet.
    if (_versionLastClick >= 0.f && now - _versionLastClick < kDoubleTap) {
        ++_testToolOpened;
        // Withdraws the licences request left by the first tap, or Update would open that page as
        // well.
        _licencesPending = false;
        platform::sdk::AdMediation::Get().ShowMediationDebugger();
        _versionLastClick = now;
        return;
    }
    _versionLastClick = now;
    _licencesPending = true;
}

void SettingManager::UpdateIHM() {
    auto* hub = qvManager();
    // Without the data store there are no settings to show, so the buttons keep their present
    // look.
    if (!hub || !hub->dataManager) return;
    const QVConfig& c = config();
    auto tint = [](const Ref<ui::Button>& b, bool on) {
        if (!b) return;
        if (auto* img = b->GetComponent<ui::Image>()) img->color = on ? COLOR_ON : COLOR_OFF;
    };
    if (c.SoundEffect) tint(bSoundEffect, hub->dataManager->GetSoundEffect());
    if (c.SoundMusic) tint(bSoundMusic, hub->dataManager->GetSoundMusic());
    if (c.Vibration) tint(bVibration, hub->dataManager->GetVibration());
    _ShowSwitch(bSoundEffect, hub->dataManager->GetSoundEffect());
    _ShowSwitch(bSoundMusic, hub->dataManager->GetSoundMusic());
    _ShowSwitch(bVibration, hub->dataManager->GetVibration());
}

}  // namespace Quavel::GameUtils
