// RenderableComponent: the base of components that build their own geometry every
// frame (particle systems, trails, sprites). The renderer asks each enabled one on an
// active node, per camera whose culling mask holds its layer, how many vertices it
// would append (every frame: sorting and statistics), and asks for the triangles
// themselves only when the frame is drawn (a headless frame nobody looks at builds none).
#pragma once

#include "platform/render/DynamicGeometry.h"
#include "platform/scene/Component.h"

#include <cstdint>
#include <vector>

namespace platform {

class RenderableComponent : public Component {
public:
    // Appends a triangle list (three vertices per triangle) in world space and fills
    // in how it is drawn (texture, shape, blend); appending nothing draws nothing.
    virtual void AppendGeometry(const CameraView& view, std::vector<DynamicVertex>& out,
                                DynamicBatch& how) = 0;
    // How many vertices AppendGeometry would append now, for the same view. The
    // default builds the geometry and counts it; overrides count without building.
    virtual uint32_t VertexCount(const CameraView& view);
    // The point used to sort it among the transparent things.
    virtual vec3 SortPosition() const;

    void OnEnable() override;

private:
    bool registered_ = false;
};

}  // namespace platform
