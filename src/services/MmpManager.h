// The attribution fan-out: MmpManager forwards milestone events and the consent to
// the active attribution providers (the primary and the secondary, each on a child
// node), and raises OnMmpsInit once they have all been started.
#pragma once

#include "platform/scene/Event.h"
#include "services/BaseManager.h"

#include <map>
#include <string>
#include <vector>

namespace platform::sdk {
class AttributionSecondary;
}

namespace Quavel::GameUtils {

class MmpBaseManager : public BaseManager {
public:
    virtual void Init() {}
    virtual void SendEvent(const std::string& eventName) {}
    // May come before Init: a provider then starts with that answer.
    virtual void SetConsent(bool consent) {}
};

// Starts the primary attribution SDK with the app token; sends nothing itself. While
// the player refuses, it is not started (its start is an install report); it starts
// when the player consents.
class MmpPrimaryManager : public MmpBaseManager {
public:
    void Init() override;
    void SetConsent(bool consent) override;

private:
    bool _consent = true;
    bool _startWanted = false;  // Init ran; the start waits for consent
    bool _started = false;
};

// The secondary attribution SDK: customer id, events, consent and the deferred deep
// link. Its API key is the setting "MmpSecondaryApiKey".
class MmpSecondaryManager : public MmpBaseManager {
public:
    static inline const std::string API_KEY_SETTING = "MmpSecondaryApiKey";

    void Init() override;
    void SendEvent(const std::string& eventName) override;
    void SetConsent(bool consent) override;

    bool isInit() const { return _sdk != nullptr; }
    // The deferred deep link's data, once it arrived (empty on this platform).
    const std::map<std::string, std::string>& deepLinkData() const { return _deepLink; }

private:
    void _Connect();
    bool _initDone = false;
    bool _consent = true;
    bool _connected = false;
    platform::sdk::AttributionSecondary* _sdk = nullptr;
    std::map<std::string, std::string> _deepLink;
};

class MmpManager : public BaseManager {
public:
    platform::Event<> OnMmpsInit;
    Ref<MmpPrimaryManager> primary;
    Ref<MmpSecondaryManager> secondary;

    void Awake() override;
    void Init();
    void SendEvent(const std::string& eventName);
    void SetConsent(bool consent);

    const std::vector<Ref<MmpBaseManager>>& mmps() const { return _mmps; }

private:
    std::vector<Ref<MmpBaseManager>> _mmps;
};

}  // namespace Quavel::GameUtils
