/*
 * Plays a one-shot burst of particles and draws each as a coloured quad. Read copies effect data
 * into the public fields, and Start spawns the whole burst from count, lifetime, speed and size,
 * so later changes to those four do nothing. Update then ages and moves the particles, while
 * Populate draws those still alive. Dead particles stay in the list and are skipped by comparing
 * age with life.
 */
#include "platform/ui/UIParticles.h"

#include "platform/core/Log.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Time.h"

#include <cmath>

namespace platform::ui {

namespace {
// A single number gives min == max, a fixed value; otherwise the first two array elements are the
// bounds.
UIParticles::Range ReadRange(const Json& j) {
    if (j.is_number()) return {j.get<float>(), j.get<float>()};
    return {j.at(0).get<float>(), j.at(1).get<float>()};
}
vec4 ReadColor(const Json& j) {
    return {j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>(),
            j.size() > 3 ? j.at(3).get<float>() : 1.f};
}
}  // namespace

void UIParticles::Read(const Json& s, const std::string& file) {
    // An absent key keeps the field's current value. Exceptions are caught per key, so one bad
    // entry does not stop the others from being read.
    auto field = [&](const char* key, auto&& read) {
        auto it = s.find(key);
        if (it == s.end()) return;
        try {
            read(*it);
        } catch (const std::exception& e) {
            Log::Warn("Effects", "{}: {} skipped ({})", file, key, e.what());
        }
    };
    field("lifetime", [&](const Json& v) { lifetime = ReadRange(v); });
    field("speed", [&](const Json& v) { speed = ReadRange(v); });
    field("size", [&](const Json& v) { size = ReadRange(v); });
    field("color", [&](const Json& v) { color = ReadColor(v); });
    field("gravity", [&](const Json& v) { gravity = v.get<float>(); });
    field("drag", [&](const Json& v) { drag = v.get<float>(); });
    field("bursts", [&](const Json& v) {
        // Summed in a local, so a malformed burst leaves count untouched. [[0, 8], [0.2, 4]] gives
        // 12, all spawned together because the times are not read.
        int n = 0;
        for (const Json& b : v) n += b.at(1).get<int>();
        count = n;
    });
    field("colorOverLifetime", [&](const Json& v) {
        std::vector<GradientColorKey> colors;
        std::vector<GradientAlphaKey> alphas;
        for (const Json& k : v) {
            const float t = k.at(0).get<float>();
            const vec4 c = ReadColor(k.at(1));
            colors.push_back({c, t});
            alphas.push_back({c.a, t});
        }
        colorOverLifetime.SetKeys(std::move(colors), std::move(alphas));
    });
    field("sizeOverLifetime", [&](const Json& v) {
        sizeStart = v.at(0).get<float>();
        sizeEnd = v.at(1).get<float>();
    });
}

float UIParticles::Rand01() {
    // Seeded on first use from the instance id. The | 1 keeps the state non-zero, since xorshift
    // would return zero forever from zero.
    if (rng_ == 0) rng_ = uint32_t(GetInstanceID()) * 2654435761u | 1u;
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // 24 bits fit a float exactly, so the result stays below 1.
    return float(rng_ >> 8) / float(1u << 24);
}

int UIParticles::aliveCount() const {
    int n = 0;
    for (const auto& p : particles_) n += p.age < p.life;
    return n;
}

void UIParticles::Start() {
    raycastTarget = false;
    particles_.clear();
    for (int i = 0; i < count; ++i) {
        Particle p;
        const float a = Rand01() * 6.2831853f;
        const float v = speed.min + (speed.max - speed.min) * Rand01();
        p.vel = {std::cos(a) * v, std::sin(a) * v};
        // The floor keeps age / life in Populate from dividing by zero.
        p.life = std::max(0.01f, lifetime.min + (lifetime.max - lifetime.min) * Rand01());
        p.size = size.min + (size.max - size.min) * Rand01();
        particles_.push_back(p);
    }
    played_ = true;
}

void UIParticles::Update() {
    const float dt = useScaledTime ? Time::deltaTime() : Time::unscaledDeltaTime();
    for (auto& p : particles_) {
        p.age += dt;
        // Clamped so that a long frame stops a particle instead of reversing it: drag 3 with dt
        // 0.5 would give -0.5.
        p.vel *= std::max(0.f, 1.f - drag * dt);
        p.vel.y -= gravity * dt;
        p.pos += p.vel * dt;
    }
    // The list is also empty before Start; played_ keeps that from counting as a finished burst.
    if (played_ && destroyWhenDone && aliveCount() == 0) scene().Destroy(&node());
}

void UIParticles::Populate(DrawList& out, const DrawContext& ctx) {
    SpritePtr sp = sprite ? sprite : Sprite::Circle();
    const Texture* tex = sp->texture.get();
    const vec4 base = FinalColor(ctx);
    // Same corner order as q below; the two must change together.
    const vec2 uv[4] = {{sp->uv.x, sp->uv.y}, {sp->uv.z, sp->uv.y}, {sp->uv.z, sp->uv.w},
                        {sp->uv.x, sp->uv.w}};
    for (const auto& p : particles_) {
        if (p.age >= p.life) continue;
        const float t = p.age / p.life;
        const vec4 c = base * colorOverLifetime.Evaluate(t);
        if (c.a <= 0.f) continue;
        // Half the edge length: size 20 shrinking from 1 to 0.5 gives 7.5 at half life.
        const float h = p.size * (sizeStart + (sizeEnd - sizeStart) * t) / 2.f;
        const vec2 q[4] = {LocalToScreen(ctx, p.pos + vec2(-h, -h)), LocalToScreen(ctx, p.pos + vec2(h, -h)),
                           LocalToScreen(ctx, p.pos + vec2(h, h)), LocalToScreen(ctx, p.pos + vec2(-h, h))};
        out.Quad(tex, q, uv, c);
    }
}

}  // namespace platform::ui
