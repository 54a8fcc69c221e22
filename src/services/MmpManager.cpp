/*
 * Starts the configured attribution providers and passes them events and the player's consent.
 * MmpManager collects the enabled providers in Awake; its Init then gives each one the stored
 * consent before starting it. Both providers remember the consent, so an answer given later can
 * complete a start that was held back.
 */
#include "services/MmpManager.h"

#include "platform/core/Log.h"
#include "platform/sdk/Attribution.h"
#include "platform/sdk/ServiceSettings.h"
#include "services/QVConfig.h"
#include "services/QVDataManager.h"
#include "services/QVManager.h"

namespace Quavel::GameUtils {

using namespace platform;

void MmpPrimaryManager::Init() {
    const std::string& token = config().MmpPrimaryAppToken;
    if (token.empty()) {
        QVConfig::LogDebug("[MMP] primary attribution app token is empty: not started");
        return;
    }
    // Set before the consent check so that SetConsent(true) can come back here and finish the
    // start. With an empty token it stays false, and consent starts nothing.
    _startWanted = true;
    if (!_consent) {
        Log::Info("GameUtils", "[MMP] primary attribution waits for the player's consent");
        return;
    }
    if (!_started) {
        _started = true;
        sdk::AttributionPrimary::Start(token);
    }
}

void MmpPrimaryManager::SetConsent(bool consent) {
    _consent = consent;
    if (consent && _startWanted) Init();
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
    if (!_consent) {
        // Opted out before it connects: nothing about this player leaves the device.
        _sdk->OptOut();
        return;
    }
    _Connect();
}

// Reached from Init or from a later consent, whichever comes first with consent given; _connected
// keeps it to one connection.
void MmpSecondaryManager::_Connect() {
    if (_connected || !_sdk) return;
    _connected = true;
    _sdk->Connect();
    _sdk->RegisterDeferredDeepLink(
        [this](const std::map<std::string, std::string>& data) { _deepLink = data; });
}

void MmpSecondaryManager::SendEvent(const std::string& eventName) {
    // Events sent without consent or before Init are dropped, not queued.
    if (_sdk && _consent) _sdk->TrackEvent(eventName);
}

void MmpSecondaryManager::SetConsent(bool consent) {
    // Before Init there is no SDK object, so only the flag changes and Init acts on it. Repeating
    // the same answer makes no SDK call.
    const bool changed = consent != _consent;
    _consent = consent;
    if (!_sdk || !changed) return;
    if (consent) {
        _sdk->OptIn();
        _Connect();
    } else {
        _sdk->OptOut();
    }
}

void MmpManager::Awake() {
    BaseManager::Awake();
    if (!primary) primary = node().GetComponentInChildren<MmpPrimaryManager>(true);
    if (!secondary) secondary = node().GetComponentInChildren<MmpSecondaryManager>(true);
    // A provider switched off in the config never enters the list, so it gets no consent, start or
    // event.
    if (config().MmpPrimary && primary) _mmps.push_back(Ref<MmpBaseManager>(primary.get()));
    if (config().MmpSecondary && secondary) _mmps.push_back(Ref<MmpBaseManager>(secondary.get()));
}

void MmpManager::Init() {
    // Each provider hears the player's answer before it starts: a player who refused
    // analytics (or, where consent rules apply, has not answered yet) is never
    // reported, not even by the start itself.
    auto* hub = qvManager();
    const bool consent = !hub || !hub->dataManager || hub->dataManager->GetGdprAnalytics();
    for (auto& m : _mmps) {
        if (!m) continue;
        m->SetConsent(consent);
        m->node().SetActive(true);
        m->Init();
    }
    // Raised once each provider's Init has returned, even if one is still waiting for consent or
    // has no key.
    OnMmpsInit.Raise();
}

void MmpManager::SendEvent(const std::string& eventName) {
    for (auto& m : _mmps) {
        if (m) m->SendEvent(eventName);
    }
}

// Init reads the stored answer again, so an answer passed here before Init lasts only if it is
// also in the data store.
void MmpManager::SetConsent(bool consent) {
    for (auto& m : _mmps) {
        if (m) m->SetConsent(consent);
    }
}

}  // namespace Quavel::GameUtils
