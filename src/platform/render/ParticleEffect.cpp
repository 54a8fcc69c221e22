/*
 * Turns an effect's JSON into a Template that builds a root node with one child node per particle
 * system. The JSON is read once into a list of SystemDef, which the template's builder shares and
 * copies from for each clone, so cloning parses nothing. Bad fields are dropped one at a time with
 * a warning, and the effect as a whole fails only when no system object can be found. Once built,
 * ParticleEffectRoot watches the systems and removes the whole effect when none is left running.
 */
#include "platform/render/ParticleEffect.h"

#include "platform/core/Log.h"
#include "platform/json/Json.h"
#include "platform/render/ParticleSystem.h"
#include "platform/resources/Resources.h"
#include "platform/scene/Node.h"

#include <memory>
#include <stdexcept>
#include <vector>

namespace platform {

namespace {

// One system's settings, parsed once; the template copies them into each clone.
struct SystemDef {
    std::string name;
    vec3 position{0.f}, rotation{0.f};
    ParticleSystem::MainModule main;
    ParticleSystem::EmissionModule emission;
    ParticleSystem::ShapeModule shape;
    ParticleSystem::ColorOverLifetimeModule colorOverLifetime;
    ParticleSystem::SizeOverLifetimeModule sizeOverLifetime;
    BlendMode blend = BlendMode::Alpha;
};

// Collects the context for messages and turns an exception from one field into a warning, so the
// rest of the system is still read. `file` is a reference: the string must outlive the reader.
struct Reader {
    const std::string& file;
    std::string where;
    bool ok = true;

