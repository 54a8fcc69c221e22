// ITakeDamage: everything a shot can hurt (the player tank, the enemy tanks, the
// destructible trees). The target subtracts the damage itself; the shot only finds it
// and says who fired ("Player" or "Enemy").
#pragma once

#include "platform/core/Math.h"

#include <string>

namespace platform {
class Collider;
class Node;
}  // namespace platform

namespace Quavel {

class ITakeDamage {
public:
    virtual ~ITakeDamage() = default;
    // The target loses `damage` (never negative in play); `from` is "Player" or "Enemy".
    virtual void TakeDamage(float damage, const std::string& from) = 0;
    // A knock-back request toward `dir` with `force`; the enemies and trees ignore it
    // and the player tank never receives one (every caller skips the tag "Tank").
    virtual void Ejection(platform::vec3 dir, float force) = 0;

    // The damageable a collider belongs to: on the collider's node, else on the node
    // of its rigidbody (a tank's collider may sit on a child). Null when none.
    static ITakeDamage* Of(const platform::Collider& c);
    // The node carrying that damageable (for the tag checks and Touch).
    static platform::Node* NodeOf(const platform::Collider& c);
};

// True when the collider's node, or its rigidbody's node, carries `tag`.
bool HasTag(const platform::Collider& c, std::string_view tag);

}  // namespace Quavel
