// Physics step cost: the engine's step (node sync, Bullet step, write-back, trigger
// events) with N dynamic bodies and N/4 static triggers, beside the same bodies and
// trigger volumes stepped in a bare Bullet world. Bodies never sleep in either world,
// so every step does the full work. The two figures' ratio is the engine's overhead.
// The argument is N (200: the reference); the pile's footprint grows with N, so the
// bodies stand as close together at every count and the step scales with the count
// alone, not with a crowd that gets denser.
#include "platform/core/Random.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Scene.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace platform;

namespace {

constexpr float kSpacing = 1.5f;  // metres between neighbouring bodies
constexpr int kWarmUpSteps = 100;
constexpr float kDt = 0.02f;

struct Item {
    vec3 pos;
    bool box;
    float size;  // box edge or sphere radius
};

// The same layout for both worlds: a loose pile of boxes and balls in two layers over
// a floor, and trigger spheres among them, on a square whose side grows as sqrt(N).
struct Layout {
    std::vector<Item> bodies;
    std::vector<Item> triggers;
    float half = 0;  // half the side of the pile's square, metres
    explicit Layout(int count) {
        Random::Seed(4242);
        const int side = std::max(1, int(std::ceil(std::sqrt(count / 2.0))));
        half = float(side - 1) * kSpacing * 0.5f;
        for (int i = 0; i < count; ++i) {
            vec3 p{float(i % side) * kSpacing - half, 1.f + float(i / (side * side)) * kSpacing,
                   float((i / side) % side) * kSpacing - half};
            bodies.push_back({p, i % 2 == 0, Random::Range(0.3f, 0.6f)});
        }
        for (int i = 0; i < count / 4; ++i) {
            vec3 p{Random::Range(-half - 1, half + 1), Random::Range(0.f, 3.f),
                   Random::Range(-half - 1, half + 1)};
            triggers.push_back({p, false, Random::Range(0.5f, 1.5f)});
        }
    }
    float groundHalf() const { return half + 23.f; }
};

// Bullet's damping factor for the engine's default angular drag (0.05 per second).
float AngularDamping() {
    double keep = 1.0 / (1.0 + 0.05 * kDt);
    return float(1.0 - std::pow(keep, 1.0 / kDt));
}

void BM_EngineStep(benchmark::State& state) {
    Layout layout(int(state.range(0)));
    Scene scene;
    PhysicsWorld& world = scene.GetOrAddSystem<PhysicsWorld>();
    Node* ground = scene.CreateNode("Ground");
    ground->SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->SetSize(
        {2 * layout.groundHalf(), 1, 2 * layout.groundHalf()});
    for (const Item& it : layout.bodies) {
        Node* n = scene.CreateNode("Body");
        n->SetPosition(it.pos);
        auto* rb = n->AddComponent<Rigidbody>();
        rb->SetSleepThreshold(0.f);
        if (it.box)
            n->AddComponent<BoxCollider>()->SetSize(vec3(it.size * 2.f));
        else
            n->AddComponent<SphereCollider>()->SetRadius(it.size);
    }
    for (const Item& it : layout.triggers) {
        Node* n = scene.CreateNode("Trigger");
        n->SetPosition(it.pos);
        auto* s = n->AddComponent<SphereCollider>();
        s->SetRadius(it.size);
        s->SetIsTrigger(true);
    }
    for (int i = 0; i < kWarmUpSteps; ++i) world.FixedStep(kDt);
    for (auto _ : state) world.FixedStep(kDt);
    state.counters["overlaps"] = double(world.OverlapCount());
}
BENCHMARK(BM_EngineStep)
    ->ArgName("bodies")
    ->Arg(50)
    ->Arg(200)
    ->Arg(800)
    ->Unit(benchmark::kMicrosecond);

void BM_BareBulletStep(benchmark::State& state) {
    Layout layout(int(state.range(0)));
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(btVector3(0, -9.81f, 0));
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;

    auto groundShape =
        std::make_unique<btBoxShape>(btVector3(layout.groundHalf(), 0.5f, layout.groundHalf()));
    btTransform gt(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0));
    auto ground = std::make_unique<btRigidBody>(
        btRigidBody::btRigidBodyConstructionInfo(0.f, nullptr, groundShape.get()));
    ground->setWorldTransform(gt);
    ground->setFriction(0.6f);
    world.addRigidBody(ground.get());
    shapes.push_back(std::move(groundShape));
    objects.push_back(std::move(ground));

    for (const Item& it : layout.bodies) {
        std::unique_ptr<btCollisionShape> shape;
        if (it.box)
            shape = std::make_unique<btBoxShape>(btVector3(it.size, it.size, it.size));
        else
            shape = std::make_unique<btSphereShape>(it.size);
        btVector3 inertia;
        shape->calculateLocalInertia(1.f, inertia);
        auto body = std::make_unique<btRigidBody>(
            btRigidBody::btRigidBodyConstructionInfo(1.f, nullptr, shape.get(), inertia));
        body->setWorldTransform(
            btTransform(btQuaternion::getIdentity(), btVector3(it.pos.x, it.pos.y, it.pos.z)));
        body->setFriction(0.6f);
        body->setDamping(0.f, AngularDamping());
        body->setSleepingThresholds(0.f, 0.f);
        world.addRigidBody(body.get());
        shapes.push_back(std::move(shape));
        objects.push_back(std::move(body));
    }
    for (const Item& it : layout.triggers) {
        auto shape = std::make_unique<btSphereShape>(it.size);
        auto obj = std::make_unique<btCollisionObject>();
        obj->setCollisionShape(shape.get());
        obj->setWorldTransform(
            btTransform(btQuaternion::getIdentity(), btVector3(it.pos.x, it.pos.y, it.pos.z)));
        obj->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                               btCollisionObject::CF_NO_CONTACT_RESPONSE);
        world.addCollisionObject(obj.get());
        shapes.push_back(std::move(shape));
        objects.push_back(std::move(obj));
    }
    for (int i = 0; i < kWarmUpSteps; ++i) world.stepSimulation(kDt, 0, kDt);
    for (auto _ : state) world.stepSimulation(kDt, 0, kDt);
    for (auto& o : objects) world.removeCollisionObject(o.get());
}
BENCHMARK(BM_BareBulletStep)
    ->ArgName("bodies")
    ->Arg(50)
    ->Arg(200)
    ->Arg(800)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
