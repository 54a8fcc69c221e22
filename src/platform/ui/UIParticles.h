// UIParticles: a burst of small sprites on a screen canvas — sparkles round a trophy,
// confetti over a button. Particles start at the node's pivot, fly out in random
// directions in the canvas plane and fade by `colorOverLifetime`. Sizes and speeds are
// canvas units (of the 1248 × 2688 reference canvas). The burst plays once when the
// node wakes; with destroyWhenDone its node is destroyed once the last particle dies.
// Runs on real time unless useScaledTime (menus keep animating under a paused game).
// Its randomness is its own, so effects never change how a seeded game plays.
//
// From data: the same fields as a 3D effect's system (platform/render/ParticleEffect.h)
// read in canvas units: "lifetime", "speed", "size", "color", "gravity" (units per
// second squared, downwards), "drag", "bursts" ([[0, count]]: the counts are added),
// "colorOverLifetime", "sizeOverLifetime".
#pragma once

#include "platform/json/JsonFwd.h"
#include "platform/render/Gradient.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Sprite.h"

#include <string>
#include <vector>

namespace platform::ui {

class UIParticles : public Graphic {
public:
    struct Range {
        float min = 0.f, max = 0.f;
    };
    int count = 12;
    Range lifetime{0.4f, 0.7f};  // seconds
    Range speed{150.f, 320.f};   // canvas units per second
    Range size{14.f, 26.f};      // canvas units
    float gravity = 0.f;         // canvas units per second squared, downwards
    float drag = 0.f;            // share of speed lost per second
    Gradient colorOverLifetime;  // multiplies `color`
    float sizeStart = 1.f, sizeEnd = 1.f;
    SpritePtr sprite;  // null: a soft round spot
    bool useScaledTime = false;
    bool destroyWhenDone = true;

    // Reads the fields above from one system of an effect file; `file` names it in
    // messages (a wrong field is logged and skipped).
    // `skipped`, when given, gets the keys of the fields that did not read.
    void Read(const Json& system, const std::string& file,
              std::vector<std::string>* skipped = nullptr);
    // A system's settings with the fields that do not read left out, one line each:
    // checked once when the effect is loaded, so that its clones read quietly.
    static Json Checked(const Json& system, const std::string& file);
    int aliveCount() const;

    void Start() override;
    void Update() override;
    void Populate(DrawList& out, const DrawContext& ctx) override;

private:
    struct Particle {
        vec2 pos{0.f}, vel{0.f};
        float age = 0.f, life = 1.f, size = 10.f;
    };
    float Rand01();
    std::vector<Particle> particles_;
    uint32_t rng_ = 0;
    bool played_ = false;
};

}  // namespace platform::ui
