// FrameData (engine-internal): everything one frame draws, built by RenderSystem on
// the CPU and handed to a backend. No GL types: the Null backend and the tests read the same data
// that the GL backend draws, so batching and culling are checked without pixels.
#pragma once

#include "platform/render/Camera.h"
#include "platform/render/DynamicGeometry.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderable.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

// One drawn copy of a mesh (an instanced draw's per-instance data).
struct InstanceData {
    glm::mat4 model{1.f};
    vec4 color{1.f};
    vec4 uv{0, 0, 1, 1};  // texture offset xy, scale zw
    vec4 params{0.f};     // x: emissive 0..1, y: unlit (0/1)
};

struct MeshBatch {
    const Mesh* mesh = nullptr;
    const Texture* texture = nullptr;
    BlendMode blend = BlendMode::Opaque;
    bool doubleSided = false;
    uint32_t firstInstance = 0;
    uint32_t instanceCount = 0;
};

// Transparent things drawn far to near; `index` is into transparentMeshes or dynamics.
struct TransparentItem {
    float distance = 0;
    bool dynamic = false;
    uint32_t index = 0;
};

struct CameraPass {
    glm::mat4 view{1.f}, projection{1.f};
    vec3 position{0.f};
    int viewportX = 0, viewportY = 0, viewportW = 0, viewportH = 0;
    CameraClear clear = CameraClear::Sky;
    vec4 background{0.f}, skyTop{0.f}, skyBottom{0.f};
    float fogStart = 0, fogEnd = 0;
    std::vector<MeshBatch> opaque;
    uint32_t shadowFirst = 0, shadowCount = 0;  // blob shadows: instances of a flat quad
    std::vector<MeshBatch> transparentMeshes;
    std::vector<DynamicBatch> dynamics;
    std::vector<TransparentItem> transparentOrder;
};

struct FrameData {
    int width = 0, height = 0;
    Lighting lighting;
    std::vector<InstanceData> instances;
    // Filled only when the frame is drawn (RenderSystem::BuildGeometry): each dynamic
    // batch's place in it is fixed when the frame is built, from the vertex counts.
    std::vector<DynamicVertex> dynamicVertices;
    uint32_t dynamicVertexCount = 0;
    struct PendingGeometry {
        Ref<RenderableComponent> source;
        CameraView view;
        uint32_t pass = 0, index = 0;  // passes[pass].dynamics[index]
    };
    std::vector<PendingGeometry> pendingGeometry;
    bool geometryBuilt = false;
    std::vector<CameraPass> passes;
    // The meshes and textures the batches point at, held until the next frame is
    // built: a frame drawn later on demand must not meet a freed one.
    std::vector<std::shared_ptr<const void>> keepAlive;
    void Clear() {
        instances.clear();
        dynamicVertices.clear();
        dynamicVertexCount = 0;
        pendingGeometry.clear();
        geometryBuilt = false;
        passes.clear();
        keepAlive.clear();
    }
};

}  // namespace platform
