// Ads: the cross-promotion panel's presence on the hub. The service layer only
// needs one to exist so that every service's base lookup completes; this game
// promotes nothing, so the panel never shows.
#pragma once

#include "services/BaseManager.h"

namespace Quavel::GameUtils {

class Ads : public BaseManager {
public:
    // Always false: there is no promoted game to show.
    bool IsShown() const { return false; }
};

}  // namespace Quavel::GameUtils
