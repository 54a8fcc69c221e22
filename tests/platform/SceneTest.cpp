/*
 * Runs a scene through frames and judges it mostly by what its components report. Each Probe
 * appends "name:Hook" to the vector behind g_log, which the SceneCore fixture points at its own
 * log, so the strings show which hooks ran and in what order. A typical test builds nodes, clears
 * the log to drop the set-up hooks, advances frames and compares the rest. Destruction takes
 * effect at the end of a frame, so tests step the scene before they look at the result. The tests
 * for maths, random numbers and the current scene need no fixture.
 */
#include "TestEnv.h"

#include "platform/core/Math.h"

#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Null outside a SceneCore test; Say then drops its record instead of writing through the pointer.
std::vector<std::string>* g_log = nullptr;

// Records every hook it receives as "name:Hook".
class Probe : public Component {
public:
    explicit Probe(std::string n) : name(std::move(n)) {}
    std::string name;
    void Say(const char* h) {
        if (g_log) g_log->push_back(name + ":" + h);
    }
    void Awake() override { Say("Awake"); }
    void OnEnable() override { Say("OnEnable"); }
    void Start() override { Say("Start"); }
    void FixedUpdate() override {
        if (logFixed) Say("FixedUpdate");
    }
    // Off by default, because the number of fixed steps in a frame depends on the time gathered so
    // far and would upset exact comparisons. It is shared by all probes and outlives a test, so
    // whoever sets it must clear it again.
    static inline bool logFixed = false;
    void Update() override {
        Say("Update");
        // Called after "Update" is recorded, so hooks that the callback sets off appear later in
        // the log than the Update that caused them.
        if (onUpdate) onUpdate();
    }
    void LateUpdate() override { Say("LateUpdate"); }
    void OnApplicationPause(bool p) override { Say(p ? "Pause" : "Resume"); }
    void OnApplicationQuit() override { Say("Quit"); }
    void OnDisable() override { Say("OnDisable"); }
    void OnDestroy() override { Say("OnDestroy"); }
    std::function<void()> onUpdate;
};

class SceneCore : public tftest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        g_log = &log;
    }
    void TearDown() override {
        // The base tears down while g_log still points at a live vector, so hooks fired at this
        // stage have somewhere to write. The pointer is cleared before the fixture, and log with
        // it, goes away.
        SceneTest::TearDown();
        g_log = nullptr;
    }
    std::vector<std::string> log;
};

TEST_F(SceneCore, HelloWorldNodeWithComponentRunsItsHooksInFrameOrder) {
    Node* n = scene->CreateNode("Tank");
    n->AddComponent<Probe>("a");
    // AddComponent itself wakes an active component; Start is held back until the next frame,
    // where it comes before the first fixed step.
    EXPECT_EQ(log, (std::vector<std::string>{"a:Awake", "a:OnEnable"}));
    log.clear();
    Probe::logFixed = true;
    scene->Frame(0.02f);  // exactly one fixed step
    Probe::logFixed = false;
    EXPECT_EQ(log,
              (std::vector<std::string>{"a:Start", "a:FixedUpdate", "a:Update", "a:LateUpdate"}));
}

TEST_F(SceneCore, ComponentsRunInCreationOrderAndNewOnesWaitForTheNextFrame) {
    Node* n = scene->CreateNode("N");
    auto* a = n->AddComponent<Probe>("a");
    scene->CreateNode("M")->AddComponent<Probe>("b");
    Frames(1);
    // Both probes have had their Start by now, so it does not show up in the next comparison.
    log.clear();
    a->onUpdate = [&] {
        if (!scene->Find("Late")) scene->CreateNode("Late")->AddComponent<Probe>("c");
    };
    scene->Frame(1.f / 60.f);
    // c is created during a's Update: awake at once, but no Update until next frame.
    EXPECT_EQ(log, (std::vector<std::string>{"a:Update", "c:Awake", "c:OnEnable", "b:Update",
                                             "a:LateUpdate", "b:LateUpdate"}));
    log.clear();
    a->onUpdate = nullptr;
    scene->Frame(1.f / 60.f);
    // The new component's Start comes before any Update of the frame, even that of the older a.
    EXPECT_EQ(log[0], "c:Start");
}

