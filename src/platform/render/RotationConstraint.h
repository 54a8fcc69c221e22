// RotationConstraint: makes its node copy the world rotation of its source nodes,
// blended by each source's weight (a weighted average; when the weights add up to
// less than 1 the rest is rotationAtRest). `weight` fades the whole constraint in and
// out; the affect flags keep it to some Euler axes (yaw only: affectY alone).
// Applied in LateUpdate. Destroyed sources are skipped.
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

#include <vector>

namespace platform {

class Node;

struct ConstraintSource {
    Ref<Node> sourceTransform;
    float weight = 1.f;
};

class RotationConstraint : public Component {
public:
    bool constraintActive = true;
    float weight = 1.f;
    vec3 rotationAtRest{0.f};  // Euler degrees, world
    vec3 rotationOffset{0.f};  // Euler degrees, applied after the sources
    bool affectX = true, affectY = true, affectZ = true;

    // Returns the new source's index.
    int AddSource(const ConstraintSource& source);
    void RemoveSource(int index);
    int sourceCount() const { return int(sources_.size()); }
    ConstraintSource GetSource(int index) const { return sources_.at(size_t(index)); }
    void SetSource(int index, const ConstraintSource& source) {
        sources_.at(size_t(index)) = source;
    }

    // The rotation the constraint gives now (what LateUpdate applies).
    quat Evaluate() const;
    void LateUpdate() override;

private:
    std::vector<ConstraintSource> sources_;
};

}  // namespace platform
