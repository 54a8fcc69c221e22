/*
 * Runs an enemy tank from assembly to wreck. Start draws a model for each part from a range set by
 * the level, sums the stats and picks a target. FixedUpdate turns the turret and counts up to a
 * random wait; ChargeCanon then schedules _Fire, which launches the shot and draws the next wait
 * and target. TakeDamage lowers currentHp and shows the damage until Dead stops the tank and
 * scatters its parts. The flags _active, _firstActivation and _dead gate these steps.
 */
#include "battle/EnemyTank.h"

#include "battle/BattleFx.h"
#include "battle/BattleSounds.h"
#include "battle/EnemyBullet.h"
#include "battle/Map.h"
#include "battle/Player.h"
#include "battle/Pseudos.h"
#include "battle/RoamBehaviour.h"
#include "flow/Cam.h"
#include "flow/Game.h"
#include "flow/VfxManager.h"
#include "forge/StatHolder.h"
#include "foundation/DataManager.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/tween/Tween.h"

#include <algorithm>
#include <cmath>

namespace Quavel {

using namespace platform;

namespace {

// Sounds of the enemy: the standard set is spatial, on the tank; the cartoon one plain.
constexpr BattleSound kShotStandard{"NormalShot", 0.75f, 0.7f, 1.2f};
constexpr BattleSound kShotCartoon{"Jump2", 1.f, 0.5f, 0.75f};
constexpr BattleSound kHitStandard{"DamageTank", 0.7f, 0.2f, 0.5f};
// Equal pitch bounds give a fixed pitch of 1.
constexpr BattleSound kHitCartoon{"Jump1", 0.75f, 1.f, 1.f};
constexpr BattleSound kDeadStandard{"DamageTank", 0.8f, 0.7f, 1.2f};
constexpr BattleSound kDeadCartoon{"SlowMotion", 0.75f, 1.f, 1.f};

// PlaySpatial does not look at the current set, so the choice is made here. In the cartoon case
// the tank and the distance go unused, and Play selects the cartoon sound itself.
void PlaySound(const BattleSound& standard, const BattleSound& cartoon, Node& tank,
               float maxDistance) {
    switch (BattleSounds::Current()) {
        case SoundSet::Standard:
            BattleSounds::PlaySpatial(standard, tank, maxDistance);
            break;
        case SoundSet::Cartoon:
            BattleSounds::Play(standard, cartoon);
            break;
        case SoundSet::None:
            break;
    }
}

}  // namespace

// Range of part types for a level, with the upper number excluded by the integer draw in
// SwitchPart: level 1 gives types 0 and 1, level 13 gives 5 to 9. A level outside 1 to 13 takes
// the default, 6 to 9.
std::pair<int, int> EnemyTank::SetUpRange(int level) {
    switch (level) {
        case 1:
            return {0, 2};
        case 2:
            return {0, 3};
        case 3:
            return {1, 4};
        case 4:
            return {2, 4};
        case 5:
        case 6:
            return {3, 5};
        case 7:
        case 8:
            return {2, 6};
        case 9:
            return {2, 7};
        case 10:
            return {3, 7};
        case 11:
            return {4, 8};
        case 12:
            return {2, 9};
        case 13:
            return {5, 10};
        default:
            return {6, 10};
    }
}

// Returns null for an empty list, which FixedUpdate treats as having nothing to aim at.
Node* EnemyTank::RandomPick(const std::vector<Ref<Node>>& list) {
    if (list.empty()) return nullptr;
    int count = int(list.size());
    int i = count == 1 ? 0 : Random::Range(0, count - 1);
    return list[size_t(i)].get();
}

// The order matters: the part types must be drawn before InitTank shows the models, InitStats
// needs the chosen models in place, and the hit points, roaming speed and first wait all read the
// sums it leaves.
void EnemyTank::Start() {
    ChangeSetUp();
    _rb = GetComponent<Rigidbody>();
    roamBehaviour = GetComponent<RoamBehaviour>();
    tankList.clear();
    if (Map* map = Map::Current()) {
        for (auto& e : map->enemyList) tankList.push_back(e);
    }
    if (PLAYER) tankList.push_back(&PLAYER->node());
    // Drops the tank itself, so that it never aims at its own node, and references that are
    // already empty.
    tankList.erase(std::remove_if(tankList.begin(), tankList.end(),
                                  [this](const Ref<Node>& n) { return n.get() == &node() || !n; }),
                   tankList.end());
    mainTarget = RandomPick(tankList);
    InitTank();
    InitStats();
    currentHp = maxHp;
    if (roamBehaviour) roamBehaviour->aiSpeed = speed;
    _randomShoot = Random::Range(reloadTimer, kLongestWait);
    if (pseudoText) pseudoText->text = Pseudos::Draw();
    // FixedUpdate writes absoluteRot to the turret even without a target, so it must start from
    // the turret's present pose or the turret would jump.
    if (_topTank) absoluteRot = _topTank->rotation();
}

void EnemyTank::ChangeSetUp() {
    int level = DATAMANAGER ? DATAMANAGER->GetLevel() : 1;
    auto [min, max] = SetUpRange(level);
    SwitchPart(min, max);
}

// Draws separately for each part, so one tank can mix types within the level's range.
void EnemyTank::SwitchPart(int min, int max) {
    for (auto& p : parts) p.partType = PartType(Random::Range(min, max));
}

// Leaves one model showing under each part holder. The types drawn by SwitchPart serve as child
// indexes, so the order of the models under a holder is significant.
void EnemyTank::InitTank() {
    for (auto& p : parts) {
        Node* parent = p.parentPart.get();
        if (!parent) continue;
        DesactiveAll(parent);
        int index = int(p.partType);
        if (index >= 0 && index < parent->childCount()) {
            parent->GetChild(index)->SetActive(true);
        } else {
            // Bad data: fewer models than the level asks for; the best one there is shows.
            Log::Error("Battle", "{}: part '{}' has no model {}", node().name, parent->name, index);
            if (parent->childCount() > 0)
                parent->GetChild(parent->childCount() - 1)->SetActive(true);
        }
        DestroyInactives(parent);
    }
    trails.clear();
    for (auto* t : node().GetComponentsInChildren<TrailRenderer>()) trails.push_back(t);
}

void EnemyTank::DesactiveAll(Node* parent) {
    for (auto& c : parent->children()) c->SetActive(false);
}

void EnemyTank::DestroyInactives(Node* part) {
    // activeInHierarchy also depends on the ancestors: if the holder or the tank were inactive
    // here, the chosen model would be destroyed with the rest.
    for (auto& c : part->children())
        if (!c->activeInHierarchy()) scene().Destroy(c.get());
}

// Adds to the fields without clearing them, so values they already hold count as a base and a
// second call would count the parts twice.
void EnemyTank::InitStats() {
    for (auto* h : node().GetComponentsInChildren<StatHolder>()) {
        if (!h->stat) continue;
        maxHp += h->stat->hp;
        speed += h->stat->tankSpeed;
        reloadTimer += h->stat->reloadCanonTimer;
        topTankrotationSpeed += h->stat->rotationSpeed;
        damageBullet += h->stat->bulletDamage;
    }
}

// Leaves mainTarget as it is; a new target is drawn in _Fire.
void EnemyTank::UpdateList(Node* t) {
    tankList.erase(std::remove_if(tankList.begin(), tankList.end(),
                                  [t](const Ref<Node>& n) { return n.get() == t; }),
                   tankList.end());
}

void EnemyTank::FixedUpdate() {
    if (_dead || !Game::IsPlaying() || !_active || !_firstActivation) return;
    const float dt = Time::fixedDeltaTime();
    if (mainTarget && _topTank) {
        vec3 me = node().position();
        vec3 target = mainTarget->position();
        if (glm::distance(me, target) < kAimRange) {
            vec3 look{target.x - me.x, _topTank->position().y - me.y, target.z - me.z};
            absoluteRot =
                Nlerp(absoluteRot, LookRotation(look), Clamp01(topTankrotationSpeed * dt));
            // The wait advances only while the target is in range; out of range it keeps its value
            // and does not start over.
            _timerCharge += dt;
            if (_timerCharge > _randomShoot) {
                ChargeCanon();
                _timerCharge = 0;
            }
        }
    }
    // Written on every active step, aiming or not, so the turret keeps its world heading while the
    // hull turns beneath it.
    if (_topTank) _topTank->SetRotation(absoluteRot);
}

// Fires after a further random delay of 0.5 to 3 s. With stopMove the tank also stands still, and
// clearing _active halts aiming and the wait until _Fire sets it again.
void EnemyTank::ChargeCanon() {
    if (stopMove) {
        _active = false;
        if (roamBehaviour) roamBehaviour->canRoam = false;
    }
    InvokeCallback(Random::Range(0.5f, 3.f), [this] { _Fire(); });
}

void EnemyTank::_Fire() {
    // The tank may have died during the delay since ChargeCanon.
    if (_dead) return;
    Game* g = game();
    VfxManager* vfx = g ? g->vfxManager.get() : nullptr;
    if (vfx && _bulletSpawn && _topTank) {
        vec3 muzzle = _bulletSpawn->position();
        Node* bin = g->bin.get();
        vfx->GetNPlayVfxCustomParent("SmokeExplosion", muzzle, quat{1, 0, 0, 0}, bin, 5.f);
        BattleFx::MuzzleFlash(*_bulletSpawn);
        BattleFx::CamShakeStrong();
        Node* shot =
            vfx->GetNPlayVfxCustomParent("BulletEnemy", muzzle, quat{1, 0, 0, 0}, bin, 5.f);
        if (shot) {
            if (auto* b = shot->GetComponent<EnemyBullet>()) {
                // Must precede the tween below, which reads the shot's forward() to find its end
                // point.
                shot->SetEulerAngles(_topTank->eulerAngles());
                // EnemyBullet ignores every contact until this is set, and it uses enemyTank to
                // let the shot pass through the tank that fired it.
                b->tankBullet = true;
                b->enemyTank = this;
                b->damage = damageBullet;
            }
            PlaySound(kShotStandard, kShotCartoon, node(), 100.f);
            Tween::Move(shot, shot->position() + shot->forward() * kShotDistance, kShotTime);
        }
    }
    // Runs even when no shot could be made; otherwise a tank stopped by ChargeCanon would never
    // move or aim again.
    _active = true;
    _timerCharge = 0;
    _randomShoot = Random::Range(reloadTimer, kLongestWait);
    mainTarget = RandomPick(tankList);
    if (roamBehaviour) roamBehaviour->canRoam = true;
}

// The hit sound comes before the test, so a wreck or a tank not yet activated still sounds when
// hit but loses no hit points.
void EnemyTank::TakeDamage(float damage, const std::string& from) {
    PlaySound(kHitStandard, kHitCartoon, node(), 150.f);
    if (_dead || !_firstActivation) return;
    currentHp -= damage;
    FeedBackDamage();
    BattleFx::HitFlash(node());
    BattleFx::DamageNumber(node().position() + vec3(0, kNumberHeight, 0), damage, false);
    if (currentHp <= 0) {
        Dead(from);
    } else {
        // Waits out the 0.1 s red blink, because DarkColor works from the colour it finds at that
        // moment.
        InvokeCallback(0.1f, [this] { DarkerColor(false); });
    }
}

void EnemyTank::FeedBackDamage() {
    BlinkDamage();
    if (fillLife) {
        // A last hit can take currentHp below zero; the bar stops at empty.
        float fill = maxHp > 0 ? std::max(0.f, currentHp / maxHp) : 0.f;
        Tween::ImageFill(fillLife.get(), fill, 0.25f);
    }
    if (_parentFXDamage && maxHp > 0) {
        // Tenths of life left, rounded. With 60 of 100 hit points r is 6, so effects 0 to 3 are
        // switched on; at 96 r is 10 and none is. Nothing here switches them off again, so they
        // build up as life falls.
        int r = RoundToEven(double(currentHp) / double(maxHp) * 10.0);
        if (r >= 0 && r <= 9) {
            for (int i = 0; i <= 9 - r && i < _parentFXDamage->childCount(); ++i)
                _parentFXDamage->GetChild(i)->SetActive(true);
        }
    }
}

std::vector<MeshRenderer*> EnemyTank::_Renderers() const {
    return node().GetComponentsInChildren<MeshRenderer>();
}

void EnemyTank::BlinkDamage() {
    for (auto* r : _Renderers()) {
        if (!r->materials.empty()) Tweens::Kill(r->materials[0].get(), true);
        BlinkColor(r, {1, 0, 0, 1}, 0.1f, 2);
    }
}

void EnemyTank::BlinkColor(MeshRenderer* renderer, vec4 color, float blinkDuration, int nbBlinks) {
    for (auto& m : renderer->materials) {
        Tweens::Kill(m.get(), true);
        // A blink counts as two flash halves, to the colour and back, so 2 blinks pass 4.
        Tween::MaterialColor(m.get(), color, blinkDuration).Ease(Ease::Flash, float(2 * nbBlinks));
    }
}

void EnemyTank::DarkerColor(bool dead) {
    for (auto* r : _Renderers()) {
        if (!r->materials.empty()) Tweens::Kill(r->materials[0].get(), true);
        DarkColor(r, 0.1f, dead);
    }
}

void EnemyTank::DarkColor(MeshRenderer* renderer, float blinkDuration, bool dead) {
    for (auto& m : renderer->materials) {
        Tweens::Kill(m.get(), true);
        // Starts from the present colour, not a saved one, so repeated hits make the tank darker
        // step by step.
        vec4 c = m->color;
        Tween::MaterialColor(
            m.get(), {c.r - kDarkenStep, c.g - kDarkenStep, c.b - kDarkenStep, 1.f}, blinkDuration);
    }
}

void EnemyTank::Dead(const std::string& from) {
    // Set first: it ends FixedUpdate, turns a pending _Fire into a no-op and keeps later hits from
    // running Dead again.
    _dead = true;
    PlaySound(kDeadStandard, kDeadCartoon, node(), 150.f);
    // Bullet passes "Player" and EnemyBullet "Enemy", so a tank destroyed by another enemy's shot
    // gives no slow motion.
    if (from == "Player" && CAM) CAM->SlowMotion(&node());
    if (Game* g = game(); g && g->vfxManager)
        g->vfxManager->GetNPlayVfxCustomParent("FireExplosion", node().position() + vec3(0, 3, 0),
                                               quat{1, 0, 0, 0}, &node(), 3.f);
    // The wreck no longer reacts to physics forces, and with its collider off it no longer stops
    // shots.
    if (_rb) _rb->SetIsKinematic(true);
    if (_collider) _collider->SetEnabled(false);
    if (nameGO) nameGO->SetActive(false);
    SpreadParts();
    if (Map* map = Map::Current()) map->RemoveFromList(&node());
}

void EnemyTank::SpreadParts() {
    vec3 p = node().position();
    for (size_t i = 0; i < parts.size(); ++i) {
        // Parts leave a quarter turn apart. Part 1 has an angle of 90 degrees, so with r = 10 it
        // lands 10 m along z from the tank.
        float a = float(i) * float(M_PI) / 2.f;
        float r = Random::Range(5.f, 15.f);
        Node* parent = parts[i].parentPart.get();
        // Child 0 is the model InitTank kept, since DestroyInactives removed the others.
        Node* model = parent && parent->childCount() > 0 ? parent->GetChild(0) : nullptr;
        if (model) JumpLoot({p.x + std::cos(a) * r, 9.f, p.z + std::sin(a) * r}, model);
    }
}

void EnemyTank::JumpLoot(vec3 pos, Node* part) {
    // The first part thrown removes the trails for the whole tank; later calls find the list
    // empty.
    for (auto& t : trails)
        if (t) scene().Destroy(&t->node());
    trails.clear();
    if (_parentFXDamage) {
        // Moving a child shifts the next one into its index, so one call hands over
        // every second remaining effect; over the four parts nearly all of them go.
        for (int i = 0; i < _parentFXDamage->childCount(); ++i) {
            Node* fx = _parentFXDamage->GetChild(i);
            // The modulo keeps the index valid with fewer than four parts. The list cannot be
            // empty here, because SpreadParts calls this from its loop over parts.
            const PartChoose& to = parts[size_t(Random::Range(0, 4)) % parts.size()];
            Node* holder = to.parentPart && to.parentPart->childCount() > 0
                               ? to.parentPart->GetChild(0)
                               : nullptr;
            // If the drawn part has no model, the effect stays with the tank.
            if (!holder) continue;
            fx->SetParent(holder, false);
            fx->SetLocalPosition({0, 0, 0});
        }
    }
    Tween::LocalRotate(
        part, {Random::Range(0.f, 359.f), Random::Range(0.f, 359.f), Random::Range(0.f, 359.f)},
        1.f);
    Tween::Jump(part, pos, 5.f, 1, 1.f).Ease(Ease::InQuad);
}

}  // namespace Quavel