TEST_F(SceneCore, FixedStepsFollowGameTimeAndTheFrameCap) {
    scene->CreateNode("N")->AddComponent<Probe>("a");
    Probe::logFixed = true;
    // A frame of zero length gets Start out of the way without adding game time, so the step
    // counts below begin from nothing.
    Frames(1, 0.0f);
    // Empties the log as it counts, so each call gives the steps since the previous call.
    auto fixedCount = [&] {
        int k = 0;
        for (auto& l : log) k += l == "a:FixedUpdate";
        log.clear();
        return k;
    };
    fixedCount();
    scene->Frame(0.1f);
    // 0.1 s holds five steps of 0.02 s.
    EXPECT_EQ(fixedCount(), 5);
    scene->Frame(10.f);  // capped at 1/3 s of game time
    // 1/3 s divided by 0.02 s is 16.67, so 16 whole steps run.
    EXPECT_EQ(fixedCount(), 16);
    EXPECT_NEAR(scene->clock().unscaledDeltaTime, 1.f / 3.f, 1e-6);
    Time::SetTimeScale(0.f);
    scene->Frame(0.1f);
    EXPECT_EQ(fixedCount(), 0);
    Time::SetTimeScale(0.1f);
    // Ten frames of 0.1 s at a scale of 0.1 make 0.1 s, hence five steps. The 0.013 s or so left
    // from the capped frame would not complete a sixth.
    Frames(10, 0.1f);  // 0.1 s of game time
    EXPECT_EQ(fixedCount(), 5);
    Probe::logFixed = false;
}

TEST_F(SceneCore, DestructionWaitsForTheEndOfTheFrameAndRefsThenReadNone) {
    Node* parent = scene->CreateNode("P");
    Node* child = scene->CreateNode("C", parent);
    auto* probe = child->AddComponent<Probe>("c");
    Ref<Node> refParent = parent;
    Ref<Probe> refProbe = probe;
    Frames(1);
    log.clear();
    probe->onUpdate = [&] {
        scene->Destroy(parent);
        EXPECT_TRUE(refProbe);  // still there during the frame
        probe->onUpdate = nullptr;
    };
    scene->Frame(1.f / 60.f);
    // Destroying the parent takes the child with it, yet the child still gets its LateUpdate in
    // that frame before it is disabled and destroyed.
    EXPECT_EQ(log,
              (std::vector<std::string>{"c:Update", "c:LateUpdate", "c:OnDisable", "c:OnDestroy"}));
    EXPECT_FALSE(refParent);
    EXPECT_FALSE(refProbe);
    EXPECT_TRUE(refProbe == nullptr);
    EXPECT_EQ(scene->Find("C"), nullptr);
}

// Handles are plain 16-byte values that never turn into a raw pointer by themselves,
// and a slot reused by a newer object does not answer to the old handles.
static_assert(!std::is_convertible_v<Ref<Node>, Node*>, "a Ref must be read with get()");
// Stops the build if Ref gains a field that enlarges it, or a copy or destructor of its own.
static_assert(std::is_trivially_copyable_v<Ref<Node>> && sizeof(Ref<Node>) == 16);

TEST_F(SceneCore, AStaleHandleStaysNoneWhenItsSlotIsReused) {
    Node* first = scene->CreateNode("First");
    Ref<Node> old = first;
    Ref<Component> oldProbe = first->AddComponent<Probe>("p");
    ObjectHandle untyped = first->Handle();
    scene->Destroy(first);
    // Destroy only marks the node; the handles cannot go stale until this frame ends.
    Frames(1);
    // Newer objects take the freed slots.
    std::vector<Ref<Node>> fresh;
    for (int i = 0; i < 8; ++i) fresh.emplace_back(scene->CreateNode("Fresh"));
    EXPECT_EQ(old.get(), nullptr);
    EXPECT_EQ(oldProbe.get(), nullptr);
    EXPECT_EQ(old.object(), nullptr);
    EXPECT_EQ(untyped.get(), nullptr);
    for (const Ref<Node>& f : fresh) {
        EXPECT_TRUE(f);
        // A live handle must differ from a dead one even where both refer to the same slot.
        EXPECT_NE(f, old);
        EXPECT_EQ(f.object(), static_cast<Object*>(f.get()));
    }
    // A copy of a stale handle is stale; one cast to a base type too.
    Ref<Node> copy = old;
    Ref<Object> base = old;
    EXPECT_FALSE(copy);
    EXPECT_FALSE(base);
}

