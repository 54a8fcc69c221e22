/*
 * Builds small scenes in code, advances them by a fixed number of physics steps and compares
 * poses, velocities, trigger entries and query results with values worked out from the geometry.
 * The fixture's helpers create floors, bodies and trigger boxes, TriggerLog records the events a
 * node receives, and Driver acts on a body from inside FixedUpdate the way game code would. Some
 * effects must show at once and are checked with no step in between, others count from the next
 * step, so adding or moving a Steps call changes what a test proves.
 */
#include "TestEnv.h"

#include "platform/physics/Collider.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

#include <functional>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Layers the engine leaves free, named by these tests the way a game names its own
// (in the test's engine context, as the game does in its own).
constexpr int kFloorLayer = 22;
constexpr int kSlotsLayer = 23;
// Needed before a mask is looked up by these names, since an unknown name adds no bit. The fixture
// calls it in SetUp; LayerMaskTest has no fixture and calls it itself.
void NameTestLayers() {
    LayerMask::SetLayerName(kFloorLayer, "TestFloor");
    LayerMask::SetLayerName(kSlotsLayer, "TestSlots");
}

// Counts the trigger entries its node receives, with the other collider's node name.
class TriggerLog : public Component {
public:
    // In order of arrival and with repeats kept, so the size is the number of events and a second
    // entry by the same node shows.
    std::vector<std::string> entries;
    // Optional reaction to an entry. It runs after the name has been recorded, so a handler that
    // disables or destroys the other collider does not lose the record.
    std::function<void(Collider&)> onEnter;
    void OnTriggerEnter(Collider& other) override {
        entries.push_back(other.node().name);
        if (onEnter) onEnter(other);
    }
};

// Runs a callback in every FixedUpdate (game code that drives a body).
class Driver : public Component {
public:
    // May be empty, in which case the step does nothing. The callbacks here capture a Rigidbody on
    // the Driver's own node, so the pointer is not used past that node's life.
    std::function<void()> fn;
    void FixedUpdate() override {
        if (fn) fn();
    }
};

class PhysicsTest : public tftest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        NameTestLayers();
    }
    // One frame of exactly one fixed step.
    void Steps(int n) {
        // A step is 0.02 s, so 50 steps make one second; the expected distances and speeds in the
        // tests rest on that.
        for (int i = 0; i < n; ++i) scene->Frame(Time::kFixedDeltaTime);
    }
    // Creates the system if the scene has none yet, so it can be called before any collider
    // exists.
    PhysicsWorld& world() { return scene->GetOrAddSystem<PhysicsWorld>(); }

    // A static slab 100 m wide and 1 m thick whose upper face is at `top`: the centre goes half a
    // metre lower, so top -2 puts it at -2.5. It sits on the floor layer so that masks can leave
    // it out.
    Node* Ground(float top = 0.f) {
        Node* g = scene->CreateNode("Ground");
        g->tag = "Ground";
        g->layer = kFloorLayer;
        g->SetPosition({0, top - 0.5f, 0});
        g->AddComponent<BoxCollider>()->SetSize({100, 1, 100});
        return g;
    }
    // The pose is set before the components are added, so the body starts in place. The default
    // collider is a sphere of radius 0.5; BoxCollider gives a 1 m cube.
    template <class C = SphereCollider>
    Node* Body(std::string name, vec3 pos, bool gravity = true) {
        Node* n = scene->CreateNode(std::move(name));
        n->SetPosition(pos);
        n->AddComponent<Rigidbody>()->SetUseGravity(gravity);
        n->AddComponent<C>();
        return n;
    }
    // Has no Rigidbody, so it is a static trigger and gets events only from objects that have one.
    // The size is the full extent: 2 reaches 1 m either side of the position.
    Node* TriggerBox(std::string name, vec3 pos, vec3 size) {
        Node* n = scene->CreateNode(std::move(name));
        n->SetPosition(pos);
        auto* box = n->AddComponent<BoxCollider>();
        box->SetSize(size);
        box->SetIsTrigger(true);
        return n;
    }
};

TEST_F(PhysicsTest, BodyFallsOntoTheGroundAndItsNodeFollows) {
    Ground();
    Node* ball = Body("Ball", {0, 3, 0});
    // Three seconds; the 2.5 m drop takes about 0.7 s, which leaves the rest for the ball to
    // settle.
    Steps(150);
    EXPECT_NEAR(ball->position().y, 0.5f, 0.03f);  // radius 0.5 on a floor at 0
    EXPECT_NEAR(ball->position().x, 0.f, 1e-3f);
    EXPECT_NEAR(ball->GetComponent<Rigidbody>()->velocity().y, 0.f, 0.05f);
}

// Both sides of an overlap are logged. The box reaches x = 1 and the sphere adds 0.5, so they
// overlap while |x| is below 1.5.
TEST_F(PhysicsTest, TriggerEntersOncePerOverlapAndAgainAfterSeparating) {
    Node* zone = TriggerBox("Zone", {0, 0, 0}, {2, 2, 2});
    auto* zoneLog = zone->AddComponent<TriggerLog>();
    Node* mover = Body("Mover", {-5, 0, 0}, false);
    mover->GetComponent<Rigidbody>()->SetIsKinematic(true);
    auto* moverLog = mover->AddComponent<TriggerLog>();

    // x of the mover (sphere radius 0.5) frame by frame, and the entries expected so far.
    struct Case {
        // Staying inside adds nothing: -1.2, 0 and 1.2 share one entry. Moving out to 5 ends that
        // overlap, so 0.5 makes the second entry, and the trip to -9 and back makes the third.
        float x;
        size_t entries;
    } cases[] = {{-5, 0},   {-1.2f, 1}, {0, 1},  {1.2f, 1}, {5, 1},
                 {0.5f, 2}, {0.6f, 2},  {-9, 2}, {0, 3}};
    for (const Case& c : cases) {
        mover->SetPosition({c.x, 0, 0});
        Steps(1);
        SCOPED_TRACE(testing::Message() << "x = " << c.x);
        EXPECT_EQ(zoneLog->entries.size(), c.entries);
        EXPECT_EQ(moverLog->entries.size(), c.entries);
    }
    EXPECT_EQ(zoneLog->entries.front(), "Mover");
    EXPECT_EQ(moverLog->entries.front(), "Zone");
}

