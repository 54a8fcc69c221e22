/*
 * Moves one camera rig between two anchors and runs its short effects. Attaching reparents both
 * the real camera and the base virtual camera, then resets their local poses, so each view is
 * defined relative to its anchor. Shakes and slow motion change a value at once and leave a
 * delayed callback to restore it. Missing parts of the rig are skipped or logged.
 */
#include "flow/Cam.h"

#include "flow/BattleLinks.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/RotationConstraint.h"
#include "platform/render/VirtualCamera.h"
#include "platform/scene/Time.h"

namespace Quavel {

using namespace platform;

// Publishes the rig as CAM and reads its starting values once. CamBase must be assigned before
// this runs, or noiseMainCam is not taken from it.
void Cam::Awake() {
    QVBehaviour::Awake();
    set_cam(this);
    if (qvCamera) _basePos = qvCamera->node().localPosition();
    if (CamBase) noiseMainCam = CamBase->GetNoise();
}

void Cam::AttachToGrid() {
    if (!posCamMerge) {
        Log::Error("Cam", "no grid view anchor");
        return;
    }
    if (qvCamera) {
        // The brain poses the camera at the virtual camera before each drawing; until
        // then (and when nothing is drawn) it sits exactly on the anchor.
        qvCamera->node().SetParent(posCamMerge.get(), false);
        qvCamera->node().SetLocalPosition(vec3(0.f));
        qvCamera->node().SetLocalRotation(quat(1, 0, 0, 0));
    }
    if (CamBase) {
        CamBase->node().SetParent(posCamMerge.get(), false);
        CamBase->node().SetLocalPosition(vec3(0.f));
        CamBase->node().SetLocalEulerAngles(vec3(0.f));
        // Zero leaves the field of view to the real camera, undoing the value that AttachToTank
        // set.
        CamBase->fieldOfView = 0.f;
        CamBase->lensShift = vec2(0.f);
    }
}

void Cam::AttachToTank() {
    // Sources from earlier battles stay; destroyed ones are skipped by the constraint.
    IPlayerLink* player = LinkOf<IPlayerLink>(PLAYER);
    // The player's tank has to be set up before this call: with no turret node yet, the camera
    // still moves to the battle anchor but gains no new source to turn with.
    if (rotConstraint && player && player->TurretNode())
        rotConstraint->AddSource({player->TurretNode(), 1.f});
    if (!posCamFight) {
        Log::Error("Cam", "no battle view anchor");
        return;
    }
    if (qvCamera) {
        qvCamera->node().SetParent(posCamFight.get(), false);
        qvCamera->node().SetLocalPosition(vec3(0.f));
        qvCamera->node().SetLocalRotation(quat(1, 0, 0, 0));
    }
    if (CamBase) {
        CamBase->node().SetParent(posCamFight.get(), false);
        CamBase->node().SetLocalPosition(kFightOffset);
        CamBase->node().SetLocalEulerAngles(kFightEuler);
        CamBase->fieldOfView = fightFieldOfView;
    }
}

void Cam::CamShake(float duration, float amplitude, float frequency) {
    // WinCam switches CamBase off, so shakes during the win view go to the other channel.
    NoiseChannel* channel =
        (CamBase && CamBase->node().activeInHierarchy()) ? noiseMainCam.get() : noiseShootCam.get();
    if (!channel) {
        Log::Warn("Cam", "no noise channel to shake");
        return;
    }
    channel->frequencyGain = frequency;
    channel->amplitudeGain = amplitude;
    // The callback holds a Ref rather than the raw pointer, so a channel destroyed before the
    // shake ends is skipped.
    Ref<NoiseChannel> ref(channel);
    InvokeCallback(duration, [ref] {
        if (!ref) return;
        ref->frequencyGain = 0.f;
        ref->amplitudeGain = 0.f;
    });
}

void Cam::SlowMotion(Node*) {
    Time::SetTimeScale(0.1f);
    // The delay runs in game time, which is itself slowed: 0.1 s at scale 0.1 lasts about 1 s of
    // real time.
    InvokeCallback(0.1f, [] { Time::SetTimeScale(1.f); });
}

void Cam::WinCam(bool win) {
    if (CamBase) CamBase->node().SetActive(!win);
    if (CamWin) CamWin->node().SetActive(win);
}

// Flattening shortens the vector: looking down 36.5 degrees from a level anchor leaves a length of
// about 0.80, so callers needing a unit direction must normalise it.
vec3 Cam::GetCamForward() const {
    if (!qvCamera) return vec3(0.f, 0.f, 1.f);
    vec3 f = qvCamera->node().forward();
    f.y = 0.f;
    return f;
}

vec3 Cam::GetCamRight() const {
    if (!qvCamera) return vec3(1.f, 0.f, 0.f);
    vec3 r = qvCamera->node().right();
    r.y = 0.f;
    return r;
}

}  // namespace Quavel
