// The publisher's service hub and its services, as the first node of the scene.
#pragma once

#include "platform/scene/Scene.h"

namespace content {

// Builds the hub "QVManager" with one child node per service and wakes it, hub
// first. Returns the hub's node.
platform::Node* BuildServices(platform::Scene& scene);

}  // namespace content
