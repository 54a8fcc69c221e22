// The virtual-camera rig: several VirtualCameras placed in the scene, and a
// CameraBrain on the real Camera's node that makes the camera follow the active one.
//
// The active virtual camera is the enabled one on an active node with the highest
// priority (ties: the one enabled last). When it changes, the brain blends the
// camera from where it was to the new one over `defaultBlend` seconds of game time
// (ease in-out; 0 cuts). The brain runs once a frame, just before drawing, after
// every LateUpdate, so the camera shows where the rig was at the end of the frame.
//
// A NoiseChannel on a virtual camera's node shakes it: a smooth random wobble of the
// position (metres) and rotation (degrees) around the virtual camera's own pose,
// scaled by amplitudeGain, running faster with frequencyGain. With amplitudeGain 0
// the camera is exactly at the virtual camera's pose (at rest).
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

#include <cstdint>

namespace platform {

class Node;
class Camera;

class NoiseChannel : public Component {
public:
    float amplitudeGain = 0.f;  // 0: at rest (a fresh channel does not shake)
    float frequencyGain = 1.f;
    // The shake at gain 1: peak offsets in the virtual camera's own axes.
    vec3 positionAmplitude{0.05f, 0.05f, 0.02f};  // metres
    vec3 rotationAmplitude{0.6f, 0.6f, 0.35f};    // degrees about x, y, z
    float frequency = 7.f;                        // wobbles per second at gain 1

    void Advance(float dt);  // the brain steps it with the frame's game time
    // The current offsets (zero when amplitudeGain is 0).
    vec3 PositionOffset() const;
    vec3 RotationOffset() const;

    void Awake() override;

private:
    float time_ = 0;
    float phase_[6] = {};
};

class VirtualCamera : public Component {
public:
    int priority = 10;
    float fieldOfView = 0.f;  // degrees; 0 keeps the camera's own
    vec2 lensShift{0.f};      // the camera's off-centre framing (Camera::lensShift)
    // Optional aim and follow: the virtual camera's node moves to follow's position
    // plus followOffset (world metres) and turns to look at lookAt, each frame.
    Ref<Node> follow;
    vec3 followOffset{0.f};
    Ref<Node> lookAt;

    // The NoiseChannel on this node, or null.
    NoiseChannel* GetNoise() const;
    uint64_t activationStamp() const { return stamp_; }

    void OnEnable() override;

private:
    uint64_t stamp_ = 0;
    bool registered_ = false;
};

class CameraBrain : public Component {
public:
    float defaultBlend = 1.f;  // seconds

    VirtualCamera* ActiveVirtualCamera() const { return current_.get(); }
    bool IsBlending() const { return blendTime_ < blendDuration_; }
    // Moves this node's Camera to the rig's pose; RenderSystem calls it each frame.
    void UpdateCamera(float dt);

    void OnEnable() override;

private:
    Ref<VirtualCamera> current_;
    vec3 fromPos_{0.f};
    quat fromRot_{1, 0, 0, 0};
    float fromFov_ = 60.f;
    vec2 fromShift_{0.f};
    float blendTime_ = 0, blendDuration_ = 0;
    bool hasOutput_ = false;
    bool registered_ = false;
};

}  // namespace platform
