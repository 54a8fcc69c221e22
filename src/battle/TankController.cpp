/*
 * Turns two sticks and a fire button into commands for the player tank and mirrors them on the 3D
 * deck. FixedUpdate polls the sticks, clicks and state changes arrive through callbacks registered
 * in Start, and LateUpdate places the aim line that the turret handler switches on. `_moveSound`
 * carries the drive loop's state between steps, so the move handler starts or pauses it only on a
 * change.
 */
#include "battle/TankController.h"

#include "battle/BattleSounds.h"
#include "battle/Player.h"
#include "battle/RealisticUI.h"
#include "flow/Game.h"
#include "foundation/DataManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Text.h"
#include "services/SoundManager.h"

#include <cmath>

namespace Quavel {

using namespace platform;

namespace {
// Compares squared lengths, so no root is needed: (0.00002, 0) gives 4e-10 and counts, (0.000005,
// 0) gives 2.5e-11 and does not. A missing stick or a non-finite direction counts as released.
bool Deflected(const ui::Joystick* j) {
    if (!j) return false;
    vec2 d = j->Direction();
    float l2 = d.x * d.x + d.y * d.y;
    return std::isfinite(l2) ? l2 >= TankController::kDeflected : false;
}
}  // namespace

void TankController::Start() {
    if (GAME && !_subscribed) {
        _subscribed = true;
        GAME->onStateChange.Subscribe(*this, [this](Game::States s) { OnStateChange(int(s)); });
    }
    if (bShoot) bShoot->onClick.Subscribe(*this, [this] { OnShoot(); });
    if (textName) textName->text = DATAMANAGER ? DATAMANAGER->GetPlayerName() : "";
}

void TankController::OnShoot() {
    if (PLAYER) PLAYER->Shoot();
    if (bShoot) bShoot->interactable = false;
    if (realisticUI) realisticUI->VisualCDButton();
}

void TankController::FixedUpdate() {
    MoveJoystickUIHandler();
    RotateJoystickUIHandler();
}

std::string TankController::DriveKey() const {
    return PLAYER ? PLAYER->SoundKey() : "";
}

void TankController::MoveJoystickUIHandler() {
    const bool loops = !BattleSounds::LoopsOff();
    if (Deflected(moveJoystick.get()) && Game::IsPlaying()) {
        // The flag is set even without a sound manager, so the start is not tried again on each
        // step.
        if (loops && !_moveSound) {
            if (auto* sm = BattleSounds::Manager())
                sm->PlayEffect("Drive",
                               {.volume = 0.5f, .pitch = 0.5f, .loop = true, .key = DriveKey()});
            _moveSound = true;
        }
        vec2 d = moveJoystick->Direction();
        if (PLAYER) PLAYER->InputJoystickMove(d);
        if (realisticUI) realisticUI->MoveGOJoystick(d);
        return;
    }
    if (loops && _moveSound) {
        if (auto* sm = BattleSounds::Manager()) sm->PauseEffect("Drive" + DriveKey());
        _moveSound = false;
    }
    if (realisticUI) realisticUI->ResetMoveJoystick();
}

void TankController::LateUpdate() {
    if (!aimLine || !aimLine->activeSelf() || !PLAYER) return;
    Player* p = PLAYER.get();
    const Node* muzzle = p->bulletSpawn ? p->bulletSpawn.get() : p->_topTank.get();
    if (!muzzle) return;
    aimLine->SetPosition(muzzle->position());
    aimLine->SetEulerAngles({0.f, p->absoluteAngle.y, 0.f});
}

void TankController::RotateJoystickUIHandler() {
    const bool aiming = Deflected(rotateJoystick.get()) && Game::IsPlaying();
    if (aimLine && aimLine->activeSelf() != aiming) aimLine->SetActive(aiming);
    if (aiming) {
        // Deflection is judged on both axes but only x turns the turret: a stick pushed to (0, 1)
        // still aims, passing 0 instead of calling ResetDamp.
        float x = rotateJoystick->Direction().x;
        if (PLAYER) PLAYER->InputJoystickRotate(x);
        if (realisticUI) realisticUI->RotationGOJoystick(x);
        return;
    }
    if (PLAYER) PLAYER->ResetDamp();
    if (realisticUI) realisticUI->ResetRotationJoystick();
}

void TankController::OnStateChange(int state) {
    if (Game::States(state) == Game::States::Playing) return;
    if (moveJoystick) moveJoystick->ResetJoystick();
    if (rotateJoystick) rotateJoystick->ResetJoystick();
    if (realisticUI) realisticUI->ResetMoveJoystick();
    // Pauses whatever `_moveSound` says and leaves the flag alone; MoveJoystickUIHandler clears it
    // on a later step.
    if (auto* sm = BattleSounds::Manager()) sm->PauseEffect("Drive" + DriveKey());
}

}  // namespace Quavel
