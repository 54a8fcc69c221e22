// MeshRenderer: draws a mesh on its node with one or more materials. With one mesh
// and several materials every material draws the whole mesh in turn (a tint layer, an
// outline); usually there is one.
//
//   auto* r = node->AddComponent<MeshRenderer>();
//   r->mesh = Mesh::Primitive(PrimitiveShape::Box);
//   r->material()->color = {0.9f, 0.3f, 0.2f, 1};
//
// Disabled renderers, and renderers on inactive nodes or outside the camera's view,
// are not drawn. For a soft shadow under a model put a BlobShadow on its root.
#pragma once

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/scene/Component.h"

#include <memory>
#include <vector>

namespace platform {

struct Model;

class MeshRenderer : public Component {
public:
    MeshRenderer();

    std::shared_ptr<const Mesh> mesh;
    // Never empty after construction: one white material is made for a new renderer.
    std::vector<std::shared_ptr<Material>> materials;
    // The cached model this part was built from (AttachModel), if any: held so that the
    // cache's sweep of unused assets keeps a model while anything built from it is
    // alive, and the next clone reuses it instead of reading and parsing it again.
    std::shared_ptr<const Model> model;

    // The first material (made on demand when the list was emptied).
    Material* material();
    const std::vector<std::shared_ptr<Material>>& GetMaterials() const { return materials; }

    // World-space bounding sphere of the mesh (culling, blob shadows).
    void GetWorldBounds(vec3& centre, float& radius) const;

    void OnEnable() override;

private:
    bool registered_ = false;
    // The sphere as last measured, with the node's transform version and the mesh's
    // box it was measured from: most renderers do not move from one frame to the next.
    mutable bool boundsKnown_ = false;
    mutable uint32_t boundsTransform_ = 0;
    mutable vec3 boundsMin_{0.f}, boundsMax_{0.f};
    mutable vec3 boundsCentre_{0.f};
    mutable float boundsRadius_ = 0;
};

}  // namespace platform
