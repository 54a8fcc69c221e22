/*
 * Reads a sparkle effect from JSON and plays it as textured squares in the user interface. Read
 * fills the settings one field at a time, and Checked runs the same reader on a throwaway object
 * to strip the fields it refuses. Start turns the settings into the whole set of particles at
 * once, so count, speed, size and lifetime must be set before it runs. Update then ages and moves
 * them, and Populate draws those whose age is still below their life.
 */
#include "platform/ui/UIParticles.h"

#include "platform/core/Log.h"
#include "platform/json/Json.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Time.h"

#include <cmath>
#include <stdexcept>

namespace platform::ui {

namespace {
// The same limits as a 3D effect's: up to an hour, 10,000 sparkles, colours 0 to 1.
constexpr float kBig = 1e4f, kMaxSeconds = 3600.f;
constexpr int kMaxParticles = 10000;
float Num(const Json& j, float lo = -kBig, float hi = kBig) {
    return JsonReader::NumberOf(j, lo, hi);
}
// A single number becomes a range with equal ends: 2 gives {2, 2}, so the random pick in Start
// yields 2 each time.
UIParticles::Range ReadRange(const Json& j, float lo = -kBig, float hi = kBig) {
    if (j.is_number()) {
        const float v = Num(j, lo, hi);
        return {v, v};
    }
    if (!j.is_array() || j.size() != 2) throw std::runtime_error("expected a number or [min, max]");
    return {Num(j[0], lo, hi), Num(j[1], lo, hi)};
}
vec4 ReadColor(const Json& j) {
    if (!j.is_array() || j.size() < 3 || j.size() > 4)
        throw std::runtime_error("expected [r, g, b] or [r, g, b, a]");
    return {Num(j[0], 0, 1), Num(j[1], 0, 1), Num(j[2], 0, 1),
            j.size() > 3 ? Num(j[3], 0, 1) : 1.f};
}
}  // namespace

Json UIParticles::Checked(const Json& s, const std::string& file) {
    if (!s.is_object()) {
        Log::Warn("Effects", "{}: a system that is not an object skipped", file);
        return Json::object();
    }
    UIParticles probe;
    std::vector<std::string> skipped;
    probe.Read(s, file, &skipped);
    Json out = s;
    for (const std::string& key : skipped) out.erase(key);
    return out;
}

void UIParticles::Read(const Json& s, const std::string& file, std::vector<std::string>* skipped) {
    if (!s.is_object()) return;
    // An absent key leaves its member as it was. Catching here, per field, lets the remaining
    // fields still be read after one throws.
    auto field = [&](const char* key, auto&& read) {
        auto it = s.find(key);
        if (it == s.end()) return;
        try {
            read(*it);
        } catch (const std::exception& e) {
            Log::Warn("Effects", "{}: field '{}' skipped ({})", file, key, e.what());
            if (skipped) skipped->push_back(key);
        }
    };
    field("lifetime", [&](const Json& v) { lifetime = ReadRange(v, 0, kMaxSeconds); });
    field("speed", [&](const Json& v) { speed = ReadRange(v); });
    field("size", [&](const Json& v) { size = ReadRange(v); });
    field("color", [&](const Json& v) { color = ReadColor(v); });
    field("gravity", [&](const Json& v) { gravity = Num(v); });
    field("drag", [&](const Json& v) { drag = Num(v, 0, kBig); });
    // Burst times are checked but not kept: [[0, 10], [0.5, 20]] sets count to 30, and Start emits
    // all 30 together.
    field("bursts", [&](const Json& v) {
        if (!v.is_array()) throw std::runtime_error("expected [[time, count], ...]");
        int n = 0;
        for (const Json& b : v) {
            if (!b.is_array() || b.size() != 2) throw std::runtime_error("expected [time, count]");
            Num(b[0], 0, kMaxSeconds);
            n += JsonReader::IntOf(b[1], 0, kMaxParticles);
            if (n > kMaxParticles) throw std::runtime_error("more than 10000 sparkles in all");
        }
        count = n;
    });
    field("colorOverLifetime", [&](const Json& v) {
        std::vector<GradientColorKey> colors;
        std::vector<GradientAlphaKey> alphas;
        if (!v.is_array()) throw std::runtime_error("expected [[t, [r, g, b, a]], ...]");
        for (const Json& k : v) {
            if (!k.is_array() || k.size() != 2)
                throw std::runtime_error("expected [t, [r, g, b, a]]");
            const float t = Num(k[0], 0, 1);
            const vec4 c = ReadColor(k[1]);
            colors.push_back({c, t});
            alphas.push_back({c.a, t});
        }
        colorOverLifetime.SetKeys(std::move(colors), std::move(alphas));
    });
    field("sizeOverLifetime", [&](const Json& v) {
        if (!v.is_array() || v.size() != 2) throw std::runtime_error("expected [start, end]");
        sizeStart = Num(v[0]);
        sizeEnd = Num(v[1]);
    });
}

// Xorshift generator, seeded on first use from the instance ID. The state must not be zero, since
// the shifts would then yield zero for ever; hence the | 1. The top 24 bits fit a float exactly,
// so the result stays below 1.
float UIParticles::Rand01() {
    if (rng_ == 0) rng_ = uint32_t(GetInstanceID()) * 2654435761u | 1u;
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    return float(rng_ >> 8) / float(1u << 24);
}

int UIParticles::aliveCount() const {
    int n = 0;
    for (const auto& p : particles_) n += p.age < p.life;
    return n;
}

void UIParticles::Start() {
    // UISystem::RaycastAll passes over graphics without this flag, so sparkles don't take presses
    // meant for widgets beneath.
    raycastTarget = false;
    particles_.clear();
    for (int i = 0; i < count; ++i) {
        Particle p;
        const float a = Rand01() * 6.2831853f;
        const float v = speed.min + (speed.max - speed.min) * Rand01();
        p.vel = {std::cos(a) * v, std::sin(a) * v};
        // Read accepts a lifetime of 0; the floor keeps life positive, as Populate divides by it.
        p.life = std::max(0.01f, lifetime.min + (lifetime.max - lifetime.min) * Rand01());
        p.size = size.min + (size.max - size.min) * Rand01();
        particles_.push_back(p);
    }
    // Until this is set, Update must not take the still empty list for a finished effect and
    // destroy the node.
    played_ = true;
}

void UIParticles::Update() {
    const float dt = useScaledTime ? Time::deltaTime() : Time::unscaledDeltaTime();
    for (auto& p : particles_) {
        p.age += dt;
        // Clamped so that strong drag stops a particle rather than reversing it: drag 4 with dt
        // 0.5 gives -1, taken as 0.
        p.vel *= std::max(0.f, 1.f - drag * dt);
        p.vel.y -= gravity * dt;
        p.pos += p.vel * dt;
    }
    if (played_ && destroyWhenDone && aliveCount() == 0) scene().Destroy(&node());
}

void UIParticles::Populate(DrawList& out, const DrawContext& ctx) {
    SpritePtr sp = sprite ? sprite : Sprite::Circle();
    const Texture* tex = sp->texture.get();
    const vec4 base = FinalColor(ctx);
    // Same corner order as q below; the two must change together or the picture is twisted.
    const vec2 uv[4] = {
        {sp->uv.x, sp->uv.y}, {sp->uv.z, sp->uv.y}, {sp->uv.z, sp->uv.w}, {sp->uv.x, sp->uv.w}};
    for (const auto& p : particles_) {
        if (p.age >= p.life) continue;
        const float t = p.age / p.life;
        const vec4 c = base * colorOverLifetime.Evaluate(t);
        if (c.a <= 0.f) continue;
        // Half the side: size 20 shrinking from 1 to 0 gives 7.5 at t = 0.25, a square 15 wide.
        const float h = p.size * (sizeStart + (sizeEnd - sizeStart) * t) / 2.f;
        const vec2 q[4] = {
            LocalToScreen(ctx, p.pos + vec2(-h, -h)), LocalToScreen(ctx, p.pos + vec2(h, -h)),
            LocalToScreen(ctx, p.pos + vec2(h, h)), LocalToScreen(ctx, p.pos + vec2(-h, h))};
        out.Quad(tex, q, uv, c);
    }
}

}  // namespace platform::ui