// Which kinds of objects meet: a trigger event needs a rigidbody on one side.
TEST_F(PhysicsTest, TriggerEventsNeedARigidbodyOnOneSide) {
    // Static kinds have no Rigidbody. Kinematic and dynamic ones differ only in SetIsKinematic,
    // and the trigger half of each name sets the collider's trigger flag.
    enum Kind {
        StaticSolid,
        StaticTrigger,
        KinematicSolid,
        KinematicTrigger,
        DynamicSolid,
        DynamicTrigger
    };
    struct Case {
        Kind a, b;
        bool meet;
    } cases[] = {
        {StaticTrigger, StaticSolid, false},     {StaticTrigger, StaticTrigger, false},
        {StaticTrigger, KinematicSolid, true},   {StaticTrigger, DynamicSolid, true},
        {KinematicTrigger, StaticSolid, true},   {DynamicTrigger, StaticSolid, true},
        {KinematicTrigger, StaticTrigger, true}, {StaticSolid, DynamicSolid, false},
        {KinematicSolid, StaticSolid, false},    {DynamicTrigger, DynamicTrigger, true},
    };
    // Builds one object of the given kind and returns its log, through which the loop also reaches
    // the node to destroy it. Gravity is off so that a dynamic pair does not fall away.
    auto make = [&](Kind k, const char* name, float x) {
        Node* n = scene->CreateNode(name);
        n->SetPosition({x, 0, 0});
        if (k == KinematicSolid || k == KinematicTrigger || k == DynamicSolid ||
            k == DynamicTrigger) {
            auto* rb = n->AddComponent<Rigidbody>();
            rb->SetUseGravity(false);
            rb->SetIsKinematic(k == KinematicSolid || k == KinematicTrigger);
        }
        n->AddComponent<SphereCollider>()->SetIsTrigger(
            k == StaticTrigger || k == KinematicTrigger || k == DynamicTrigger);
        return n->AddComponent<TriggerLog>();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kinds " << c.a << " and " << c.b);
        auto* a = make(c.a, "A", 0.f);
        // Two spheres of radius 0.5 set 0.3 m apart overlap from the start, so a missing event
        // comes from the kinds and not from distance.
        auto* b = make(c.b, "B", 0.3f);
        // The second step would expose an event that is repeated while the overlap lasts.
        Steps(2);
        EXPECT_EQ(a->entries.size(), c.meet ? 1u : 0u);
        EXPECT_EQ(b->entries.size(), c.meet ? 1u : 0u);
        scene->Destroy(&a->node());
        scene->Destroy(&b->node());
        // Destroyed nodes go at the end of a frame, so one step is needed before the count is zero
        // and the next pair starts alone.
        Steps(1);
        EXPECT_EQ(world().ColliderCount(), 0u);
    }
}

// The gate spans x from -0.5 to 0.5. At 8 m/s the tank moves 0.16 m a step, far less than the
// gate's thickness, so it cannot jump over it between steps.
TEST_F(PhysicsTest, StaticTriggerMeetsABodyDrivenThroughIt) {
    Ground(-2.f);
    auto* gate = TriggerBox("Gate", {0, 0, 0}, {1, 4, 4})->AddComponent<TriggerLog>();
    Node* tank = Body<BoxCollider>("Tank", {-6, 0, 0}, false);
    auto* rb = tank->GetComponent<Rigidbody>();
    // The velocity is set anew in each step, so nothing that slows the body can change the
    // distance covered.
    tank->AddComponent<Driver>()->fn = [rb] { rb->SetVelocity({8, 0, 0}); };
    Steps(100);  // 16 m: through the gate and out the other side
    // It starts at -6 and travels 16 m, ending near x = 10.
    EXPECT_GT(tank->position().x, 6.f);
    ASSERT_EQ(gate->entries.size(), 1u);
    EXPECT_EQ(gate->entries[0], "Tank");
}

// Takes the body out in three ways, disabling the collider, deactivating the node and destroying
// it. The first two must clear the overlap with no step in between.
TEST_F(PhysicsTest, DisablingOrRemovingAColliderEndsItsOverlapsAtOnce) {
    auto* zone = TriggerBox("Zone", {0, 0, 0}, {4, 4, 4})->AddComponent<TriggerLog>();
    Node* body = Body("Body", {0, 0, 0}, false);
    auto* col = body->GetComponent<SphereCollider>();
    Steps(2);
    ASSERT_EQ(zone->entries.size(), 1u);
    ASSERT_EQ(world().OverlapCount(), 1u);

    col->SetEnabled(false);
    EXPECT_EQ(world().OverlapCount(), 0u);
    RaycastHit hit;
    // With triggers ignored the zone cannot answer the ray, so a hit could only come from the
    // disabled sphere.
    EXPECT_FALSE(Physics::Raycast(Ray{{0, 5, 0}, {0, -1, 0}}, hit, 10.f, LayerMask::kAllLayers,
                                  QueryTriggerInteraction::Ignore));
    Steps(2);
    // Steps taken while the collider is off must not add an entry.
    EXPECT_EQ(zone->entries.size(), 1u);
    col->SetEnabled(true);  // still inside: a new overlap begins
    Steps(1);
    EXPECT_EQ(zone->entries.size(), 2u);

    body->SetActive(false);
    EXPECT_EQ(world().OverlapCount(), 0u);
    body->SetActive(true);
    Steps(1);
    EXPECT_EQ(zone->entries.size(), 3u);

    scene->Destroy(body);
    Steps(1);  // gone at the end of that frame
    // Unlike the two cases above, destruction is deferred, so the overlap and the body are counted
    // after a step.
    EXPECT_EQ(world().OverlapCount(), 0u);
    EXPECT_EQ(world().BodyCount(), 0u);
    Steps(2);
    EXPECT_EQ(zone->entries.size(), 3u);
}

