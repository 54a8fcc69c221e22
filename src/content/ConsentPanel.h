// The consent panel's widgets (GdprManager): a canvas above the settings panel with
// the three steps, the two toggles of step 3 and the partner buttons of step 2, in the
// look of the other service panels.
#pragma once

#include "platform/scene/Node.h"

namespace Quavel::GameUtils {
class GdprManager;
}

namespace content {

void BuildConsentPanel(platform::Node& node, Quavel::GameUtils::GdprManager& gdpr);

}  // namespace content
