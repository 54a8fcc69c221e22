// DynamicGeometry: what a component that builds its own triangles every frame
// (particles, trails, sprites) appends for the renderer, and the camera it faces.
// World space, triangle lists (three vertices per triangle).
#pragma once

#include "platform/core/Math.h"
#include "platform/render/Material.h"

#include <cstdint>

namespace platform {

class Camera;
class Texture;

// Camera-facing and free geometry (particles, trails, sprites), triangle lists.
struct DynamicVertex {
    vec3 position;
    vec2 uv;
    vec4 color;
};

enum class DynamicShape {
    Textured,  // texture x colour
    SoftDisc,  // a round spot fading out to its edge (particles without a texture)
    Plain,     // colour only
};

struct DynamicBatch {
    const Texture* texture = nullptr;
    DynamicShape shape = DynamicShape::Plain;
    BlendMode blend = BlendMode::Alpha;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
};

// What a camera sees, handed to renderables that face it.
struct CameraView {
    const Camera* camera = nullptr;
    vec3 position{0.f}, right{1, 0, 0}, up{0, 1, 0}, forward{0, 0, 1};
};

}  // namespace platform
