/*
 * Turns anchors, pivot and size delta into a rectangle around the node's pivot and a local
 * position for the node. The layout pass walks down the tree and hands each child its parent's
 * rectangle, while rect() and the queries built on it climb through the parents at each call. Both
 * paths must compute the same size. A move made outside the layout shows up as the local position
 * differing from `written_`.
 */
#include "platform/ui/RectTransform.h"

#include "platform/ui/Canvas.h"

namespace platform::ui {

RectDef RectDef::Stretch(float margin) {
    RectDef d;
    d.anchorMin = vec2(0.f);
    d.anchorMax = vec2(1.f);
    // The anchors already span the parent, so the size delta is negative: margin 10 in a 400-wide
    // parent gives 380, centred by the default pivot.
    d.size = vec2(-2.f * margin);
    return d;
}

RectDef RectDef::At(vec2 anchor, vec2 size, vec2 offset) {
    RectDef d;
    d.anchorMin = d.anchorMax = anchor;
    // Pivot and anchor coincide, so At({1, 1}, ...) puts the widget's top right corner on the
    // parent's, and a negative offset moves it inward.
    d.pivot = anchor;
    d.size = size;
    d.position = offset;
    return d;
}

void RectTransform::Apply(const RectDef& d) {
    anchorMin = d.anchorMin;
    anchorMax = d.anchorMax;
    pivot = d.pivot;
    sizeDelta = d.size;
    // Comes last because the reference point is computed from the anchors and pivot set above.
    SetAnchoredPosition(d.position);
}

Rect RectTransform::ParentRect() const {
    Node* p = node().parent();
    if (!p) return {};
    if (auto* prt = p->GetComponent<RectTransform>()) return prt->rect();
    return {};
}

Rect RectTransform::rect() const {
    vec2 size;
    auto* c = node().GetComponent<Canvas>();
    if (c && c->renderMode == RenderMode::Screen) {
        size = c->size();
    } else {
        size = (anchorMax - anchorMin) * ParentRect().size() + sizeDelta;
    }
    return {-pivot * size, (vec2(1.f) - pivot) * size};
}

Rect RectTransform::RectWithin(const Rect& parentRect) const {
    vec2 size;
    auto* c = node().GetComponent<Canvas>();
    if (c && c->renderMode == RenderMode::Screen) {
        size = c->size();
    } else {
        size = (anchorMax - anchorMin) * parentRect.size() + sizeDelta;
    }
    return {-pivot * size, (vec2(1.f) - pivot) * size};
}

vec2 RectTransform::ReferencePointWithin(const Rect& pr) const {
    vec2 ps = pr.size();
    vec2 boxMin = pr.min + anchorMin * ps;
    vec2 boxMax = pr.min + anchorMax * ps;
    return boxMin + (boxMax - boxMin) * pivot;
}

vec2 RectTransform::anchoredPosition() const {
    return anchored_ + (vec2(node().localPosition()) - written_);
}

void RectTransform::SetAnchoredPosition(vec2 p) {
    anchored_ = p;
    reference_ = ParentReferencePoint();
    // Must equal the position given to the node, or the next layout would take the difference for
    // an outside move.
    written_ = reference_ + p;
    vec3 lp = node().localPosition();
    node().SetLocalPosition(vec3(written_, lp.z));
}

void RectTransform::SetSizeWithCurrentAnchors(vec2 size) {
    // Solves rect()'s size formula for the delta at the parent's present size; with spread anchors
    // a later parent resize still changes the result.
    sizeDelta = size - (anchorMax - anchorMin) * ParentRect().size();
}

void RectTransform::Layout() {
    LayoutWithin(ParentRect());
}

void RectTransform::LayoutTree(Node& root) {
    Rect parentRect{};
    if (Node* p = root.parent()) {
        if (auto* prt = p->GetComponent<RectTransform>()) parentRect = prt->rect();
    }
    LayoutTree(root, parentRect);
}

void RectTransform::LayoutTree(Node& n, const Rect& parentRect) {
    if (!n.activeInHierarchy()) return;
    Rect own{};  // children of a node without a rectangle lay out in an empty one
    if (auto* rt = n.GetComponent<RectTransform>()) {
        rt->LayoutWithin(parentRect);
        own = rt->RectWithin(parentRect);
    }
    for (auto& ch : n.children()) LayoutTree(*ch, own);
}

void RectTransform::LayoutWithin(const Rect& parentRect) {
    // The canvas on this node, if any, sought again only when its components change
    // (every rectangle of every canvas is laid out each frame).
    if (canvasSeenComponents_ != node().components().size()) {
        canvasSeenComponents_ = node().components().size();
        ownCanvas_ = node().GetComponent<Canvas>();
    }
    Canvas* c = ownCanvas_.get();
    if (c && c->renderMode == RenderMode::Screen) return;  // the canvas places itself
    vec3 lp = node().localPosition();
    // Folds in outside moves before `written_` is replaced: written 100, now found at 130, adds 30
    // to the anchored position. A parent resize changes only the reference, so the offset
    // survives.
    anchored_ += vec2(lp) - written_;
    reference_ = ReferencePointWithin(parentRect);
    vec2 want = reference_ + anchored_;
    if (want != vec2(lp)) node().SetLocalPosition(vec3(want, lp.z));
    written_ = want;
    laidOut_ = true;
}

std::array<vec3, 4> RectTransform::GetWorldCorners() const {
    Rect r = rect();
    const glm::mat4& m = node().localToWorld();
    return {vec3(m * vec4(r.min.x, r.min.y, 0, 1)), vec3(m * vec4(r.max.x, r.min.y, 0, 1)),
            vec3(m * vec4(r.max.x, r.max.y, 0, 1)), vec3(m * vec4(r.min.x, r.max.y, 0, 1))};
}

vec3 RectTransform::worldCenter() const {
    return vec3(node().localToWorld() * vec4(rect().center(), 0, 1));
}

bool RectTransform::ContainsWorldPoint(vec2 p) const {
    const glm::mat4& m = node().localToWorld();
    // The rectangle's plane is spanned by the node's x and y axes; solve in 2D.
    const glm::mat2 a{vec2(m[0]), vec2(m[1])};
    float det = glm::determinant(a);
    // A collapsed axis leaves no inverse to take below.
    if (std::abs(det) < 1e-9f) return false;  // scaled to nothing
    vec2 local = glm::inverse(a) * (p - vec2(m[3]));
    return rect().Contains(local);
}

}  // namespace platform::ui
