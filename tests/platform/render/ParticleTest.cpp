// Particle systems, gradients and trails, checked on their own and in a picture.
#include "RenderTestUtil.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TrailRenderer.h"

using namespace platform;
using tftest::RenderTest;

namespace {
// Checks channel by channel so that a failure names the one that is off. The tolerance absorbs
// rounding in interpolated values such as 0.9166667.
void ExpectColor(vec4 got, vec4 want, const char* what) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1e-4f) << what << " channel " << i;
}
}  // namespace

TEST(Gradient, EvaluatesBetweenAndBeyondItsKeys) {
    // Colour and alpha keys are separate lists, each interpolated over its own times. At 0.25 the
    // colour is halfway from red to green, while alpha has covered (0.25 - 0.2) / (0.8 - 0.2) =
    // 1/12 of its fall, leaving 0.9167.
    Gradient g({{{1, 0, 0, 1}, 0.f}, {{0, 1, 0, 1}, 0.5f}, {{0, 0, 1, 1}, 1.f}},
               {{1.f, 0.2f}, {0.f, 0.8f}});
    struct Case {
        float t;
        vec4 want;
    } cases[] = {
        {-1.f, {1, 0, 0, 1}},  // before the first keys: their values
        {0.f, {1, 0, 0, 1}},   //
        {0.25f, {0.5f, 0.5f, 0, 0.9166667f}},
        {0.5f, {0, 1, 0, 0.5f}},
        {0.8f, {0, 0.4f, 0.6f, 0}},
        {2.f, {0, 0, 1, 0}},  // after the last keys
    };
    for (auto& c : cases) ExpectColor(g.Evaluate(c.t), c.want, "gradient");
    ExpectColor(Gradient().Evaluate(0.3f), {1, 1, 1, 1}, "no keys");
    // Keys given out of order are sorted.
    Gradient u({{{0, 0, 1, 1}, 1.f}, {{1, 0, 0, 1}, 0.f}}, {});
    // With no alpha keys the alpha stays 1, just as a gradient without any keys is plain white.
    ExpectColor(u.Evaluate(0.5f), {0.5f, 0, 0.5f, 1}, "unsorted keys");
}

