// Particle effects as data. An effect file assets/Effects/<Name>.json describes one
// or more particle systems that play together:
//
//   { "systems": [ { "name": "Flash",             // node name (optional)
//       "position": [x, y, z],                   // metres, in the effect's space
//       "rotation": [ex, ey, ez],                // Euler degrees (cones spread along +y)
//       "duration": 0.5, "loop": false,          // one cycle, seconds
//       "lifetime": [min, max], "speed": [min, max], "size": [min, max],
//       "rotationStart": [min, max],             // degrees
//       "color": [r, g, b, a],                   // start colour, 0..1
//       "gravity": 0, "drag": 0,                 // 1: falls at 9.81 m/s^2; speed lost per second
//       "maxParticles": 100, "rate": 0,          // particles per second while playing
//       "bursts": [[time, count], ...],
//       "shape": "point" | "sphere" | "hemisphere" | "cone", "radius": 0.1, "angle": 25,
//       "colorOverLifetime": [[t, [r, g, b, a]], ...],   // multiplies the start colour
//       "sizeOverLifetime": [start, end],
//       "blend": "alpha" | "additive",
//       "local": false,                          // simulate in the effect's own space
//       "unscaledTime": false } ] }
//
// Every field may be left out (the particle system's defaults apply); a field of the
// wrong type is logged with the file and skipped. A played effect cleans itself up:
// its root is destroyed once every system has stopped and its last particle has died
// (looping systems never stop by themselves: their owner destroys them).
#pragma once

#include "platform/json/JsonFwd.h"
#include "platform/scene/Component.h"
#include "platform/scene/Scene.h"

#include <string>
#include <string_view>

namespace platform {

// On an effect's root: destroys it when no particle system under it is alive.
class ParticleEffectRoot : public Component {
public:
    void LateUpdate() override;
};

// The template of "Effects/<name>" (empty, and logged, when missing or without a
// readable system). `name` also names the clones' root node.
Template LoadParticleEffect(std::string_view name);
// From JSON already read; `file` names it in messages.
Template ParticleEffectFromJson(const Json& json, const std::string& name, const std::string& file);

}  // namespace platform