// The ray starts at y = 10 and meets the crate's top at 4.5, the slot's at 2.5 and the ground's at
// 0, hence distances 5.5, 7.5 and 10. No step runs first: colliders must be found by queries as
// soon as they are made.
TEST_F(PhysicsTest, RaycastsHonourMasksDistanceAndTriggers) {
    Ground();
    const int ground = kFloorLayer;
    const int slot = kSlotsLayer;
    Node* slotNode = TriggerBox("Slot", {0, 2, 0}, {2, 1, 2});
    // Set after the collider was added; the masks below must still see the new layer.
    slotNode->layer = slot;
    Node* crate = scene->CreateNode("Crate");
    crate->SetPosition({0, 4, 0});
    crate->AddComponent<BoxCollider>();

    const Ray down{{0, 10, 0}, {0, -1, 0}};
    // UseGlobal lets the ray hit triggers here, as the slot cases show. The mask ~1 clears bit 0,
    // the layer the crate was left on, so the ray goes on to the slot. Reaches of 5.4 and 9.9 stop
    // just short of the surfaces at 5.5 and 10.
    struct Case {
        const char* what;
        float maxDistance;
        int mask;
        QueryTriggerInteraction triggers;
        const char* node;  // nullptr: no hit
        float distance;
    } cases[] = {
        {"everything", 100, LayerMask::kAllLayers, QueryTriggerInteraction::UseGlobal, "Crate",
         5.5f},
        {"slots only", 100, LayerMask::GetMask({"TestSlots"}), QueryTriggerInteraction::UseGlobal,
         "Slot", 7.5f},
        {"slots but triggers ignored", 100, 1 << slot, QueryTriggerInteraction::Ignore, nullptr, 0},
        {"ground only", 100, 1 << ground, QueryTriggerInteraction::UseGlobal, "Ground", 10.f},
        {"skip the crate", 100, ~1, QueryTriggerInteraction::UseGlobal, "Slot", 7.5f},
        {"short of the crate", 5.4f, LayerMask::kAllLayers, QueryTriggerInteraction::UseGlobal,
         nullptr, 0},
        {"ground beyond reach", 9.9f, 1 << ground, QueryTriggerInteraction::UseGlobal, nullptr, 0},
        {"no layers", 100, 0, QueryTriggerInteraction::UseGlobal, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RaycastHit hit;
        bool got = Physics::Raycast(down, hit, c.maxDistance, c.mask, c.triggers);
        ASSERT_EQ(got, c.node != nullptr);
        if (!got) continue;
        EXPECT_EQ(hit.node->name, c.node);
        // The hit must name the collider that belongs to the node it reports.
        EXPECT_EQ(hit.collider.get(), hit.node->GetComponent<Collider>());
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        EXPECT_NEAR(hit.point.y, 10.f - c.distance, 1e-3f);
        EXPECT_NEAR(hit.normal.y, 1.f, 1e-4f);
    }

    // A sideways ray meets the crate's face, normal toward the origin of the ray.
    RaycastHit side;
    ASSERT_TRUE(Physics::Raycast(Ray{{-5, 4, 0}, {1, 0, 0}}, side, 10.f));
    EXPECT_NEAR(side.point.x, -0.5f, 1e-3f);
    EXPECT_NEAR(side.normal.x, -1.f, 1e-4f);
    // A collider moved this frame is hit where it is now.
    crate->SetPosition({20, 4, 0});
    // With the crate 20 m to the side and no step taken, the same ray now reaches the slot beneath
    // it.
    ASSERT_TRUE(Physics::Raycast(down, side, 100.f));
    EXPECT_EQ(side.node->name, "Slot");
}

// The body node has no collider of its own; its two children supply the shapes. A hit names the
// child that was struck but gives the parent's Rigidbody.
TEST_F(PhysicsTest, RaycastReportsTheChildColliderOfACompoundBody) {
    Node* tank = scene->CreateNode("Tank");
    tank->AddComponent<Rigidbody>()->SetUseGravity(false);
    Node* hull = scene->CreateNode("Hull", tank);
    hull->AddComponent<BoxCollider>()->SetSize({2, 1, 2});
    Node* turret = scene->CreateNode("Turret", tank);
    turret->SetLocalPosition({0, 1, 0});
    turret->layer = 3;
    turret->AddComponent<SphereCollider>();
    Steps(1);

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Ray{{0, 10, 0}, {0, -1, 0}}, hit, 100.f));
    EXPECT_EQ(hit.node->name, "Turret");
    EXPECT_EQ(hit.rigidbody.get(), tank->GetComponent<Rigidbody>());
    // The turret's centre is at 1 and its radius is 0.5, so its top is at 1.5.
    EXPECT_NEAR(hit.point.y, 1.5f, 1e-3f);
    // Clearing bit 3 hides the turret alone, so a mask works on each part's layer and the ray
    // carries on to the hull's top at 0.5.
    ASSERT_TRUE(Physics::Raycast(Ray{{0, 10, 0}, {0, -1, 0}}, hit, 100.f, ~(1 << 3)));
    EXPECT_EQ(hit.node->name, "Hull");
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-3f);
}

// Shapes take their node's world scale: where a ray from above meets each one.
TEST_F(PhysicsTest, ShapeSizesFollowTheNodeScale) {
    // Heights follow from half extents times scale: a box 3 high at scale 2 gives 1.5 * 2 = 3. A
    // sphere takes the largest axis, 0.5 * 3 = 1.5. An upright capsule reaches half its height, a
    // lying one its radius. The offset box scales its centre too: (1 + 0.5) * 2 = 3.
    struct Case {
        const char* what;
        std::function<void(Node&)> make;
        vec3 scale;
        float top;  // height of the first hit on a ray down the y axis
    } cases[] = {
        {"box",
         [](Node& n) {
             n.AddComponent<BoxCollider>()->SetSize({1, 3, 1});
         },
         {1, 1, 1},
         1.5f},
        {"scaled box",
         [](Node& n) {
             n.AddComponent<BoxCollider>()->SetSize({1, 3, 1});
         },
         {1, 2, 1},
         3.f},
        {"sphere",
         [](Node& n) { n.AddComponent<SphereCollider>()->SetRadius(2.f); },
         {1, 1, 1},
         2.f},
        {"sphere, largest axis",
         [](Node& n) { n.AddComponent<SphereCollider>(); },
         {3, 1, 1},
         1.5f},
        {"upright capsule", [](Node& n) { n.AddComponent<CapsuleCollider>(); }, {1, 1, 1}, 1.f},
        {"tall capsule",
         [](Node& n) { n.AddComponent<CapsuleCollider>()->SetHeight(5.f); },
         {1, 1, 1},
         2.5f},
        {"lying capsule",
         [](Node& n) { n.AddComponent<CapsuleCollider>()->SetDirection(0); },
         {1, 1, 1},
         0.5f},
        {"offset box",
         [](Node& n) {
             auto* b = n.AddComponent<BoxCollider>();
             b->SetCenter({0, 1, 0});
         },
         {1, 2, 1},
         3.f},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        Node* n = scene->CreateNode("Shape");
        n->SetLocalScale(c.scale);
        c.make(*n);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(Ray{{0, 20, 0}, {0, -1, 0}}, hit, 100.f));
        EXPECT_NEAR(hit.point.y, c.top, 2e-3f);
        // The node is at the origin, so doubling the scale doubles the top. The ray follows with
        // no step between, so the query itself must pick up the new scale.
        n->SetLocalScale(c.scale * 2.f);  // rescaled at run time
        ASSERT_TRUE(Physics::Raycast(Ray{{0, 20, 0}, {0, -1, 0}}, hit, 100.f));
        EXPECT_NEAR(hit.point.y, c.top * 2.f, 4e-3f);
        scene->Destroy(n);
        // Lets the destroyed shape go, or the next case's ray could hit it first.
        Steps(1);
    }
}

