/*
 * Simulates and draws particles on the CPU. Play resets the cycle clock, the burst index and the
 * emission debt; Update then feeds frame time to Simulate, which ages and moves the live
 * particles, emits new ones through Emit and EmitOne, and finally applies the stop action. Drawing
 * takes two steps that must agree: VertexCount says how many vertices the live particles need, and
 * AppendGeometry later writes exactly those. Both read particles_, which has no lasting order
 * because a dead particle's slot is refilled from the end.
 */
#include "platform/render/ParticleSystem.h"

#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Time.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
constexpr float kPi = 3.14159265358979f;

// The largest axis by absolute value, so a mirrored or unevenly scaled node still gives one
// positive factor: scale (-3, 1, 2) gives 3.
float MaxScale(const Node& n) {
    vec3 s = glm::abs(n.lossyScale());
    return std::max({s.x, s.y, s.z});
}
}  // namespace

// An xorshift generator private to this system. Zero would map to itself for ever, so it marks
// "not seeded yet" and the seed has its lowest bit set. The top 24 bits fit a float exactly, which
// keeps the result in [0, 1).
float ParticleSystem::Rand01() {
    if (rng_ == 0) rng_ = uint32_t(GetInstanceID()) * 2654435761u | 1u;
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    return float(rng_ >> 8) / float(1u << 24);
}

// Restarts the cycle but keeps live particles. Simulate walks the bursts with a single forward
// index, so they must be in time order; one added out of order after Play fires late.
void ParticleSystem::Play() {
    playing_ = emitting_ = true;
    started_ = true;
    time_ = 0;
    emitDebt_ = 0;
    nextBurst_ = 0;
    std::stable_sort(emission.bursts.begin(), emission.bursts.end(),
                     [](const Burst& a, const Burst& b) { return a.time < b.time; });
}

void ParticleSystem::Stop(bool clear) {
    playing_ = emitting_ = false;
    if (clear) particles_.clear();
}

void ParticleSystem::Start() {
    if (main.playOnAwake && !started_) Play();
}

void ParticleSystem::Update() {
    Simulate(main.useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count && int(particles_.size()) < main.maxParticles; ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
    if (int(particles_.size()) >= main.maxParticles) return;
    // A random direction, uniform over the sphere.
    float z = Rand01() * 2 - 1, a = Rand01() * 2 * kPi, rxy = std::sqrt(std::max(0.f, 1 - z * z));
    vec3 dir{rxy * std::cos(a), z, rxy * std::sin(a)};
    vec3 pos{0.f};
    switch (shape.shape) {
        case ParticleShape::Point:
            break;
        case ParticleShape::Hemisphere:
            dir.y = std::fabs(dir.y);
            [[fallthrough]];
        case ParticleShape::Sphere:
            // The cube root spreads particles evenly through the volume; a plain random factor
            // would crowd the centre. A draw of 0.125 lands at half the radius.
            pos = dir * shape.radius * std::cbrt(Rand01());
            break;
        case ParticleShape::Cone: {
            float f = std::sqrt(Rand01()), theta = Rand01() * 2 * kPi;
            vec3 radial{std::cos(theta), 0, std::sin(theta)};
            pos = radial * (shape.radius * f);
            // The tilt grows with the distance from the axis: the rim (f = 1) leans by the full
            // angle, the centre flies straight up. With no radius every particle starts at the
            // centre, so a fresh random number picks the tilt instead.
            float tilt =
                glm::radians(Clamp(shape.angle, 0.f, 90.f)) * (shape.radius > 0 ? f : Rand01());
            dir = radial * std::sin(tilt) + vec3(0, std::cos(tilt), 0);
            break;
        }
    }
    Particle p;
    const float scale = MaxScale(node());
    float speed = Range(main.startSpeed);
    // World particles take the node's transform once, here, and no longer follow it. Local ones
    // are transformed at drawing, but their size is not, so the size takes the scale in both
    // cases.
    if (main.simulationSpace == SimulationSpace::World) {
        p.position = node().TransformPoint(pos);
        p.velocity = node().rotation() * dir * (speed * scale);
    } else {
        p.position = pos;
        p.velocity = dir * speed;
    }
    p.lifetime = std::max(0.001f, Range(main.startLifetime));
    p.size = Range(main.startSize) * scale;
    p.rotation = Range(main.startRotation);
    p.startColor = main.startColor;
    particles_.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0) return;
    const vec3 gravity{0, -9.81f * main.gravityModifier, 0};
    // Clamped so that a strong drag on a long frame stops a particle rather than reversing it:
    // drag 4 with dt 0.5 would give -1.
    const float keep = std::max(0.f, 1.f - main.drag * dt);
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last particle moves into the freed slot, so i stays put and that one is
            // processed next.
            particles_[i] = particles_.back();
            particles_.pop_back();
            continue;
        }
        p.velocity = (p.velocity + gravity * dt) * keep;
        p.position += p.velocity * dt;
        ++i;
    }

    if (playing_ && emitting_ && emission.enabled) {
        // A frame that crosses the cycle's end is split there, so no burst of the next cycle is
        // missed. With duration 1, time_ 0.9 and dt 0.3, the steps are 0.1 and then 0.2.
        float remaining = dt;
        while (remaining > 0 && emitting_) {
            const float duration = std::max(0.001f, main.duration);
            float step = std::min(remaining, duration - time_);
            time_ += step;
            remaining -= step;
            while (nextBurst_ < emission.bursts.size() && emission.bursts[nextBurst_].time <= time_)
                Emit(emission.bursts[nextBurst_++].count);
            // The fraction carries over, so low rates work at any frame rate: 10 per second at
            // 0.016 s adds 0.16 a step, and the seventh step reaches 1.12, emits one and keeps
            // 0.12.
            emitDebt_ += emission.rateOverTime * step;
            int n = int(emitDebt_);
            emitDebt_ -= float(n);
            Emit(n);
            if (time_ >= duration) {
                if (main.loop) {
                    time_ = 0;
                    nextBurst_ = 0;
                } else {
                    playing_ = emitting_ = false;
                }
            }
        }
    } else if (playing_ && !emission.enabled && !main.loop) {
        time_ += dt;
        if (time_ >= main.duration) playing_ = emitting_ = false;
    }

    // Clearing started_ makes the stop action run once per Play, and only after the last particle
    // is gone.
    if (started_ && !IsAlive()) {
        if (main.stopAction == StopAction::Destroy) {
            scene().Destroy(&node());
        } else if (main.stopAction == StopAction::Disable) {
            node().SetActive(false);
        }
        started_ = false;
    }
}

