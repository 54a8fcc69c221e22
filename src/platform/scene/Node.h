// Node: a scene object with a name, tag, layer, active flag, parent and ordered
// children, a local transform and its components.
//
// Transform conventions: positions in metres, rotations as quaternions, Euler angles
// in degrees (see core/Math.h). World transforms are cached and recomputed lazily.
// A node is active in the hierarchy only when it and all its parents are active.
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Scene;

class Node : public Object {
public:
    ~Node() override;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;  // 0..31; 5 is the user-interface layer

    Scene& scene() const { return *scene_; }
    bool CompareTag(std::string_view t) const { return tag == t; }

    // --- activation ---
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    // --- hierarchy ---
    Node* parent() const { return parent_; }
    int childCount() const { return int(children_.size()); }
    Node* GetChild(int i) const { return children_.at(size_t(i)).get(); }
    const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
    // Moves this node under `parent` (nullptr: scene root). With worldPositionStays the
    // world transform is kept, otherwise the local transform is.
    void SetParent(Node* parent, bool worldPositionStays = true);
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    // Child by name, or a path "A/B/C" of child names; nullptr when missing.
    Node* Find(std::string_view path) const;
    // First node of that name in this subtree (depth first, this node included).
    Node* FindDeep(std::string_view name);
    bool IsChildOf(const Node* ancestor) const;
    std::string Path() const;  // "Root/Child/Leaf"

    // --- transform ---
    vec3 localPosition() const { return localPosition_; }
    quat localRotation() const { return localRotation_; }
    vec3 localScale() const { return localScale_; }
    vec3 localEulerAngles() const { return ToEuler(localRotation_); }
    void SetLocalPosition(vec3 p);
    void SetLocalRotation(quat q);
    void SetLocalEulerAngles(vec3 deg) { SetLocalRotation(Euler(deg)); }
    void SetLocalScale(vec3 s);

    vec3 position() const;
    quat rotation() const;
    vec3 eulerAngles() const { return ToEuler(rotation()); }
    vec3 lossyScale() const;
    void SetPosition(vec3 p);
    void SetRotation(quat q);
    void SetEulerAngles(vec3 deg) { SetRotation(Euler(deg)); }
    void SetPositionAndRotation(vec3 p, quat q);

    vec3 forward() const { return rotation() * kForward; }
    vec3 right() const { return rotation() * kRight; }
    vec3 up() const { return rotation() * kUp; }
    void LookAt(vec3 worldTarget, vec3 worldUp = kUp);
    void Translate(vec3 delta) { SetPosition(position() + delta); }
    void Rotate(vec3 eulerDeg) { SetLocalRotation(localRotation_ * Euler(eulerDeg)); }

    const glm::mat4& localToWorld() const;
    glm::mat4 worldToLocal() const { return glm::inverse(localToWorld()); }
    vec3 TransformPoint(vec3 p) const { return vec3(localToWorld() * vec4(p, 1)); }
    vec3 InverseTransformPoint(vec3 p) const { return vec3(worldToLocal() * vec4(p, 1)); }
    vec3 TransformDirection(vec3 d) const { return rotation() * d; }
    vec3 InverseTransformDirection(vec3 d) const { return glm::inverse(rotation()) * d; }
    // Bumps whenever this node's world transform may have changed (systems use it to
    // notice moves without a callback per node).
    uint32_t transformVersion() const { return transformVersion_; }

    // --- components ---
    template <class T, class... A>
    T* AddComponent(A&&... args);
    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class Scene;
    explicit Node(Scene& scene, std::string name);
    Component* AttachComponent(std::unique_ptr<Component> c, unsigned char hooks);
    void MarkTransformDirty();
    void RefreshActive(bool parentActive);
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const;

    Scene* scene_;
    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool inScene_ = false;  // attached under the scene root (not a template under build)

    vec3 localPosition_{0.f};
    quat localRotation_{1, 0, 0, 0};
    vec3 localScale_{1.f};
    mutable glm::mat4 world_{1.f};
    mutable bool worldDirty_ = true;
    uint32_t transformVersion_ = 0;
};

// ---- templates ----

template <class T, class... A>
T* Node::AddComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    return static_cast<T*>(
        AttachComponent(std::make_unique<T>(std::forward<A>(args)...), OverriddenHooks<T>()));
}

template <class T>
T* Node::GetComponent() const {
    for (auto& c : components_) {
        if (c->IsPendingDestroy()) continue;
        if (auto* t = ComponentCast<T>(c.get())) return t;
    }
    return nullptr;
}

template <class T>
T* Node::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto& ch : children_) {
        if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

template <class T>
T* Node::GetComponentInParent() const {
    for (const Node* n = this; n; n = n->parent_) {
        if (auto* t = n->GetComponent<T>()) return t;
    }
    return nullptr;
}

template <class T>
void Node::CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto& c : components_) {
        if (c->IsPendingDestroy()) continue;
        if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
    }
    for (auto& ch : children_) ch->CollectInChildren(out, includeInactive);
}

template <class T>
std::vector<T*> Node::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive);
    return out;
}

template <class T>
T* Component::GetComponent() const {
    return node_->GetComponent<T>();
}

}  // namespace platform
