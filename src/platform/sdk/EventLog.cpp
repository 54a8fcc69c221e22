#include "platform/sdk/EventLog.h"

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/device/UtcClock.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace platform::sdk {

namespace {

// The events, the analytics consent and whether the file's failure was told, in the
// current engine context.
struct EventLogState {
    std::vector<SdkEvent> events;
    bool analyticsConsent = true;
    bool warned = false;
};
EventLogState& S() {
    return Engine::Current().Get<EventLogState>();
}
std::vector<SdkEvent>& Store() {
    return S().events;
}

bool& AnalyticsConsent() {
    return S().analyticsConsent;
}

std::string IsoTime(UtcClock::time_point t) {
    const std::time_t s = std::time_t(UtcClock::UnixSeconds(t));
    std::tm tm{};
    gmtime_r(&s, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

void Append(const SdkEvent& e) {
    const std::string& dir = Application::dataDir();
    if (dir.empty()) return;
    const auto path = std::filesystem::path(dir) / EventLog::kFileName;
    std::ofstream out(path, std::ios::app);
    if (!out) {
        bool& warned = S().warned;
        if (!warned) Log::Warn("Sdk", "cannot append to {}", path.string());
        warned = true;
        return;
    }
    OrderedJson line;
    line["time"] = IsoTime(UtcClock::Now());
    line["sdk"] = e.sdk;
    line["event"] = e.event;
    line["params"] = e.params;
    out << line.dump() << '\n';
}

}  // namespace

void EventLog::Record(const std::string& sdk, const std::string& event, OrderedJson params) {
    // Readers can count on params being an object: null, an array or a plain value is replaced by
    // an empty one.
    if (!params.is_object()) params = OrderedJson::object();
    Store().push_back(SdkEvent{sdk, event, std::move(params)});
    Append(Store().back());
}

// This is the live list: a later Record may move its elements and Clear empties it, so copy what
// must last.
const std::vector<SdkEvent>& EventLog::Events() {
    return Store();
}

std::vector<std::string> EventLog::Names(const std::string& sdk) {
    std::vector<std::string> out;
    for (const auto& e : Store()) {
        if (e.sdk == sdk) out.push_back(e.event);
    }
    return out;
}

// Lines already written to the file stay there.
void EventLog::Clear() {
    Store().clear();
}

void Analytics::LogEvent(const std::string& name, OrderedJson params) {
    // Refused: the SDK collects nothing (a phone SDK with collection disabled drops
    // the event on the device).
    if (!AnalyticsConsent()) return;
    EventLog::Record(kSdk, name, std::move(params));
}

void Analytics::SetConsent(bool analytics) {
    // A setting of the SDK, not an event: nothing goes to the log for it.
    if (AnalyticsConsent() != analytics)
        Log::Info("Sdk", "analytics data collection {}", analytics ? "on" : "off");
    AnalyticsConsent() = analytics;
}

bool Analytics::consent() {
    return AnalyticsConsent();
}

}  // namespace platform::sdk
