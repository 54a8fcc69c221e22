// RectTransform: the rectangle of a user-interface node, laid out in its parent's
// rectangle by anchors and a pivot (the usual game-engine model).
//
// - anchorMin / anchorMax: corners of the anchor box as fractions of the parent's
//   rectangle (0,0 bottom-left; 1,1 top-right). Equal anchors pin a point.
// - sizeDelta: the rectangle's size minus the anchor box's size (with equal anchors,
//   simply the size), in canvas units.
// - pivot: the point of the rectangle (fractions of its size) that sits at the
//   anchored position; scaling and rotation of the node turn about it.
// - anchoredPosition: the pivot's offset from the anchor box's pivot point.
//
// The node's local position is the pivot relative to the parent's pivot, in canvas
// units, and the canvas root's transform maps canvas units to screen pixels, so a
// user-interface node's world position IS its pivot in screen pixels (origin
// bottom-left). Moving the node (tweens, SetPosition) moves its anchored position;
// the layout pass keeps the anchored position when a parent's size changes.
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Node.h"

#include <array>

namespace platform::ui {

struct Rect {
    vec2 min{0.f}, max{0.f};
    vec2 size() const { return max - min; }
    vec2 center() const { return (min + max) * 0.5f; }
    bool Contains(vec2 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
};

// A plain description of where a widget goes, for building menus in code.
struct RectDef {
    vec2 anchorMin{0.5f};
    vec2 anchorMax{0.5f};
    vec2 pivot{0.5f};
    vec2 position{0.f};  // anchored position
    vec2 size{100.f};    // sizeDelta
    // Fills the parent, inset by `margin` on every side.
    static RectDef Stretch(float margin = 0.f);
    // Pinned at a point of the parent (fractions), with this size and offset.
    static RectDef At(vec2 anchor, vec2 size, vec2 offset = vec2(0.f));
};

class Canvas;

class RectTransform : public Component {
public:
    vec2 anchorMin{0.5f};
    vec2 anchorMax{0.5f};
    vec2 pivot{0.5f};
    vec2 sizeDelta{100.f};

    void Apply(const RectDef& d);
    vec2 anchoredPosition() const;
    void SetAnchoredPosition(vec2 p);
    void SetSizeWithCurrentAnchors(vec2 size);  // the final size, whatever the anchors

    // This rectangle in its own node's space (the pivot at the origin), canvas units.
    Rect rect() const;
    vec2 size() const { return rect().size(); }
    // Corners in world space (screen pixels for screen canvases): bottom-left,
    // bottom-right, top-right, top-left.
    std::array<vec3, 4> GetWorldCorners() const;
    vec3 worldCenter() const;
    // Whether a world point (z ignored) lies inside, in the node's own space.
    bool ContainsWorldPoint(vec2 p) const;

    // Layout pass (UI system): writes the node's local position from the anchored
    // position, after folding in any outside change of the local position.
    void Layout();
    // The layout pass over the active subtree from `root`, parents before children:
    // each rectangle is measured once, from its parent's, instead of up through every
    // ancestor for each node.
    static void LayoutTree(Node& root);

private:
    static void LayoutTree(Node& n, const Rect& parentRect);
    void LayoutWithin(const Rect& parentRect);
    Rect RectWithin(const Rect& parentRect) const;
    vec2 ReferencePointWithin(const Rect& parentRect) const;
    vec2 ParentReferencePoint() const { return ReferencePointWithin(ParentRect()); }
    Rect ParentRect() const;
    vec2 anchored_{0.f};
    vec2 written_{0.f};  // local position the layout last wrote
    vec2 reference_{0.f};
    bool laidOut_ = false;
    size_t canvasSeenComponents_ = 0;  // the node's component count when ownCanvas_ was sought
    Ref<Canvas> ownCanvas_;
};

}  // namespace platform::ui
