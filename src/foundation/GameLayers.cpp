/*
 * Enters the game's names for layers 8 to 11 in the engine's table; calling it again just writes
 * the same names.
 */
#include "foundation/GameLayers.h"

#include "platform/physics/Layers.h"

#include <string>

namespace Quavel::GameLayers {

void Register() {
    using platform::LayerMask;
    LayerMask::SetLayerName(kGround, std::string(Ground));
    LayerMask::SetLayerName(kSlotForge, std::string(SlotForge));
    LayerMask::SetLayerName(kPlaneLayer, std::string(PlaneLayer));
    LayerMask::SetLayerName(kHeldPart, std::string(HeldPart));
}

}  // namespace Quavel::GameLayers
