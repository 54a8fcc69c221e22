/*
 * Turns battle events into effect clones, damage numbers, glow tweens and camera shakes. The
 * cloned effects go through Spawn, which gives null without a game or effects manager, so callers
 * test the result before adjusting it. Shakes pass straight to the camera rig. HitFlash needs
 * neither: it animates the materials' emissive values directly.
 */
#include "battle/BattleFx.h"

#include "battle/FloatingNumber.h"
#include "flow/Cam.h"
#include "flow/Game.h"
#include "flow/VfxManager.h"
#include "platform/physics/Physics.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Node.h"
#include "platform/tween/Tween.h"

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
    if (!Physics::Raycast(from, vec3(0, -1, 0), hit, 100.f, ~groundLayerNumber)) return;
    if (Node* fx = Spawn("BulletImpactNoMark", hit.point, size))
        fx->SetLocalEulerAngles(vec3(-90, 0, 0));
}

void DamageNumber(vec3 position, float damage, bool playerHurt) {
    // Written as a negated test so that NaN is turned away too, which damage <= 0 would let
    // through.
    if (!(damage > 0.f)) return;
    Node* n = Spawn("DamageNumber", position, 1.f);
    if (!n) return;
    if (auto* f = n->GetComponent<FloatingNumber>())
        f->Show(damage, playerHurt ? vec4(1.f, 0.32f, 0.26f, 1.f) : vec4(1.f, 0.93f, 0.45f, 1.f));
}

void HitFlash(Node& tank) {
    constexpr float kGlow = 0.85f, kTime = 0.16f;  // peak glow; seconds back to its own
    for (MeshRenderer* r : tank.GetComponentsInChildren<MeshRenderer>()) {
        // The renderer owns the flash (colour tweens on its materials stay theirs);
        // a flash still running ends first, so each material's own glow comes back.
        Tweens::Kill(r, true);
        for (auto& m : r->materials) {
            if (!m) continue;
            Material* mat = m.get();
            // Read only after the Kill above: during a running flash this would pick up a
            // half-faded glow and keep it as the material's own.
            const float own = mat->emissive;
            if (own >= kGlow) continue;  // already glowing (lamps, shells)
            // Jumps to the peak and falls back: a material with its own glow of 0.1 goes from 0.85
            // to 0.1 in 0.16 s.
            Tween::Float(r, kGlow, own, kTime, [mat](float v) { mat->emissive = v; });
        }
    }
}

void MuzzleFlash(const Node& muzzle) {
    if (Node* fx = Spawn("MuzzleFlash", muzzle.position(), 1.f)) fx->SetRotation(muzzle.rotation());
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
