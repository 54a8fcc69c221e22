// EnemyTank: an AI tank of the arena. Enemies are direct children of the map's enemy
// container and come with the map when the home screen is entered; each sets itself
// up on its first frame: four part models drawn from a range that grows with the
// level, their stats summed into the scene's base values, a nickname from the table
// (battle/Pseudos.h) and a random first target among the other tanks.
//
// In battle it roams its way points (RoamBehaviour), turns its turret toward its
// target while that is closer than kAimRange, and fires after random waits: every
// shot picks a new random target, and any tank entering its sensor (TargetSelect)
// becomes the target at once, so enemies fight each other as well as the player.
// Hit, it flashes red and darkens a little; destroyed, it bursts into flames (a short
// slow motion when the player's shot did it), throws its four parts away and leaves
// the map's list, which updates the ranking and may win the battle.
//
// Units: metres, seconds of game time; Δ is the physics step (0.02 s).
#pragma once

#include "battle/ITakeDamage.h"
#include "battle/Map.h"
#include "forge/PartChoose.h"
#include "foundation/QVBehaviour.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TrailRenderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <string>
#include <utility>
#include <vector>

namespace Quavel {

class RoamBehaviour;

class EnemyTank : public QVBehaviour, public ITakeDamage, public IMapEnemy {
public:
    static constexpr float kAimRange = 100.f;       // the target is aimed at only closer than this
    static constexpr float kLongestWait = 5.1f;     // upper bound of the wait between shots
    static constexpr float kShotDistance = 150.f;   // a shot flies this far...
    static constexpr float kShotTime = 5.f;         // ...in this many seconds
    static constexpr float kDarkenStep = 0.01875f;  // colour lost per surviving hit
    static constexpr float kNumberHeight =
        3.3f;  // a damage number starts this high (m), over the label

    // --- set in the scene (the enemy template); stats are added at set-up ---
    float maxHp = 0;  // base health, + the models' hp
    float currentHp = 0;
    float reloadTimer = 0;           // base + reloadCanonTimer: least wait between shots, s
    float topTankrotationSpeed = 0;  // base + rotationSpeed: turret easing per second
    float damageBullet = 0;          // base + bulletDamage: damage of each shot
    Ref<platform::Node> nameGO;      // the name label and life bar above the tank
    Ref<RoamBehaviour> roamBehaviour;
    Ref<platform::Node> _topTank;         // the turret node that turns
    Ref<platform::Node> _bulletSpawn;     // muzzle point
    Ref<platform::Node> _parentFXDamage;  // children: damage effects (ten or more), inactive
    bool _dead = false;
    Ref<platform::Rigidbody> _rb;
    float speed = 0;               // base + tankSpeed: driving speed handed to RoamBehaviour
    bool stopMove = true;          // halt while charging a shot
    float _timerCharge = 0;        // time counted toward the next charge
    float _randomShoot = 0;        // wait before the next charge
    bool _active = true;           // aiming and firing run; false during a halting charge
    bool _firstActivation = true;  // aims, fires and takes damage only while true
    std::vector<Ref<platform::Node>> tankList;  // candidate targets
    Ref<platform::Node> mainTarget;
    std::vector<Ref<platform::TrailRenderer>> trails;
    std::vector<PartChoose> parts;  // canon, head, body, wheels
    Ref<platform::ui::Text> pseudoText;
    Ref<platform::ui::Image> fillLife;
    platform::quat absoluteRot{1, 0, 0, 0};  // turret world rotation, eased toward the aim
    Ref<platform::Collider> _collider;       // the tank's own collision volume

    // Model index range [min, max) of the parts at a level (1-based; others: 14+).
    static std::pair<int, int> SetUpRange(int level);
    // A random entry of `list`: index uniform in [0, count - 1), so the last entry
    // (the player) comes out only when it is the only one. None for an empty list.
    static platform::Node* RandomPick(const std::vector<Ref<platform::Node>>& list);

    // first frame: the set-up
    void Start() override;
    void ChangeSetUp();
    void SwitchPart(int min, int max);
    void InitTank();
    void DesactiveAll(platform::Node* parent);
    void DestroyInactives(platform::Node* part);
    void InitStats();
    // A tank died: it is no candidate any more.
    void UpdateList(platform::Node* t) override;

    // aiming and the shot timer
    void FixedUpdate() override;
    void ChargeCanon();

    void TakeDamage(float damage, const std::string& from) override;
    void Ejection(platform::vec3 dir, float force) override {}
    void FeedBackDamage();
    void BlinkDamage();
    void BlinkColor(platform::MeshRenderer* renderer, platform::vec4 color, float blinkDuration,
                    int nbBlinks);
    void DarkerColor(bool dead);
    void DarkColor(platform::MeshRenderer* renderer, float blinkDuration, bool dead);
    void Dead(const std::string& from);
    void SpreadParts();
    void JumpLoot(platform::vec3 pos, platform::Node* part);

private:
    void _Fire();
    std::vector<platform::MeshRenderer*> _Renderers() const;
};

}  // namespace Quavel
