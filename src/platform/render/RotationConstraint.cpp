/*
 * Blends the world rotations of the sources into one and turns the node to it. LateUpdate returns
 * early unless some source still exists with positive weight, then applies Evaluate's result, axis
 * by axis when some are switched off.
 */
#include "platform/render/RotationConstraint.h"

#include "platform/scene/Node.h"

namespace platform {

int RotationConstraint::AddSource(const ConstraintSource& source) {
    sources_.push_back(source);
    return int(sources_.size()) - 1;
}

void RotationConstraint::RemoveSource(int index) {
    if (index < 0 || index >= int(sources_.size())) return;
    // Later sources move down one, so indices kept from AddSource go stale.
    sources_.erase(sources_.begin() + index);
}

quat RotationConstraint::Evaluate() const {
    const quat rest = Euler(rotationAtRest);
    quat avg{1, 0, 0, 0};
    float total = 0;
    for (auto& s : sources_) {
        if (!s.sourceTransform || s.weight <= 0) continue;
        quat q = s.sourceTransform->rotation();
        if (total == 0) {
            avg = q;
        } else {
            if (glm::dot(avg, q) < 0) q = -q;  // the short way round
            // A running average: after a total of 1, a source of weight 3 pulls 3/4 of the way.
            avg = glm::slerp(avg, q, s.weight / (total + s.weight));
        }
        total += s.weight;
    }
    if (total <= 0) return node().rotation();
    // Weights adding up to 0.25 go a quarter of the way from rest.
    if (total < 1) avg = glm::slerp(rest, avg, total);
    avg = glm::normalize(avg * Euler(rotationOffset));
    return glm::normalize(glm::slerp(node().rotation(), avg, Clamp01(weight)));
}

void RotationConstraint::LateUpdate() {
    if (!constraintActive || weight <= 0) return;
    bool any = false;
    for (auto& s : sources_) any = any || (s.sourceTransform && s.weight > 0);
    if (!any) return;
    quat q = Evaluate();
    if (!(affectX && affectY && affectZ)) {
        vec3 want = ToEuler(q), have = node().eulerAngles();
        q = Euler(affectX ? want.x : have.x, affectY ? want.y : have.y, affectZ ? want.z : have.z);
    }
    node().SetRotation(q);
}

}  // namespace platform
