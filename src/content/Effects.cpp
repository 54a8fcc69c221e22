/*
 * Fills the scene's effects catalogue from the asset folders and hands back the component that
 * holds it. Each JSON file becomes a named template, built here for screen effects and by
 * ParticleEffectFromJson for the rest; rank badges are then added by probing numbered pictures.
 * The checks come last because they look at the finished lists, and they only log, so the caller
 * gets a catalogue even when entries are missing.
 */
#include "content/Effects.h"

#include "flow/VfxManager.h"
#include "platform/core/Log.h"
#include "platform/render/ParticleEffect.h"
#include "platform/resources/Resources.h"
#include "platform/ui/UIParticles.h"
#include "platform/ui/Widgets.h"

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
    // The size stays 130 by 130 unless "cupSize" is an array of exactly two values.
    vec2 cup{130.f, 130.f};
    if (auto it = json.find("sprite"); it != json.end() && it->is_string())
        sprite = ui::Sprite::Load(it->get<std::string>());
    if (auto it = json.find("cupSize"); it != json.end() && it->is_array() && it->size() == 2)
        cup = {(*it)[0].get<float>(), (*it)[1].get<float>()};
    std::vector<Json> systems;
    if (auto it = json.find("systems"); it != json.end() && it->is_array())
        systems.assign(it->begin(), it->end());
    // Everything is captured by value: the builder runs at each instantiation, when this
    // function's locals are gone.
    return Template{name, [sprite, cup, systems, file](Node& root) {
                        root.layer = ui::kUILayer;
                        root.AddComponent<ui::RectTransform>()->Apply(
                            ui::RectDef::At({0.5f, 0.5f}, cup));
                        // Sparkles behind and over the cup: the flash first, then the picture.
                        for (size_t i = 0; i < systems.size(); ++i) {
                            Node* n = ui::CreateUINode(&root, "Burst" + std::to_string(i),
                                                       ui::RectDef::At({0.5f, 0.5f}, {10, 10}));
                            n->AddComponent<ui::UIParticles>()->Read(systems[i], file);
                            if (i == systems.size() - 1 && sprite)
                                n->SetSiblingIndex(0);
                        }
                        if (sprite) {
                            ui::Image* img = ui::CreateImage(
                                &root, "Cup", ui::RectDef::At({0.5f, 0.5f}, cup), sprite);
                            // The picture is decoration and must not take the pointer from
                            // controls beneath it.
                            img->raycastTarget = false;
                            img->preserveAspect = true;
                        }
                    }};
}

}  // namespace

VfxManager* BuildEffects(Scene& scene) {
    Node* node = scene.CreateNode("VfxManager");
    auto* vfx = node->AddComponent<VfxManager>();
    for (const std::string& name : Resources::List("Effects", ".json")) {
        auto json = Resources::LoadJson("Effects/" + name);
        // An unreadable file costs only its own entry; if its name is in kEffectNames, the check
        // below reports it.
        if (!json) continue;
        // A file without "space" reads as an empty string and so becomes a world particle effect.
        Template t = json->value("space", "") == "ui" ? ScreenEffectTemplate(name, *json)
                                                      : ParticleEffectFromJson(*json, name,
                                                                               "Effects/" + name);
        if (t) vfx->prefabs.push_back({name, std::move(t)});
    }
    for (const char* name : kEffectNames) {
        bool found = false;
        for (const auto& d : vfx->prefabs) found = found || d.name == name;
        if (!found) Log::Error("Effects", "no effect '{}' in assets/Effects", name);
    }
    // Numbering must start at 0 and have no gaps, since the first missing picture ends the search:
    // with Rank0, Rank1 and Rank3 present, only two ranks are listed.
    for (int i = 0;; ++i) {
        const std::string path = "Ranks/Rank" + std::to_string(i);
        if (!Resources::Exists("Sprites/" + path + ".png")) break;
        vfx->ranks.push_back({"Rank" + std::to_string(i), nullptr, {}, path});
    }
    if (vfx->ranks.empty()) Log::Error("Effects", "no rank pictures in assets/Sprites/Ranks");
    return vfx;
}

}  // namespace content
