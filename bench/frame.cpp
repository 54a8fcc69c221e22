// The whole game frame of a battle, as the game runs it: the real game scene (the
// authored home, the arena of the level, its enemies with their routes and aims, the
// shots, the effects, the health bar, the ranking, the battle controls) played by the
// bot (app/Autoplay) through its controls, one physics step per frame (dt 0.02 s).
//
//   BM_WholeBattleFrame/prepared   the headless renderer that draws on demand: every
//                                  frame the render system culls and batches, particles
//                                  and trails and the interface prepare what a drawn
//                                  frame would show (nothing is rasterised)
//   BM_WholeBattleFrame/null       the null renderer (a headless run with no picture)
//   BM_WholeBattleFrameDrawn       the same frame drawn at 540 x 1170 and waited for
//
// Beside each undrawn one, in the same process and alternated with it block by block,
// the bare Bullet step of the same bodies: the game world's bodies and objects, with
// their shapes, poses, velocities and filters, set in a plain btDiscreteDynamicsWorld
// afresh before each block and stepped once per "frame".
// Times are this thread's CPU time (the simulation is single-threaded: real time would
// carry the machine's load); the drawn frame is real time (the rasteriser's threads).
// Counters: frame_us / bare_us are medians of the blocks' mean times, *_lo / *_hi the
// smallest and largest block, ratio = frame_us / bare_us. Budget (scripts/bench): the
// prepared frame at level 8 at most 2.5x the bare step.
//
//   cmake --preset release && cmake --build --preset release && build/release/bench_frame
#include "app/Autoplay.h"
#include "content/GameScene.h"
#include "flow/Game.h"
#include "foundation/DataManager.h"
#include "platform/core/Log.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"

#include "BenchData.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <vector>

using namespace platform;
using namespace Quavel;

namespace {

constexpr float kDt = 0.02f;  // one physics step per frame
constexpr int kLevel = 8;
constexpr int kBlock = 40;  // frames (or bare steps) per timed block

double ThreadCpuUs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

double WallUs() {
    return std::chrono::duration<double, std::micro>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The bodies and objects of the game's Bullet world, copied into a bare one. Shapes are
// shared with the game's world (not copied), so it must be gone before the game runs on.
class BareCopy {
public:
    explicit BareCopy(PhysicsWorld& game)
        : dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &solver_, &config_) {
        game.SyncTransforms();
        btDiscreteDynamicsWorld& from = game.internals().world;
        world_.setGravity(from.getGravity());
        const btCollisionObjectArray& objects = from.getCollisionObjectArray();
        for (int i = 0; i < objects.size(); ++i) {
            const btCollisionObject* o = objects[i];
            const btBroadphaseProxy* proxy = o->getBroadphaseHandle();
            const int group = proxy ? proxy->m_collisionFilterGroup : 1;
            const int mask = proxy ? proxy->m_collisionFilterMask : -1;
            if (const btRigidBody* rb = btRigidBody::upcast(o)) {
                const float mass = rb->getInvMass() > 0 ? 1.f / rb->getInvMass() : 0.f;
                btRigidBody::btRigidBodyConstructionInfo info(
                    mass, nullptr, const_cast<btCollisionShape*>(rb->getCollisionShape()),
                    rb->getLocalInertia());
                info.m_linearDamping = rb->getLinearDamping();
                info.m_angularDamping = rb->getAngularDamping();
                info.m_friction = rb->getFriction();
                info.m_restitution = rb->getRestitution();
                auto copy = std::make_unique<btRigidBody>(info);
                copy->setWorldTransform(rb->getWorldTransform());
                copy->setCollisionFlags(rb->getCollisionFlags());
                copy->setLinearFactor(rb->getLinearFactor());
                copy->setAngularFactor(rb->getAngularFactor());
                copy->setSleepingThresholds(rb->getLinearSleepingThreshold(),
                                            rb->getAngularSleepingThreshold());
                world_.addRigidBody(copy.get(), group, mask);
                copy->setGravity(rb->getGravity());
                copy->setLinearVelocity(rb->getLinearVelocity());
                copy->setAngularVelocity(rb->getAngularVelocity());
                copy->forceActivationState(rb->getActivationState());
                velocities_.push_back({copy.get(), rb->getLinearVelocity()});
                bodies_.push_back(std::move(copy));
            } else {
                auto copy = std::make_unique<btCollisionObject>();
                copy->setCollisionShape(const_cast<btCollisionShape*>(o->getCollisionShape()));
                copy->setWorldTransform(o->getWorldTransform());
                copy->setCollisionFlags(o->getCollisionFlags());
                world_.addCollisionObject(copy.get(), group, mask);
                objects_.push_back(std::move(copy));
            }
        }
    }
    ~BareCopy() {
        for (auto& b : bodies_) world_.removeRigidBody(b.get());
        for (auto& o : objects_) world_.removeCollisionObject(o.get());
    }
    // One step with the bodies driven as they were when copied (the game sets its
    // tanks' velocities every step too).
    void Step() {
        for (auto& [body, v] : velocities_) {
            if (body->getInvMass() > 0)
                body->setLinearVelocity(btVector3(v.x(), body->getLinearVelocity().y(), v.z()));
        }
        world_.stepSimulation(kDt, 0, kDt);
    }
    size_t bodies() const { return bodies_.size(); }
    size_t objects() const { return objects_.size(); }

private:
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_;
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_;
    std::vector<std::unique_ptr<btRigidBody>> bodies_;
    std::vector<std::unique_ptr<btCollisionObject>> objects_;
    std::vector<std::pair<btRigidBody*, btVector3>> velocities_;
};

// The real game at level kLevel, the bot playing, some seconds into the battle.
struct GameInBattle {
    tfbench::BenchData data{"frame"};
    std::unique_ptr<Scene> scene = std::make_unique<Scene>();
    RenderSystem* render = nullptr;
    Game* game = nullptr;
    std::string error;

