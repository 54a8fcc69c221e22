#include "content/Effects.h"

#include "flow/VfxManager.h"
#include "platform/core/Log.h"
#include "platform/render/ParticleEffect.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Widgets.h"

#include <string>

namespace content {

using namespace platform;
using namespace Quavel;

namespace {

// The trophy of the result screens' rows: a cup picture on the screen canvas.
Template TrophyTemplate() {
    auto sprite = ui::Sprite::Load("Trophy");
    return Template{"Trophy", [sprite](Node& root) {
                        ui::CreateImage(&root, "Cup", ui::RectDef::At({0.5f, 0.5f}, {130, 130}),
                                        sprite);
                    }};
}

}  // namespace

VfxManager* BuildEffects(Scene& scene) {
    Node* node = scene.CreateNode("VfxManager");
    auto* vfx = node->AddComponent<VfxManager>();
    for (const std::string& name : Resources::List("Effects", ".json")) {
        if (Template t = LoadParticleEffect(name)) vfx->prefabs.push_back({name, std::move(t)});
    }
    vfx->prefabs.insert(vfx->prefabs.begin(), {"Trophy", TrophyTemplate()});
    for (const char* name : kEffectNames) {
        bool found = false;
        for (const auto& d : vfx->prefabs) found = found || d.name == name;
        if (!found) Log::Error("Effects", "no effect '{}' in assets/Effects", name);
    }
    for (int i = 0;; ++i) {
        const std::string path = "Ranks/Rank" + std::to_string(i);
        if (!Resources::Exists("Sprites/" + path + ".png")) break;
        vfx->ranks.push_back({"Rank" + std::to_string(i), ui::Sprite::Load(path), {}});
    }
    if (vfx->ranks.empty()) Log::Error("Effects", "no rank pictures in assets/Sprites/Ranks");
    return vfx;
}

}  // namespace content
