/*
 * Finds the game and the camera rig through QVBehaviour's static references at each call and keeps
 * no state of its own. ImpactMark goes through Spawn, so without an effects manager it still casts
 * its ray but shows nothing.
 */
#include "battle/BattleFx.h"

#include "flow/Cam.h"
#include "flow/Game.h"
#include "flow/VfxManager.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Node.h"

namespace Quavel::BattleFx {

using namespace platform;

Node* Spawn(const std::string& name, vec3 position, float size, Node* parent) {
    Game* g = QVBehaviour::GAME.get();
    if (!g || !g->vfxManager) return nullptr;
    if (!parent) parent = g->bin.get();
    return g->vfxManager->GetNPlayVfxCustomParent(name, position, quat(1, 0, 0, 0), parent, size);
}

void ImpactMark(vec3 from, int groundLayerNumber, float size) {
    RaycastHit hit;
    // With layer number 8, ~8 clears only bit 3: layer 3 is skipped, while layer 8 itself is hit.
    if (!Physics::Raycast(from, vec3(0, -1, 0), hit, 100.f, ~groundLayerNumber)) return;
    if (Node* fx = Spawn("BulletImpactNoMark", hit.point, size))
        fx->SetLocalEulerAngles(vec3(-90, 0, 0));
}

void CamShake(float duration, float amplitude, float frequency) {
    if (Cam* c = QVBehaviour::CAM.get()) c->CamShake(duration, amplitude, frequency);
}
void CamShakeMini() {
    if (Cam* c = QVBehaviour::CAM.get()) c->CamShakeMini();
}
void CamShakeStrong() {
    if (Cam* c = QVBehaviour::CAM.get()) c->CamShakeStrong();
}

}  // namespace Quavel::BattleFx
