#include "platform/sdk/Attribution.h"

#include "platform/core/Log.h"
#include "platform/json/Json.h"
#include "platform/sdk/EventLog.h"
#include "platform/sdk/ServiceSettings.h"

namespace platform::sdk {

namespace {
bool g_primaryStarted = false;
std::unique_ptr<AttributionSecondary> g_secondary;
std::string g_secondaryKey;
}  // namespace

void AttributionPrimary::Start(const std::string& appToken) {
    if (appToken.empty()) return;
    g_primaryStarted = true;
    Log::Info("Sdk", "attribution (primary) started with app token {}",
              ServiceSettings::Mask(appToken));
    EventLog::Record(kSdk, "start");
}

bool AttributionPrimary::started() {
    return g_primaryStarted;
}

void AttributionPrimary::Reset() {
    g_primaryStarted = false;
}

AttributionSecondary* AttributionSecondary::GetInstance(const std::string& apiKey) {
    if (apiKey.empty()) return nullptr;
    if (!g_secondary || g_secondaryKey != apiKey) {
        g_secondary = std::make_unique<AttributionSecondary>();
        g_secondaryKey = apiKey;
        Log::Info("Sdk", "attribution (secondary) instance for API key {}",
                  ServiceSettings::Mask(apiKey));
    }
    return g_secondary.get();
}

void AttributionSecondary::Reset() {
    g_secondary.reset();
    g_secondaryKey.clear();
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
    EventLog::Record(kSdk, "consent", Json{{"optIn", false}});
}

}  // namespace platform::sdk
