/*
 * Finds nodes by name through a small linear cache and presses buttons found that way.
 */
#include "app/NodeLookup.h"

#include "platform/ui/Button.h"

namespace app {

using namespace platform;

Node* NodeLookup::Named(Scene& scene, const char* name) {
    for (auto& [cachedName, ref] : nodes_) {
        if (cachedName != name) continue;
        // A renamed node counts as stale too, and is searched for again.
        if (Node* n = ref.get(); n && n->name == name) return n;
        ref = scene.Find(name);
        return ref.get();
    }
    Node* n = scene.Find(name);
    // A miss is stored as well; its null entry makes later calls search again.
    nodes_.emplace_back(name, n);
    return n;
}

bool NodeLookup::Press(Scene& scene, const char* name) {
    auto* b = Find<ui::Button>(scene, name);
    if (!b || !b->node().activeInHierarchy()) return false;
    return b->Press();
}

}  // namespace app
