// BattleLinks: what the game flow asks of the battle's player tank (the registry slot
// PLAYER), as an interface the player implements.
//
// Why an interface here, and not events or references handed in by content/: the flow
// drives the player at fixed points inside its own transitions, and their order with
// the flow's steps is the point. Into battle: the display tank is handed over while the
// forge still shows it, set up once the controls are shown and before the camera takes
// the turret, released 0.1 s later; back home: the battle's effects stop before the
// forge rebuilds its tank. The sound button resumes the engine loop that only the player
// knows. One interface owned by the flow states that protocol in one place; a set of
// events would scatter it over subscriptions whose order the flow could not see.
#pragma once

#include "foundation/QVBehaviour.h"
#include "platform/scene/Object.h"

namespace platform {
class Node;
}

namespace Quavel {

class Tank;

// The interface I of the object behind a handle whose type the caller does not know
// (PLAYER is typed as the battle's Player, which the flow never includes).
template <class I, class T>
I* LinkOf(const platform::Ref<T>& ref) {
    platform::Object* o = ref.object();
    return o ? dynamic_cast<I*>(o) : nullptr;
}
template <class I, class T, class Tag>
I* LinkOf(const RegistrySlot<T, Tag>& slot) {
    return LinkOf<I>(slot.ref());
}

class IPlayerLink {
public:
    virtual ~IPlayerLink() = default;
    virtual void StopFX() = 0;                       // every damage effect off
    virtual void TakeTank(Tank& tank) = 0;           // the display tank assembled under the player
    virtual void SetUpTank() = 0;                    // after the tank is built under the player
    virtual void GiveUpSetActive() = 0;              // 0.1 s into the battle
    virtual platform::Node* TurretNode() const = 0;  // the head the battle camera follows
    // The engine loop again at its own volume and pitch (the in-battle sound button
    // turned sound back on); nothing in the samples that have no engine sound.
    virtual void ResumeEngineSound() = 0;
};

}  // namespace Quavel
