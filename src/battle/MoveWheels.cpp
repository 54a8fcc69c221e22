/*
 * Turns wheel nodes by a tracked node's displacement per frame. Update measures from OldPosition
 * and LateUpdate makes the new position the next base; Start seeds both, or the first frame would
 * measure from the origin.
 */
#include "battle/MoveWheels.h"

#include "platform/scene/Time.h"

namespace Quavel {

using namespace platform;

void MoveWheels::Start() {
    if (MainObject) OldPosition = NewPosition = MainObject->position();
}

void MoveWheels::Update() {
    if (!MainObject) return;
    NewPosition = MainObject->position();
    vec3 d = NewPosition - OldPosition;
    float fwd = RotationBase ? RotationBase->InverseTransformDirection(d).z : d.z;
    float s = fwd < 0 ? -1.f : 1.f;
    // The negated comparison also returns on a NaN length, before any wheel angle is touched.
    if (!(glm::length(d) > 0.01f)) return;
    float step = Time::deltaTime() * scrollSpeed * s;
    for (auto& w : wheelsBase) {
        if (!w) continue;
        vec3 a = w->localEulerAngles();
        w->SetLocalEulerAngles(vec3(a.x, a.y + step, a.z));
    }
    for (auto& w : wheelsInversed) {
        if (w) w->SetLocalEulerAngles(vec3(0, w->localEulerAngles().y - step, 0));
    }
    for (auto& w : wheelsAxeX) {
        if (w) w->SetLocalEulerAngles(vec3(w->localEulerAngles().x + step, -90, 0));
    }
}

void MoveWheels::LateUpdate() {
    OldPosition = NewPosition;
}

}  // namespace Quavel