// The part starts as a static collider with no body and joins the tank through a change of parent
// alone, without its component being added again.
TEST_F(PhysicsTest, AColliderMovedUnderABodyBecomesPartOfIt) {
    Node* tank = Body<BoxCollider>("Tank", {0, 0, 0}, false);
    Node* part = scene->CreateNode("Part");
    part->SetPosition({0, 3, 0});
    auto* col = part->AddComponent<SphereCollider>();
    Steps(1);
    EXPECT_EQ(col->attachedRigidbody(), nullptr);
    part->SetParent(tank);
    tank->GetComponent<Rigidbody>()->SetVelocity({2, 0, 0});
    Steps(50);
    EXPECT_EQ(col->attachedRigidbody(), tank->GetComponent<Rigidbody>());
    // One second at 2 m/s moves the tank, and the part with it, to x = 2.
    EXPECT_NEAR(part->position().x, 2.f, 0.05f);
    RaycastHit hit;
    // Cast at the new x from above, so it meets the part at height 3 before the tank. The shape
    // has moved along with its node.
    ASSERT_TRUE(Physics::Raycast(Ray{{2, 20, 0}, {0, -1, 0}}, hit, 100.f));
    EXPECT_EQ(hit.node.get(), part);
    EXPECT_EQ(hit.rigidbody.get(), tank->GetComponent<Rigidbody>());
}

// Sleeping bodies must still raise events when a trigger grows over them, although they do not
// move themselves.
TEST_F(PhysicsTest, GrowingTriggerSphereCatchesTheBodiesItReaches) {
    Node* blast = scene->CreateNode("Blast");
    auto* sphere = blast->AddComponent<SphereCollider>();
    sphere->SetIsTrigger(true);
    sphere->SetRadius(0.5f);
    auto* caught = blast->AddComponent<TriggerLog>();
    const float distances[] = {2.f, 5.f, 8.5f, 12.f};
    // The name drops the fraction, so the body at 8.5 is called "at 8". Each box's near face is
    // 0.5 m closer than its centre: 1.5, 4.5, 8 and 11.5.
    for (float d : distances) Body<BoxCollider>("at " + std::to_string(int(d)), {d, 0, 0}, false);
    Steps(150);  // 3 s: the bodies are asleep by now
    EXPECT_TRUE(scene->Find("at 2")->GetComponent<Rigidbody>()->IsSleeping());
    EXPECT_TRUE(caught->entries.empty());

    for (int i = 1; i <= 10; ++i) {
        // Grows by 0.85 a step. The faces at 1.5, 4.5 and 8 are passed on the second, fifth and
        // ninth steps (radius 2.2, 4.75 and 8.15), so the entries have a fixed order. The final 9
        // stays short of 11.5.
        sphere->SetRadius(0.5f + 8.5f * float(i) / 10.f);  // to 9
        Steps(1);
    }
    Steps(2);
    std::vector<std::string> expected = {"at 2", "at 5", "at 8"};
    EXPECT_EQ(caught->entries, expected);
}

// The driver overwrites the horizontal velocity in each step and hands back the vertical part it
// read. Writing a constant y instead would cancel the fall.
TEST_F(PhysicsTest, VelocitySetEachStepKeepsTheVerticalSpeed) {
    Node* tank = Body<BoxCollider>("Tank", {0, 100, 0});
    auto* rb = tank->GetComponent<Rigidbody>();
    tank->AddComponent<Driver>()->fn = [rb] {
        vec3 v = rb->velocity();
        rb->SetVelocity({3.f, v.y, -4.f});
    };
    Steps(50);  // one second of free fall while driven
    vec3 v = rb->velocity();
    EXPECT_NEAR(v.x, 3.f, 1e-5f);
    EXPECT_NEAR(v.z, -4.f, 1e-5f);
    EXPECT_NEAR(v.y, -9.81f, 0.05f);
    EXPECT_NEAR(tank->position().x, 3.f, 0.07f);
    // Half of 9.81 is the exact drop after one second. Adding speed step by step falls about 0.1 m
    // further, which the tolerance covers.
    EXPECT_NEAR(tank->position().y, 100.f - 0.5f * 9.81f, 0.15f);
}

