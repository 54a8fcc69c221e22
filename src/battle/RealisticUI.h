// RealisticUI: the 3D control deck that mirrors the battle inputs: a stick ball that
// tilts with the move input (at most 10 degrees per axis for a full stick), a slider
// knob that slides sideways with the turret input (at most 0.5 units), and a 3D fire
// button that goes black for 0.1 s when pressed while a fill overlay counts the
// reload down from full to empty.
#pragma once

#include "foundation/QVBehaviour.h"

namespace platform {
class MeshRenderer;
namespace ui {
class Image;
}
}  // namespace platform

namespace Quavel {

class TankController;

class RealisticUI : public QVBehaviour {
public:
    Ref<platform::Node> _joystickBall;         // tilted by the move input
    Ref<platform::Node> _joystickRotate;       // slid by the turret input
    Ref<platform::MeshRenderer> _buttonShoot;  // the 3D fire button (one material)
    Ref<platform::ui::Image> _cbButton;        // reload overlay: 1 after a shot, to 0
    platform::vec4 baseColorBt{1.f};           // the button's colour, taken on the first frame
    platform::vec4 baseColorBtIn{1.f};         // scene value; no operation uses it
    Ref<platform::Node> _realPanel;            // first child of the deck's node
    // The 3D deck's root when it lives apart from this node (under the camera): shown
    // and hidden with the controls.
    Ref<platform::Node> deck;
    // The battle controls whose fire button comes back when the reload ends (content/
    // wires it; none: the controller beside this deck).
    Ref<TankController> controller;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    // After a shot: button feedback, then the overlay empties over PLAYER.reloadTimer
    // and the fire button is ready again.
    void VisualCDButton();
    void FeedBackButtonShoot();
    void MoveGOJoystick(platform::vec2 move);
    void RotationGOJoystick(float moveRot);
    void ResetMoveJoystick();
    void ResetRotationJoystick();
};

}  // namespace Quavel
