// DestroyTree: a tree of the arena that falls when any player shot or explosion area
// reaches it. It ignores the damage itself: one hit fells it. Once hit it is out of
// reach at once (its collider is off), falls over in 1 s with a fire on it, waits
// 1 s, sinks 5 m into the ground in 1 s and is removed.
#pragma once

#include "battle/ITakeDamage.h"
#include "foundation/QVBehaviour.h"

namespace Quavel {

class DestroyTree : public QVBehaviour, public ITakeDamage {
public:
    // The four ways a tree falls (local Euler angles, degrees), drawn uniformly.
    static constexpr platform::vec3 kFallAngles[4] = {
        {-90, 0, 0}, {90, 0, 0}, {0, 0, -90}, {0, 0, 90}};

    void TakeDamage(float damage, const std::string& from) override;
    void Ejection(platform::vec3 dir, float force) override {}

    bool felled() const { return _felled; }

private:
    bool _felled = false;
};

}  // namespace Quavel