TEST_F(PhysicsTest, MoveRotationTurnsDynamicAndKinematicBodies) {
    for (bool kinematic : {false, true}) {
        SCOPED_TRACE(kinematic ? "kinematic" : "dynamic");
        Node* n = Body<BoxCollider>("Hull", {0, 0, 0}, false);
        auto* rb = n->GetComponent<Rigidbody>();
        rb->SetIsKinematic(kinematic);
        // Thirty degrees in 0.02 s is 1500 degrees per second, so a cap on the turning speed could
        // hold the body back from its target.
        rb->SetMaxAngularVelocity(Rigidbody::kUnlimited);
        Steps(1);
        const quat goal = Euler(0, 90, 0);
        // Turn toward the goal by at most 30 degrees per step.
        auto* drive = n->AddComponent<Driver>();
        drive->fn = [rb, goal] { rb->MoveRotation(RotateTowards(rb->rotation(), goal, 30.f)); };
        Steps(1);
        EXPECT_NEAR(Angle(n->rotation(), Euler(0, 30, 0)), 0.f, 0.05f);
        // Three more steps make four in all: the goal is reached on the third, and the fourth
        // shows that the body stays there without overshooting.
        Steps(3);
        EXPECT_NEAR(Angle(n->rotation(), goal), 0.f, 0.05f);
        EXPECT_NEAR(glm::length(n->position()), 0.f, 1e-4f);
        // Both cases use the same spot, so the first hull must be gone before the second is made.
        scene->Destroy(n);
        Steps(1);
    }
}

// The pusher covers 50 * 0.05 = 2.5 m. Its front face meets the crate after 2 m, and the last half
// metre shoves the crate from 0 to about 0.5.
TEST_F(PhysicsTest, KinematicBodyMovedByItsNodePushesDynamicBodies) {
    Ground();
    Node* pusher = Body<BoxCollider>("Pusher", {-3, 0.5f, 0});
    pusher->GetComponent<Rigidbody>()->SetIsKinematic(true);
    Node* crate = Body<BoxCollider>("Crate", {0, 0.5f, 0});
    for (int i = 0; i < 50; ++i) {
        pusher->Translate({0.05f, 0, 0});
        Steps(1);
    }
    EXPECT_NEAR(pusher->position().x, -0.5f, 1e-4f);  // the node leads, nothing pushes back
    EXPECT_GT(crate->position().x, 0.4f);
}

// Covers an impulse given before the body has ever been stepped, then a torque against frozen
// axes.
TEST_F(PhysicsTest, ImpulseGivesVelocityAndFrozenRotationKeepsATankUpright) {
    Node* shot = Body("Shot", {0, 0, 0}, false);
    auto* rb = shot->GetComponent<Rigidbody>();
    rb->SetMass(0.5f);
    rb->AddForce({0, 0, 50}, ForceMode::Impulse);  // before its first step
    Steps(1);
    // Speed is impulse over mass, 50 / 0.5 = 100 m/s, and one 0.02 s step at that speed covers 2
    // m.
    EXPECT_NEAR(rb->velocity().z, 100.f, 1e-3f);
    EXPECT_NEAR(shot->position().z, 2.f, 1e-3f);

    Ground(-10);
    Node* tank = Body<BoxCollider>("Tank", {5, -9.5f, 0});
    auto* trb = tank->GetComponent<Rigidbody>();
    trb->SetConstraints(RigidbodyConstraints::FreezeRotationX |
                        RigidbodyConstraints::FreezeRotationZ);
    // The torque acts on all three axes, so an upright tank afterwards shows that X and Z were
    // held and not merely left alone.
    trb->AddTorque({40, 30, 40}, ForceMode::Impulse);
    Steps(20);
    vec3 up = tank->up();
    EXPECT_NEAR(up.y, 1.f, 1e-4f);
    EXPECT_GT(std::fabs(trb->angularVelocity().y), 0.1f);  // the free axis still turns
}

// The sensor has no Rigidbody of its own and belongs to the enemy's body. Its entries must reach
// both its own node and the node with the body.
TEST_F(PhysicsTest, TriggerOnAChildOfABodyMovesWithItAndReportsToTheBodyNode) {
    Node* enemy = Body<BoxCollider>("Enemy", {0, 0, 0}, false);
    enemy->tag = "Enemy";
    auto* enemyLog = enemy->AddComponent<TriggerLog>();
    Node* sensor = scene->CreateNode("Sensor", enemy);
    auto* sensorCol = sensor->AddComponent<SphereCollider>();
    sensorCol->SetIsTrigger(true);
    sensorCol->SetRadius(3.f);
    auto* sensorLog = sensor->AddComponent<TriggerLog>();
    Node* player = Body<BoxCollider>("Player", {10, 0, 0}, false);
    player->GetComponent<Rigidbody>()->SetIsKinematic(true);
    Steps(2);
    EXPECT_TRUE(sensorLog->entries.empty());
    EXPECT_EQ(sensorCol->attachedRigidbody(), enemy->GetComponent<Rigidbody>());

    auto* rb = enemy->GetComponent<Rigidbody>();
    rb->SetVelocity({5, 0, 0});  // the sensor's edge reaches the player's box after 6.5 m
    // The sensor's edge starts at 3 and the player's face is at 9.5. At 5 m/s the 6.5 m gap closes
    // after 65 steps, so 60 steps see nothing and 80 see the entry.
    Steps(60);
    EXPECT_TRUE(sensorLog->entries.empty());
    Steps(20);
    ASSERT_EQ(sensorLog->entries.size(), 1u);
    EXPECT_EQ(sensorLog->entries[0], "Player");
    // The body's node hears its sensor too (the sensor never meets its own body).
    EXPECT_EQ(enemyLog->entries, sensorLog->entries);
}

// Handlers change the world while its events are being delivered. Disabling inside the first event
// must not drop the second, which belongs to the same step.
TEST_F(PhysicsTest, HandlersMayDestroyAndDisableDuringTriggerEvents) {
    auto* zone = TriggerBox("Zone", {0, 0, 0}, {4, 4, 4})->AddComponent<TriggerLog>();
    Node* a = Body("A", {0, 0, 0}, false);
    Node* b = Body("B", {0.2f, 0, 0}, false);
    // The zone switches off every body that enters; both enter in the same step.
    zone->onEnter = [](Collider& other) { other.SetEnabled(false); };
    Steps(1);
    EXPECT_EQ(zone->entries.size(), 2u);
    EXPECT_EQ(world().OverlapCount(), 0u);
    EXPECT_FALSE(a->GetComponent<Collider>()->enabled());
    EXPECT_FALSE(b->GetComponent<Collider>()->enabled());
    zone->onEnter = [this](Collider& other) { scene->Destroy(&other.node()); };
    // B stays disabled, so A alone enters again. Its handler destroys it, which brings the zone's
    // count to three.
    a->GetComponent<Collider>()->SetEnabled(true);
    Steps(2);
    EXPECT_EQ(zone->entries.size(), 3u);
    EXPECT_EQ(scene->Find("A"), nullptr);
}

