#include "forge/SlotVisuals.h"

namespace Quavel {

using namespace platform;

void TintedMesh::SetColor(vec4 c) {
    _color = c;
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
