// The bot in battle (see BattlePilot.h).
#include "app/BattlePilot.h"

#include "battle/EnemyTank.h"
#include "battle/Map.h"
#include "battle/Player.h"
#include "flow/Cam.h"
#include "flow/Game.h"
#include "foundation/DataManager.h"
#include "foundation/GameLayers.h"
#include "platform/core/Log.h"
#include "platform/physics/Physics.h"
#include "platform/ui/Joystick.h"

#include <algorithm>
#include <cmath>

namespace app {

using namespace platform;
using namespace Quavel;

namespace {

constexpr float kNear = 13.f, kFar = 30.f;  // m: the distance band the bot keeps
// Against the last enemy the band closes in: nothing else can take a shot at the bot,
// and from afar both sides miss a tank that keeps moving (shots fly 20 and 30 m/s),
// which drew a lone survivor's duel out over a minute.
constexpr float kLastNear = 6.f, kLastFar = 14.f;
constexpr float kShotSpeed = 20.f;  // m/s of the player's shots

Game* TheGame() {
    return QVBehaviour::GAME.get();
}

float Yaw(vec3 d) {
    return glm::degrees(std::atan2(d.x, d.z));
}

// Nothing but tanks between two ground points, `height` metres up (1.2: a shot's
// path over low rocks; 0.4: a hull's, which those rocks stop).
bool SightBetween(vec3 a, vec3 b, float height = 1.2f) {
    const vec3 up(0, height, 0);
    vec3 d = (b + up) - (a + up);
    float len = glm::length(d);
    if (len < 1e-3f) return true;
    RaycastHit hit;
    if (!Physics::Raycast(a + up, d / len, hit, len, LayerMask::kDefaultRaycastLayers,
                          QueryTriggerInteraction::Ignore))
        return true;
    Node* n = hit.rigidbody ? &hit.rigidbody->node() : hit.node.get();
    return n && (n->CompareTag(Quavel::Tags::Tank) || n->CompareTag(Quavel::Tags::Enemy));
}

// A hull's width of free ground from a to b: the middle and both sides clear.
bool PathBetween(vec3 a, vec3 b) {
    vec3 f = b - a;
    f.y = 0;
    float len = glm::length(f);
    if (len < 1e-3f) return true;
    vec3 side = vec3(-f.z, 0, f.x) / len * 0.9f;
    return SightBetween(a, b, 0.4f) && SightBetween(a + side, b + side, 0.4f) &&
           SightBetween(a - side, b - side, 0.4f);
}

vec3 Flat(vec3 v) {
    v.y = 0;
    float l = glm::length(v);
    return l > 1e-5f ? v / l : vec3(0.f);
}

}  // namespace

BattlePilot::BattlePilot(NodeLookup& nodes, uint64_t rngSeed) : nodes_(nodes), rng_(rngSeed) {}

void BattlePilot::Begin(int number) {
    battleTime_ = blindTime_ = 0;
    stuckFor_ = escapeFor_ = sideFor_ = fireWait_ = 0;
    Game* g = TheGame();
    enemiesAtStart_ = g && Map::Current() ? int(Map::Current()->enemyList.size()) : 0;
    enemiesLeft_ = enemiesAtStart_;
    Log::Info("Autoplay", "battle {} starts at level {}: {} enemies", number,
              QVBehaviour::DATAMANAGER ? QVBehaviour::DATAMANAGER->GetLevel() : 1, enemiesAtStart_);
    battleLevel_ = QVBehaviour::DATAMANAGER ? QVBehaviour::DATAMANAGER->GetLevel() : 1;
    if (QVBehaviour::PLAYER) lastPos_ = QVBehaviour::PLAYER->node().position();
}

void BattlePilot::ReleaseSticks(Scene& scene) {
    for (const char* name : {"moveJoystick", "rotateJoystick"})
        if (auto* j = nodes_.Find<ui::Joystick>(scene, name)) j->ReleaseHold();
}

void BattlePilot::Update(Scene& scene, float dt) {
    Game* g = TheGame();
    Player* pl = QVBehaviour::PLAYER.get();
    auto* move = nodes_.Find<ui::Joystick>(scene, "moveJoystick");
    auto* turn = nodes_.Find<ui::Joystick>(scene, "rotateJoystick");
    if (!g || !pl || !Map::Current() || !move || !turn) return;
    Map& arena = *Map::Current();
    const float gameDt = dt * scene.clock().timeScale;
    battleTime_ += gameDt;
    const vec3 me = pl->node().position();
    if (int left = int(arena.enemyList.size()); left != enemiesLeft_) {
        enemiesLeft_ = left;
        Log::Info("Autoplay", "{:.1f} s: an enemy is destroyed, {} left", battleTime_, left);
    }

    const Target t = _ChooseTarget(arena, me);
    if (!t.inSight) blindTime_ += gameDt;
    const float aimError = _AimTurret(*turn, *pl, t.node, me);
    float dist = t.node ? glm::length((t.node->position() - me) * vec3(1, 0, 1)) : 0.f;
    fireWait_ -= dt;
    if (t.node && t.inSight && std::fabs(aimError) < 6.f && dist < 70.f && fireWait_ <= 0) {
        nodes_.Press(scene, "bShoot");
        fireWait_ = 0.1f;
    }
    _Drive(*move, _HullDirection(arena, t, me, dist, dt));
}

BattlePilot::Target BattlePilot::_ChooseTarget(Map& arena, vec3 me) const {
    // The nearest living enemy in sight, else the nearest one.
    Target t;
    float best = 1e9f;
    for (auto& e : arena.enemyList) {
        if (!e) continue;
        auto* tank = e->GetComponent<EnemyTank>();
        if (!tank || tank->_dead) continue;
        vec3 to = e->position() - me;
        float d = glm::length(vec3(to.x, 0, to.z));
        bool sight = true;
        RaycastHit hit;
        vec3 eye = me + vec3(0, 1.2f, 0);
        vec3 aim = e->position() + vec3(0, 1.f, 0) - eye;
        if (Physics::Raycast(eye, glm::normalize(aim), hit, glm::length(aim),
                             LayerMask::kDefaultRaycastLayers, QueryTriggerInteraction::Ignore)) {
            Node* hitTank = hit.rigidbody ? &hit.rigidbody->node() : hit.node.get();
            sight = hitTank == e.get() || (hit.node && hit.node->IsChildOf(e.get()));
        }
        float score = d + (sight ? 0.f : 1000.f);
        if (score < best) {
            best = score;
            t.node = e.get();
            t.inSight = sight;
        }
    }
    return t;
}

float BattlePilot::_AimTurret(ui::Joystick& turn, Player& pl, Node* target, vec3 me) {
    // Toward the target, released when on it (the turn ramps up again from slow, which
    // keeps the last degrees precise).
    float aimError = 180.f;
    if (target && pl._topTank) {
        // Leads a moving target: aims where it will be when the shot gets there.
        vec3 aimAt = target->position();
        if (auto* rb = target->GetComponent<Rigidbody>()) {
            vec3 v = rb->velocity();
            aimAt += vec3(v.x, 0, v.z) * (glm::length((aimAt - me) * vec3(1, 0, 1)) / kShotSpeed);
        }
        vec3 to = aimAt - me;
        aimError = DeltaAngle(pl._topTank->eulerAngles().y, Yaw(to));
        if (aimError > 2.5f)
            turn.Hold({1, 0});
        else if (aimError < -2.5f)
            turn.Hold({-1, 0});
        else
            turn.ReleaseHold();
    } else {
        turn.ReleaseHold();
    }
    return aimError;
}

vec3 BattlePilot::_HullDirection(Map& arena, const Target& t, vec3 me, float dist, float dt) {
    // Keep in the distance band, circling in it; break out when stuck.
    Node* target = t.node;
    vec3 moved = me - lastPos_;
    lastPos_ = me;
    vec3 want{0.f};
    if (target) {
        vec3 toT = Flat(target->position() - me);
        vec3 side = vec3(-toT.z, 0, toT.x) * side_;
        const bool last = arena.enemyList.size() <= 1;
        const float nearest = last ? kLastNear : kNear, farthest = last ? kLastFar : kFar;
        if (dist > farthest)
            want = toT + side * 0.35f;
        else if (dist < nearest)
            want = -toT + side * 0.6f;
        else
            want = side + toT * ((dist - (nearest + farthest) / 2) / (farthest - nearest));
        sideFor_ -= dt;
        if (sideFor_ <= 0) {
            side_ = std::uniform_int_distribution<int>(0, 1)(rng_) ? 1.f : -1.f;
            sideFor_ = std::uniform_real_distribution<float>(2.5f, 5.f)(rng_);
        }
    }
    // Out of sight for a while: a way round whatever is in between, to a spot that sees
    // the target and that the bot can drive to straight (a wall of ruins between it and
    // the last enemy otherwise kept it pushing at the wall for minutes).
    blindFor_ = target && !t.inSight ? blindFor_ + dt : 0.f;
    detourFor_ -= dt;
    if (!target || t.inSight || glm::length((detour_ - me) * vec3(1, 0, 1)) < 1.5f) detourFor_ = 0;
    if (target && blindFor_ > 0.5f && detourFor_ <= 0) _PlanDetour(me, target->position());
    if (detourFor_ > 0 && escapeFor_ <= 0) want = Flat(detour_ - me);

    if (escapeFor_ > 0) {
        escapeFor_ -= dt;
        want = escapeDir_;
    } else if (glm::length(want) > 0.1f) {
        float speed = glm::length(vec3(moved.x, 0, moved.z)) / std::max(dt, 1e-4f);
        stuckFor_ = speed < 0.4f ? stuckFor_ + dt : 0.f;
        if (stuckFor_ > 0.8f) {
            float a = std::uniform_real_distribution<float>(0.f, 6.2831f)(rng_);
            escapeDir_ = {std::cos(a), 0, std::sin(a)};
            escapeFor_ = 1.2f;
            stuckFor_ = 0;
            detourFor_ = 0;  // that way is blocked after all: a new one from where the escape ends
        }
    }
    return want;
}

void BattlePilot::_Drive(ui::Joystick& move, vec3 want) {
    // The move stick, held toward `want` as the camera sees the ground.
    want = Flat(want);
    if (glm::length(want) < 0.1f) {
        move.ReleaseHold();
        return;
    }
    vec3 right = kRight, forward = kForward;
    if (Cam* cam = QVBehaviour::CAM.get()) {
        right = Flat(cam->GetCamRight());
        forward = Flat(cam->GetCamForward());
    }
    move.Hold({glm::dot(want, right), glm::dot(want, forward)});
}

void BattlePilot::_PlanDetour(vec3 me, vec3 target) {
    // Spots round the target that see it; the nearest one reachable straight wins, else
    // a step to the free spot round the bot that brings it closest to the target.
    vec3 best{0.f};
    float bestScore = 1e9f;
    for (float radius : {9.f, 15.f}) {
        for (int i = 0; i < 16; ++i) {
            float a = float(i) * 6.2831f / 16.f;
            vec3 p = target + vec3(std::cos(a), 0, std::sin(a)) * radius;
            p.y = me.y;
            if (!SightBetween(p, target) || !PathBetween(me, p)) continue;
            float score = glm::length((p - me) * vec3(1, 0, 1));
            if (score < bestScore) {
                bestScore = score;
                best = p;
            }
        }
    }
    if (bestScore >= 1e9f) {
        for (int i = 0; i < 16; ++i) {
            float a = float(i) * 6.2831f / 16.f;
            vec3 p = me + vec3(std::cos(a), 0, std::sin(a)) * 7.f;
            if (!PathBetween(me, p)) continue;
            float score = glm::length((target - p) * vec3(1, 0, 1));
            if (score < bestScore) {
                bestScore = score;
                best = p;
            }
        }
    }
    if (bestScore >= 1e9f) return;  // boxed in: the stuck escape takes over
    detour_ = best;
    detourFor_ = 4.f;
}

}  // namespace app
