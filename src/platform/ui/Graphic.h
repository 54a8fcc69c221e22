// Graphic: base of everything a user-interface node draws (Image, Text). Holds the
// colour (tint, multiplied with the picture), whether the pointer ray cast can hit
// it, and the look a Selectable lays over it (a tint and a small press scale).
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/ui/DrawList.h"
#include "platform/ui/RectTransform.h"

namespace platform::ui {

// How a canvas maps its nodes to the screen while drawing.
struct DrawContext {
    bool world = false;  // a world canvas: project through viewProjection
    glm::mat4 viewProjection{1.f};
    vec2 screen{0.f};   // screen size, pixels
    float alpha = 1.f;  // canvas groups above

    vec2 ToScreen(vec3 worldPoint) const;
};

class Graphic : public Component {
public:
    vec4 color{1.f};
    bool raycastTarget = true;

    // Set by a Selectable (pressed, disabled looks): multiplies `color`, and scales
    // the drawing about the rectangle's centre.
    vec4 stateTint{1.f};
    float stateScale = 1.f;

    RectTransform* rectTransform() const { return GetComponent<RectTransform>(); }
    void SetAlpha(float a) { color.a = a; }

    // Appends this graphic's triangles (screen pixels).
    virtual void Populate(DrawList& out, const DrawContext& ctx) = 0;

protected:
    vec4 FinalColor(const DrawContext& ctx) const;
    // A point of the rectangle in node space -> screen pixels (state scale applied).
    vec2 LocalToScreen(const DrawContext& ctx, vec2 local) const;
    // Screen pixels per canvas unit along the node's x axis (outline widths).
    float PixelsPerUnit(const DrawContext& ctx) const;
};

}  // namespace platform::ui