    template <class F>
    void Field(const Json& j, const char* key, F&& read) {
        // `j` must be a JSON object; ParticleEffectFromJson checks that before it calls
        // ReadSystem. A missing key is silent and keeps the default.
        auto it = j.find(key);
        if (it == j.end()) return;
        try {
            read(*it);
        } catch (const std::exception& e) {
            Log::Warn("Effects", "{}: {}.{} skipped ({})", file, where, key, e.what());
        }
    }
};

// Limits of an effect's numbers: a position within 100 m of the effect, angles within
// +-3600 degrees, times up to an hour, at most 10,000 particles (a system, or a burst),
// colours 0 to 1, and 1e4 for the other sizes and speeds.
constexpr float kBig = 1e4f, kMaxAngle = 3600.f, kMaxSeconds = 3600.f;
constexpr int kMaxParticles = 10000;

float Num(const Json& j, float lo = -kBig, float hi = kBig) {
    return JsonReader::NumberOf(j, lo, hi);
}
vec3 Vec3(const Json& j, float lo, float hi) {
    if (!j.is_array() || j.size() != 3) throw std::runtime_error("expected [x, y, z]");
    return {Num(j[0], lo, hi), Num(j[1], lo, hi), Num(j[2], lo, hi)};
}
// Three numbers give an opaque colour: [1, 0.5, 0] becomes (1, 0.5, 0, 1).
vec4 Color(const Json& j) {
    if (!j.is_array() || j.size() < 3 || j.size() > 4)
        throw std::runtime_error("expected [r, g, b] or [r, g, b, a]");
    return {Num(j[0], 0, 1), Num(j[1], 0, 1), Num(j[2], 0, 1),
            j.size() > 3 ? Num(j[3], 0, 1) : 1.f};
}
// Accepts a constant or a pair, with the same limits for both ends: 3 gives MinMax(3), and [1, 3]
// gives MinMax(1, 3).
MinMax Range(const Json& j, float lo = -kBig, float hi = kBig) {
    if (j.is_number()) return MinMax(Num(j, lo, hi));
    if (!j.is_array() || j.size() != 2) throw std::runtime_error("expected a number or [min, max]");
    return MinMax(Num(j[0], lo, hi), Num(j[1], lo, hi));
}

// Starts from the modules' own defaults and overwrites only what the JSON holds, so an empty
// object is still a valid system.
SystemDef ReadSystem(const Json& s, Reader& r) {
    SystemDef d;
    r.Field(s, "name", [&](const Json& v) { d.name = v.get<std::string>(); });
    r.Field(s, "position", [&](const Json& v) { d.position = Vec3(v, -100, 100); });
    r.Field(s, "rotation", [&](const Json& v) { d.rotation = Vec3(v, -kMaxAngle, kMaxAngle); });
    r.Field(s, "duration", [&](const Json& v) { d.main.duration = Num(v, 0, kMaxSeconds); });
    r.Field(s, "loop", [&](const Json& v) { d.main.loop = v.get<bool>(); });
    r.Field(s, "lifetime", [&](const Json& v) { d.main.startLifetime = Range(v, 0, kMaxSeconds); });
    r.Field(s, "speed", [&](const Json& v) { d.main.startSpeed = Range(v); });
    r.Field(s, "size", [&](const Json& v) { d.main.startSize = Range(v); });
    r.Field(s, "rotationStart",
            [&](const Json& v) { d.main.startRotation = Range(v, -kMaxAngle, kMaxAngle); });
    r.Field(s, "color", [&](const Json& v) { d.main.startColor = Color(v); });
    r.Field(s, "gravity", [&](const Json& v) { d.main.gravityModifier = Num(v); });
    r.Field(s, "drag", [&](const Json& v) { d.main.drag = Num(v, 0, kBig); });
    r.Field(s, "maxParticles",
            [&](const Json& v) { d.main.maxParticles = JsonReader::IntOf(v, 0, kMaxParticles); });
    // An explicit false selects World; leaving the key out keeps the module's default instead.
    r.Field(s, "local", [&](const Json& v) {
        d.main.simulationSpace = v.get<bool>() ? SimulationSpace::Local : SimulationSpace::World;
    });
    r.Field(s, "unscaledTime", [&](const Json& v) { d.main.useUnscaledTime = v.get<bool>(); });
    r.Field(s, "rate",
            [&](const Json& v) { d.emission.rateOverTime = Num(v, 0, float(kMaxParticles)); });
    // Gathered in a local list and moved over only once every entry has been read. In [[0, 20],
    // [0.5, "x"]] the second entry throws, and the system keeps its default bursts rather than
    // just the first one.
    r.Field(s, "bursts", [&](const Json& v) {
        std::vector<ParticleSystem::Burst> bursts;
        if (!v.is_array()) throw std::runtime_error("expected [[time, count], ...]");
        for (const Json& b : v) {
            if (!b.is_array() || b.size() != 2) throw std::runtime_error("expected [time, count]");
            bursts.push_back(
                {Num(b[0], 0, kMaxSeconds), JsonReader::IntOf(b[1], 0, kMaxParticles)});
        }
        d.emission.bursts = std::move(bursts);
    });
    r.Field(s, "shape", [&](const Json& v) {
        const std::string name = v.get<std::string>();
        if (name == "point")
            d.shape.shape = ParticleShape::Point;
        else if (name == "sphere")
            d.shape.shape = ParticleShape::Sphere;
        else if (name == "hemisphere")
            d.shape.shape = ParticleShape::Hemisphere;
        else if (name == "cone")
            d.shape.shape = ParticleShape::Cone;
        else
            throw std::runtime_error("unknown shape '" + name + "'");
    });
    r.Field(s, "radius", [&](const Json& v) { d.shape.radius = Num(v, 0, kBig); });
    r.Field(s, "angle", [&](const Json& v) { d.shape.angle = Num(v, 0, 180); });
    // The gradient takes colour and alpha as separate key lists, so each entry feeds both at the
    // same time t: [0.5, [1, 0, 0, 0.2]] gives a red key and an alpha key of 0.2, both at 0.5. The
    // module is switched on only after all entries have been read, so one bad key drops the whole
    // gradient.
    r.Field(s, "colorOverLifetime", [&](const Json& v) {
        std::vector<GradientColorKey> colors;
        std::vector<GradientAlphaKey> alphas;
        if (!v.is_array()) throw std::runtime_error("expected [[t, [r, g, b, a]], ...]");
        for (const Json& k : v) {
            if (!k.is_array() || k.size() != 2)
                throw std::runtime_error("expected [t, [r, g, b, a]]");
            const float t = Num(k[0], 0, 1);
            const vec4 c = Color(k[1]);
            colors.push_back({c, t});
            alphas.push_back({c.a, t});
        }
        d.colorOverLifetime.enabled = true;
        d.colorOverLifetime.color.SetKeys(std::move(colors), std::move(alphas));
    });
    r.Field(s, "sizeOverLifetime", [&](const Json& v) {
        d.sizeOverLifetime.enabled = true;
        if (!v.is_array() || v.size() != 2) throw std::runtime_error("expected [start, end]");
        d.sizeOverLifetime.start = Num(v[0]);
        d.sizeOverLifetime.end = Num(v[1]);
    });
    r.Field(s, "blend", [&](const Json& v) {
        const std::string name = v.get<std::string>();
        if (name == "additive")
            d.blend = BlendMode::Additive;
        else if (name == "alpha")
            d.blend = BlendMode::Alpha;
        else
            throw std::runtime_error("unknown blend '" + name + "'");
    });
    // A one-shot system removes its own node; a looping one lives with its owner.
    d.main.stopAction = d.main.loop ? StopAction::None : StopAction::Destroy;
    // The template's builder never starts a system itself, so clones rely on this to begin
    // playing.
    d.main.playOnAwake = true;
    return d;
}

}  // namespace

// A single system that is alive and not already being destroyed keeps the effect. Systems pending
// destruction do not count, so a one-shot that has just removed itself does not hold the root
// back. With no systems left under it, the loop finds nothing and the root goes too.
void ParticleEffectRoot::LateUpdate() {
    for (ParticleSystem* ps : node().GetComponentsInChildren<ParticleSystem>(true)) {
        if (ps->IsAlive() && !ps->IsPendingDestroy()) return;
    }
    scene().Destroy(&node());
}

Template ParticleEffectFromJson(const Json& json, const std::string& name,
                                const std::string& file) {
    // Shared because the builder outlives this call and may run many times; the list is not
    // changed after the loop below.
    auto defs = std::make_shared<std::vector<SystemDef>>();
    auto it = json.find("systems");
    if (it == json.end() || !it->is_array()) {
        Log::Error("Effects", "{}: no \"systems\" list", file);
        return {};
    }
    for (size_t i = 0; i < it->size(); ++i) {
        const Json& s = (*it)[i];
        if (!s.is_object()) {
            Log::Warn("Effects", "{}: systems[{}] is not an object; skipped", file, i);
            continue;
        }
        Reader r{file, "systems[" + std::to_string(i) + "]"};
        defs->push_back(ReadSystem(s, r));
    }
    // Only entries that are not objects are skipped, so a system whose fields were all bad still
    // counts, running on defaults. This triggers for an empty list or one without any object.
    if (defs->empty()) {
        Log::Error("Effects", "{}: no readable particle system", file);
        return {};
    }
    // The root component and all the children are added in the same call, so the systems are in
    // place before the root's LateUpdate first looks for them.
    return Template{name, [defs](Node& root) {
                        root.AddComponent<ParticleEffectRoot>();
                        int index = 0;
                        // The index follows the kept systems, so an unnamed one after a skipped
                        // entry takes the lower number. Modules are copied by value: changing them
                        // on one clone affects neither the template nor other clones.
                        for (const SystemDef& d : *defs) {
                            Node* n = root.scene().CreateNode(
                                d.name.empty() ? "System" + std::to_string(index) : d.name, &root);
                            n->SetLocalPosition(d.position);
                            n->SetLocalEulerAngles(d.rotation);
                            auto* ps = n->AddComponent<ParticleSystem>();
                            ps->main = d.main;
                            ps->emission = d.emission;
                            ps->shape = d.shape;
                            ps->colorOverLifetime = d.colorOverLifetime;
                            ps->sizeOverLifetime = d.sizeOverLifetime;
                            ps->blend = d.blend;
                            ++index;
                        }
                    }};
}

// The path under Effects/ serves for loading and messages, while the template carries the bare
// name: "Explosion" is read from "Effects/Explosion". Failure gives an empty Template, as it does
// in ParticleEffectFromJson.
Template LoadParticleEffect(std::string_view name) {
    const std::string file = "Effects/" + std::string(name);
    auto json = Resources::LoadJson(file);
    if (!json) {
        Log::Error("Effects", "no effect file {}", file);
        return {};
    }
    return ParticleEffectFromJson(*json, std::string(name), file);
}

}  // namespace platform
