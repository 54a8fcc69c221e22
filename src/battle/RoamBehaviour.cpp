/*
 * Builds a looping route of nodes and drives an enemy's rigid body along it. Start collects the
 * route, Update changes aiCurrentTarget when the tank is close enough, and FixedUpdate turns that
 * target into velocity and heading. With no target, Update and FixedUpdate move nothing.
 */
#include "battle/RoamBehaviour.h"

#include "battle/EnemyTank.h"
#include "flow/Game.h"
#include "platform/core/Log.h"

#include <cmath>

namespace Quavel {

using namespace platform;

namespace {

// An inactive node is skipped together with everything below it, even children that are active
// themselves.
void CollectActive(Node* n, std::vector<Ref<Node>>& out) {
    for (auto& c : n->children()) {
        if (!c->activeSelf()) continue;
        out.push_back(c.get());
        CollectActive(c.get(), out);
    }
}

}  // namespace

void RoamBehaviour::Start() {
    _enemy = GetComponent<EnemyTank>();
    wayPoints.clear();
    aiCurrentTarget = nullptr;
    _finaleDest = nullptr;
    if (!wayPointsParent) {
        Log::Warn("Battle", "{}: no way points; the tank stands and fights", node().name);
        return;
    }
    if (Game* g = game(); g && g->bin) wayPointsParent->SetParent(g->bin.get(), true);
    if (_enemy) aiSpeed = _enemy->speed;
    // The root goes in first, so the list is never empty when back() and [0] are read below.
    wayPoints.push_back(wayPointsParent);
    CollectActive(wayPointsParent.get(), wayPoints);
    _finaleDest = wayPoints.back();
    aiTargetIndex = 0;
    aiCurrentTarget = wayPoints[0];
}

void RoamBehaviour::Update() {
    if (!aiCurrentTarget || !canRoam || !_enemy || !_enemy->_active) return;
    vec3 me = node().position();
    vec3 wp = aiCurrentTarget->position();
    // Compared at the tank's own height, so a way point above or below it can still be reached.
    wp.y = me.y;
    if (glm::distance(me, wp) < distanceThreshold) {
        aiTargetIndex += 1;
        if (aiTargetIndex < int(wayPoints.size())) {
            aiCurrentTarget = wayPoints[size_t(aiTargetIndex)];
            CheckReachedFinalDest();
        }
    }
}

void RoamBehaviour::CheckReachedFinalDest() {
    // The index restarts while the last point is still the target. With points 0, 1, 2: on
    // choosing 2 the index becomes 0, and reaching 2 raises it to 1, which skips the root.
    if (aiCurrentTarget == _finaleDest) aiTargetIndex = 0;
}

void RoamBehaviour::FixedUpdate() {
    if (!_enemy || _enemy->_dead) return;
    Game* g = game();
    const bool playing = g && g->state() == Game::States::Playing;
    if (canRoam && playing && _enemy->_active && aiCurrentTarget) {
        vec3 d = aiCurrentTarget->position() - node().position();
        // Normalizing a zero-length vector would give NaN, which would then go into the body's
        // velocity.
        if (glm::length(d) > 1e-6f) UpdatePosition(glm::normalize(d));
    }
    if (aiCurrentTarget && canRoam && aiSteer && _enemy->_rb) {
        vec3 wp = aiCurrentTarget->position();
        // Levelled with the steering node, so LookAt yields a heading without pitch.
        wp.y = aiSteer->position().y;
        vec3 from = aiSteer->position();
        if (glm::length(wp - from) > 1e-4f) aiSteer->LookAt(wp);
        Rigidbody* rb = _enemy->_rb.get();
        // The absolute value matters because q and -q are the same rotation.
        const quat now = rb->rotation(), want = aiSteer->rotation();
        // Already facing it: setting the same rotation again would only wake the body.
        if (std::fabs(glm::dot(now, want)) < 1.f - 1e-7f)
            rb->SetRotation(Nlerp(now, want, Clamp01(lerpValue * Time::fixedDeltaTime())));
    }
}

void RoamBehaviour::UpdatePosition(vec3 v) {
    if (!_enemy || !_enemy->_rb) return;
    Rigidbody* rb = _enemy->_rb.get();
    const float dt = Time::fixedDeltaTime();
    // The vertical velocity is kept so falling goes on. With v.x 1, aiSpeed 300 and a 0.02 s step,
    // x becomes 6.
    rb->SetVelocity({v.x * aiSpeed * dt, rb->velocity().y, v.z * aiSpeed * dt});
}

}  // namespace Quavel
