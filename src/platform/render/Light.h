// Lighting of the scene: one directional light (the sun) and a soft ambient light
// that blends from a sky colour above to a ground colour below.
//
// A DirectionalLight component shines along its node's forward (+z); the first enabled
// one on an active node lights the scene. Without one the renderer uses a warm sun
// from the upper left behind the camera.
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace platform {

struct Lighting {
    vec3 direction = glm::normalize(vec3(0.45f, -0.8f, 0.4f));  // the light travels along it
    vec3 color{1.0f, 0.94f, 0.82f};                             // warm white
    float intensity = 0.85f;
    vec3 ambientSky{0.62f, 0.68f, 0.80f};
    vec3 ambientGround{0.45f, 0.40f, 0.36f};
    float ambientIntensity = 0.75f;
};

class DirectionalLight : public Component {
public:
    vec3 color{1.0f, 0.94f, 0.82f};
    float intensity = 0.85f;
    vec3 ambientSky{0.62f, 0.68f, 0.80f};
    vec3 ambientGround{0.45f, 0.40f, 0.36f};
    float ambientIntensity = 0.75f;

    Lighting ToLighting() const;
    void OnEnable() override;

private:
    bool registered_ = false;
};

}  // namespace platform