// The sphere is static during the first step. The Rigidbody added later must take over that shape,
// or the node would not fall from 5 to its resting height of 0.5.
TEST_F(PhysicsTest, AddingTheRigidbodyAfterTheColliderMakesItOneBody) {
    Ground();
    Node* n = scene->CreateNode("Late");
    n->SetPosition({0, 5, 0});
    n->AddComponent<SphereCollider>();
    Steps(1);
    n->AddComponent<Rigidbody>();
    Steps(100);
    EXPECT_NEAR(n->position().y, 0.5f, 0.03f);
    // Without its body it is a static collider again, where it was left.
    n->GetComponent<Rigidbody>()->SetEnabled(false);
    Steps(10);
    EXPECT_NEAR(n->position().y, 0.5f, 0.03f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Ray{{0, 10, 0}, {0, -1, 0}}, hit, 100.f));
    // The sphere must still be found after its body is switched off, now with no Rigidbody in the
    // hit.
    EXPECT_EQ(hit.node.get(), n);
    EXPECT_EQ(hit.rigidbody.get(), nullptr);
}

// The same scene and seed, run twice, ends in exactly the same state.
TEST_F(PhysicsTest, ARunReplaysExactly) {
    // Builds its own scene so that nothing carries over between runs, and returns the final state
    // as a flat list: seven floats for each of 40 bodies, then the number of entries. The seed is
    // set before the first draw, since it decides the starting poses, speeds and sizes.
    auto run = [](uint32_t seed) {
        Random::Seed(seed);
        Scene s;
        Node* g = s.CreateNode("Ground");
        g->SetPosition({0, -0.5f, 0});
        g->AddComponent<BoxCollider>()->SetSize({40, 1, 40});
        // The zone is static, and so is the ground beneath it, so the ground does not add to the
        // entries.
        auto* zone = s.CreateNode("Zone")->AddComponent<SphereCollider>();
        zone->SetIsTrigger(true);
        zone->SetRadius(3.f);
        int entries = 0;
        auto* log = zone->node().AddComponent<TriggerLog>();
        std::vector<Node*> nodes;
        for (int i = 0; i < 40; ++i) {
            Node* n = s.CreateNode("B" + std::to_string(i));
            n->SetPosition(
                {Random::Range(-4.f, 4.f), Random::Range(1.f, 12.f), Random::Range(-4.f, 4.f)});
            n->SetRotation(Euler(Random::Range(0.f, 360.f), Random::Range(0.f, 360.f), 0));
            auto* rb = n->AddComponent<Rigidbody>();
            rb->SetVelocity({Random::Range(-3.f, 3.f), 0, Random::Range(-3.f, 3.f)});
            // Odd numbers become cubes and even ones spheres, so both shapes take part in the
            // pile.
            if (i % 2)
                n->AddComponent<BoxCollider>()->SetSize(vec3(Random::Range(0.3f, 1.5f)));
            else
                n->AddComponent<SphereCollider>()->SetRadius(Random::Range(0.2f, 0.8f));
            nodes.push_back(n);
        }
        for (int i = 0; i < 1000; ++i) s.Frame(Time::kFixedDeltaTime);
        entries = int(log->entries.size());
        std::vector<float> state;
        for (Node* n : nodes) {
            vec3 p = n->position();
            quat q = n->rotation();
            state.insert(state.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
        }
        state.push_back(float(entries));
        // A thousand frames must give exactly a thousand steps. A frame with none or two would
        // show up here and not as an unexplained difference in the poses.
        EXPECT_EQ(s.GetSystem<PhysicsWorld>()->StepCount(), 1000u);
        return state;
    };
    std::vector<float> first = run(77);
    std::vector<float> second = run(77);
    ASSERT_EQ(first.size(), second.size());
    // Compared for equality and not within a tolerance, because a replay has to match to the last
    // bit.
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], second[i]) << "value " << i;
    EXPECT_GT(first.back(), 0.f);  // the zone saw some of them
    // Another seed must end differently, or equal results would say nothing about replaying.
    EXPECT_NE(first, run(78));
}

