// The panels of the service layer, drawn on canvases under the hub's service nodes:
// the settings panel, the connectivity panel and the rate popup.
#pragma once

#include "platform/scene/Node.h"

namespace Quavel::GameUtils {
class SettingManager;
class NoInternetManager;
class RateManager;
}  // namespace Quavel::GameUtils

namespace content {

void BuildSettingsPanel(platform::Node& node, Quavel::GameUtils::SettingManager& settings);
void BuildNoInternetPanel(platform::Node& node, Quavel::GameUtils::NoInternetManager& noNet);
void BuildRatePanel(platform::Node& node, Quavel::GameUtils::RateManager& rate);

}  // namespace content