TEST_F(SceneCore, ActivationFollowsTheHierarchy) {
    Node* root = scene->CreateNode("Root");
    Node* child = scene->CreateNode("Child", root);
    child->AddComponent<Probe>("c");
    log.clear();
    root->SetActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    child->SetActive(false);
    root->SetActive(true);
    EXPECT_FALSE(child->activeInHierarchy());
    child->SetActive(true);
    // Just two hooks for four SetActive calls: switching the child off under an inactive root, and
    // the root on over an inactive child, leave the child's effective state as it was.
    EXPECT_EQ(log, (std::vector<std::string>{"c:OnDisable", "c:OnEnable"}));

    // A component added to an inactive node wakes on its first activation.
    Node* off = scene->CreateNode("Off");
    off->SetActive(false);
    off->AddComponent<Probe>("d");
    log.clear();
    off->SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"d:Awake", "d:OnEnable"}));
}

TEST_F(SceneCore, TasksRunOnGameOrRealTimeAndNeverInsideTheCall) {
    auto* p = scene->CreateNode("N")->AddComponent<Probe>("p");
    Frames(1);
    int game = 0, real = 0, zero = 0;
    scene->StartTask(
        *p, 0.5f, [&] { ++game; }, TimeKind::Game);
    scene->StartTask(
        *p, 0.5f, [&] { ++real; }, TimeKind::Real);
    // Even a delay of zero is put off to a later frame, so the caller never sees the task run
    // inside StartTask.
    scene->StartTask(*p, 0.f, [&] { ++zero; });
    EXPECT_EQ(zero, 0);
    // With game time stopped, 60 frames still bring one second of real time, enough for the 0.5 s
    // real task alone.
    Time::SetTimeScale(0.f);
    Frames(60);
    EXPECT_EQ(zero, 1);
    EXPECT_EQ(real, 1);
    EXPECT_EQ(game, 0);  // game time stands still
    Time::SetTimeScale(1.f);
    // 0.5 s is 30 frames of 1/60 s; the extra one absorbs rounding in the summed time.
    Frames(31);
    EXPECT_EQ(game, 1);
}

TEST_F(SceneCore, RepeatingTaskAndTasksStoppedByDeactivationOrDestruction) {
    Node* n = scene->CreateNode("N");
    auto* p = n->AddComponent<Probe>("p");
    int ticks = 0, stopped = 0, destroyed = 0;
    // The last argument is the repeat interval, the second the delay before the first run.
    scene->StartTask(
        *p, 0.1f, [&] { ++ticks; }, TimeKind::Game, 0.1f);
    Frames(60);  // 1 s: due at 0.1, 0.2, ... 1.0
    // Steps of 1/60 s do not add up to exact tenths, so the last tick may fall just inside or
    // outside the second.
    EXPECT_NEAR(ticks, 10, 1);

    scene->StartTask(*p, 0.1f, [&] { ++stopped; });
    n->SetActive(false);
    n->SetActive(true);  // reactivating does not bring a task back
    Frames(30);
    EXPECT_EQ(stopped, 0);

    scene->StartTask(*p, 0.1f, [&] { ++destroyed; });
    scene->Destroy(n);
    Frames(5);
    EXPECT_EQ(destroyed, 0);
    // Deactivation ended the repeating task as well, so none of the three is left waiting in the
    // scene.
    EXPECT_EQ(scene->TaskCount(), 0u);
}

