// RequestManager: the client of the publisher's back end. Its base address is the
// setting "RequestUrlProd" (ending in "/v"); the API version is appended.
#pragma once

#include "services/BaseManager.h"

#include <string>

namespace Quavel::GameUtils {

class RequestManager : public BaseManager {
public:
    static inline const std::string URL_PROD_SETTING = "RequestUrlProd";
    static inline const std::string URL_DEV_SETTING = "RequestUrlDev";
    static constexpr int VERSION = 6;
    static constexpr bool DEV_MODE = false;
};

}  // namespace Quavel::GameUtils