// The gradient is read at age divided by lifetime, then multiplied into the start colour. After
// 0.5 s of 2 s it gives {0.75, 1, 0.75, 0.75}, and times {1, 0.5, 1, 0.8} that is {0.75, 0.5,
// 0.75, 0.6}.
TEST_F(RenderTest, ParticleColourIsStartColourTimesItsLifetimeGradient) {
    Node* n = scene->CreateNode("Fx");
    auto* ps = n->AddComponent<ParticleSystem>();
    ps->main.playOnAwake = false;
    ps->main.startLifetime = 2.f;
    ps->main.startColor = {1, 0.5f, 1, 0.8f};
    ps->colorOverLifetime.enabled = true;
    ps->colorOverLifetime.color =
        Gradient({{{1, 1, 1, 1}, 0.f}, {{0, 1, 0, 1}, 1.f}}, {{1.f, 0.f}, {0.f, 1.f}});
    ps->Emit(3);
    ASSERT_EQ(ps->particleCount(), 3);
    ps->Simulate(0.5f);  // a quarter of each life
    for (auto& p : ps->particles())
        ExpectColor(ps->ParticleColor(p), {0.75f, 0.5f, 0.75f, 0.6f}, "a quarter in");
    ps->Simulate(1.f);  // three quarters
    for (auto& p : ps->particles())
        ExpectColor(ps->ParticleColor(p), {0.25f, 0.5f, 0.25f, 0.2f}, "three quarters in");
    // The ages now add up to 0.5 + 1 + 0.6 = 2.1 s, beyond the 2 s lifetime, so all three
    // particles must be gone.
    ps->Simulate(0.6f);  // past the end of life
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(RenderTest, EmissionBurstsRateAndDestroyWhenDone) {
    Node* n = scene->CreateNode("Burst");
    auto* ps = n->AddComponent<ParticleSystem>();
    ps->main.loop = false;
    ps->main.duration = 1.f;
    ps->main.startLifetime = 0.5f;
    ps->main.stopAction = StopAction::Destroy;
    ps->emission.rateOverTime = 10.f;
    ps->emission.bursts = {{0.f, 20}, {0.5f, 5}};
    // The Ref turns false when the node is destroyed. The component goes with its node, so the
    // loop below tests ref again after each frame before it touches ps.
    Ref<Node> ref(n);
    Frames(1);  // Start: plays on awake; the first Update emits the first burst
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_GE(ps->particleCount(), 20);
    int seen = 0;
    for (int i = 0; i < 200 && ref; ++i) {
        Frames(1);
        // By 0.55 s the first burst has outlived its 0.5 s and no longer counts. What remains is
        // the second burst's 5 plus about 10 * 0.5 = 5 from the steady rate, so a peak above 5
        // needs more than the burst alone.
        if (ref) seen = std::max(seen, ps->time() > 0.55f ? ps->particleCount() : 0);
    }
    EXPECT_FALSE(ref) << "a finished one-shot effect destroys its node";
    EXPECT_GT(seen, 5);  // the second burst plus the steady rate
}

TEST_F(RenderTest, ParticleSizeAndSpeedFollowTheNodeScale) {
    Node* n = scene->CreateNode("Big");
    n->SetLocalScale(vec3(2.f));
    auto* ps = n->AddComponent<ParticleSystem>();
    ps->main.playOnAwake = false;
    ps->main.startSize = 0.5f;
    ps->main.startSpeed = 3.f;
    ps->Emit(1);
    // The node's scale of 2 doubles both values: size 0.5 becomes 1 and speed 3 becomes 6. Only
    // the velocity's length is compared, so the emission direction does not matter.
    EXPECT_FLOAT_EQ(ps->particles()[0].size, 1.f);
    EXPECT_NEAR(glm::length(ps->particles()[0].velocity), 6.f, 1e-4f);
}

// Particles and a trail reach the picture: an additive green burst brightens the
// spot it covers, a red trail marks where its node went.
TEST_F(RenderTest, ParticlesAndTrailsAreDrawn) {
    auto& rs = OpenOffscreen(120, 260);
    Camera* cam = AddCamera({0, 0, -10}, {0, 0, 0}, 40);
    cam->clearFlags = CameraClear::SolidColor;
    cam->backgroundColor = {0.1f, 0.1f, 0.1f, 1};
    Node* fx = scene->CreateNode("Fx");
    auto* ps = fx->AddComponent<ParticleSystem>();
    ps->main.playOnAwake = false;
    ps->main.startSpeed = 0.f;
    ps->main.startSize = 1.5f;
    ps->main.startLifetime = 10.f;
    ps->main.startColor = {0.05f, 0.8f, 0.05f, 1.f};
    ps->shape.shape = ParticleShape::Point;
    ps->blend = BlendMode::Additive;
    // Without speed and from a point shape, both particles stack on the origin and their colours
    // add up. Red can reach only 0.1 + 2 * 0.05 = 0.2, while green climbs far above it.
    ps->Emit(2);

    Node* shell = scene->CreateNode("Shell");
    shell->SetPosition({-1.5f, -2.5f, 0});
    auto* trail = shell->AddComponent<TrailRenderer>();
    trail->time = 5.f;
    trail->startWidth = trail->endWidth = 0.4f;
    trail->colorGradient = Gradient::Between({1, 0.1f, 0.1f, 1}, {1, 0.1f, 0.1f, 1});
    // The trail grows as frames run, so each step needs its own frame. The stops go from x = -1.5
    // to 1.5 and pass x = 0, where the pixel is read below.
    for (int i = 0; i <= 10; ++i) {
        shell->SetPosition({-1.5f + 0.3f * float(i), -2.5f, 0});
        Frames(1);
    }
    EXPECT_GE(trail->positionCount(), 10);

    vec3 c = cam->WorldToScreenPoint({0, 0, 0});
    vec4 spot = rs.ReadPixel(int(c.x), int(c.y));
    EXPECT_GT(spot.g, 0.6f);
    EXPECT_GT(spot.g, spot.r + 0.3f);
    // A corner far from both effects must still show the dark background.
    vec4 far = rs.ReadPixel(5, 250);
    EXPECT_LT(far.g, 0.2f);
    vec3 t = cam->WorldToScreenPoint({0, -2.5f, 0});
    vec4 mark = rs.ReadPixel(int(t.x), int(t.y));
    EXPECT_GT(mark.r, 0.7f);
    EXPECT_LT(mark.g, 0.3f);
    EXPECT_EQ(rs.stats().drawCalls, 2);  // one per system
    // The picture is kept only on request, and a failed save does not fail the test.
    if (const char* keep = std::getenv("TF_KEEP_SHOTS"))
        (void)rs.SaveScreenshot(std::string(keep) + "/particles-test.png");
}