TEST_F(SceneCore, TemplatesBuildFreshSubtreesWhoseReferencesPointIntoTheCopy) {
    struct Link : Component {
        Ref<Node> target;
        // Noted inside Awake because the builder sets target after AddComponent returns. Had Awake
        // run during that call, it would have found no target, and a later look at target could
        // not tell.
        bool sawTargetInAwake = false;
        void Awake() override { sawTargetInAwake = bool(target); }
    };
    // The builder runs anew for each Instantiate, so its local turret is the one belonging to that
    // copy.
    Template t{"Tank", [](Node& root) {
                   Node* turret = root.scene().CreateNode("Turret", &root);
                   root.AddComponent<Link>()->target = turret;
               }};
    Node* a = scene->Instantiate(t, vec3(1, 0, 0), quat(1, 0, 0, 0));
    Node* b = scene->Instantiate(t, vec3(2, 0, 0), quat(1, 0, 0, 0));
    auto* la = a->GetComponent<Link>();
    auto* lb = b->GetComponent<Link>();
    EXPECT_TRUE(la->sawTargetInAwake);  // Awake runs once the whole copy exists
    EXPECT_EQ(la->target.get(), a->Find("Turret"));
    EXPECT_EQ(lb->target.get(), b->Find("Turret"));
    // The turret has no offset of its own, so it sits at the root's x of 2.
    EXPECT_FLOAT_EQ(b->Find("Turret")->position().x, 2.f);
}

TEST_F(SceneCore, EventsToleratesChangesDuringARaise) {
    Event<int> e;
    std::vector<int> seen;
    // Captured by reference, since the first handler is subscribed before this id is known.
    SubscriptionId second = 0;
    e.Subscribe([&](int v) {
        seen.push_back(v);
        e.Unsubscribe(second);
        e.Subscribe([&](int v2) { seen.push_back(100 + v2); });
    });
    second = e.Subscribe([&](int v) { seen.push_back(-v); });
    e.Raise(1);
    // The first handler removes the second before its turn, and the handler it adds must wait for
    // the next raise.
    EXPECT_EQ(seen, (std::vector<int>{1}));
    e.Raise(2);
    // Raise(2) gives 2 from the first handler and 100 + 2 from the one added during Raise(1); the
    // one added now stays silent.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 102}));

    Event<> owned;
    int calls = 0;
    Node* n = scene->CreateNode("Owner");
    // Passing the node ties the subscription to it, so no Unsubscribe is needed once the node is
    // gone.
    owned.Subscribe(*n, [&] { ++calls; });
    scene->Destroy(n);
    Frames(1);
    owned.Raise();
    EXPECT_EQ(calls, 0);
}

TEST_F(SceneCore, PauseAndQuitReachEveryComponentBeforeTeardown) {
    scene->CreateNode("A")->AddComponent<Probe>("a");
    scene->CreateNode("B")->AddComponent<Probe>("b");
    log.clear();
    scene->Pause(true);
    scene->Pause(false);
    scene->Quit();
    // Pause, resume and quit each reach both components before the next begins, whereas teardown
    // finishes a completely before it starts on b.
    EXPECT_EQ(log, (std::vector<std::string>{"a:Pause", "b:Pause", "a:Resume", "b:Resume", "a:Quit",
                                             "b:Quit", "a:OnDisable", "a:OnDestroy", "b:OnDisable",
                                             "b:OnDestroy"}));
}

TEST_F(SceneCore, TransformsComposeThroughParents) {
    Node* p = scene->CreateNode("P");
    Node* c = scene->CreateNode("C", p);
    p->SetPosition(vec3(10, 0, 0));
    p->SetLocalEulerAngles(vec3(0, 90, 0));
    c->SetLocalPosition(vec3(0, 0, 1));  // one metre along the parent's forward
    // A yaw of 90 degrees turns +Z into +X, so the local (0, 0, 1) becomes (1, 0, 0), and 10 + 1
    // gives 11.
    EXPECT_NEAR(c->position().x, 11.f, 1e-5);
    EXPECT_NEAR(c->position().z, 0.f, 1e-5);
    c->SetParent(nullptr);  // world position stays
    EXPECT_NEAR(c->position().x, 11.f, 1e-5);
    // Rotation is kept in world terms too: the parent's 90 degrees now belong to the child.
    EXPECT_NEAR(c->eulerAngles().y, 90.f, 1e-3);
    // The child stands at (11, 0, 0), so this target lies straight along +Z.
    c->LookAt(vec3(11, 0, 5));
    EXPECT_NEAR(c->forward().z, 1.f, 1e-5);
}

}  // namespace

