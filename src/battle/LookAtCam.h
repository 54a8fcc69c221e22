// LookAtCam: keeps a node (a name label, a life bar above a tank) facing the game
// camera every frame: its forward axis points at the camera's position.
#pragma once

#include "foundation/QVBehaviour.h"

namespace Quavel {

class LookAtCam : public QVBehaviour {
public:
    void LateUpdate() override;
};

}  // namespace Quavel
