#include "battle/DestroyTree.h"

#include "battle/BattleFx.h"
#include "battle/BattleSounds.h"
#include "flow/Game.h"
#include "platform/core/Random.h"
#include "platform/physics/Collider.h"
#include "platform/tween/Tween.h"

namespace Quavel {

using namespace platform;

void DestroyTree::TakeDamage(float, const std::string&) {
    // The collider goes off at once, so a second hit in the same step is the only way
    // here twice; one fall is enough.
    if (_felled) return;
    _felled = true;
    DebugLog("tree felled: " + node().name);
    if (!(GAME && GAME->ABOnlyMergeSound()))
        BattleSounds::PlaySpatial({"TreeFall", 0.5f, 0.7f, 1.2f}, node(), 150.f);
    BattleFx::Spawn("BigFire", node().position() + 3.f * node().up(), 5.f, &node());
    for (Collider* c : node().GetComponentsInChildren<Collider>(true)) c->SetEnabled(false);
    int a = Random::Range(0, 4);
    Tween::LocalRotate(&node(), kFallAngles[a], 1.f).OnComplete([this] {
        InvokeCallback(1.f, [this] {
            Tween::MoveY(&node(), node().position().y - 5.f, 1.f).OnComplete([this] {
                scene().Destroy(&node());
            });
        });
    });
}

}  // namespace Quavel
