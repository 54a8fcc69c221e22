#include "forge/SlotVisuals.h"

#include "platform/render/MeshRenderer.h"

namespace Quavel {

using namespace platform;

void TintedMesh::SetColor(vec4 c) {
    _color = c;
    // Each material keeps the colour it was authored with; the tint multiplies it, so a
    // white silhouette takes the tint exactly and its grey details stay darker.
    for (MeshRenderer* r : node().GetComponentsInChildren<MeshRenderer>(true)) {
        for (auto& m : r->materials) {
            if (!m) continue;
            auto it = _authored.find(m.get());
            if (it == _authored.end()) it = _authored.emplace(m.get(), m->color).first;
            m->color = it->second * c;
        }
    }
}

void SlotGauge::SetFillAmount(float v) {
    _fill = Clamp01(v);
    if (!bar) return;
    bar->SetActive(_fill > 0.001f);
    vec3 s = bar->localScale();
    s.x = std::max(_fill, 0.001f) * width;
    bar->SetLocalScale(s);
    vec3 p = bar->localPosition();
    p.x = -0.5f * width + 0.5f * s.x;
    bar->SetLocalPosition(p);
}

}  // namespace Quavel
