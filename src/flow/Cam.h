// Cam: the camera rig, registry entry CAM. One camera serves both halves of the game:
// on the home screen it hangs at the grid view anchor (posCamMerge) above the grid and
// forge; in battle it hangs at the battle anchor (posCamFight, which turns with the
// player's turret through rotConstraint) behind and above the tank.
//
// The real camera (qvCamera) follows the rig's active virtual camera (CamBase on the
// grid and in battle, CamWin for the win view) through the CameraBrain on its node.
// Shakes go through the virtual camera's noise channel: CamShake sets its gains and a
// delayed callback (game time) zeroes them after the duration — a newer shake
// overrides a running one at once, and the older shake's timer still zeroes the gains
// when it expires. SlowMotion sets the time scale to 0.1 for 0.1 s of game time.
#pragma once

#include "foundation/QVBehaviour.h"
#include "platform/core/Math.h"

namespace platform {
class Camera;
class VirtualCamera;
class NoiseChannel;
class RotationConstraint;
}  // namespace platform

namespace Quavel {

class Cam : public QVBehaviour {
public:
    // The battle view: CamBase's pose under posCamFight (metres; Euler degrees x, y, z).
    static constexpr platform::vec3 kFightOffset{1.14f, 17.6f, -22.75f};
    static constexpr platform::vec3 kFightEuler{36.5f, -1.2f, 0.f};

    Ref<platform::Node> posCamMerge;  // anchor above the grid and forge
    Ref<platform::Node> posCamFight;  // anchor in battle
    Ref<platform::Camera> qvCamera;   // the main rendering camera
    Ref<platform::Camera> UICamera;   // the overlays' camera (none: the canvases draw on top)
    platform::vec3 _basePos{0.f};     // qvCamera's local position at creation
    Ref<platform::RotationConstraint> rotConstraint;  // on posCamFight: copies the turret
    Ref<platform::VirtualCamera> CamBase;             // grid and battle
    Ref<platform::VirtualCamera> cutsceneVCam;
    Ref<platform::VirtualCamera> CamWin;
    Ref<platform::Node> posRank;                // where the menus show the rank picture
    Ref<platform::NoiseChannel> noiseMainCam;   // CamBase's noise (taken at creation)
    Ref<platform::NoiseChannel> noiseShootCam;  // used while CamBase is inactive
    // Vertical field of view of the battle view, degrees (the grid view keeps the
    // camera's own, which the home layout fits to the screen).
    float fightFieldOfView = 50.f;

    void Awake() override;

    void AttachToGrid();
    void AttachToTank();

    // Shakes for `duration` seconds of game time at these noise gains.
    void CamShake(float duration, float amplitude, float frequency);
    void CamShakeMicro() { CamShake(0.1f, 1.f, 1.f); }
    void CamShakeMini() { CamShake(0.1f, 1.f, 1.f); }
    void CamShakeLight() { CamShake(0.2f, 2.f, 2.f); }
    void CamShakeStrong() { CamShake(0.25f, 5.f, 5.f); }
    void CamShakeHeavy() { CamShake(0.5f, 1.f, 1.f); }

    // Time scale 0.1, back to 1 after 0.1 s of game time; `t` is not used.
    void SlowMotion(platform::Node* t = nullptr);
    // true: the win view (CamWin active, CamBase off); false: the reverse.
    void WinCam(bool win);

    // The camera's forward / right with y set to 0 (not renormalised).
    platform::vec3 GetCamForward() const;
    platform::vec3 GetCamRight() const;
};

}  // namespace Quavel
