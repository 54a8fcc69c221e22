// StayBetween: keeps a screen widget in the vertical gap between two 3D nodes as the
// main camera shows them, whatever the screen's shape (the 3D view widens on narrow
// screens, the canvas does not). Moves only when off by more than a quarter pixel.
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Node.h"

namespace Quavel {

class StayBetween : public platform::Component {
public:
    platform::Ref<platform::Node> above, below;
    // Shift from the middle of the gap, canvas units (up is positive): two widgets
    // can share one gap.
    float offset = 0.f;

    void LateUpdate() override;
};

}  // namespace Quavel
