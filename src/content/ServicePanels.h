// The panels of the service layer, drawn on canvases under the hub's service nodes:
// the settings panel, the connectivity panel, the rate popup and the ads overlay.
#pragma once

#include "platform/scene/Node.h"

namespace Quavel::GameUtils {
class SettingManager;
class NoInternetManager;
class RateManager;
class AdsManager;
}  // namespace Quavel::GameUtils

namespace content {

void BuildSettingsPanel(platform::Node& node, Quavel::GameUtils::SettingManager& settings);
void BuildNoInternetPanel(platform::Node& node, Quavel::GameUtils::NoInternetManager& noNet);
void BuildRatePanel(platform::Node& node, Quavel::GameUtils::RateManager& rate);
// The ads service's own widgets: the overlay with its loader shown while an
// interstitial is about to appear, and the backdrop behind the bottom banner.
void BuildAdsOverlay(platform::Node& node, Quavel::GameUtils::AdsManager& ads);

}  // namespace content