TEST(LayerMaskTest, NamesNumbersAndMasks) {
    NameTestLayers();
    // An unknown name and an empty one both give -1; the named layers are also looked up in
    // reverse.
    struct Case {
        const char* name;
        int layer;
    } cases[] = {
        {"Default", 0}, {"TransparentFX", 1},       {"Ignore Raycast", 2},      {"Water", 4},
        {"UI", 5},      {"TestFloor", kFloorLayer}, {"TestSlots", kSlotsLayer}, {"Nope", -1},
        {"", -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(LayerMask::NameToLayer(c.name), c.layer) << c.name;
        if (c.layer >= 0) {
            EXPECT_EQ(LayerMask::LayerToName(c.layer), c.name);
        }
    }
    // A mask has one bit per layer, so layer 5 gives 1 << 5 = 32.
    EXPECT_EQ(LayerMask::GetMask({"UI"}), 32);
    EXPECT_EQ(LayerMask::GetMask({"TestFloor", "Water"}), (1 << kFloorLayer) | (1 << 4));
    // Empties the recent log first, so the count below covers just the lookup of the unknown name.
    Log::ClearRecent();
    // The unknown name is skipped with one warning and the known one still counts.
    EXPECT_EQ(LayerMask::GetMask({"Missing", "TestSlots"}), 1 << kSlotsLayer);
    EXPECT_EQ(Log::CountRecent(LogLevel::Warn, "Missing"), 1);
    EXPECT_EQ(LayerMask::LayerToName(40), "");
    LayerMask::SetLayerName(20, "Props");
    EXPECT_EQ(LayerMask::NameToLayer("Props"), 20);
    // An empty name clears the entry, which also leaves layer 20 free again for other tests.
    LayerMask::SetLayerName(20, "");
    EXPECT_EQ(LayerMask::NameToLayer("Props"), -1);
    // ~8 clears bit 3 and not bit 8, so the mask holds layer 8 and lacks layer 3.
    EXPECT_TRUE(LayerMask::Contains(~8, 8));  // a layer number used as a mask
    EXPECT_FALSE(LayerMask::Contains(~8, 3));
}

// Results must come in creation order and not by distance: the ground is listed first and Edge,
// made last, comes last. Far's nearest face is 11.5 m away and so beyond the 9 m sphere.
TEST_F(PhysicsTest, OverlapSphereFindsWhatTouchesItInTheOrderItWasMade) {
    Ground();
    Node* nearBox = scene->CreateNode("Near");
    nearBox->SetPosition({3, 1, 0});
    nearBox->AddComponent<BoxCollider>();
    Node* body = Body("Body", {-4, 1, 0}, false);
    Node* far = scene->CreateNode("Far");
    far->SetPosition({12, 1, 0});
    far->AddComponent<BoxCollider>();
    Node* trig = TriggerBox("Trigger", {0, 1, 4}, {1, 1, 1});
    // An edge within reach counts: the box's face is 8.5 m away, its centre 9.
    Node* edge = scene->CreateNode("Edge");
    edge->SetPosition({0, 1, -9});
    edge->AddComponent<BoxCollider>();
    Steps(1);

    auto names = [](const std::vector<Ref<Collider>>& cs) {
        std::vector<std::string> out;
        for (auto& c : cs) out.push_back(c->node().name);
        return out;
    };
    EXPECT_EQ(names(Physics::OverlapSphere({0, 1, 0}, 9.f, LayerMask::kAllLayers,
                                           QueryTriggerInteraction::Ignore)),
              (std::vector<std::string>{"Ground", "Near", "Body", "Edge"}));
    EXPECT_EQ(names(Physics::OverlapSphere({0, 1, 0}, 9.f, ~LayerMask::GetMask({"TestFloor"}),
                                           QueryTriggerInteraction::Collide)),
              (std::vector<std::string>{"Near", "Body", "Trigger", "Edge"}));
    // A moved node is seen where it is now, a disabled collider not at all.
    far->SetPosition({5, 1, 0});
    nearBox->GetComponent<BoxCollider>()->SetEnabled(false);
    // No step has run since the changes. Far's face is now 4.5 m away and it keeps its place by
    // creation, before Trigger, while Edge at 8.5 m is out of this smaller sphere.
    EXPECT_EQ(names(Physics::OverlapSphere({0, 1, 0}, 6.f, ~LayerMask::GetMask({"TestFloor"}))),
              (std::vector<std::string>{"Body", "Far", "Trigger"}));
    // A negative radius and a centre that is not a number both give an empty result.
    EXPECT_TRUE(Physics::OverlapSphere({0, 1, 0}, -1.f).empty());
    EXPECT_TRUE(Physics::OverlapSphere({std::nanf(""), 0, 0}, 3.f).empty());
    (void)body;
    (void)trig;
    (void)edge;
}

// A body whose shape sits off its origin (a compound inside) moved through its
// Rigidbody is ahead of its node until the next step: a query in between must find the
// shape where the body now is, not shifted back by the move.
TEST_F(PhysicsTest, BodyWithAnOffsetShapeMovedThroughItsRigidbodyIsQueriedWhereItIs) {
    Node* tank = Body<BoxCollider>("Tank", {0, 1, 0}, false);
    tank->GetComponent<BoxCollider>()->SetCenter({0, -0.5f, 0});
    Steps(1);
    // True only when the tank is the first thing under x, so it tells both where the shape is and
    // where it no longer is.
    auto hitsAt = [](float x) {
        RaycastHit hit;
        return Physics::Raycast(Ray{{x, 10, 0}, {0, -1, 0}}, hit, 20.f) && hit.node->name == "Tank";
    };
    tank->GetComponent<Rigidbody>()->SetPosition({10, 1, 0});
    // Asked before any step, while the node has yet to follow. The tank must be found at the new
    // place and not at the old one as well.
    EXPECT_TRUE(hitsAt(10));
    EXPECT_FALSE(hitsAt(0));
    Steps(1);
    EXPECT_TRUE(hitsAt(10));
    EXPECT_FALSE(hitsAt(0));
    EXPECT_NEAR(tank->position().x, 10.f, 1e-4f);
}

// A body of one collider with a centre: the body sits at the centre, the node where it
// was put; every pose the game reads or sets is the node's.
TEST_F(PhysicsTest, ABodyOffItsNodesOriginKeepsTheNodesPoseThroughRestingTurningAndMoves) {
    // In each case the box's half height equals the height of its centre, so its bottom is level
    // with the node's origin. At scale 2 both become 1.
    struct Case {
        const char* name;
        vec3 scale;
        vec3 centre;
    };
    const Case cases[] = {
        {"hull above its origin", vec3(1), {0, 0.5f, 0}},
        {"scaled hull", vec3(2), {0, 0.5f, 0}},
        {"hull beside its origin", vec3(1), {1.5f, 0.5f, 0}},
    };
    Ground();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* tank = scene->CreateNode("Tank");
        tank->SetPosition({0, 2, 0});
        tank->SetLocalScale(c.scale);
        auto* rb = tank->AddComponent<Rigidbody>();
        rb->SetConstraints(RigidbodyConstraints::FreezeRotationX |
                           RigidbodyConstraints::FreezeRotationZ);
        rb->SetMaxAngularVelocity(Rigidbody::kUnlimited);
        auto* box = tank->AddComponent<BoxCollider>();
        box->SetCenter(c.centre);
        // The shape's bottom is at the node's origin: it comes to rest with the node on
        // the floor.
        Steps(100);
        // The centre is given in the node's own units, so it is scaled to get the offset in
        // metres.
        const vec3 worldCentre = c.scale * c.centre;
        EXPECT_NEAR(tank->position().y, 0.f, 0.03f);
        EXPECT_NEAR(tank->position().x, 0.f, 1e-3f);
        // The Rigidbody must report the node's position and not that of the shape's centre, which
        // lies 0.5 or 1 m higher.
        EXPECT_NEAR(rb->position().y, tank->position().y, 1e-4f);

        // Turning turns about the node's origin: the node stays, the shape swings.
        auto* drive = tank->AddComponent<Driver>();
        const quat goal = Euler(0, 90, 0);
        drive->fn = [rb, goal] { rb->MoveRotation(RotateTowards(rb->rotation(), goal, 30.f)); };
        // Three steps of 30 degrees reach the goal; the other three show that it holds.
        Steps(6);
        // Left running, the driver would turn the tank back toward the goal after SetRotation
        // below.
        drive->SetEnabled(false);
        EXPECT_NEAR(Angle(tank->rotation(), goal), 0.f, 0.05f);
        EXPECT_NEAR(Angle(rb->rotation(), goal), 0.f, 0.05f);
        EXPECT_NEAR(tank->position().x, 0.f, 1e-3f);
        EXPECT_NEAR(tank->position().z, 0.f, 1e-3f);
        // Where the shape's centre should be after the turn. For the hull beside its origin, the
        // 1.5 m offset along x now lies along z.
        const vec3 swung = tank->position() + goal * worldCentre;
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(Ray{{swung.x, 10, swung.z}, {0, -1, 0}}, hit, 20.f));
        EXPECT_EQ(hit.node, tank);
        // The top is twice the centre's height above the node: 1 m for the plain hulls, 2 m for
        // the scaled one.
        EXPECT_NEAR(hit.point.y, tank->position().y + 2.f * worldCentre.y, 0.05f);

        // Set and read through the Rigidbody: the node's position, before and after a step.
        rb->SetPosition({5, 0, 3});
        EXPECT_NEAR(glm::length(rb->position() - vec3(5, 0, 3)), 0.f, 1e-4f);
        rb->SetRotation(quat(1, 0, 0, 0));
        // Turning back moves the body's centre around the node's origin, so the node's position
        // has to be kept explicitly and must still read (5, 0, 3).
        EXPECT_NEAR(glm::length(rb->position() - vec3(5, 0, 3)), 0.f, 1e-4f);
        Steps(1);
        EXPECT_NEAR(tank->position().x, 5.f, 1e-3f);
        EXPECT_NEAR(tank->position().z, 3.f, 1e-3f);
        EXPECT_NEAR(Angle(tank->rotation(), quat(1, 0, 0, 0)), 0.f, 0.05f);
        // With the rotation undone the offset points along x again, so the ray goes down at the
        // node's position plus the unturned offset.
        ASSERT_TRUE(Physics::Raycast(
            Ray{vec3(5, 10, 3) + vec3(worldCentre.x, 0, worldCentre.z), {0, -1, 0}}, hit, 20.f));
        EXPECT_EQ(hit.node, tank);
        scene->Destroy(tank);
        Steps(1);
    }
}

