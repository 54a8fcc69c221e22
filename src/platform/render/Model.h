// Models: tank parts and props as data. A model file assets/Models/<Name>.json lists
// primitives, each with a transform and a material:
//
//   { "parts": [ { "shape": "box",            // see Mesh.h for every shape
//                  "position": [x, y, z],     // metres, in the model's space
//                  "rotation": [ex, ey, ez],  // Euler degrees (z, then x, then y)
//                  "scale": [sx, sy, sz],     // the primitive's size in metres
//                  "color": [r, g, b] or [r, g, b, a],   // 0..1
//                  "segments": n,             // optional: round shapes' detail
//                  "radius": r,               // optional: roundedBox corner radius in
//                                             //   metres; torus tube radius (0..0.25
//                                             //   of the unit torus)
//                  "emissive": 0..1,          // optional glow
//                  "name": "Barrel" } ] }     // optional node name
//
// position, rotation and scale may be left out (0, 0, 1). A part with an unknown shape
// or a mistyped field is skipped and logged with the file and the field's path; a
// model with no readable part fails to load.
#pragma once

#include "platform/core/Math.h"
#include "platform/json/JsonFwd.h"
#include "platform/render/Mesh.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Node;
class MeshRenderer;

struct ModelPart {
    std::string name;
    PrimitiveShape shape = PrimitiveShape::Box;
    vec3 position{0.f};
    vec3 rotation{0.f};  // Euler degrees
    vec3 scale{1.f};
    vec4 color{1.f};
    float emissive = 0.f;
    std::shared_ptr<const Mesh> mesh;  // the primitive this part draws
};

struct Model {
    std::string path;
    std::vector<ModelPart> parts;
};

// Reads "Models/Canon3" (cached through AssetCache); null when missing or unreadable
// (logged).
std::shared_ptr<const Model> LoadModel(std::string_view path);
// Parses a model from JSON already read; `file` names it in messages.
std::shared_ptr<Model> ParseModel(const Json& json, const std::string& file);
// A model with more parts is refused (real ones have a few dozen).
inline constexpr size_t kMaxModelParts = 1024;

// Builds the model under `node`: one child node per part (named after the part, or
// its shape and index), each with a MeshRenderer and its own material. Returns false
// (and builds nothing) when the model cannot be loaded. Clones share the model's
// meshes but never its materials: recolouring one clone leaves the others as they are.
// Built from a path, the parts hold the cached model, so it stays cached (through
// AssetCache::UnloadUnused) while any of them is alive.
bool AttachModel(Node& node, std::string_view path);
bool AttachModel(Node& node, const Model& model);

}  // namespace platform
