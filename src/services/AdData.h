// AdData: one paid ad impression as the ads service hands it on (to the analytics
// service's session lists), fields in their reporting order.
#pragma once

#include <string>

namespace Quavel::GameUtils {

struct AdData {
    float revenue = 0.f;  // US dollars
    std::string country_code;
    std::string network_name;
    std::string ad_unit_id;
    std::string network_placement;
    std::string placement;
    std::string creative_id;
};

// The three kinds of ads, for listeners that keep them apart.
enum class AdKind { Banner, Interstitial, Rewarded };

}  // namespace Quavel::GameUtils
