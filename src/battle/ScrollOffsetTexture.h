// ScrollOffsetTexture: scrolls the textures of a mesh at a constant rate (running
// water, belts, screens): each frame the main texture offset of every textured
// material grows by frame time × (_speedX, _speedY). A mesh without textured
// materials is never touched.
#pragma once

#include "foundation/QVBehaviour.h"

#include <memory>
#include <vector>

namespace platform {
class Material;
class MeshRenderer;
}  // namespace platform

namespace Quavel {

class ScrollOffsetTexture : public QVBehaviour {
public:
    Ref<platform::MeshRenderer> _meshRenderer;
    float _speedX = 0.1f;  // texture widths per second
    float _speedY = 0.1f;
    std::vector<std::shared_ptr<platform::Material>> _materials;
    bool _isMaterialsEmpty = false;

    void Start() override;
    void Update() override;
};

}  // namespace Quavel
