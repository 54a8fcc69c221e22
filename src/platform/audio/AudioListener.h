// AudioListener: the ear of the scene, placed on the main camera. 3D players are heard
// from its node's position and facing. With several, the first enabled one counts; with
// none, the listener sits at the origin facing +z.
#pragma once

#include "platform/scene/Component.h"

namespace platform {

class AudioListener : public Component {
public:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace platform