    GameInBattle(RenderBackendKind backend, bool drawEveryFrame) {
        Log::SetQuiet(true);
        Prefs::Current().SetInt(DataManager::LEVEL + "1", kLevel);
        render = &scene->GetOrAddSystem<RenderSystem>();
        RenderSettings rs;
        rs.backend = backend;
        rs.drawEveryFrame = drawEveryFrame;
        if (Status st = render->Open(rs); !st) {
            error = st.error();
            return;
        }
        app::Autoplay::Settings bot;
        bot.seed = 7;
        scene->GetOrAddSystem<InputSystem>().SetSource(std::make_unique<app::Autoplay>(bot));
        scene->GetOrAddSystem<ui::UISystem>();
        if (Status st = content::BuildGameScene(*scene); !st) {
            error = st.error();
            return;
        }
        game = QVBehaviour::GAME.get();
        for (int i = 0; i < 60 * 60 && game->state() != Game::States::Playing; ++i) Frame();
        if (game->state() != Game::States::Playing) {
            error = "the bot did not start a battle";
            return;
        }
        for (int i = 0; i < 150; ++i) Frame();  // shots in flight, effects running
    }
    ~GameInBattle() {
        scene->Quit();
        scene.reset();
        Log::SetQuiet(false);
    }
    void Frame() { scene->Frame(kDt); }
    bool inBattle() const { return game->state() == Game::States::Playing; }
};

struct Blocks {
    std::vector<double> frame, bare;
    void Report(benchmark::State& state) const {
        auto put = [&](const char* name, const std::vector<double>& v) {
            state.counters[std::string(name) + "_us"] = Median(v);
            state.counters[std::string(name) + "_lo"] =
                v.empty() ? 0 : *std::min_element(v.begin(), v.end());
            state.counters[std::string(name) + "_hi"] =
                v.empty() ? 0 : *std::max_element(v.begin(), v.end());
        };
        put("frame", frame);
        put("bare", bare);
        state.counters["blocks"] = double(frame.size());
        state.counters["ratio"] = Median(bare) > 0 ? Median(frame) / Median(bare) : 0;
    }
};

// One iteration: kBlock game frames timed, then kBlock bare steps of the same bodies.
void BM_WholeBattleFrame(benchmark::State& state) {
    const bool prepared = state.range(0) == 1;
    GameInBattle g(prepared ? RenderBackendKind::Offscreen : RenderBackendKind::Null, false);
    if (!g.error.empty()) {
        state.SkipWithError(g.error.c_str());
        return;
    }
    Blocks blocks;
    for (auto _ : state) {
        state.PauseTiming();
        const double t0 = ThreadCpuUs();
        for (int i = 0; i < kBlock; ++i) g.Frame();
        blocks.frame.push_back((ThreadCpuUs() - t0) / kBlock);
        {
            BareCopy bare(*PhysicsWorld::Current());
            bare.Step();  // its first step builds the pairs the game's world already has
            const double t1 = ThreadCpuUs();
            for (int i = 0; i < kBlock; ++i) bare.Step();
            blocks.bare.push_back((ThreadCpuUs() - t1) / kBlock);
            state.counters["bodies"] = double(bare.bodies());
            state.counters["objects"] = double(bare.objects());
        }
        state.ResumeTiming();
        if (!g.inBattle()) {
            state.SkipWithError("the battle ended during the measurement");
            return;
        }
    }
    blocks.Report(state);
    state.counters["draw_calls"] = double(g.render->stats().drawCalls);
    state.counters["renderers"] =
        double(g.render->stats().visibleRenderers + g.render->stats().culledRenderers);
}
// 1: prepared (the default headless renderer with a screenshot asked), 0: null.
BENCHMARK(BM_WholeBattleFrame)
    ->ArgName("prepared")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(24)
    ->Unit(benchmark::kMillisecond);

// The same frame drawn and waited for, real time per frame.
void BM_WholeBattleFrameDrawn(benchmark::State& state) {
    GameInBattle g(RenderBackendKind::Offscreen, true);
    if (!g.error.empty()) {
        state.SkipWithError(g.error.c_str());
        return;
    }
    std::vector<double> blocks;
    for (auto _ : state) {
        state.PauseTiming();
        const double t0 = WallUs();
        for (int i = 0; i < 10; ++i) {
            g.Frame();
            g.render->WaitForGpu();
        }
        blocks.push_back((WallUs() - t0) / 10 / 1000);
        state.ResumeTiming();
    }
    state.counters["frame_ms"] = Median(blocks);
    state.counters["frame_lo"] =
        blocks.empty() ? 0 : *std::min_element(blocks.begin(), blocks.end());
    state.counters["frame_hi"] =
        blocks.empty() ? 0 : *std::max_element(blocks.begin(), blocks.end());
    state.counters["draw_calls"] = double(g.render->stats().drawCalls);
    state.counters["triangles"] = double(g.render->stats().triangles);
}
BENCHMARK(BM_WholeBattleFrameDrawn)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
