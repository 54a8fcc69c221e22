// The battle's cost per frame.
//
// Simulation (no drawing): one frame of exactly one physics step with the player tank
// driven and its turret turned through the real controls (held sticks), N tanks in
// all (the others driven around circles as the enemies drive their routes), 20 player
// shots in flight (respawned as their lifetime ends), 30 trees and the player's
// damage effects running; beside the bare Bullet step of the same bodies (tanks,
// shots as non-responding bodies, trees as static boxes, the floor) in the same run.
// Budgets: 10 tanks at most 2x the bare step; 100 tanks at most 12x the 10-tank frame.
// These are one thread's work: scripts/bench reads their CPU time.
// (The whole game frame of a battle, with its renderer, interface and bot, is
// bench/frame.cpp.)
//
// Drawn: a battle frame on the software renderer at 540 x 1170 in the first arena,
// its enemies on their spawn points, from the battle camera, with its overlay, beside
// one draw of the triangles of the meshes that frame draws (those the camera does not
// cull), in real time (the rasteriser's threads do the work). Budget: at most 1.5x.
//
//   cmake --preset release && cmake --build --preset release && build/release/bench_battle
#include "battle/Bullet.h"
#include "battle/DestroyTree.h"
#include "battle/Player.h"
#include "battle/TankController.h"
#include "content/ArenaBuilder.h"
#include "content/BattleRig.h"
#include "content/EnemyTankTemplate.h"
#include "content/TankTemplate.h"
#include "flow/Game.h"
#include "flow/VfxManager.h"
#include "foundation/GameLayers.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/json/Json.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/resources/Resources.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/UI.h"
#include "platform/ui/Widgets.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace platform;
using namespace Quavel;

