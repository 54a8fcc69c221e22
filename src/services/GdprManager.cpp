/*
 * Asks the player for privacy choices in a panel of up to three steps and passes the answer to the
 * hub's services. Awake loads the partner list, builds its buttons and wires the steps; Start
 * opens the question when an answer is pending. Show keeps the caller's action until an accept
 * button stores the answer through _Store, hides the panel and runs it.
 */
#include "services/GdprManager.h"

#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/json/Json.h"
#include "platform/resources/Resources.h"
#include "platform/sdk/EventLog.h"
#include "platform/sdk/ServiceSettings.h"
#include "platform/ui/Widgets.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"
#include "services/MmpManager.h"
#include "services/QVConfig.h"
#include "services/QVDataManager.h"
#include "services/QVManager.h"

namespace Quavel::GameUtils {

using namespace platform;
using namespace platform::ui;

std::vector<GdprManager::Privacy> GdprManager::LoadPrivacies() {
    std::optional<Json> j = Resources::LoadJson(PARTNERS_ASSET);
    if (!j) {
        Log::Error("GameUtils", "[GameUtils] {}: missing or not valid JSON", PARTNERS_ASSET);
        return {};
    }
    return ParsePrivacies(*j, PARTNERS_ASSET);
}

std::vector<GdprManager::Privacy> GdprManager::ParsePrivacies(const Json& j,
                                                              const std::string& file) {
    std::vector<Privacy> out;
    JsonReader root(j, file, "", JsonReader::Report::Quiet);
    if (!root.IsObjectHere() || !root.IsArray("partners", true)) {
        Log::Error("GameUtils", "[GameUtils] {}: not a partner list", root.error());
        return out;
    }
    // A partner with a field of the wrong kind is skipped with one line naming it. A
    // label is a line of the consent panel: at most 80 bytes.
    JsonReader list = root.Child("partners");
    for (size_t i = 0; i < list.Size(); ++i) {
        JsonReader p = list.Element(i);
        // Each partner gets a reader of its own, so the error logged belongs to this partner and
        // an earlier skip does not carry over.
        JsonReader check(p.json(), file, p.FieldPath(""), JsonReader::Report::Quiet);
        Privacy v;
        // Fail returns false, so the last test both records the error and skips the partner: a
        // label of 81 bytes is refused, one of 80 passes.
        if (!check.IsObjectHere() || !check.Required("label", v.label) ||
            !check.Optional("setting", v.setting) || !check.Optional("display", v.display) ||
            (v.label.size() > 80 && !check.Fail("label", "longer than 80 bytes"))) {
            Log::Error("GameUtils", "[GameUtils] partner skipped: {}", check.error());
            continue;
        }
        if (!v.setting.empty()) v.link = sdk::ServiceSettings::Get(v.setting);
        // The list's own page for the partner, while no setting names another.
        if (std::string page; v.link.empty() && check.Optional("page", page)) v.link = page;
        // A page of the wrong kind does not cost the partner its place; it is kept with an empty
        // link and its button opens nothing.
        out.push_back(std::move(v));
    }
    return out;
}

void GdprManager::Awake() {
    BaseManager::Awake();
    // A list filled in before Awake is used as it is, and the asset is not read.
    if (privacies.empty()) privacies = LoadPrivacies();
    InitPrivacies();
    HideAllSteps();
    _FillGameName();
    if (bS1Accept) bS1Accept->onClick.Subscribe(*this, [this] { Accept(); });
    if (bS2Accept) bS2Accept->onClick.Subscribe(*this, [this] { Accept(); });
    if (bS1No) bS1No->onClick.Subscribe(*this, [this] { ShowStep2(); });
    if (bS2Next) bS2Next->onClick.Subscribe(*this, [this] { ShowStep3(); });
    if (bS3Back) bS3Back->onClick.Subscribe(*this, [this] { ShowStep2(); });
    if (bS3Accept)
        bS3Accept->onClick.Subscribe(*this, [this] {
            // Step 3 is where the two answers can differ; Accept on steps 1 and 2 stores both as
            // given. A toggle that is not there counts as on.
            _Store(togAnalytics ? togAnalytics->isOn() : true, togAds ? togAds->isOn() : true);
            HideAllSteps();
            if (auto a = std::move(_action)) a();
        });
}

void GdprManager::Start() {
    auto* hub = qvManager();
    if (!hub || !hub->dataManager || !hub->dataManager->ConsentPending()) return;
    Log::Info("GameUtils", "[GDPR] consent rules apply and the player has not answered: asking");
    // With an ads manager the question goes through it; otherwise the panel opens directly, with
    // no action to run afterwards.
    if (hub->adsManager)
        hub->adsManager->AskConsent();
    else
        Show(nullptr);
}

void GdprManager::_FillGameName() {
    const std::string game = Device::ProductName();
    for (auto& t : texts) {
        if (!t) continue;
        std::string s = t->text;
        for (size_t at = s.find("[GAME]"); at != std::string::npos; at = s.find("[GAME]", at)) {
            s.replace(at, 6, game);
            // Continues behind the inserted name, so a name that itself contains the marker cannot
            // loop forever. In "Play [GAME] now" with the name "Chess", the marker is at 5 and the
            // search resumes at 10.
            at += game.size();
        }
        t->text = s;
    }
}

void GdprManager::InitPrivacies() {
    if (!gridPrivacies || !pfBPrivacy) return;
    for (const Privacy& p : privacies) {
        // A partner with display off stays in privacies but gets no button.
        if (!p.display) continue;
        Node* clone = scene().Instantiate(pfBPrivacy, gridPrivacies.get());
        clone->SetActive(true);
        auto* b = clone->GetComponentInChildren<Button>();
        if (!b) continue;
        if (auto* t = b->node().GetComponentInChildren<Text>(true)) t->text = p.label;
        // Copied for the click handler, which outlives this loop and must not refer to an element
        // of privacies that may since have moved.
        const std::string link = p.link, setting = p.setting, name = p.label;
        b->onClick.Subscribe(*this, [link, setting, name] {
            if (link.empty()) {
                QVConfig::LogWarning("[GDPR] no privacy page set for " + name + " (setting " +
                                     setting + ")");
                return;
            }
            Device::OpenURL(link);  // http(s) only, no shell
        });
        _buttons.push_back(b);
    }
}

void GdprManager::Show(std::function<void()> action) {
    // Replaces an action still waiting from an earlier Show, which then never runs.
    _action = std::move(action);
    auto* hub = qvManager();
    const bool analytics = hub && hub->dataManager ? hub->dataManager->GetGdprAnalytics() : true;
    const bool ads = hub && hub->dataManager ? hub->dataManager->GetGdprAds() : true;
    // Set without notifying, so showing the saved choice is not taken for a change by the player.
    if (togAnalytics) togAnalytics->SetIsOnWithoutNotify(analytics);
    if (togAds) togAds->SetIsOnWithoutNotify(ads);
    if (!canvas || !step1) {  // no panel built: nothing to ask, the caller goes on
        if (auto a = std::move(_action)) a();
        return;
    }
    ShowStep(step1.get());
}

void GdprManager::Accept() {
    _Store(true, true);
    HideAllSteps();
    // Moved into a local before the call, so the action may call Show and set a new _action
    // without destroying the one that is running.
    if (auto a = std::move(_action)) a();
}

void GdprManager::_Store(bool analytics, bool ads) {
    auto* hub = qvManager();
    if (!hub) return;
    if (hub->dataManager) {
        // Saved before the services are told, so one that looks the choice up in the data manager
        // finds the new answer. InitConsent is passed no value, unlike the other calls.
        hub->dataManager->SetGdprAnalytics(analytics);
        hub->dataManager->SetGdprAds(ads);
    }
    sdk::Analytics::SetConsent(analytics);
    if (hub->analyticsManager) hub->analyticsManager->OnAnalyticsConsent(analytics);
    if (hub->mmpManager) hub->mmpManager->SetConsent(analytics);
    if (hub->adsManager) hub->adsManager->InitConsent();  // ad personalisation
}

void GdprManager::ShowStep(Node* step) {
    // Hiding everything first leaves one step visible at most, whichever step the player came
    // from. It also turns the canvas off, so the canvas has to be switched on again after it.
    HideAllSteps();
    if (canvas) canvas->SetActive(true);
    if (step) step->SetActive(true);
    // A step's texts wake (and take their language's text) as it first shows.
    _FillGameName();
}

void GdprManager::HideAllSteps() {
    if (canvas) canvas->SetActive(false);
    for (auto* s : {step1.get(), step2.get(), step3.get()})
        if (s) s->SetActive(false);
}

bool GdprManager::isShown() const {
    return canvas && canvas->activeSelf();
}

}  // namespace Quavel::GameUtils