TEST(Math, RoundHalfToEvenAndEulerRoundTrip) {
    struct Case {
        double in;
        int out;
    };
    // Ties go to the even neighbour: 1.5 and 2.5 both give 2, which rounding halves up or away
    // from zero would not.
    for (Case c : {Case{0.5, 0},
                   {1.5, 2},
                   {2.5, 2},
                   {-0.5, 0},
                   {-1.5, -2},
                   {-2.5, -2},
                   {2.4999, 2},
                   {2.5001, 3},
                   {3.0, 3}}) {
        EXPECT_EQ(RoundToEven(c.in), c.out) << c.in;
    }
    for (vec3 e : {vec3(10, 20, 30), vec3(0, 270, 0), vec3(45, 0, 350)}) {
        vec3 back = ToEuler(Euler(e));
        // Compares rotations, not angles, because different triples can describe the same one: 350
        // degrees equals -10.
        EXPECT_LT(Angle(Euler(back), Euler(e)), 0.01f);
    }
}

TEST(Random, RangesAndReplay) {
    Random::Seed(7);
    std::vector<int> first;
    bool sawMin = false, sawMaxMinusOne = false;
    for (int i = 0; i < 1000; ++i) {
        // The integer range leaves out its upper bound, so the values are 1 to 4; the float range
        // below may reach both ends.
        int v = Random::Range(1, 5);
        ASSERT_GE(v, 1);
        ASSERT_LT(v, 5);
        sawMin |= v == 1;
        sawMaxMinusOne |= v == 4;
        if (i < 10) first.push_back(v);
    }
    for (int i = 0; i < 1000; ++i) {
        float f = Random::Range(-1.f, 1.f);
        ASSERT_GE(f, -1.f);
        ASSERT_LE(f, 1.f);
    }
    EXPECT_TRUE(sawMin && sawMaxMinusOne);
    // An empty integer range returns its lower bound.
    EXPECT_EQ(Random::Range(3, 3), 3);
    // Reseeding must undo the effect of all the draws above, so the first ten values come back in
    // order.
    Random::Seed(7);
    for (int v : first) EXPECT_EQ(Random::Range(1, 5), v);
}

namespace {

// However scenes are destroyed, the current scene is a live one (or none): destroying
// an older scene first used to leave it current once the newer one went.
TEST(SceneCurrent, IsAlwaysALiveSceneWhateverTheOrderOfDestruction) {
    // May be null; whatever was current here must be current again once all three scenes are gone.
    platform::Scene* before = platform::Scene::Current();
    struct Case {
        const char* what;
        std::vector<int> order;  // which of three scenes goes when
    } cases[] = {{"newest first", {2, 1, 0}},
                 {"oldest first", {0, 1, 2}},
                 {"middle first", {1, 0, 2}},
                 {"oldest, newest, middle", {0, 2, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::unique_ptr<platform::Scene>> scenes;
        for (int i = 0; i < 3; ++i) scenes.push_back(std::make_unique<platform::Scene>());
        EXPECT_EQ(platform::Scene::Current(), scenes[2].get());
        for (int i : c.order) {
            scenes[size_t(i)].reset();
            platform::Scene* now = platform::Scene::Current();
            bool live = now == before;
            // Compares addresses without reading through now, so a dangling pointer shows up as a
            // failed check.
            for (auto& s : scenes) live = live || (s && s.get() == now);
            EXPECT_TRUE(live) << "current scene after destroying scene " << i << " is gone";
            // and it is the newest live one
            for (int k = 2; k >= 0; --k)
                if (scenes[size_t(k)]) {
                    // Reset entries stay in the vector as null, so the index still tells age. With
                    // order 1, 0, 2, scene 2 stays current through the first two removals.
                    EXPECT_EQ(now, scenes[size_t(k)].get());
                    break;
                }
        }
        EXPECT_EQ(platform::Scene::Current(), before);
    }
}

}  // namespace