// The sensors' cheap reach: bounding boxes against the sphere, the same answers as
// above where boxes are not turned, parts of a body one by one.
TEST_F(PhysicsTest, OverlapSphereBoundsFindsBoxesWithinReach) {
    Ground();
    Node* nearBox = scene->CreateNode("Near");
    nearBox->SetPosition({3, 1, 0});
    nearBox->AddComponent<BoxCollider>();
    Body("Body", {-4, 1, 0}, false);
    Node* far = scene->CreateNode("Far");
    far->SetPosition({12, 1, 0});
    far->AddComponent<BoxCollider>();
    TriggerBox("Trigger", {0, 1, 4}, {1, 1, 1});
    Node* edge = scene->CreateNode("Edge");
    edge->SetPosition({0, 1, -9});
    edge->AddComponent<BoxCollider>();
    // A body of two parts, one within reach (a hull below its origin), one not.
    Node* tank = Body<BoxCollider>("Tank", {0, 1, 20}, false);
    // Puts the hull's box at z = 8, with its near face 7.5 m from the query's centre, while the
    // turret stays at z = 20. The result must list Tank without Turret.
    tank->GetComponent<BoxCollider>()->SetCenter({0, -0.5f, -12});
    Node* turret = scene->CreateNode("Turret", tank);
    turret->AddComponent<BoxCollider>();
    // Out of reach of 9 m although the planes of two of its faces are within it: its
    // nearest point is a corner, 9.2 m away.
    Node* corner = scene->CreateNode("Corner");
    corner->SetPosition({7, 1, 7});
    corner->AddComponent<BoxCollider>();
    Steps(1);

    // One vector is reused for all queries. Each call replaces its contents, as the shorter lists
    // further down show.
    std::vector<Ref<Collider>> found;
    auto names = [&](float r, int mask, QueryTriggerInteraction q) {
        Physics::OverlapSphereBounds({0, 1, 0}, r, found, mask, q);
        std::vector<std::string> out;
        for (auto& c : found) out.push_back(c->node().name);
        return out;
    };
    const int noFloor = ~LayerMask::GetMask({"TestFloor"});
    EXPECT_EQ(names(9.f, LayerMask::kAllLayers, QueryTriggerInteraction::Ignore),
              (std::vector<std::string>{"Ground", "Near", "Body", "Edge", "Tank"}));
    EXPECT_EQ(names(9.f, noFloor, QueryTriggerInteraction::Collide),
              (std::vector<std::string>{"Near", "Body", "Trigger", "Edge", "Tank"}));
    // At 12 m both Far (face at 11.5) and Corner (9.2) come within reach, while the turret at 19.5
    // does not.
    EXPECT_EQ(names(12.f, noFloor, QueryTriggerInteraction::Ignore),
              (std::vector<std::string>{"Near", "Body", "Far", "Edge", "Tank", "Corner"}));
    // A collider switched off is gone at once; a node moved counts from the next step.
    far->SetPosition({5, 1, 0});
    nearBox->GetComponent<BoxCollider>()->SetEnabled(false);
    // Near is gone already, but Far still counts at its old place and is missing until the step
    // below. This differs from OverlapSphere, which sees a moved node at once.
    EXPECT_EQ(names(6.f, noFloor, QueryTriggerInteraction::UseGlobal),
              (std::vector<std::string>{"Body", "Trigger"}));
    Steps(1);
    EXPECT_EQ(names(6.f, noFloor, QueryTriggerInteraction::UseGlobal),
              (std::vector<std::string>{"Body", "Far", "Trigger"}));
    EXPECT_TRUE(names(-1.f, noFloor, QueryTriggerInteraction::Ignore).empty());
    Physics::OverlapSphereBounds({std::nanf(""), 0, 0}, 3.f, found);
    EXPECT_TRUE(found.empty());
}

}  // namespace
