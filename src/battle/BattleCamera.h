// BattleCamera: frames the battle so a player reads it at a glance. The rig's pose
// stays what Cam gives it (behind and above the tank, turning with the turret); this
// component chooses only the lens, each frame of a battle:
//   - an off-centre lens shift puts the player's tank in the lower middle of the open
//     part of the screen (between the top band of health bar and ranking, and the
//     sticks), a quarter of the way up from the sticks;
//   - the field of view opens on narrow screens so that at least kMinHorizontalFov
//     degrees show across (a 9:19.5 phone sees as much of the arena sideways as a
//     3:4 window), and opens further, up to kMaxFov, until the nearest enemies in
//     front of the turret lie inside the open area.
// Changes ease in at kEaseRate per second (a battle's first frame snaps). Enemies
// behind the view are left to the edge arrows (BattleMarkers).
#pragma once

#include "foundation/QVBehaviour.h"

#include <vector>

namespace platform {
class Camera;
class VirtualCamera;
namespace ui {
class RectTransform;
}
}  // namespace platform

namespace Quavel {

// Where the open area is, in screen pixels (origin bottom-left): below `top`, above
// `bottom`, full width.
struct OpenArea {
    float bottom = 0.f, top = 0.f;
};

class BattleCamera : public QVBehaviour {
public:
    static constexpr float kMinFov = 50.f;            // vertical, degrees
    static constexpr float kMaxFov = 80.f;            // vertical, degrees
    static constexpr float kMinHorizontalFov = 34.f;  // degrees across the screen
    static constexpr float kTankHeight = 0.25f;       // of the open area, from its bottom
    static constexpr int kFramedEnemies = 2;          // the nearest ones in front
    static constexpr float kEaseRate = 2.5f;          // per second (exponential)

    Ref<platform::VirtualCamera> view;  // the battle's virtual camera (Cam::CamBase)
    Ref<platform::Camera> camera;       // the camera it drives (aspect)
    // The interface's top band (its bottom edge ends it) and what sits low on the
    // screen (the sticks: the highest top edge ends the open area from below).
    Ref<platform::ui::RectTransform> topBand;
    std::vector<Ref<platform::ui::RectTransform>> bottomWidgets;

    // The open area on the current screen (the whole screen without the widgets).
    OpenArea Area() const;
    // The lens for the current battle state: vertical field of view (degrees) and
    // vertical lens shift; what LateUpdate eases toward.
    void Frame(float& fov, float& shiftY) const;
    // Where a world point shows this frame (screen pixels from the bottom-left; z:
    // metres in front of the camera, negative behind it), through the battle view's
    // own pose and lens: what the camera will draw, also before the rig has moved it.
    platform::vec3 ToScreen(platform::vec3 world) const;
    // The lens shift that puts the tank at its height for this field of view.
    float ShiftFor(float fov) const;

    void LateUpdate() override;

private:
    bool _framing = false;  // false until the battle's first framed frame (then it eases)
};

}  // namespace Quavel
