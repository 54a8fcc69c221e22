#include "content/Effects.h"

#include "flow/VfxManager.h"
#include "platform/core/Log.h"
#include "platform/json/Json.h"
#include "platform/render/ParticleEffect.h"
#include "platform/resources/Resources.h"
#include "platform/ui/UIParticles.h"
#include "platform/ui/Widgets.h"

#include <algorithm>
#include <string>

namespace content {

using namespace platform;
using namespace Quavel;

namespace {

// A screen effect ("space": "ui"): its picture ("sprite", "cupSize") stays with the
// row it is put in; each system is a burst of sparkles that removes itself.
Template ScreenEffectTemplate(const std::string& name, const Json& json) {
    const std::string file = "Effects/" + name;
    ui::SpritePtr sprite;
    vec2 cup{130.f, 130.f};
    // The picture is on the reference canvas (1248 x 2688): at most that size.
    JsonReader r(json, file);
    std::string spriteName;
    float size[2] = {cup.x, cup.y};
    if (!r.Optional("sprite", spriteName) ||
        (r.Has("cupSize") && !r.Numbers("cupSize", size, 2, 2, 1.f, 2688.f, true)) ||
        !r.IsArray("systems", false))
        return {};
    if (!spriteName.empty()) sprite = ui::Sprite::Load(spriteName);
    cup = {size[0], size[1]};
    std::vector<Json> systems;
    if (auto it = json.find("systems"); it != json.end())
        for (const Json& sys : *it) systems.push_back(ui::UIParticles::Checked(sys, file));
    return Template{
        name, [sprite, cup, systems, file](Node& root) {
            root.layer = ui::kUILayer;
            root.AddComponent<ui::RectTransform>()->Apply(ui::RectDef::At({0.5f, 0.5f}, cup));
            // Sparkles behind and over the cup: the flash first, then the picture.
            for (size_t i = 0; i < systems.size(); ++i) {
                Node* n = ui::CreateUINode(&root, "Burst" + std::to_string(i),
                                           ui::RectDef::At({0.5f, 0.5f}, {10, 10}));
                n->AddComponent<ui::UIParticles>()->Read(systems[i], file);
                if (i == systems.size() - 1 && sprite) n->SetSiblingIndex(0);
            }
            if (sprite) {
                ui::Image* img =
                    ui::CreateImage(&root, "Cup", ui::RectDef::At({0.5f, 0.5f}, cup), sprite);
                img->raycastTarget = false;
                img->preserveAspect = true;
            }
        }};
}

}  // namespace

Template EffectFromJson(const std::string& name, const Json& json) {
    // One line for a file that is not an effect at all (its name is then not reported
    // missing again).
    JsonReader r(json, "Effects/" + name);
    std::string space;
    if (!r.IsObjectHere() || !r.OneOf("space", space, {"world", "ui"}, false)) return {};
    return space == "ui" ? ScreenEffectTemplate(name, json)
                         : ParticleEffectFromJson(json, name, "Effects/" + name);
}

VfxManager* BuildEffects(Scene& scene) {
    Node* node = scene.CreateNode("VfxManager");
    auto* vfx = node->AddComponent<VfxManager>();
    std::vector<std::string> refused;
    for (const std::string& name : Resources::List("Effects", ".json")) {
        auto json = Resources::LoadJson("Effects/" + name);
        if (!json) continue;
        Template t = EffectFromJson(name, *json);
        if (t) {
            vfx->prefabs.push_back({name, std::move(t)});
        } else {
            refused.push_back(name);  // its own line said why
        }
    }
    for (const char* name : kEffectNames) {
        bool found = std::find(refused.begin(), refused.end(), name) != refused.end();
        for (const auto& d : vfx->prefabs) found = found || d.name == name;
        if (!found) Log::Error("Effects", "no effect '{}' in assets/Effects", name);
    }
    for (int i = 0;; ++i) {
        const std::string path = "Ranks/Rank" + std::to_string(i);
        if (!Resources::Exists("Sprites/" + path + ".png")) break;
        vfx->ranks.push_back({"Rank" + std::to_string(i), nullptr, {}, path});
    }
    if (vfx->ranks.empty()) Log::Error("Effects", "no rank pictures in assets/Sprites/Ranks");
    return vfx;
}

}  // namespace content