namespace {

constexpr float kDt = 0.02f;
constexpr int kShots = 20;
constexpr int kTrees = 30;
constexpr int kWarmUp = 50;

// Tanks stand as thinly as in an arena (seven tanks on 56 x 56 m: about 20 m apart),
// on a square grid that grows with their number, so the field grows with the count
// instead of the crowd getting denser (a battle of 100 is a bigger arena, not 100
// tanks on one).
constexpr float kTankSpacing = 20.f;  // m
int GridColumns(int tanks) {
    return std::max(1, int(std::ceil(std::sqrt(float(tanks)))));
}
vec3 TankStart(int i, int tanks) {
    const int cols = GridColumns(tanks);
    const float mid = float(cols - 1) * 0.5f;
    return {(float(i % cols) - mid) * kTankSpacing, 0.f, (float(i / cols) - mid) * kTankSpacing};
}
// A wood beside the field, clear of the tanks' circles.
vec3 TreeAt(int i, int tanks) {
    const float edge = float(GridColumns(tanks) - 1) * 0.5f * kTankSpacing + 12.f;
    return {edge + float(i % 6) * 3.f, 0.f, float(i / 6) * 3.f - 6.f};
}
constexpr float kFloor = 300.f;  // m, edge of the square floor
// Shots cross the open middle of the field in lanes above the tanks' roofs.
vec3 ShotStart(int i) {
    return {-30.f, 2.5f, float(i) * 1.5f - 15.f};
}

// Drives a tank around a circle: its velocity set each step, as the routes do.
class CircleDriver : public Component {
public:
    Rigidbody* rb = nullptr;
    float phase = 0;
    void FixedUpdate() override {
        phase += kDt * 0.8f;
        vec3 v(std::cos(phase) * 4.f, rb->velocity().y, std::sin(phase) * 4.f);
        rb->SetVelocity(v);
        rb->MoveRotation(LookRotation(vec3(v.x, 0, v.z)));
    }
};

// Keeps kShots player shots in flight.
class ShotFeeder : public Component {
public:
    std::vector<Ref<Node>> shots;
    void FixedUpdate() override {
        shots.resize(kShots);
        for (int i = 0; i < kShots; ++i) {
            if (shots[size_t(i)]) continue;
            Node* s =
                scene().Instantiate(content::PlayerShotTemplate(), ShotStart(i), quat(1, 0, 0, 0));
            s->GetComponent<Rigidbody>()->AddForce(vec3(50, 0, 0), ForceMode::Impulse);
            s->GetComponent<Bullet>()->damage = 1;
            shots[size_t(i)] = s;
        }
    }
};

struct Battle {
    Engine engine;  // the run's own context: every battle starts from empty slots
    Scene scene;
    Player* player = nullptr;
    // ai: the other tanks are real enemy tanks (set-up, roaming a square route, aiming,
    // sensors, charging and firing at the player) instead of circle drivers.
    explicit Battle(int tanks, bool ai = false) {
        Random::Seed(77);
        GameLayers::Register();
        Node* g = scene.CreateNode("Game");
        auto* game = g->AddComponent<Game>();
        game->bin = scene.CreateNode("Bin", g);
        auto* vfx = scene.CreateNode("Vfx")->AddComponent<VfxManager>();
        vfx->prefabs.push_back({"ExplosionImpact", content::ExplosionAreaTemplate()});
        content::RegisterEnemyShot(*vfx);
        game->vfxManager = vfx;

        Node* floor = scene.CreateNode("Ground");
        floor->tag = std::string(Quavel::Tags::Ground);
        floor->layer = GameLayers::kGround;
        floor->SetPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>()->SetSize({kFloor, 1, kFloor});

        Node* pn = scene.CreateNode("Player");
        player = pn->AddComponent<Player>();
        content::RigPlayer(*player);
        pn->SetPosition(TankStart(0, tanks));
        Node* head = scene.CreateNode("head", pn);
        head->SetLocalPosition({0, 0.85f, 0});
        Node* muzzle = scene.CreateNode("spawnBullet", head);
        muzzle->SetLocalPosition({0, 0.05f, 1.45f});
        player->_topTank = head;
        player->bulletSpawn = muzzle;
        player->moveSpeed = 200;
        player->topTankrotationSpeed = 2;
        player->maxHealth = player->currentHealth = 100;
        for (int i = 0; i < 5; ++i) player->damageFX->GetChild(i)->SetActive(true);

        Node* canvas = ui::CreateCanvas(scene, "Overlay");
        TankController* controls = content::BuildBattleControls(*canvas);
        controls->moveJoystick->Hold({0.7f, 0.7f});
        controls->rotateJoystick->Hold({1, 0});

        for (int i = 1; i < tanks && ai; ++i) {
            Node* t = scene.CreateNode("Enemy " + std::to_string(i));
            t->SetPosition(TankStart(i, tanks));
            Node* route = scene.CreateNode("WayPoints", t);
            route->SetLocalPosition({0, 0, 0});
            const vec3 corners[3] = {{4, 0, 0}, {4, 0, 4}, {0, 0, 4}};
            for (const vec3& c : corners) scene.CreateNode("WayPoint", route)->SetLocalPosition(c);
            content::BuildEnemyTank(*t, route);
        }
        for (int i = 1; i < tanks && !ai; ++i) {
            Node* t = scene.CreateNode("Enemy");
            t->tag = std::string(Quavel::Tags::Enemy);
            t->SetPosition(TankStart(i, tanks));
            auto* rb = t->AddComponent<Rigidbody>();
            rb->SetMass(20);
            rb->SetConstraints(RigidbodyConstraints::FreezeRotation);
            rb->SetSleepThreshold(0);
            t->AddComponent<BoxCollider>()->SetSize({1.5f, 1.2f, 1.9f});
            auto* d = t->AddComponent<CircleDriver>();
            d->rb = rb;
            d->phase = float(i);
        }
        for (int i = 0; i < kTrees; ++i) {
            Node* t = scene.CreateNode("Tree");
            t->SetPosition(TreeAt(i, tanks));
            auto* box = t->AddComponent<BoxCollider>();
            box->SetSize({1.3f, 4.2f, 1.3f});
            box->SetCenter({0, 2.1f, 0});
            t->AddComponent<DestroyTree>();
        }
        scene.CreateNode("Shots")->AddComponent<ShotFeeder>();
        scene.Frame(kDt);  // Game enters Home
        game->set_state(Game::States::Playing);
        for (int i = 0; i < kWarmUp; ++i) scene.Frame(kDt);
    }
};

void BM_BattleFrame(benchmark::State& state) {
    Log::SetQuiet(true);
    Battle b(int(state.range(0)));
    for (auto _ : state) b.scene.Frame(kDt);
    state.counters["bodies"] = double(PhysicsWorld::Current()->BodyCount());
}
BENCHMARK(BM_BattleFrame)->ArgName("tanks")->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

// The same frame with the AI on: the other tanks are enemy tanks that set themselves
// up, roam, aim and fire. Budgets as above, against the bare step of the same count.
void BM_BattleFrameAI(benchmark::State& state) {
    Log::SetQuiet(true);
    Battle b(int(state.range(0)), true);
    for (auto _ : state) b.scene.Frame(kDt);
    state.counters["bodies"] = double(PhysicsWorld::Current()->BodyCount());
}
BENCHMARK(BM_BattleFrameAI)->ArgName("tanks")->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

// The same bodies in a bare Bullet world, moved the same way.
void BM_BareBulletStep(benchmark::State& state) {
    const int tanks = int(state.range(0));
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(btVector3(0, -9.81f, 0));
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    auto add = [&](std::unique_ptr<btCollisionShape> shape, float mass, btVector3 at) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        auto body = std::make_unique<btRigidBody>(
            btRigidBody::btRigidBodyConstructionInfo(mass, nullptr, shape.get(), inertia));
        body->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        body->setSleepingThresholds(0, 0);
        world.addRigidBody(body.get());
        shapes.push_back(std::move(shape));
        bodies.push_back(std::move(body));
        return bodies.back().get();
    };
    add(std::make_unique<btBoxShape>(btVector3(kFloor / 2, 0.5f, kFloor / 2)), 0,
        btVector3(0, -0.5f, 0));
    std::vector<btRigidBody*> tankBodies, shotBodies;
    for (int i = 0; i < tanks; ++i) {
        vec3 p = TankStart(i, tanks);
        btRigidBody* b = add(std::make_unique<btBoxShape>(btVector3(0.75f, 0.6f, 0.95f)), 20,
                             btVector3(p.x, 0.6f, p.z));
        b->setAngularFactor(btVector3(0, 0, 0));
        tankBodies.push_back(b);
    }
    for (int i = 0; i < kShots; ++i) {
        vec3 p = ShotStart(i);
        btRigidBody* b =
            add(std::make_unique<btSphereShape>(0.35f), 2.5f, btVector3(p.x, p.y, p.z));
        b->setCollisionFlags(b->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        b->setGravity(btVector3(0, 0, 0));
        b->setLinearVelocity(btVector3(20, 0, 0));
        shotBodies.push_back(b);
    }
    for (int i = 0; i < kTrees; ++i) {
        vec3 p = TreeAt(i, tanks);
        add(std::make_unique<btBoxShape>(btVector3(0.65f, 2.1f, 0.65f)), 0,
            btVector3(p.x, 2.1f, p.z));
    }
    float phase = 0;
    auto step = [&] {
        phase += kDt * 0.8f;
        for (size_t i = 0; i < tankBodies.size(); ++i) {
            float a = phase + float(i);
            btVector3 v = tankBodies[i]->getLinearVelocity();
            tankBodies[i]->setLinearVelocity(
                btVector3(std::cos(a) * 4.f, v.y(), std::sin(a) * 4.f));
        }
        world.stepSimulation(kDt, 0, kDt);
    };
    for (int i = 0; i < kWarmUp; ++i) step();
    for (auto _ : state) step();
    for (auto& b : bodies) world.removeRigidBody(b.get());
}
BENCHMARK(BM_BareBulletStep)->ArgName("tanks")->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

// ---- drawn ----

constexpr int kW = 540, kH = 1170;

struct DrawnBattle {
    Engine engine;
    Scene scene;
    RenderSystem* rs = nullptr;
    bool ok = false;
    explicit DrawnBattle(benchmark::State& state) {
        GameLayers::Register();
        rs = &scene.GetOrAddSystem<RenderSystem>();
        if (Status st = rs->Open({RenderBackendKind::Offscreen, kW, kH}); !st) {
            state.SkipWithError(st.error().c_str());
            return;
        }
        ok = true;
    }
    // The first arena, the tank on its first spawn point, the battle camera behind it.
    void BuildArenaView(bool withOverlay) {
        Resources::SetRoot(TF_SOURCE_ASSETS);
        auto json = Resources::LoadJson("Maps/Map0");
        Node* map = scene.CreateNode("Map");
        content::InstallEnemyTanks();  // the arena's enemies stand on their spawn points
        content::BuildArena(*map, *json);
        Node* spawn = map->FindDeep("SpawnPoint 0");
        Node* tank = scene.Instantiate(content::TankConstructionTemplate(), spawn->position(),
                                       spawn->rotation());
        (void)tank;
        Node* cam = scene.CreateNode("Main Camera");
        cam->tag = "MainCamera";
        auto* c = cam->AddComponent<Camera>();
        c->fieldOfView = 50;
        c->fogStart = 30;
        c->fogEnd = 70;
        cam->SetPosition(spawn->TransformPoint({1.14f, 17.6f, -22.75f}));
        cam->SetRotation(spawn->rotation() * Euler(36.5f, -1.2f, 0));
        Node* sun = scene.CreateNode("Sun");
        sun->SetEulerAngles({55, -35, 0});
        sun->AddComponent<DirectionalLight>();
        if (withOverlay) content::BuildBattleControls(*ui::CreateCanvas(scene, "Overlay"));
    }
};

void BM_DrawnBattleFrame(benchmark::State& state) {
    Log::SetQuiet(true);
    DrawnBattle d(state);
    if (!d.ok) return;
    d.BuildArenaView(true);
    for (int i = 0; i < 30; ++i) d.scene.Frame(1.f / 60.f);
    d.rs->WaitForGpu();
    for (auto _ : state) {
        d.scene.Frame(1.f / 60.f);
        d.rs->WaitForGpu();
    }
    state.counters["draw_calls"] = d.rs->stats().drawCalls;
    state.counters["triangles"] = d.rs->stats().triangles;
}
BENCHMARK(BM_DrawnBattleFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every mesh the same view draws (culled ones left out, as the frame leaves them out)
// merged into one mesh, drawn in one call.
void BM_DrawnBaselineOneDraw(benchmark::State& state) {
    Log::SetQuiet(true);
    DrawnBattle d(state);
    if (!d.ok) return;
    d.BuildArenaView(false);
    for (int i = 0; i < 30; ++i) d.scene.Frame(1.f / 60.f);  // as the drawn frame is timed
    Camera* cam = Camera::main();
    const glm::mat4 t = glm::transpose(cam->projectionMatrix() * cam->viewMatrix());
    const vec4 planes[6] = {t[3] + t[0], t[3] - t[0], t[3] + t[1],
                            t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    auto visible = [&](vec3 c, float radius) {
        for (const vec4& p : planes)
            if (glm::dot(vec3(p), c) + p.w < -radius * glm::length(vec3(p))) return false;
        return true;
    };
    auto merged = std::make_shared<Mesh>();
    std::vector<MeshRenderer*> all;
    d.scene.ForEachNode([&](Node& n) {
        for (auto& c : n.components()) {
            auto* r = dynamic_cast<MeshRenderer*>(c.get());
            if (!r) continue;
            all.push_back(r);
            if (!r->mesh || !r->isActiveAndEnabled()) continue;
            if (!((cam->cullingMask >> n.layer) & 1u)) continue;
            vec3 centre;
            float radius;
            r->GetWorldBounds(centre, radius);
            if (!visible(centre, radius)) continue;
            for (auto& m : r->materials)
                if (m) merged->Append(*r->mesh, n.localToWorld());
        }
    });
    for (MeshRenderer* r : all) r->SetEnabled(false);
    // The drawn scene's moving parts (the enemies' effects) would go on moving here.
    d.scene.ForEachNode([&](Node& n) {
        if (n.name.rfind("Enemy ", 0) == 0) n.SetActive(false);
    });
    Node* one = d.scene.CreateNode("Merged");
    auto* r = one->AddComponent<MeshRenderer>();
    r->mesh = merged;
    r->material()->color = {0.5f, 0.6f, 0.4f, 1};
    for (int i = 0; i < 5; ++i) d.scene.Frame(1.f / 60.f);
    d.rs->WaitForGpu();
    for (auto _ : state) {
        d.scene.Frame(1.f / 60.f);
        d.rs->WaitForGpu();
    }
    state.counters["draw_calls"] = d.rs->stats().drawCalls;
    state.counters["triangles"] = d.rs->stats().triangles;
}
BENCHMARK(BM_DrawnBaselineOneDraw)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LP_NUM_THREADS", "8", 0);  // repeatable timings on the software renderer
    Application::SetScreenSize(kW, kH);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