vec4 ParticleSystem::ParticleColor(const Particle& p) const {
    vec4 c = p.startColor;
    if (colorOverLifetime.enabled) c *= colorOverLifetime.color.Evaluate(p.age / p.lifetime);
    return c;
}

float ParticleSystem::ParticleSize(const Particle& p) const {
    if (!sizeOverLifetime.enabled) return p.size;
    return p.size * LerpUnclamped(sizeOverLifetime.start, sizeOverLifetime.end, p.age / p.lifetime);
}

// Must skip the same particles as AppendGeometry, since the renderer lays out its vertex ranges
// from this count.
uint32_t ParticleSystem::VertexCount(const CameraView&) {
    uint32_t n = 0;
    for (const Particle& p : particles_) n += ParticleSize(p) * 0.5f > 0 ? 6 : 0;
    return n;
}

void ParticleSystem::AppendGeometry(const CameraView& view, std::vector<DynamicVertex>& out,
                                    DynamicBatch& how) {
    how.texture = texture.get();
    how.shape = texture ? DynamicShape::Textured : DynamicShape::SoftDisc;
    how.blend = blend;
    const bool local = main.simulationSpace == SimulationSpace::Local;
    out.reserve(out.size() + particles_.size() * 6);
    for (const Particle& p : particles_) {
        vec3 c = local ? node().TransformPoint(p.position) : p.position;
        float h = ParticleSize(p) * 0.5f;
        if (h <= 0) continue;
        vec4 col = ParticleColor(p);
        vec3 r = view.right, u = view.up;
        if (p.rotation != 0) {
            // Turns the quad's axes within the camera plane: at 90 degrees, right becomes up and
            // up becomes left.
            float a = glm::radians(p.rotation), cs = std::cos(a), sn = std::sin(a);
            r = view.right * cs + view.up * sn;
            u = view.up * cs - view.right * sn;
        }
        r *= h;
        u *= h;
        DynamicVertex v0{c - r - u, {0, 0}, col}, v1{c + r - u, {1, 0}, col},
            v2{c + r + u, {1, 1}, col}, v3{c - r + u, {0, 1}, col};
        out.insert(out.end(), {v0, v1, v2, v0, v2, v3});
    }
}

}  // namespace platform
