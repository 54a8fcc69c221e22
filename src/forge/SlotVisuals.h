// The small visual pieces of a forge slot, kept apart from its rules:
//   TintedMesh  a plate or silhouette whose material colour is set as one value (the
//               slot's border, background and icon);
//   SlotGauge   the fill gauge: a bar that grows from its left end with fillAmount.
#pragma once

#include "foundation/QVBehaviour.h"
#include "platform/core/Math.h"

#include <map>

namespace Quavel {

class TintedMesh : public QVBehaviour {
public:
    // Colour (rgba, 0..1) of every mesh at or below this node.
    platform::vec4 color() const { return _color; }
    void SetColor(platform::vec4 c);

    void Start() override { SetColor(_color); }

private:
    platform::vec4 _color{1, 1, 1, 1};
    std::map<const platform::Object*, platform::vec4> _authored;  // material -> colour
};

class SlotGauge : public QVBehaviour {
public:
    Ref<platform::Node> bar;  // the filling bar; its local x spans [-0.5, 0.5] when full
    float width = 1.f;        // full length of the bar, local units

    float fillAmount() const { return _fill; }
    // 0..1 (clamped); 0 hides the bar.
    void SetFillAmount(float v);

private:
    float _fill = 0.f;
};

}  // namespace Quavel
