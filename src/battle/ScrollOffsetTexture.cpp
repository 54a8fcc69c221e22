/*
 * Gathers the textured materials once at the start, then shifts their offsets by speed times frame
 * time, so the pace is independent of frame rate: 0.1 over 0.02 s adds 0.002.
 */
#include "battle/ScrollOffsetTexture.h"

#include "platform/render/MeshRenderer.h"
#include "platform/scene/Time.h"

namespace Quavel {

using namespace platform;

void ScrollOffsetTexture::Start() {
    _materials.clear();
    if (_meshRenderer) {
        for (auto& m : _meshRenderer->materials)
            if (m && m->HasTexture()) _materials.push_back(m);
    }
    _isMaterialsEmpty = _materials.empty();
}

void ScrollOffsetTexture::Update() {
    if (_isMaterialsEmpty) return;
    vec2 step(Time::deltaTime() * _speedX, Time::deltaTime() * _speedY);
    for (auto& m : _materials) m->mainTextureOffset += step;
}

}  // namespace Quavel
