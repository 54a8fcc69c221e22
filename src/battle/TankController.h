// TankController: the battle's twin-stick controls. Each physics step it reads the
// move stick (drives the hull, runs the drive loop, tilts the deck ball) and then the
// turret stick (turns the turret, slides the deck knob); the fire button shoots and
// stays disabled for the reload time. The sticks and the button are the engine's
// widgets, so touch, mouse, keyboard, gamepad and scripts all come through them:
// `moveJoystick`, `rotateJoystick` and `bShoot` are also their node names.
//
// The controller's node is active during the battle and its result screen.
#pragma once

#include "foundation/QVBehaviour.h"

namespace platform::ui {
class Button;
class Joystick;
class Text;
}  // namespace platform::ui

namespace Quavel {

class RealisticUI;

class TankController : public QVBehaviour {
public:
    Ref<platform::ui::Joystick> moveJoystick;    // left stick: hull
    Ref<platform::ui::Joystick> rotateJoystick;  // right stick: turret (x axis only)
    Ref<platform::ui::Button> bShoot;            // fire button
    Ref<RealisticUI> realisticUI;                // the mirrored 3D deck
    Ref<platform::ui::Text> textName;            // the player's name
    bool _moveSound = false;                     // the drive loop is playing
    // Shown while the turret stick is held in a battle: a line from the muzzle along
    // the turret's heading (a node under the player tank).
    Ref<platform::Node> aimLine;

    // A stick counts as deflected when its squared length is at least this.
    static constexpr float kDeflected = 1e-10f;

    // first frame: state-change subscription, fire button, the player's name
    void Start() override;
    void FixedUpdate() override;
    // each frame: the aim line follows the muzzle and the turret's heading
    void LateUpdate() override;
    void OnStateChange(int state);  // Game::States
    void MoveJoystickUIHandler();
    void RotateJoystickUIHandler();
    void OnShoot();

private:
    std::string DriveKey() const;
    bool _subscribed = false;
};

}  // namespace Quavel
