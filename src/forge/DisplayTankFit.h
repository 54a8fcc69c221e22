// DisplayTankFit: keeps the forge's display tank on its stand. Higher tiers build a
// bigger tank (longer barrels, more plates, bigger wheels); on the stand the tank is
// scaled down, never up, until every shown model lies within `maxRadius` of the
// stand's centre and under `maxHeight` (units of the node this sits on, the stand's
// anchor), so it stays clear of the slots around it and the header above. The scale
// eases to its new value when a part changes.
//
// It acts only while the tank stands on this node: Tank::BuildTank puts the tank
// back to its own size before a battle.
#pragma once

#include "foundation/QVBehaviour.h"

namespace Quavel {

class ForgeMenu;
class Tank;

class DisplayTankFit : public QVBehaviour {
public:
    Ref<ForgeMenu> forge;
    float maxRadius = 1.2f;
    float maxHeight = 1.5f;
    float easeRate = 10.f;  // per second: how fast the scale follows

    // Farthest reach from the tank's origin across (x, z) and highest point (y) of
    // its shown models, in the tank's own frame.
    static platform::vec2 Extent(const Tank& tank);
    // The scale (at most 1) that fits `extent` in the room.
    float FitScale(platform::vec2 extent) const;

    void LateUpdate() override;
};

}  // namespace Quavel
