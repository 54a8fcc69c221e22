// One event recorded by the SDKs' local stand-ins (platform/sdk/EventLog.h), as tests
// and the events file read it.
#pragma once

#include "platform/json/Json.h"

#include <string>

namespace platform::sdk {

struct SdkEvent {
    std::string sdk;     // "analytics", "attribution-primary", "attribution-secondary"...
    std::string event;   // the event's name
    OrderedJson params;  // object of named parameters in the order given (may be empty)
};

}  // namespace platform::sdk
