/*
 * Keeps the scene tree, in which a node is owned by its parent's child list or, without a parent,
 * by the scene's root list. Setters store local values and mark the subtree dirty; localToWorld
 * later rebuilds matrices on demand, going up through the parents. Active state flows the other
 * way, from a node down to its children, and the scene is told of each change on the way.
 */
#include "platform/scene/Node.h"

#include "platform/scene/Scene.h"

#include <algorithm>
#include <cassert>

namespace platform {

Node::Node(Scene& scene, std::string n) : name(std::move(n)), scene_(&scene) {}

// The explicit clears fix the order: left to the language, members are destroyed in reverse order
// of declaration, which would take the components before the children.
Node::~Node() {
    // Children first, then components; the scene has already run their hooks.
    children_.clear();
    components_.clear();
}

Scene& Component::scene() const {
    return node_->scene();
}

void Component::SetEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    // Without an active node only the flag changes, and the scene is not called.
    if (!node_ || !node_->activeInHierarchy()) return;
    if (e)
        node_->scene().ActivateComponent(this);
    else
        node_->scene().DeactivateComponent(this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && node_ && node_->activeInHierarchy();
}

// The component gets its node and hook mask, and joins the list, before the scene sees it, so code
// run on activation can already reach its node and siblings. The node owns it; the returned
// pointer is a plain view. While the scene's building_ count is above zero, activation is not done
// here.
Component* Node::AttachComponent(std::unique_ptr<Component> c, unsigned char hooks) {
    Component* raw = c.get();
    raw->node_ = this;
    raw->hooks_ = hooks;
    components_.push_back(std::move(c));
    scene_->RegisterComponent(raw);
    if (activeInHierarchy_ && scene_->building_ == 0) scene_->ActivateComponent(raw);
    return raw;
}

void Node::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void Node::RefreshActive(bool parentActive) {
    bool now = parentActive && activeSelf_;
    // If this node's effective state is unchanged, its children's cannot change either, so the
    // walk stops. A child switched off itself stays off when its parent comes on.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    scene_->OnNodeActiveChanged(*this);
    // Walks by index and reads the size again each time, so a child appended during the calls does
    // not break the loop.
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->RefreshActive(now);
}

// Takes the node out of its old owner's list and appends it as the last child of the new one. The
// new parent must not be this node or one of its descendants, which would make a loop.
void Node::SetParent(Node* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    assert(newParent != this && (!newParent || !newParent->IsChildOf(this)));
    // Read before relinking, because these values depend on the old parent.
    vec3 wp = position();
    quat wr = rotation();
    vec3 ws = lossyScale();

    auto& from = parent_ ? parent_->children_ : scene_->roots_;
    std::unique_ptr<Node> self;
    for (auto it = from.begin(); it != from.end(); ++it) {
        if (it->get() == this) {
            self = std::move(*it);
            from.erase(it);
            break;
        }
    }
    assert(self);
    parent_ = newParent;
    (newParent ? newParent->children_ : scene_->roots_).push_back(std::move(self));
    ++scene_->hierarchyVersion_;

    if (worldPositionStays) {
        vec3 ps = newParent ? newParent->lossyScale() : vec3(1.f);
        // A world scale of 2 under a parent scale of 4 gives a local scale of 0.5. Where the
        // parent's scale is 0, the world value is kept to avoid dividing by zero.
        localScale_ = vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                           ps.z != 0 ? ws.z / ps.z : ws.z);
        MarkTransformDirty();
        SetRotation(wr);
        SetPosition(wp);
    } else {
        MarkTransformDirty();
    }
    // Comes last, so that the scene is told of an activity change when the links and the transform
    // are already in place.
    RefreshActive(newParent ? newParent->activeInHierarchy_ : true);
}

int Node::GetSiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : scene_->roots_;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == this) return int(i);
    }
    return -1;
}

