// GdprManager: the privacy consent panel, a three-step dialog.
//   step 1: accept all, or "not now" (to step 2);
//   step 2: accept all, or choose (to step 3);
//   step 3: two toggles — analytics and personalised ads — confirm or back (step 2).
// The answers go to the data store (GDPR_ANALYTICS, GDPR_ADS); the analytics service
// and the attribution providers hear the analytics answer at once. The panel opens
// through the ads service (AskConsent): from the settings panel's privacy button where
// consent rules apply, and on its own on the first frame while a player there has not
// answered yet; the ads service then hands the ads answer to the mediation SDK.
//
// Below the steps, one button per displayed partner opens its privacy page through
// Device::OpenURL. The list is data (assets/Privacy/Partners.json: 18 partners in a
// fixed order); each address is a service setting, so a publisher sets it without a
// rebuild. Content (content/ConsentPanel) builds the widgets and fills the fields.
#pragma once

#include "platform/json/JsonFwd.h"
#include "platform/scene/Scene.h"
#include "services/BaseManager.h"

#include <functional>
#include <string>
#include <vector>

namespace platform::ui {
class Button;
class Toggle;
class Text;
}  // namespace platform::ui

namespace Quavel::GameUtils {

class GdprManager : public BaseManager {
public:
    struct Privacy {
        std::string label;    // the partner's display name
        std::string link;     // its privacy page (from the setting below)
        bool display = true;  // whether a button is made for it
        std::string setting;  // the setting that holds `link`
    };
    static inline const std::string PARTNERS_ASSET = "Privacy/Partners.json";
    static constexpr size_t kPartnerCount = 18;

    Ref<platform::Node> canvas;
    platform::Template pfBPrivacy;  // a button with a "Label" text child
    Ref<platform::Node> gridPrivacies;
    Ref<platform::Node> step1, step2, step3;
    Ref<platform::ui::Button> bS1Accept, bS1No, bS2Accept, bS2Next, bS3Accept, bS3Back;
    Ref<platform::ui::Toggle> togAnalytics, togAds;
    std::vector<Ref<platform::ui::Text>> texts;  // "[GAME]" becomes the product name
    std::vector<Privacy> privacies;

    // The partner list of the asset (addresses read from their settings); a damaged
    // asset is logged and gives an empty list.
    static std::vector<Privacy> LoadPrivacies();
    // The partner list of a partners file (`file` names it in messages).
    static std::vector<Privacy> ParsePrivacies(const platform::Json& j, const std::string& file);

    void Awake() override;
    // First frame: where consent rules apply and the player has not answered yet, the
    // panel opens at once (the answers read as refused until then).
    void Start() override;

    void Show(std::function<void()> action);
    void Accept();
    void ShowStep(platform::Node* step);
    void ShowStep2() { ShowStep(step2.get()); }
    void ShowStep3() { ShowStep(step3.get()); }
    void HideAllSteps();
    void InitPrivacies();

    bool isShown() const;
    // The partner buttons made by InitPrivacies, in list order.
    const std::vector<Ref<platform::ui::Button>>& privacyButtons() const { return _buttons; }

private:
    void _Store(bool analytics, bool ads);
    void _FillGameName();
    std::function<void()> _action;
    std::vector<Ref<platform::ui::Button>> _buttons;
};

}  // namespace Quavel::GameUtils
