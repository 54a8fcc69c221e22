// RenderableComponent: the base of components that build their own geometry every
// frame (particle systems, trails, sprites). The renderer asks each enabled one on an
// active node, per camera whose culling mask holds its layer, to append triangles.
#pragma once

#include "platform/render/DynamicGeometry.h"
#include "platform/scene/Component.h"

#include <vector>

namespace platform {

class RenderableComponent : public Component {
public:
    // Appends a triangle list (three vertices per triangle) in world space and fills
    // in how it is drawn (texture, shape, blend); appending nothing draws nothing.
    virtual void AppendGeometry(const CameraView& view, std::vector<DynamicVertex>& out,
                                DynamicBatch& how) = 0;
    // The point used to sort it among the transparent things.
    virtual vec3 SortPosition() const;

    void OnEnable() override;

private:
    bool registered_ = false;
};

}  // namespace platform
