// ParticleSystem: sparks, smoke, fire and bursts, drawn as camera-facing quads.
//
// Modules as effect artists know them:
//   main               duration, looping, start lifetime / speed / size / rotation
//                      (each a range drawn per particle), start colour, gravity,
//                      simulation space, maximum particles, play on awake, stop action
//   emission           particles per second while playing, and bursts at set times
//   shape              where particles start and which way they fly (point, sphere,
//                      hemisphere, cone along the node's +y... see ParticleShape)
//   colorOverLifetime  a Gradient the start colour is multiplied by over each life
//   sizeOverLifetime   a size multiplier from start to end of each life
// A particle's colour is startColor x colorOverLifetime(age / lifetime).
//
// Simulated in Update on game time (main.useUnscaledTime: real time). The particles'
// own randomness does not draw from the game's random source, so effects never
// change how a seeded game plays. With main.stopAction Destroy the node is destroyed
// once the system has stopped and its last particle has died (one-shot effects).
// Without a texture each particle is a soft round spot.
#pragma once

#include "platform/render/Gradient.h"
#include "platform/render/Renderable.h"
#include "platform/render/Texture.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

struct MinMax {
    float min = 1.f, max = 1.f;
    MinMax() = default;
    MinMax(float v) : min(v), max(v) {}
    MinMax(float lo, float hi) : min(lo), max(hi) {}
};

enum class SimulationSpace { World, Local };
enum class StopAction { None, Disable, Destroy };
enum class ParticleShape {
    Point,       // from the node's position, in random directions
    Sphere,      // from inside a sphere of `radius`, outwards
    Hemisphere,  // as Sphere, upper half (+y)
    Cone,        // from a disc of `radius`, spreading by `angle` degrees around +y
};

class ParticleSystem : public RenderableComponent {
public:
    struct MainModule {
        float duration = 1.f;  // seconds of one cycle (bursts and emission run in it)
        bool loop = true;
        MinMax startLifetime{1.f};
        MinMax startSpeed{2.f};          // metres per second
        MinMax startSize{0.3f};          // metres
        MinMax startRotation{0.f, 0.f};  // degrees
        vec4 startColor{1.f};
        float gravityModifier = 0.f;  // 1: falls at 9.81 m/s^2
        float drag = 0.f;             // fraction of speed lost per second
        SimulationSpace simulationSpace = SimulationSpace::World;
        int maxParticles = 500;
        bool playOnAwake = true;
        bool useUnscaledTime = false;
        StopAction stopAction = StopAction::None;
    };
    struct Burst {
        float time = 0.f;  // seconds into the cycle
        int count = 10;
    };
    struct EmissionModule {
        bool enabled = true;
        float rateOverTime = 10.f;  // particles per second
        std::vector<Burst> bursts;
    };
    struct ShapeModule {
        ParticleShape shape = ParticleShape::Cone;
        float radius = 0.1f;
        float angle = 25.f;
    };
    struct ColorOverLifetimeModule {
        bool enabled = false;
        Gradient color;
    };
    struct SizeOverLifetimeModule {
        bool enabled = false;
        float start = 1.f, end = 0.f;  // multipliers of the start size
    };
    struct Particle {
        vec3 position{0.f};  // world, or local to the node in Local space
        vec3 velocity{0.f};
        float age = 0, lifetime = 1;
        float size = 0.3f;
        float rotation = 0;  // degrees
        vec4 startColor{1.f};
    };

    MainModule main;
    EmissionModule emission;
    ShapeModule shape;
    ColorOverLifetimeModule colorOverLifetime;
    SizeOverLifetimeModule sizeOverLifetime;
    std::shared_ptr<const Texture> texture;
    BlendMode blend = BlendMode::Alpha;

    void Play();
    // Stops emitting; live particles finish their lives unless clear is asked.
    void Stop(bool clear = false);
    void Clear() { particles_.clear(); }
    // Emits count particles now (whether playing or not).
    void Emit(int count);
    // Advances by dt seconds (Update calls it with the frame's time).
    void Simulate(float dt);

    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return playing_ && emitting_; }
    // Playing, or particles still alive.
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    int particleCount() const { return int(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    float time() const { return time_; }  // seconds into the current cycle

    vec4 ParticleColor(const Particle& p) const;
    float ParticleSize(const Particle& p) const;

    void Start() override;
    void Update() override;
    uint32_t VertexCount(const CameraView& view) override;
    void AppendGeometry(const CameraView& view, std::vector<DynamicVertex>& out,
                        DynamicBatch& how) override;

private:
    float Rand01();
    float Range(MinMax r) { return r.min + (r.max - r.min) * Rand01(); }
    void EmitOne();

    std::vector<Particle> particles_;
    bool playing_ = false, emitting_ = false, started_ = false;
    float time_ = 0, emitDebt_ = 0;
    size_t nextBurst_ = 0;
    uint32_t rng_ = 0;
};

}  // namespace platform
