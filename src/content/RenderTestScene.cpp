/*
 * Assembles a fixed demonstration scene from primitives, part models, a particle system and blob
 * shadows. The builder sets up the camera and sun first, then fills the view through two helpers,
 * one for a coloured shape and one for a whole tank. Shapes hang under a common "RenderTest" node,
 * while the tanks, smoke, camera and sun are separate nodes.
 */
#include "content/RenderTestScene.h"

#include "platform/render/BlobShadow.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Model.h"
#include "platform/render/ParticleSystem.h"

namespace content {

using namespace platform;

namespace {

// Position, rotation and scale are local to `parent`. The renderer is returned so that a caller
// can add more to its node, as the crates do with their shadows.
MeshRenderer* AddShape(Scene& scene, Node* parent, const char* name, PrimitiveShape shape, vec3 pos,
                       vec3 scale, vec4 color, vec3 euler = vec3(0)) {
    Node* n = scene.CreateNode(name, parent);
    n->SetLocalPosition(pos);
    n->SetLocalEulerAngles(euler);
    n->SetLocalScale(scale);
    auto* r = n->AddComponent<MeshRenderer>();
    r->mesh = Mesh::Primitive(shape);
    r->material()->color = color;
    return r;
}

// A tank from the part model files, standing on the ground at `pos`.
void AddTank(Scene& scene, const char* name, vec3 pos, float yaw, int tier) {
    Node* tank = scene.CreateNode(name);
    tank->SetPosition(pos);
    tank->SetEulerAngles({0, yaw, 0});
    struct Part {
        const char* model;
        vec3 at;
    };
    const std::string t = std::to_string(tier);
    const Part parts[] = {{"Wheels", {0, 0, 0}},
                          {"Body", {0, 0.5f, 0}},
                          {"Head", {0, 0.85f, 0}},
                          {"Canon", {0, 0.9f, 0.3f}}};
    for (auto& p : parts) {
        Node* part = scene.CreateNode(p.model, tank);
        part->SetLocalPosition(p.at);
        // The file name is the part name plus the tier: tier 3 loads "Models/Wheels3",
        // "Models/Body3" and so on, so all four files must exist for a tier.
        AttachModel(*part, std::string("Models/") + p.model + t);
    }
    // The shadow belongs to the tank's root, giving one blob for the whole tank and not one per
    // part.
    auto* shadow = tank->AddComponent<BlobShadow>();
    shadow->radius = 1.5f;
    shadow->opacity = 0.5f;
}

}  // namespace

void BuildRenderTestScene(Scene& scene) {
    Node* camNode = scene.CreateNode("Main Camera");
    camNode->tag = "MainCamera";
    camNode->SetPosition({0, 9.5f, -11.f});
    camNode->LookAt({0, 0.6f, 0.5f});
    auto* cam = camNode->AddComponent<Camera>();
    cam->fieldOfView = 50.f;
    // The tree centres are at most about 22 units from the camera, so they stay in front of the
    // fog.
    cam->fogStart = 25.f;
    cam->fogEnd = 60.f;

    Node* sun = scene.CreateNode("Sun");
    sun->SetEulerAngles({50, -30, 0});
    sun->AddComponent<DirectionalLight>();

    Node* world = scene.CreateNode("RenderTest");
    // Lies 0.03 below the tanks' height of 0, so that a surface at 0 does not share its plane and
    // flicker.
    AddShape(scene, world, "Ground", PrimitiveShape::Plane, {0, -0.03f, 0}, {60, 1, 60},
             {0.56f, 0.78f, 0.42f, 1});
    AddShape(scene, world, "Pad", PrimitiveShape::Cylinder, {0, -0.5f, 0}, {7, 1, 7},
             {0.93f, 0.86f, 0.70f, 1});

    AddTank(scene, "TankA", {-1.6f, 0.f, 0.5f}, 20, 3);
    // A soft puff of exhaust smoke behind the red tank.
    Node* smoke = scene.CreateNode("Smoke");
    // Placed in the world and not under a tank, so it has to be moved separately if TankB moves.
    smoke->SetPosition({2.6f, 0.9f, 3.4f});
    auto* ps = smoke->AddComponent<ParticleSystem>();
    ps->main.startLifetime = MinMax(1.2f, 1.8f);
    ps->main.startSpeed = MinMax(0.6f, 1.0f);
    ps->main.startSize = MinMax(0.35f, 0.55f);
    ps->main.startColor = {0.95f, 0.95f, 0.95f, 0.7f};
    ps->shape.angle = 15.f;
    // With lifetimes of 1.2 to 1.8 seconds, 14 puffs a second keep roughly 21 alive at once.
    ps->emission.rateOverTime = 14.f;
    ps->sizeOverLifetime.enabled = true;
    ps->sizeOverLifetime.start = 0.6f;
    ps->sizeOverLifetime.end = 1.8f;
    ps->colorOverLifetime.enabled = true;
    // The second list is opacity: it rises from 0 to full at 15% of a puff's life and falls back
    // to 0 at the end, so puffs neither pop in nor vanish abruptly.
    ps->colorOverLifetime.color = Gradient({{{1, 1, 1, 1}, 0.f}, {{0.8f, 0.8f, 0.85f, 1}, 1.f}},
                                           {{0.f, 0.f}, {1.f, 0.15f}, {0.f, 1.f}});
    AddTank(scene, "TankB", {1.9f, 0.f, 2.2f}, -35, 7);

    const vec4 crate{0.85f, 0.55f, 0.30f, 1}, rock{0.62f, 0.64f, 0.70f, 1};
    const vec3 crates[] = {{3.2f, 0.4f, -1.8f}, {-3.6f, 0.4f, -1.2f}, {-0.2f, 0.4f, -3.0f}};
    // The turn comes from the crate's x, so the three differ: 3.2 gives 64 degrees, -3.6 gives -72
    // and -0.2 gives -4.
    for (vec3 c : crates) {
        auto* r = AddShape(scene, world, "Crate", PrimitiveShape::Box, c, vec3(0.8f), crate,
                           {0, c.x * 20, 0});
        auto* s = r->node().AddComponent<BlobShadow>();
        s->radius = 0.75f;
    }
    AddShape(scene, world, "Rock", PrimitiveShape::Sphere, {4.5f, 0.2f, 3.5f}, {1.6f, 1.0f, 1.3f},
             rock);
    // Seven trees stand 2 units apart from x = -6 to 6, their green cycling through 0.55, 0.58 and
    // 0.61.
    for (int i = 0; i < 7; ++i) {
        float x = -6.f + 2.f * float(i);
        AddShape(scene, world, "Tree", PrimitiveShape::Cone, {x, 1.2f, 8.f}, {1.4f, 2.4f, 1.4f},
                 {0.25f, 0.55f + 0.03f * float(i % 3), 0.35f, 1});
        AddShape(scene, world, "Trunk", PrimitiveShape::Cylinder, {x, 0.1f, 8.f},
                 {0.3f, 0.5f, 0.3f}, {0.45f, 0.30f, 0.2f, 1});
    }
}

}  // namespace content
