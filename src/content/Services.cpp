/*
 * Describes the service hub as a template, a root component plus one child node per service, and
 * instantiates it in the given scene. The order of the child calls decides the order in which the
 * services wake, so moving a line changes start-up. Services that have widgets also pass through a
 * panel builder, which draws under the service's own node.
 */
#include "content/Services.h"

#include "content/ConsentPanel.h"
#include "content/ServicePanels.h"

#include "services/QVServices.h"

namespace content {

using namespace platform;
using namespace Quavel::GameUtils;

Node* BuildServices(Scene& scene) {
    Template hub{"QVManager", [](Node& root) {
                     Scene& s = root.scene();
                     auto* qv = root.AddComponent<QVManager>();
                     // Set while the hub is still being built, so the config is in place before
                     // the hub wakes.
                     qv->qvConfig = QVConfig::Create();
                     auto child = [&](const char* name, Node* parent = nullptr) {
                         return s.CreateNode(name, parent ? parent : &root);
                     };
                     // Creation order is wake order: the data store comes first so the
                     // services after it read settings it has set up.
                     child("QVDataManager")->AddComponent<QVDataManager>();
                     child("ABTestingManager")->AddComponent<ABTestingManager>();
                     child("CrossPromo")->AddComponent<Ads>();
                     Node* mmp = child("MmpManager");
                     auto* mm = mmp->AddComponent<MmpManager>();
                     // Passing mmp as the parent hangs this node under MmpManager; without that
                     // argument it would land directly under the hub.
                     mm->primary = child("MmpPrimary", mmp)->AddComponent<MmpPrimaryManager>();
                     mm->secondary =
                         child("MmpSecondary", mmp)->AddComponent<MmpSecondaryManager>();
                     Node* ads = child("AdsManager");
                     // The component is created inside the argument list, so the overlay builder
                     // receives a live service on the same node that will hold its widgets.
                     BuildAdsOverlay(*ads, *ads->AddComponent<AdsManager>());
                     child("AnalyticsManager")->AddComponent<AnalyticsManager>();
                     child("SocialManager")->AddComponent<SocialManager>();
                     Node* gdpr = child("GdprManager");
                     BuildConsentPanel(*gdpr, *gdpr->AddComponent<GdprManager>());
                     child("I18nManager")->AddComponent<I18nManager>();
                     Node* noNet = child("NoInternetManager");
                     BuildNoInternetPanel(*noNet, *noNet->AddComponent<NoInternetManager>());
                     child("PushNotificationManager")->AddComponent<PushNotificationManager>();
                     Node* rate = child("RateManager");
                     BuildRatePanel(*rate, *rate->AddComponent<RateManager>());
                     child("RequestManager")->AddComponent<RequestManager>();
                     Node* settings = child("SettingManager");
                     // This switches off the whole service node, not just a widget under it, so
                     // everything the panel builder adds below stays hidden too.
                     settings->SetActive(false);  // the panel opens with Show()
                     BuildSettingsPanel(*settings, *settings->AddComponent<SettingManager>());
                     child("SoundManager")->AddComponent<SoundManager>();
                     child("VibrationManager")->AddComponent<VibrationManager>();
                 }};
    return scene.Instantiate(hub);
}

}  // namespace content
