// EventLog: where the local stand-ins of the analytics and attribution SDKs put what
// a phone build would send to those services. Every event is kept in memory (tests
// read it) and appended as one JSON line to <data dir>/events.jsonl:
//   {"time":"2024-05-01T10:00:00Z","sdk":"analytics","event":"qv_level_finished","params":{}}
// The JSON types are named only: a call that passes parameters builds them, and so
// includes platform/json/Json.h; one that reads the recorded events includes
// platform/sdk/SdkEvent.h.
#pragma once

#include "platform/json/JsonFwd.h"

#include <string>
#include <vector>

namespace platform::sdk {

struct SdkEvent;  // platform/sdk/SdkEvent.h

class EventLog {
public:
    static constexpr const char* kFileName = "events.jsonl";

    static void Record(const std::string& sdk, const std::string& event);  // no parameters
    static void Record(const std::string& sdk, const std::string& event, OrderedJson params);
    // Events recorded since the last Clear (oldest first).
    static const std::vector<SdkEvent>& Events();
    // Names of the recorded events of one sdk, in order.
    static std::vector<std::string> Names(const std::string& sdk);
    static void Clear();
};

// The analytics SDK: named events with typed parameters.
class Analytics {
public:
    static constexpr const char* kSdk = "analytics";
    // Parameters keep the order given ("ad_impression" lists six in a fixed order).
    // While consent is refused the event is dropped: nothing is kept or logged.
    static void LogEvent(const std::string& name);  // no parameters
    static void LogEvent(const std::string& name, OrderedJson params);
    // The player's analytics consent (on until told; the services hand it over as
    // they start and whenever the player answers).
    static void SetConsent(bool analytics);
    static bool consent();
};

}  // namespace platform::sdk
