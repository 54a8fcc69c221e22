// BattleLinks: what the game flow asks of the battle, as interfaces the battle's
// components implement. The flow sees only these (the battle includes flow, never the
// reverse), so flow/ holds no battle header:
//   IPlayerLink   the player tank (registry PLAYER): Game's battle start and return home
#pragma once

#include "foundation/GameLinks.h"
#include "platform/scene/Object.h"

#include <string>
#include <vector>

namespace platform {
class Node;
}

namespace Quavel {

class Tank;

class IPlayerLink {
public:
    virtual ~IPlayerLink() = default;
    virtual void StopFX() = 0;           // every damage effect off
    virtual void TakeTank(Tank& tank) = 0;  // the display tank assembled under the player
    virtual void SetUpTank() = 0;        // after the tank is built under the player
    virtual void GiveUpSetActive() = 0;  // 0.1 s into the battle
    virtual platform::Node* TurretNode() const = 0;  // the head the battle camera follows
    // The engine loop again at its own volume and pitch (the in-battle sound button
    // turned sound back on); nothing in the samples that have no engine sound.
    virtual void ResumeEngineSound() = 0;
};

}  // namespace Quavel
