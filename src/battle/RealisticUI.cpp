/*
 * Poses a 3D control deck from input values and plays the reload countdown after a shot. Start
 * records the button's colour, which the press feedback later restores, and enabling or disabling
 * the component shows or hides the deck. VisualCDButton starts the feedback and the countdown
 * together, and the countdown's end makes the fire button interactable again.
 */
#include "battle/RealisticUI.h"

#include "battle/Player.h"
#include "battle/TankController.h"
#include "flow/Game.h"
#include "flow/MenuGame.h"
#include "platform/render/MeshRenderer.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

#include <cmath>

namespace Quavel {

using namespace platform;

namespace {
// NaN or infinite input counts as centred, so it never reaches a node's transform.
float Finite(float v) {
    return std::isfinite(v) ? v : 0.f;
}
}  // namespace

void RealisticUI::Start() {
    if (_buttonShoot) baseColorBt = _buttonShoot->material()->color;
    Node* root = deck ? deck.get() : &node();
    if (root->childCount() > 0) _realPanel = root->GetChild(0);
}

void RealisticUI::OnEnable() {
    if (deck) deck->SetActive(true);
}

void RealisticUI::OnDisable() {
    if (deck) deck->SetActive(false);
}

void RealisticUI::VisualCDButton() {
    FeedBackButtonShoot();
    ui::Image* fill = _cbButton.get();
    // The fire button comes back through the battle controls handed in, or the
    // controller beside this deck when the deck is used on its own.
    auto ready = [this] {
        // Looked up when the reload ends, not when the shot is fired.
        TankController* c = controller.get();
        if (!c) c = GetComponent<TankController>();
        if (c && c->bShoot) c->bShoot->interactable = true;
    };
    float reload = PLAYER ? PLAYER->reloadTimer : 0.f;
    if (!fill) {
        // Without an overlay to animate, a plain delay of the same length still brings the fire
        // button back.
        InvokeCallback(reload, ready);
        return;
    }
    Tweens::Kill(fill);
    fill->fillAmount = 1.f;
    Tween::ImageFill(fill, 0.f, reload).Ease(Ease::Linear).OnComplete(ready);
}

void RealisticUI::FeedBackButtonShoot() {
    if (!_buttonShoot) return;
    _buttonShoot->material()->color = vec4(0, 0, 0, 1);
    InvokeCallback(0.1f, [this] {
        // Restores the colour saved by Start rather than one read at the press, so overlapping
        // presses cannot save black as the base.
        if (_buttonShoot) _buttonShoot->material()->color = baseColorBt;
    });
}

void RealisticUI::MoveGOJoystick(vec2 move) {
    if (!_joystickBall) return;
    // Vertical input tilts about x and horizontal about y: move (0.5, 1) gives (10, -5, 0)
    // degrees.
    _joystickBall->SetLocalEulerAngles(vec3(Clamp(10.f * Finite(move.y), -50.f, 50.f),
                                            Clamp(-10.f * Finite(move.x), -50.f, 50.f), 0.f));
}

void RealisticUI::RotationGOJoystick(float moveRot) {
    if (!_joystickRotate) return;
    _joystickRotate->SetLocalPosition(vec3(Clamp(Finite(moveRot), -0.5f, 0.5f), 0, 0));
}

void RealisticUI::ResetMoveJoystick() {
    if (_joystickBall && _joystickBall->localEulerAngles() != vec3(0))
        _joystickBall->SetLocalEulerAngles(vec3(0));
}

void RealisticUI::ResetRotationJoystick() {
    if (_joystickRotate && _joystickRotate->localPosition() != vec3(0))
        _joystickRotate->SetLocalPosition(vec3(0));
}

}  // namespace Quavel
