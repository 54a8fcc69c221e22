// KeepLayoutWidthInView: keeps a view's width on screens narrower than the portrait
// layout it was framed for (a taller phone, a window dragged thin): the camera's
// vertical field of view opens up until the horizontal one matches the layout's;
// wider screens just gain margin. Sits on the camera's node; cameras under it follow.
#pragma once

#include "platform/scene/Component.h"

namespace Quavel {

class KeepLayoutWidthInView : public platform::Component {
public:
    float fieldOfView = 60.f;             // vertical, degrees, at the layout's aspect
    float layoutAspect = 540.f / 1170.f;  // width / height the view was framed for

    void Awake() override { Fit(); }
    void LateUpdate() override { Fit(); }
    void Fit();
};

}  // namespace Quavel
