#include "services/MmpManager.h"

#include "platform/core/Log.h"
#include "platform/sdk/Attribution.h"
#include "platform/sdk/ServiceSettings.h"
#include "services/QVManager.h"

namespace Quavel::GameUtils {

using namespace platform;

void MmpPrimaryManager::Init() {
    const std::string& token = config().MmpPrimaryAppToken;
    if (token.empty()) {
        QVConfig::LogDebug("[MMP] primary attribution app token is empty: not started");
        return;
    }
    sdk::AttributionPrimary::Start(token);
}

void MmpSecondaryManager::Init() {
    if (_initDone) return;
    _initDone = true;
    _sdk = sdk::AttributionSecondary::GetInstance(sdk::ServiceSettings::Get(API_KEY_SETTING));
    if (!_sdk) {
        QVConfig::LogDebug("[MMP] secondary attribution API key is empty: not started");
        return;
    }
    _sdk->SetCustomerUserId(config().deviceKey());
    _sdk->Connect();
    _sdk->RegisterDeferredDeepLink(
        [this](const std::map<std::string, std::string>& data) { _deepLink = data; });
}

void MmpSecondaryManager::SendEvent(const std::string& eventName) {
    if (_sdk) _sdk->TrackEvent(eventName);
}

void MmpSecondaryManager::SetConsent(bool consent) {
    if (!_sdk) return;
    if (consent)
        _sdk->OptIn();
    else
        _sdk->OptOut();
}

void MmpManager::Awake() {
    BaseManager::Awake();
    if (!primary) primary = node().GetComponentInChildren<MmpPrimaryManager>(true);
    if (!secondary) secondary = node().GetComponentInChildren<MmpSecondaryManager>(true);
    if (config().MmpPrimary && primary) _mmps.push_back(Ref<MmpBaseManager>(primary.get()));
    if (config().MmpSecondary && secondary) _mmps.push_back(Ref<MmpBaseManager>(secondary.get()));
}

void MmpManager::Init() {
    for (auto& m : _mmps) {
        if (!m) continue;
        m->node().SetActive(true);
        m->Init();
    }
    // The providers start opted in; a player who refused analytics is told to them
    // before any event goes out.
    if (auto* hub = qvManager(); hub && hub->dataManager && !hub->dataManager->GetGdprAnalytics())
        SetConsent(false);
    OnMmpsInit.Raise();
}

void MmpManager::SendEvent(const std::string& eventName) {
    for (auto& m : _mmps) {
        if (m) m->SendEvent(eventName);
    }
}

void MmpManager::SetConsent(bool consent) {
    for (auto& m : _mmps) {
        if (m) m->SetConsent(consent);
    }
}

}  // namespace Quavel::GameUtils
