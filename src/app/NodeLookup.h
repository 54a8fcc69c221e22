// The bot's view of the scene's controls: nodes found by name once and kept while they
// live (a search of the whole scene by name each frame was a tenth of a headless
// battle's time), their components, and presses of their buttons.
#pragma once

#include "platform/scene/Scene.h"

#include <string>
#include <utility>
#include <vector>

namespace app {

class NodeLookup {
public:
    // The node of that name; null when there is none.
    platform::Node* Named(platform::Scene& scene, const char* name);
    template <class T>
    T* Find(platform::Scene& scene, const char* name) {
        platform::Node* n = Named(scene, name);
        return n ? n->GetComponent<T>() : nullptr;
    }
    // Presses the button of that name as a tap would; false when it is not there, not
    // shown or refuses.
    bool Press(platform::Scene& scene, const char* buttonName);

private:
    std::vector<std::pair<std::string, platform::Ref<platform::Node>>> nodes_;
};

}  // namespace app
