/*
 * Picks one virtual camera per update and writes its pose, field of view and lens shift to the
 * real camera, with optional shake and blending. Virtual cameras and brains register with the
 * scene's RenderSystem when first enabled; UpdateCamera then chooses among the active ones by
 * priority and activation stamp. It poses the chosen node, adds noise to a copy of that pose, and
 * blends from the last output if the choice changed.
 */
#include "platform/render/VirtualCamera.h"

#include "platform/core/Random.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"

#include <cmath>

namespace platform {

namespace {
uint64_t g_stamp = 0;
constexpr float kTau = 6.2831853f;

// A smooth wobble in -1..1: two sines at unrelated rates, so it never looks periodic.
float Wobble(float t, float phaseA, float phaseB) {
    return 0.62f * std::sin(kTau * t + phaseA) + 0.38f * std::sin(kTau * 2.31f * t + phaseB);
}
}  // namespace

void NoiseChannel::Awake() {
    // Fixed phases per channel (not the game's random source: a shake must not change
    // the game's random draws).
    uint32_t h = uint32_t(GetInstanceID()) * 2654435761u;
    // The hash is stirred again for each phase, giving values from 0 to 6.282, just under a full
    // turn.
    for (float& p : phase_) {
        h ^= h >> 13;
        h *= 1274126177u;
        p = float(h % 6283u) / 1000.f;
    }
}

void NoiseChannel::Advance(float dt) {
    // Accumulating scaled steps keeps the wobble continuous when a gain changes; scaling the total
    // time would make it jump.
    time_ += dt * frequencyGain * frequency;
}

vec3 NoiseChannel::PositionOffset() const {
    if (amplitudeGain == 0.f) return vec3(0.f);
    return amplitudeGain * positionAmplitude *
           vec3(Wobble(time_, phase_[0], phase_[1]), Wobble(time_ * 1.07f, phase_[2], phase_[3]),
                Wobble(time_ * 0.93f, phase_[4], phase_[5]));
}

vec3 NoiseChannel::RotationOffset() const {
    if (amplitudeGain == 0.f) return vec3(0.f);
    // Reuses the six phases in other pairs and at other rates, so rotation does not move in step
    // with position.
    return amplitudeGain * rotationAmplitude *
           vec3(Wobble(time_ * 1.13f, phase_[3], phase_[0]),
                Wobble(time_ * 0.89f, phase_[5], phase_[2]),
                Wobble(time_ * 1.01f, phase_[1], phase_[4]));
}

NoiseChannel* VirtualCamera::GetNoise() const {
    return node().GetComponent<NoiseChannel>();
}

void VirtualCamera::OnEnable() {
    // Stamped before the early return, so enabling again also makes this camera the newest among
    // equal priorities.
    stamp_ = ++g_stamp;
    if (registered_) return;
    registered_ = true;
    scene().GetOrAddSystem<RenderSystem>().Register(this);
}

void CameraBrain::OnEnable() {
    if (registered_) return;
    registered_ = true;
    scene().GetOrAddSystem<RenderSystem>().Register(this);
}

void CameraBrain::UpdateCamera(float dt) {
    Camera* cam = node().GetComponent<Camera>();
    if (!cam) return;
    VirtualCamera* best = nullptr;
    for (VirtualCamera* v : scene().GetOrAddSystem<RenderSystem>().ActiveVirtualCameras()) {
        if (!best || v->priority > best->priority ||
            (v->priority == best->priority && v->activationStamp() > best->activationStamp()))
            best = v;
    }
    if (!best) {
        // The real camera keeps its last pose, and with current_ empty the next virtual camera
        // cuts in without a blend.
        current_.reset();
        return;
    }
    Node& vn = best->node();
    // Follow comes first, so that the aim is taken from the new position.
    if (best->follow) vn.SetPosition(best->follow->position() + best->followOffset);
    if (best->lookAt) vn.LookAt(best->lookAt->position());

    vec3 pos = vn.position();
    quat rot = vn.rotation();
    float fov = best->fieldOfView > 0 ? best->fieldOfView : cam->fieldOfView;
    vec2 shift = best->lensShift;
    if (NoiseChannel* noise = best->GetNoise(); noise && noise->isActiveAndEnabled()) {
        noise->Advance(dt);
        // The position offset uses rot before the shake turns it. Neither offset is written back
        // to the node, so shake never builds up.
        pos += rot * noise->PositionOffset();
        rot = rot * Euler(noise->RotationOffset());
    }

    if (current_.get() != best) {
        if (hasOutput_ && current_ && defaultBlend > 0) {
            // Starts from what the camera shows now, so a change in the middle of a blend does not
            // jump.
            fromPos_ = node().position();
            fromRot_ = node().rotation();
            fromFov_ = cam->fieldOfView;
            fromShift_ = cam->lensShift;
            blendTime_ = 0;
            blendDuration_ = defaultBlend;
        } else {
            blendTime_ = blendDuration_ = 0;
        }
        current_ = best;
    }
    if (blendTime_ < blendDuration_) {
        blendTime_ += dt;
        float t = Clamp01(blendTime_ / blendDuration_);
        // Smoothstep: a quarter of the way through, t goes from 0.25 to about 0.156. The target
        // pose is fresh each frame, so the blend tracks a moving camera.
        t = t * t * (3 - 2 * t);
        pos = glm::mix(fromPos_, pos, t);
        rot = glm::slerp(fromRot_, rot, t);
        fov = LerpUnclamped(fromFov_, fov, t);
        shift = glm::mix(fromShift_, shift, t);
    }
    node().SetPositionAndRotation(pos, rot);
    cam->fieldOfView = fov;
    cam->lensShift = shift;
    hasOutput_ = true;
}

}  // namespace platform
