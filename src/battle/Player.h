// Player: the player's tank in the arena, registry entry PLAYER. It lives for the
// whole run on a node tagged "Tank" with a physics body; each battle the forge's
// display tank is assembled under it (Tank::BuildTank), its summed stats are copied
// in (ApplyStats), and SetUpTank places it on a random spawn point of the map.
//
// Driving is set, not integrated: each physics step with the move stick deflected
// the hull's velocity is set to direction × moveSpeed × step length (keeping the
// vertical velocity) and the hull turns toward the direction at rotationSpeed
// degrees per second; the body's drag and friction stop it when the stick is let go.
// The turret keeps a world heading (absoluteAngle) that only the turret stick
// changes, by a ramp that reaches topTankrotationSpeed degrees per step after 2 s.
#pragma once

#include "battle/ITakeDamage.h"
#include "flow/BattleLinks.h"
#include "foundation/QVBehaviour.h"

namespace platform {
class Rigidbody;
}

namespace Quavel {

class Tank;

class Player : public QVBehaviour, public ITakeDamage, public IPlayerLink {
public:
    float maxHealth = 10;  // replaced by the tank's summed hp
    float currentHealth = 0;
    float damageBullet = 0;          // given to each shot
    float moveSpeed = 0;             // hull speed factor (× step length = m/s)
    float rotationSpeed = 180;       // hull turning, degrees per second (scene value)
    float topTankrotationSpeed = 0;  // turret turning, degrees per physics step at full ramp
    float reloadTimer = 0;           // fire-button cooldown, seconds
    float forceBullet = 50;          // impulse of each shot; set to 50 on the first frame

    Ref<platform::Rigidbody> _rbCharacter;  // own body, taken on the first frame
    platform::vec2 _inputDirection{0.f};    // last move input, each axis in [-1, 1]
    platform::vec3 absoluteAngle{0.f};      // turret world angles (degrees); input moves y
    Ref<platform::Node> _topTank;           // head node of the current tank
    Ref<platform::Node> _botTank;           // bottom node of the current tank
    Ref<platform::Node> bulletSpawn;        // muzzle point (the tank's spawnBullet)
    platform::Template bullet;              // the player's shot (a Bullet on a body)
    Ref<Tank> currentTank;
    float t = 0;                   // turret ramp
    Ref<platform::Node> damageFX;  // children: damage effects, inactive at rest

    // creation step: base step, PLAYER := this, subscribes to GAME.onStateChange
    void Awake() override;
    // first frame: own body; forceBullet := 50
    void Start() override;
    // each frame in a battle: the turret's world heading := absoluteAngle
    void Update() override;

    // Battle start: assembles `tank` (Tank::BuildTank, once per clone), puts it under
    // the player at its origin facing forward, links its head, bottom and muzzle and
    // copies its stats in.
    void TakeTank(Tank& tank) override;
    // Copies currentTank's summed stats and muzzle; rotationSpeed and forceBullet stay.
    void ApplyStats();
    // After TakeTank: idle rumble, full health, a random spawn point.
    void SetUpTank() override;
    // 0.1 s into the battle: the parts hidden by the forge's last display pass return.
    void GiveUpSetActive() override;
    void ResumeEngineSound() override;
    platform::Node* TurretNode() const override { return _topTank.get(); }

    void InputJoystickMove(platform::vec2 move);
    void UpdatePosition(platform::vec3 movementDirection);
    void UpdateRotation(platform::vec3 lookDirection);
    void InputJoystickRotate(float moveX);
    void ResetDamp() { t = 0; }

    void Shoot();
    void ShootEffect();

    void TakeDamage(float damage, const std::string& from) override;
    // Not supported for the player; no path calls it (every caller skips "Tank").
    void Ejection(platform::vec3 dir, float force) override {}
    void DamageFX();
    void StopFX() override;

    // The engine loop: on while a battle runs (int: Game::States).
    void OnStateChange(int state);
    void _PlayEngineLoop();
    // The key of the player's looping sounds: its instance number in decimal.
    std::string SoundKey() const;

private:
    // A stick value as the controls may send it: NaN reads 0, each axis in [-1, 1].
    static float CleanAxis(float v);
    // Puts an assembled tank under the player and links it (TakeTank without BuildTank).
    void _Carry(Tank& tank);
    void SetHealthBar();
};

}  // namespace Quavel
