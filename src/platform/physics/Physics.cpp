/*
 * Static front for game code that forwards to the current scene's PhysicsWorld. Queries and
 * getters never create a world: without one they report no hit, an empty result or the default
 * setting. The setters do create it, so a value set early is kept, but they do nothing when there
 * is no current scene.
 */
#include "platform/physics/Physics.h"

#include "platform/physics/PhysicsWorld.h"

namespace platform {

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
    PhysicsWorld* w = PhysicsWorld::Current();
    return w && w->Raycast(ray, hit, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const Ray& ray, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
    // The world's ray cast needs somewhere to write its hit; this overload discards it.
    RaycastHit ignored;
    return Raycast(ray, ignored, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(vec3 origin, vec3 direction, RaycastHit& hit, float maxDistance,
                      int layerMask, QueryTriggerInteraction triggers) {
    return Raycast(Ray{origin, direction}, hit, maxDistance, layerMask, triggers);
}

std::vector<Ref<Collider>> Physics::OverlapSphere(vec3 centre, float radius, int layerMask,
                                                  QueryTriggerInteraction triggers) {
    PhysicsWorld* w = PhysicsWorld::Current();
    if (!w) return {};
    return w->OverlapSphere(centre, radius, layerMask, triggers);
}

void Physics::OverlapSphereBounds(vec3 centre, float radius, std::vector<Ref<Collider>>& out,
                                  int layerMask, QueryTriggerInteraction triggers) {
    // Cleared before the world is looked up, so a reused vector never shows results of an earlier
    // call.
    out.clear();
    if (PhysicsWorld* w = PhysicsWorld::Current())
        w->OverlapSphereBounds(centre, radius, layerMask, triggers, out);
}

vec3 Physics::gravity() {
    PhysicsWorld* w = PhysicsWorld::Current();
    return w ? w->gravity() : vec3(0.f, -9.81f, 0.f);
}

void Physics::SetGravity(vec3 g) {
    if (Scene* s = Scene::Current()) s->GetOrAddSystem<PhysicsWorld>().SetGravity(g);
}

bool Physics::queriesHitTriggers() {
    PhysicsWorld* w = PhysicsWorld::Current();
    // No world counts as true, the default.
    return !w || w->queriesHitTriggers();
}

void Physics::SetQueriesHitTriggers(bool on) {
    if (Scene* s = Scene::Current()) s->GetOrAddSystem<PhysicsWorld>().SetQueriesHitTriggers(on);
}

}  // namespace platform
