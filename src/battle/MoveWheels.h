// MoveWheels: spins a tank's wheels by how the tank actually moves. A frame in which
// the tracked node moved more than 1 cm turns every wheel by frame time × scrollSpeed
// degrees, forward or backward by the sign of the move along RotationBase's forward
// axis (sideways counts as forward); the turning rate does not follow the speed.
#pragma once

#include "foundation/QVBehaviour.h"

#include <vector>

namespace Quavel {

class MoveWheels : public QVBehaviour {
public:
    float scrollSpeed = 360;  // degrees per second
    platform::vec3 OldPosition{0.f};
    platform::vec3 NewPosition{0.f};
    Ref<platform::Node> MainObject;               // the node whose movement drives the wheels
    Ref<platform::Node> RotationBase;             // its local forward tells forward from backward
    std::vector<Ref<platform::Node>> wheelsBase;  // turned about local y
    std::vector<Ref<platform::Node>> wheelsInversed;  // about local y, the other way
    std::vector<Ref<platform::Node>> wheelsAxeX;      // about local x

    void Start() override;
    void Update() override;
    void LateUpdate() override;
};

}  // namespace Quavel