// The index counts places after the node has been taken out: in A B C D, moving A to 2 gives B C A
// D. Values out of range are clamped to the ends.
void Node::SetSiblingIndex(int index) {
    auto& list = parent_ ? parent_->children_ : scene_->roots_;
    int cur = GetSiblingIndex();
    if (cur < 0) return;
    index = std::clamp(index, 0, int(list.size()) - 1);
    auto self = std::move(list[size_t(cur)]);
    list.erase(list.begin() + cur);
    list.insert(list.begin() + index, std::move(self));
}

// Takes the first child that matches at each level and does not go back to try a second one of the
// same name. An empty path gives nullptr.
Node* Node::Find(std::string_view path) const {
    const Node* cur = this;
    while (!path.empty() && cur) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Node* next = nullptr;
        for (auto& ch : cur->children_) {
            if (ch->name == part) {
                next = ch.get();
                break;
            }
        }
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Node*>(cur == this ? nullptr : cur);
}

Node* Node::FindDeep(std::string_view n) {
    if (name == n) return this;
    for (auto& ch : children_) {
        if (auto* f = ch->FindDeep(n)) return f;
    }
    return nullptr;
}

bool Node::IsChildOf(const Node* ancestor) const {
    for (const Node* p = parent_; p; p = p->parent_) {
        if (p == ancestor) return true;
    }
    return false;
}

std::string Node::Path() const {
    return parent_ ? parent_->Path() + "/" + name : name;
}

// Does not stop at nodes that are already dirty, since their transformVersion_ must still rise for
// whoever compares it.
void Node::MarkTransformDirty() {
    worldDirty_ = true;
    ++transformVersion_;
    for (auto& ch : children_) ch->MarkTransformDirty();
}

void Node::SetLocalPosition(vec3 p) {
    localPosition_ = p;
    MarkTransformDirty();
}
void Node::SetLocalRotation(quat q) {
    localRotation_ = glm::normalize(q);
    MarkTransformDirty();
}
void Node::SetLocalScale(vec3 s) {
    localScale_ = s;
    MarkTransformDirty();
}

const glm::mat4& Node::localToWorld() const {
    if (worldDirty_) {
        // translate × rotate × scale, written out: the rotation's columns scaled, the
        // position last (the same numbers as the two matrix products, without them).
        glm::mat4 local = glm::mat4_cast(localRotation_);
        local[0] *= localScale_.x;
        local[1] *= localScale_.y;
        local[2] *= localScale_.z;
        local[3] = glm::vec4(localPosition_, 1.f);
        // The parent's matrix is refreshed first by the same call, so one read cleans the chain of
        // dirty ancestors up to the first clean one.
        world_ = parent_ ? parent_->localToWorld() * local : local;
        worldDirty_ = false;
    }
    return world_;
}

vec3 Node::position() const {
    return vec3(localToWorld()[3]);
}

// Built from the quaternions, not taken from the matrix, so scale cannot distort it. It is not
// cached and walks up the parents on each call.
quat Node::rotation() const {
    return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

// Multiplies axis by axis and ignores rotation, so it is approximate when a rotated node sits
// under an unevenly scaled parent.
vec3 Node::lossyScale() const {
    return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

// Undoes the parent's whole transform: under an unrotated parent at x = 10 with scale 2, world x =
// 14 becomes local x = 2.
void Node::SetPosition(vec3 p) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void Node::SetRotation(quat q) {
    SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

void Node::SetPositionAndRotation(vec3 p, quat q) {
    // As SetRotation then SetPosition, with the subtree marked moved once, not twice.
    localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    MarkTransformDirty();
}

void Node::LookAt(vec3 worldTarget, vec3 worldUp) {
    vec3 d = worldTarget - position();
    // A target within a millionth of a metre gives no usable direction, so the rotation stays as
    // it is.
    if (glm::dot(d, d) < 1e-12f) return;
    SetRotation(LookRotation(d, worldUp));
}

}  // namespace platform
