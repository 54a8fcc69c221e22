/*
 * Resolves a hit collider to the damageable or the tag behind it, trying the collider's own node
 * first and the node of its attached rigidbody second.
 */
#include "battle/ITakeDamage.h"

#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Node.h"

namespace Quavel {

using namespace platform;

namespace {
Node* BodyNode(const Collider& c) {
    Rigidbody* rb = c.attachedRigidbody();
    return rb ? &rb->node() : nullptr;
}
}  // namespace

ITakeDamage* ITakeDamage::Of(const Collider& c) {
    if (auto* d = c.node().GetComponent<ITakeDamage>()) return d;
    // Skipped when the body sits on the collider's own node, since the line above has already
    // searched that one.
    if (Node* b = BodyNode(c); b && b != &c.node()) return b->GetComponent<ITakeDamage>();
    return nullptr;
}

Node* ITakeDamage::NodeOf(const Collider& c) {
    if (c.node().GetComponent<ITakeDamage>()) return &c.node();
    if (Node* b = BodyNode(c); b && b->GetComponent<ITakeDamage>()) return b;
    return nullptr;
}

bool HasTag(const Collider& c, std::string_view tag) {
    if (c.node().CompareTag(tag)) return true;
    Node* b = BodyNode(c);
    return b && b != &c.node() && b->CompareTag(tag);
}

}  // namespace Quavel
