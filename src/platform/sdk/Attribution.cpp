/*
 * Records in the event log what two attribution providers would send, with their state held per
 * engine context. The first is a single flag, set by a non-empty token. The second is an object
 * owned by that state: GetInstance creates it for a key, and callers set the user id, connect,
 * track events and switch consent through the pointer.
 */
#include "platform/sdk/Attribution.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/sdk/EventLog.h"
#include "platform/sdk/ServiceSettings.h"

namespace platform::sdk {

namespace {
// Both providers' state in the current engine context.
struct AttributionState {
    bool primaryStarted = false;
    std::unique_ptr<AttributionSecondary> secondary;
    std::string secondaryKey;
};
AttributionState& S() {
    return Engine::Current().Get<AttributionState>();
}
}  // namespace

void AttributionPrimary::Start(const std::string& appToken) {
    if (appToken.empty()) return;
    S().primaryStarted = true;
    Log::Info("Sdk", "attribution (primary) started with app token {}",
              ServiceSettings::Mask(appToken));
    EventLog::Record(kSdk, "start");
}

bool AttributionPrimary::started() {
    return S().primaryStarted;
}

void AttributionPrimary::Reset() {
    S().primaryStarted = false;
}

AttributionSecondary* AttributionSecondary::GetInstance(const std::string& apiKey) {
    if (apiKey.empty()) return nullptr;
    auto& s = S();
    // Another key destroys the current instance, so pointers to it dangle, and the new one starts
    // unconnected, opted in and without a user id. Going from key A to B and back to A builds
    // three instances.
    if (!s.secondary || s.secondaryKey != apiKey) {
        s.secondary = std::make_unique<AttributionSecondary>();
        s.secondaryKey = apiKey;
        Log::Info("Sdk", "attribution (secondary) instance for API key {}",
                  ServiceSettings::Mask(apiKey));
    }
    return s.secondary.get();
}

void AttributionSecondary::Reset() {
    S().secondary.reset();
    S().secondaryKey.clear();
}

void AttributionSecondary::SetCustomerUserId(const std::string& id) {
    userId_ = id;
}

void AttributionSecondary::Connect() {
    connected_ = true;
    EventLog::Record(kSdk, "connect");
}

void AttributionSecondary::RegisterDeferredDeepLink(
    std::function<void(const std::map<std::string, std::string>&)> cb) {
    // Runs before this method returns, so whatever the callback uses must be ready by then.
    if (cb) cb({});
}

void AttributionSecondary::TrackEvent(const std::string& name) {
    if (!optedIn_) return;  // opted out: the SDK sends nothing
    EventLog::Record(kSdk, name);
}

void AttributionSecondary::OptIn() {
    optedIn_ = true;
    EventLog::Record(kSdk, "consent", Json{{"optIn", true}});
}

void AttributionSecondary::OptOut() {
    optedIn_ = false;
    // Goes to the log directly, since TrackEvent would drop it now that optedIn_ is false.
    EventLog::Record(kSdk, "consent", Json{{"optIn", false}});
}

}  // namespace platform::sdk
