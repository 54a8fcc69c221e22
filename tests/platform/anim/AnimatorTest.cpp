// The animation controller: a lid opened by a trigger, sampled between keys, its end
// event, and a reset to the default pose.
#include "TestEnv.h"
#include "platform/anim/Animator.h"

using namespace platform;

namespace {

// The lid turned by `deg` about x (Euler read-back wraps angles, so compare rotations).
bool LidAt(const Node* lid, float deg) {
    // Compares two unit quaternions: the dot product is the cosine of half the angle between them,
    // so 0.99999 allows about half a degree. The absolute value is needed because q and -q are the
    // same rotation.
    return std::abs(glm::dot(lid->localRotation(), Euler({deg, 0, 0}))) > 0.99999f;
}

class AnimatorTest : public tftest::SceneTest {
protected:
    // Builds the chest and sets lid, which is null until then. Closed is added first and is the
    // state the tests find before any step. The scale track drives the chest's own node, read back
    // through a->node().
    Animator* MakeChest() {
        Node* chest = scene->CreateNode("Chest");
        lid = scene->CreateNode("Lid", chest);
        auto* a = chest->AddComponent<Animator>();
        a->AddClip({"Closed",
                    0.f,
                    false,
                    {{"Lid",
                      AnimatedProperty::LocalEulerAngles,
                      Interpolation::Linear,
                      {{0.f, vec3(0.f)}}}}});
        a->AddClip({"Open",
                    0.5f,
                    false,
                    {{"Lid",
                      AnimatedProperty::LocalEulerAngles,
                      Interpolation::Linear,
                      {{0.f, vec3(0.f)}, {0.5f, vec3(-100.f, 0, 0)}}},
                     {"",
                      AnimatedProperty::LocalScale,
                      Interpolation::Smooth,
                      {{0.f, vec3(1.f)}, {0.5f, vec3(2.f)}}}}});
        a->AddTransition({"Open", "", "Open"});
        return a;
    }
    Node* lid = nullptr;
};

TEST_F(AnimatorTest, ATriggerPlaysTheClipAndItsEndIsRaisedOnce) {
    Animator* a = MakeChest();
    std::vector<std::string> ended;
    a->onClipEnd.Subscribe([&](const std::string& c) { ended.push_back(c); });
    EXPECT_EQ(a->currentState(), "Closed");
    a->SetTrigger("Open");
    // A zero step takes the transition without using up clip time, so the next step of 0.25 s
    // lands exactly halfway through the 0.5 s clip.
    a->Step(0.f);
    EXPECT_EQ(a->currentState(), "Open");
    EXPECT_FALSE(a->IsTriggerSet("Open")) << "the transition took it";
    a->Step(0.25f);
    EXPECT_TRUE(LidAt(lid, -50.f)) << "linear halfway";
    EXPECT_NEAR(a->node().localScale().x, 1.5f, 0.01f) << "smooth is symmetric at the middle";
    // Now at 0.35 s of 0.5 s. A linear track would give 1 + 0.35 / 0.5 = 1.7, which is the bound
    // below; the smooth one must be past it.
    a->Step(0.1f);
    EXPECT_GT(a->node().localScale().x, 1.5f + 0.1f * 2.f) << "smooth: faster in the middle";
    a->Step(1.f);
    EXPECT_TRUE(LidAt(lid, -100.f)) << "holds the last pose";
    // Steps again after the end, so an event raised on every step past it would show up as a
    // second entry.
    a->Step(1.f);
    EXPECT_EQ(ended, (std::vector<std::string>{"Open"}));
    EXPECT_TRUE(a->IsFinished());
}

TEST_F(AnimatorTest, ResetReturnsToTheDefaultPoseAndClearsTriggers) {
    Animator* a = MakeChest();
    a->SetTrigger("Open");
    a->Step(0.4f);
    a->Step(0.4f);
    a->SetTrigger("Open");  // pending again
    a->ResetState();
    EXPECT_EQ(a->currentState(), "Closed");
    EXPECT_TRUE(LidAt(lid, 0.f));
    EXPECT_FALSE(a->IsTriggerSet("Open"));
    // Had the trigger survived the reset, this step would take the transition to Open.
    a->Step(0.1f);
    EXPECT_EQ(a->currentState(), "Closed");
}

TEST_F(AnimatorTest, RunsOnGameTimeInTheSceneAndLoops) {
    Node* n = scene->CreateNode("Spinner");
    auto* a = n->AddComponent<Animator>();
    a->AddClip({"Spin",
                1.f,
                true,
                {{"",
                  AnimatedProperty::LocalPosition,
                  Interpolation::Linear,
                  {{0.f, vec3(0.f)}, {1.f, vec3(0, 10, 0)}}}}});
    Frames(30);  // 0.5 s
    EXPECT_NEAR(n->localPosition().y, 5.f, 0.5f);
    // Without looping the node would hold its last key at y = 10; wrapped, 1.5 s is 0.5 s into the
    // second round, so y is 5 again. The tolerance of 0.5 is 0.05 s of travel, or three frames.
    Frames(60);  // 1.5 s: once round, halfway again
    EXPECT_NEAR(n->localPosition().y, 5.f, 0.5f);
    EXPECT_FALSE(a->IsFinished());
}

}  // namespace
