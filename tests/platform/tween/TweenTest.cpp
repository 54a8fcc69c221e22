#include "platform/tween/Tween.h"

#include "platform/render/Material.h"
#include "platform/scene/Scene.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/Image.h"

#include "TestEnv.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace platform;

namespace {

// Frames of 1/8 s: exact in binary, so tween ends land on whole frames.
constexpr float kStep = 0.125f;

class TweenTest : public tftest::SceneTest {
protected:
    void Seconds(float s, float dt = kStep) { Frames(int(std::lround(s / dt)), dt); }
    Node* MakeNode(const char* name = "N") { return scene->CreateNode(name); }
    TweenSystem& system() { return scene->GetOrAddSystem<TweenSystem>(); }
};

struct Holder : Component {
    float value = 0.f;
    vec4 color{1.f};
};

// Angle in degrees between a node's local rotation and Euler angles.
float AngleTo(const Node* n, vec3 euler) {
    return Angle(n->localRotation(), Euler(euler));
}

}  // namespace

TEST_F(TweenTest, MoveRunsOverItsDurationAndCompletesOnce) {
    Node* n = MakeNode();
    int completed = 0;
    Tween t = Tween::Move(n, {8, 0, 0}, 1.f).Ease(Ease::Linear).OnComplete([&] { ++completed; });
    EXPECT_TRUE(t.IsActive());
    Seconds(0.5f);
    EXPECT_NEAR(n->position().x, 4.f, 1e-5f);
    EXPECT_EQ(completed, 0);
    Seconds(0.5f);
    EXPECT_EQ(n->position(), vec3(8, 0, 0));
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(t.IsActive());
    Seconds(1.f);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(system().ActiveCount(), 0u);
}

TEST_F(TweenTest, DefaultEasingIsOutQuad) {
    Node* n = MakeNode();
    Tween::LocalMoveX(n, 1.f, 1.f);
    Seconds(0.5f);
    EXPECT_NEAR(n->localPosition().x, 0.75f, 1e-5f);
}

TEST_F(TweenTest, TargetsReachTheirEndValues) {
    Node* parent = MakeNode("P");
    parent->SetPosition({10, 0, 0});
    parent->SetLocalScale(vec3(2.f));
    struct Case {
        const char* name;
        std::function<Tween(Node*)> start;
        std::function<bool(Node*)> check;
    };
    auto near = [](vec3 a, vec3 b) { return glm::length(a - b) < 1e-4f; };
    const std::vector<Case> cases = {
        {"Move is world",
         [](Node* n) {
             return Tween::Move(n, {1, 2, 3}, 1);
         },
         [&](Node* n) {
             return near(n->position(), {1, 2, 3});
         }},
        {"LocalMove",
         [](Node* n) {
             return Tween::LocalMove(n, {1, 2, 3}, 1);
         },
         [&](Node* n) {
             return near(n->localPosition(), {1, 2, 3});
         }},
        {"MoveY is world", [](Node* n) { return Tween::MoveY(n, 4, 1); },
         [&](Node* n) {
             return near(n->position(), {10, 4, 0});
         }},
        {"LocalMoveZ", [](Node* n) { return Tween::LocalMoveZ(n, 4, 1); },
         [&](Node* n) {
             return near(n->localPosition(), {0, 1, 4});
         }},
        {"Scale uniform", [](Node* n) { return Tween::Scale(n, 3.f, 1); },
         [&](Node* n) { return near(n->localScale(), vec3(3)); }},
        {"Scale per axis",
         [](Node* n) {
             return Tween::Scale(n, vec3{1, 2, 3}, 1);
         },
         [&](Node* n) {
             return near(n->localScale(), {1, 2, 3});
         }},
        {"ScaleY", [](Node* n) { return Tween::ScaleY(n, 5, 1); },
         [&](Node* n) {
             return near(n->localScale(), {1, 5, 1});
         }},
        {"LocalRotate",
         [](Node* n) {
             return Tween::LocalRotate(n, {0, 90, 0}, 1);
         },
         [&](Node* n) {
             return AngleTo(n, {0, 90, 0}) < 0.01f;
         }},
        {"Rotate is world",
         [&](Node* n) {
             parent->SetLocalRotation(Euler(0, 30, 0));
             return Tween::Rotate(n, {0, 90, 0}, 1);
         },
         [&](Node* n) { return Angle(n->rotation(), Euler(0, 90, 0)) < 0.01f; }},
        {"Jump lands on target",
         [](Node* n) {
             return Tween::Jump(n, {5, 0, 5}, 2, 3, 1);
         },
         [&](Node* n) {
             return near(n->position(), {5, 0, 5});
         }},
        {"LocalJump",
         [](Node* n) {
             return Tween::LocalJump(n, {0, 0, 0}, 1, 1, 1);
         },
         [&](Node* n) {
             return near(n->localPosition(), {0, 0, 0});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        parent->SetLocalRotation(quat(1, 0, 0, 0));
        Node* n = scene->CreateNode("C", parent);
        n->SetLocalPosition({0, 1, 0});
        Tween t = c.start(n);
        Seconds(1.f);
        EXPECT_TRUE(c.check(n));
        EXPECT_FALSE(t.IsActive());
    }
}

TEST_F(TweenTest, OneAxisTweenLeavesTheOtherAxesFree) {
    Node* n = MakeNode();
    Tween::MoveX(n, 4.f, 1.f).Ease(Ease::Linear);
    Tween::ScaleX(n, 2.f, 1.f).Ease(Ease::Linear);
    for (int i = 0; i < 8; ++i) {
        n->SetPosition({n->position().x, float(i), 0});  // other code moves y
        n->SetLocalScale({n->localScale().x, 1.f + float(i), 1.f});
        Frames(1, kStep);
    }
    EXPECT_EQ(n->position(), vec3(4, 7, 0));
    EXPECT_EQ(n->localScale(), vec3(2, 8, 1));
}

TEST_F(TweenTest, StartValueIsReadWhenTheDelayEnds) {
    Node* n = MakeNode();
    std::vector<float> startSeen;
    Tween::LocalMoveX(n, 10.f, 1.f).Ease(Ease::Linear).Delay(0.5f).OnStart([&] {
        startSeen.push_back(n->localPosition().x);
    });
    Seconds(0.25f);
    EXPECT_TRUE(startSeen.empty());
    n->SetLocalPosition({2, 0, 0});  // moved during the delay
    Seconds(0.25f);
    ASSERT_EQ(startSeen.size(), 1u);  // fires when the tween first runs
    EXPECT_FLOAT_EQ(startSeen[0], 2.f);
    EXPECT_FLOAT_EQ(n->localPosition().x, 2.f);
    Seconds(0.5f);
    EXPECT_NEAR(n->localPosition().x, 6.f, 1e-5f);  // halfway from 2, not from 0
    Seconds(0.5f);
    EXPECT_EQ(startSeen.size(), 1u);
}

TEST_F(TweenTest, StartCallbackMaySetTheStartValue) {
    // "After 0.05 s grow to base + 0.2; when it starts, set the scale to 0.2 at once."
    Node* n = MakeNode();
    n->SetLocalScale(vec3(0));
    Tween::Scale(n, 1.2f, 0.5f).Ease(Ease::Linear).Delay(0.25f).OnStart([n] {
        n->SetLocalScale(vec3(0.2f));
    });
    Seconds(0.5f);  // 0.25 s into the tween: halfway from 0.2
    EXPECT_NEAR(n->localScale().x, 0.7f, 1e-5f);
}

TEST_F(TweenTest, LoopsOverSeveralCycles) {
    struct Case {
        const char* name;
        LoopType type;
        int loops;
        Ease ease;
        std::vector<std::pair<float, float>> samples;  // seconds, expected local y
    };
    // 0 -> 1 over 1 s.
    const std::vector<Case> cases = {
        {"restart",
         LoopType::Restart,
         -1,
         Ease::Linear,
         {{0.5f, 0.5f}, {1.25f, 0.25f}, {3.75f, 0.75f}}},
        {"yoyo",
         LoopType::Yoyo,
         -1,
         Ease::Linear,
         {{0.5f, 0.5f}, {1.25f, 0.75f}, {2.f, 0.f}, {2.25f, 0.25f}}},
        // Backwards plays retrace the curve: 0.25 s back from the end is where the
        // forward play was at 0.75 s.
        {"yoyo out-quad", LoopType::Yoyo, -1, Ease::OutQuad, {{1.25f, 0.9375f}, {1.75f, 0.4375f}}},
        {"incremental",
         LoopType::Incremental,
         -1,
         Ease::Linear,
         {{0.5f, 0.5f}, {1.5f, 1.5f}, {3.25f, 3.25f}}},
        {"yoyo twice ends at start",
         LoopType::Yoyo,
         2,
         Ease::Linear,
         {{1.5f, 0.5f}, {2.f, 0.f}, {3.f, 0.f}}},
        {"restart three times",
         LoopType::Restart,
         3,
         Ease::Linear,
         {{2.5f, 0.5f}, {3.f, 1.f}, {4.f, 1.f}}},
        {"incremental twice",
         LoopType::Incremental,
         2,
         Ease::Linear,
         {{1.5f, 1.5f}, {2.f, 2.f}, {3.f, 2.f}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = MakeNode();
        Tween t = Tween::LocalMoveY(n, 1.f, 1.f).Ease(c.ease).Loops(c.loops, c.type);
        float now = 0.f;
        for (auto [at, y] : c.samples) {
            Seconds(at - now);
            now = at;
            EXPECT_NEAR(n->localPosition().y, y, 1e-4f) << "at " << at << " s";
        }
        EXPECT_EQ(t.IsActive(), c.loops < 0);
        t.Kill();
    }
}

TEST_F(TweenTest, FiniteLoopsCompleteOnceAtTheEnd) {
    Node* n = MakeNode();
    int completed = 0;
    Tween::Scale(n, 2.f, 0.5f).Loops(3, LoopType::Yoyo).OnComplete([&] { ++completed; });
    Seconds(1.f);
    EXPECT_EQ(completed, 0);
    Seconds(0.5f);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(n->localScale(), vec3(2));  // odd count of yoyo plays ends at the end
}

TEST_F(TweenTest, IncrementalRotationKeepsTurningTheSameWay) {
    // An item's idle spin: from (0, r, 0) to (0, 180, 0) over 12 s, endlessly onward.
    Node* item = MakeNode();
    const float r = 60.f;
    item->SetLocalEulerAngles({0, r, 0});
    Tween::LocalRotate(item, {0, 180, 0}, 12.f).Ease(Ease::Linear).Loops(-1, LoopType::Incremental);
    // A glow's spin: to (0, 0, 180) over 3 s, each loop a further 180 degrees.
    Node* glow = MakeNode();
    Tween::LocalRotate(glow, {0, 0, 180}, 3.f).Ease(Ease::Linear).Loops(-1, LoopType::Incremental);

    const float step = 180.f - r;  // 120 degrees per 12 s
    for (float t : {6.f, 12.f, 18.f, 30.f, 48.f}) {
        SCOPED_TRACE(testing::Message() << t << " s");
        Seconds(t - scene->clock().time > 0 ? float(t - scene->clock().time) : 0.f);
        EXPECT_LT(AngleTo(item, {0, r + step * t / 12.f, 0}), 0.05f);
        EXPECT_LT(AngleTo(glow, {0, 0, 180.f * t / 3.f}), 0.05f);
    }
}

TEST_F(TweenTest, FastRotationTakesTheShortWay) {
    struct Case {
        vec3 from, to;
        RotateMode mode;
        vec3 half;  // angles halfway through (linear)
    };
    const Case cases[] = {
        {{0, 350, 0}, {0, 10, 0}, RotateMode::Fast, {0, 0, 0}},            // through 0
        {{0, 10, 0}, {0, 350, 0}, RotateMode::Fast, {0, 0, 0}},            // backwards
        {{0, 0, 0}, {0, 270, 0}, RotateMode::Fast, {0, -45, 0}},           // -90, not +270
        {{0, 0, 0}, {0, 270, 0}, RotateMode::FastBeyond360, {0, 135, 0}},  // as given
        {{0, 0, 0}, {0, 0, 720}, RotateMode::FastBeyond360, {0, 0, 0}},    // two turns
        {{0, 0, 0}, {-90, 0, 0}, RotateMode::Fast, {-45, 0, 0}},           // a tree falling
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.to.x << "," << c.to.y << "," << c.to.z);
        Node* n = MakeNode();
        n->SetLocalEulerAngles(c.from);
        Tween::LocalRotate(n, c.to, 1.f, c.mode).Ease(Ease::Linear);
        Seconds(0.5f);
        EXPECT_LT(AngleTo(n, c.half), 0.05f);
        Seconds(0.5f);
        EXPECT_LT(AngleTo(n, c.to), 0.05f);
    }
}

TEST_F(TweenTest, RelativeEndIsAnOffsetFromTheStart) {
    // "Move the tree down by 5 units on the world vertical axis over 1 s."
    Node* tree = MakeNode();
    tree->SetPosition({0, 3, 0});
    Tween::MoveY(tree, -5.f, 1.f).Relative().Delay(0.25f);
    tree->SetPosition({0, 4, 0});  // the offset applies to where it is at the start
    Seconds(1.25f);
    EXPECT_NEAR(tree->position().y, -1.f, 1e-5f);
}

TEST_F(TweenTest, KillStopsInPlaceAndKillWithCompletionJumpsToTheEnd) {
    Node* a = MakeNode("A");
    Node* b = MakeNode("B");
    Node* child = scene->CreateNode("Child", a);
    int completedA = 0, completedB = 0, completedChild = 0;
    Tween::LocalMoveX(a, 4.f, 1.f).Ease(Ease::Linear).OnComplete([&] { ++completedA; });
    Tween::Scale(a, 3.f, 1.f).Delay(5.f).OnComplete([&] { ++completedA; });  // not yet started
    Tween::LocalMoveX(b, 4.f, 1.f).Ease(Ease::Linear).OnComplete([&] { ++completedB; });
    Tween::LocalMoveX(child, 4.f, 1.f).OnComplete([&] { ++completedChild; });
    Seconds(0.5f);

    EXPECT_EQ(Tweens::Count(a), 2);
    EXPECT_EQ(Tweens::Kill(a), 2);
    EXPECT_FLOAT_EQ(a->localPosition().x, 2.f);  // stopped where it was
    EXPECT_EQ(a->localScale(), vec3(1));
    EXPECT_EQ(Tweens::Count(a), 0);
    EXPECT_EQ(Tweens::Kill(b, true), 1);
    EXPECT_FLOAT_EQ(b->localPosition().x, 4.f);  // end value at once
    EXPECT_EQ(completedB, 1);
    Seconds(2.f);
    EXPECT_EQ(completedA, 0);
    EXPECT_EQ(completedB, 1);
    EXPECT_EQ(completedChild, 1);  // a child's tweens are its own
    EXPECT_FLOAT_EQ(a->localPosition().x, 2.f);
}

TEST_F(TweenTest, KillWithCompletionOfAnUnstartedOrLoopingTween) {
    Node* n = MakeNode();
    int started = 0, completed = 0;
    Tween::Scale(n, 3.f, 1.f)
        .Delay(2.f)
        .Loops(2, LoopType::Incremental)
        .OnStart([&] { ++started; })
        .OnComplete([&] { ++completed; });
    Frames(1, kStep);
    Tweens::Kill(n, true);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(n->localScale(), vec3(5));  // 1 -> 3 -> 5: the end of the last play

    // An endless tween has no end: completing just stops it.
    Node* spin = MakeNode();
    Tween::LocalMoveX(spin, 1.f, 1.f).Ease(Ease::Linear).Loops(-1).OnComplete([&] { ++completed; });
    Seconds(0.5f);
    EXPECT_EQ(Tweens::Kill(spin, true), 1);
    EXPECT_FLOAT_EQ(spin->localPosition().x, 0.5f);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, CompletingABlinkRestoresTheColour) {
    // A hit blink: to red with 2 x 2 flashes over 0.1 s; a new hit completes the
    // running blink first, which must leave the material at its own colour.
    Holder* mat = MakeNode()->AddComponent<Holder>();
    mat->color = {0.2f, 0.4f, 0.6f, 1.f};
    auto blink = [&] {
        Tweens::Kill(mat, true);
        Tween::Color(
            mat, [&] { return mat->color; }, [&](vec4 c) { mat->color = c; }, {1, 0, 0, 1}, 1.f)
            .Ease(Ease::Flash, 4);
    };
    blink();
    Seconds(0.25f);  // first flash at its peak
    EXPECT_NEAR(glm::length(mat->color - vec4(1, 0, 0, 1)), 0.f, 1e-4f);
    blink();
    EXPECT_NEAR(glm::length(mat->color - vec4(0.2f, 0.4f, 0.6f, 1.f)), 0.f, 1e-4f);
    Seconds(0.5f);  // second blink, halfway: back at the start colour
    EXPECT_NEAR(glm::length(mat->color - vec4(0.2f, 0.4f, 0.6f, 1.f)), 0.f, 1e-4f);
    Seconds(0.5f);
    EXPECT_NEAR(glm::length(mat->color - vec4(0.2f, 0.4f, 0.6f, 1.f)), 0.f, 1e-4f);
    EXPECT_EQ(Tweens::Count(mat), 0);
}

TEST_F(TweenTest, DestroyedTargetEndsQuietly) {
    Node* n = MakeNode();
    Holder* h = MakeNode("Owner")->AddComponent<Holder>();
    int calls = 0;
    Tween t = Tween::Scale(n, 2.f, 1.f).OnUpdate([&] { ++calls; }).OnComplete([&] { ++calls; });
    Tween f = Tween::Float(h, 0.f, 1.f, 1.f, [&, h](float v) {
                  h->value = v;
                  ++calls;
              }).OnComplete([&] { ++calls; });
    Frames(1, kStep);
    const int before = calls;
    scene->Destroy(n);
    scene->Destroy(h);
    Frames(1, kStep);  // destroyed at the end of this frame; still tweened in it
    const int during = calls;
    Seconds(2.f);
    EXPECT_EQ(before, 2);  // one update of each
    EXPECT_EQ(during, 4);
    EXPECT_EQ(calls, during);  // nothing after the targets went
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(f.IsActive());
    EXPECT_EQ(system().ActiveCount(), 0u);
    t.Kill(true);  // on an ended tween: nothing
    EXPECT_EQ(calls, during);
}

TEST_F(TweenTest, TimeScaleFreezesAndSlowsGameTimeTweens) {
    Node* game = MakeNode("Game");
    Node* menu = MakeNode("Menu");
    int started = 0;
    Tween::LocalMoveX(game, 1.f, 1.f).Ease(Ease::Linear).OnStart([&] { ++started; });
    Tween::LocalMoveX(menu, 1.f, 1.f).Ease(Ease::Linear).UseRealTime();

    Time::SetTimeScale(0.f);
    Seconds(0.5f);
    EXPECT_EQ(started, 0);
    EXPECT_EQ(game->localPosition().x, 0.f);
    EXPECT_NEAR(menu->localPosition().x, 0.5f, 1e-5f);  // real time runs on

    Time::SetTimeScale(0.1f);
    Seconds(2.5f);  // 0.25 s of game time
    EXPECT_EQ(started, 1);
    EXPECT_NEAR(game->localPosition().x, 0.25f, 1e-4f);
    EXPECT_FLOAT_EQ(menu->localPosition().x, 1.f);
    Time::SetTimeScale(1.f);
}

TEST_F(TweenTest, PunchEndsAtItsStartAndSwingsBothWays) {
    struct Case {
        float elasticity;
        bool swingsBack;
    };
    for (Case c : {Case{1.f, true}, Case{0.f, false}}) {
        SCOPED_TRACE(c.elasticity);
        Node* n = MakeNode();
        n->SetLocalScale(vec3(1.f));
        n->SetLocalPosition({3, 0, 0});
        // A cannon's recoil pop: (0.25, 0.25, 0.25) over 0.25 s, vibrato 10.
        Tween::PunchScale(n, vec3(0.25f), 0.25f, 10, c.elasticity).Ease(Ease::Linear);
        Tween::PunchPosition(n, {0, 0, -1}, 0.25f, 10, c.elasticity).Ease(Ease::Linear);
        float hi = 1.f, lo = 1.f, zmin = 0.f;
        for (int i = 0; i < 64; ++i) {
            Frames(1, 1.f / 256.f);
            hi = std::max(hi, n->localScale().x);
            lo = std::min(lo, n->localScale().x);
            zmin = std::min(zmin, n->localPosition().z);
        }
        EXPECT_EQ(n->localScale(), vec3(1.f));
        EXPECT_EQ(n->localPosition(), vec3(3, 0, 0));
        EXPECT_NEAR(hi, 1.25f, 0.01f);  // the kick reaches the punch
        EXPECT_NEAR(zmin, -1.f, 0.03f);
        if (c.swingsBack) {
            EXPECT_LT(lo, 0.9f);
        } else {
            EXPECT_GE(lo, 1.f);
        }
    }
}

TEST_F(TweenTest, JumpPeaksAboveTheStraightPath) {
    // An item flying from the chest to its slot: height 1, one jump, in-out-quad.
    Node* item = MakeNode();
    item->SetLocalPosition({4, 2, 0});
    Tween::LocalJump(item, {0, 0, 0}, 1.f, 1, 0.5f).Ease(Ease::InOutQuad);
    Seconds(0.25f);  // in-out-quad is at 0.5 halfway through
    EXPECT_NEAR(item->localPosition().x, 2.f, 1e-5f);
    EXPECT_NEAR(item->localPosition().y, 1.f + 1.f, 1e-5f);  // straight path 1, plus 1
    Seconds(0.25f);
    EXPECT_EQ(item->localPosition(), vec3(0));

    // Two jumps touch the straight path between them and peak at a quarter and at
    // three quarters.
    Node* part = MakeNode();
    Tween::Jump(part, {8, 0, 0}, 5.f, 2, 1.f).Ease(Ease::Linear);
    std::vector<float> ys;
    for (int i = 0; i < 4; ++i) {
        Seconds(0.25f);
        ys.push_back(part->position().y);
    }
    EXPECT_NEAR(ys[0], 5.f, 1e-4f);
    EXPECT_NEAR(ys[1], 0.f, 1e-4f);
    EXPECT_NEAR(ys[2], 5.f, 1e-4f);
    EXPECT_EQ(part->position(), vec3(8, 0, 0));
}

TEST_F(TweenTest, ShakeStaysNearItsStartAndEndsOnIt) {
    struct Case {
        const char* name;
        bool snapping, fadeOut;
        float strength;
    };
    const Case cases[] = {{"plain", false, false, 0.5f},
                          {"fading", false, true, 0.5f},
                          {"snapping", true, false, 3.f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = MakeNode();
        n->SetLocalPosition({1, 2, 3});
        Tween::ShakePosition(n, 1.f, c.strength, 10, 90.f, c.snapping, c.fadeOut)
            .Ease(Ease::Linear);
        float maxEarly = 0.f, maxLate = 0.f;
        bool moved = false;
        for (int i = 0; i < 64; ++i) {
            Frames(1, 1.f / 64.f);
            vec3 off = n->localPosition() - vec3(1, 2, 3);
            float d = glm::length(off);
            (i < 16 ? maxEarly : maxLate) = std::max(i < 16 ? maxEarly : maxLate, d);
            moved = moved || d > 0.f;
            // Snapping rounds each axis, so only the axes keep within the strength.
            const float size =
                c.snapping ? std::max({std::fabs(off.x), std::fabs(off.y), std::fabs(off.z)}) : d;
            EXPECT_LE(size, c.strength + 1e-4f);
        }
        EXPECT_TRUE(moved);
        EXPECT_EQ(n->localPosition(), vec3(1, 2, 3));
        if (c.fadeOut) {
            EXPECT_LT(maxLate, maxEarly);
        }
    }
}

TEST_F(TweenTest, SnappedShakeWayPointsAreWholeUnits) {
    Node* n = MakeNode();
    // 1 s with vibrato 8: way points every 1/8 s, exactly on frame ends here.
    Tween::ShakePosition(n, 1.f, 3.f, 8, 90.f, true, false).Ease(Ease::Linear);
    for (int i = 0; i < 8; ++i) {
        Frames(1, kStep);
        vec3 p = n->localPosition();
        EXPECT_EQ(p, glm::round(p)) << "way point " << i;
    }
}

TEST_F(TweenTest, EndlessShakeKeepsShaking) {
    // A tank's idle rumble: 10 s, strength 0.005, linear, restarting forever.
    Node* hull = MakeNode();
    Tween::ShakePosition(hull, 10.f, 0.005f, 10, 90.f, false, false).Ease(Ease::Linear).Loops(-1);
    int movedFrames = 0;
    for (int i = 0; i < 60 * 25; ++i) {
        vec3 before = hull->localPosition();
        Frames(1);
        if (hull->localPosition() != before) ++movedFrames;
        ASSERT_LE(glm::length(hull->localPosition()), 0.005f + 1e-6f);
    }
    EXPECT_GT(movedFrames, 60 * 24);
    EXPECT_TRUE(Tweens::IsTweening(hull));
}

TEST_F(TweenTest, ValueTweens) {
    Holder* h = MakeNode()->AddComponent<Holder>();
    // A plain value with an update callback (an explosion's growing radius).
    std::vector<float> values;
    bool done = false;
    Tween::Float(h, 2.f, 9.f, 0.5f, [&](float v) { values.push_back(v); })
        .Ease(Ease::Linear)
        .OnComplete([&] { done = true; });
    // A property through getter and setter (an image's fill amount).
    h->value = 0.5f;
    Tween::To(
        h, [h] { return h->value; }, [h](float v) { h->value = v; }, 0.f, 0.5f)
        .Ease(Ease::Linear);
    Seconds(0.25f);
    EXPECT_NEAR(h->value, 0.25f, 1e-5f);
    Seconds(0.25f);
    EXPECT_TRUE(done);
    ASSERT_EQ(values.size(), 4u);
    EXPECT_NEAR(values[0], 2.f + 7.f / 4.f, 1e-5f);
    EXPECT_FLOAT_EQ(values.back(), 9.f);
    EXPECT_FLOAT_EQ(h->value, 0.f);
}

TEST_F(TweenTest, CompletionMayStartAnotherTweenOrDestroyTheTarget) {
    Node* giver = MakeNode("Giver");
    Node* receiver = MakeNode("Receiver");
    receiver->SetPosition({5, 0, 0});
    // Fly to the receiver and shrink; destroyed when the shrink completes.
    Tween::Move(giver, receiver->position(), 0.25f);
    Tween::Scale(giver, 0.2f, 0.5f).OnComplete([this, giver] { scene->Destroy(giver); });
    Ref<Node> gone(giver);
    // A trophy: grows, and when that ends, plays a pop with a new tween.
    Node* trophy = MakeNode("Trophy");
    trophy->SetLocalScale(vec3(0));
    Tween second;
    Tween::Scale(trophy, 1.f, 0.25f).OnComplete([&] {
        second = Tween::LocalMoveY(trophy, 1.f, 0.25f).Ease(Ease::Linear);
    });
    Seconds(0.25f);
    EXPECT_TRUE(second.IsActive());
    EXPECT_EQ(trophy->localPosition().y, 0.f);  // made in a callback: starts next frame
    Frames(1, kStep);
    EXPECT_NEAR(trophy->localPosition().y, 0.5f, 1e-5f);
    Seconds(0.25f);
    EXPECT_FALSE(gone);
    EXPECT_EQ(system().ActiveCount(), 0u);
}

TEST_F(TweenTest, ThenChainsStepsAndKeepsTheirTotalTime) {
    // A release bounce: 0.9 over 0.1 s, then 1.07 over 0.1 s, then 1.0 over 0.07 s.
    Node* v = MakeNode();
    std::vector<int> order;
    Tween::Scale(v, 0.5f, 0.3f)
        .Ease(Ease::Linear)
        .OnComplete([&] { order.push_back(1); })
        .Then(Tween::Scale(v, 2.f, 0.3f).Ease(Ease::Linear).OnStart([&] { order.push_back(2); }))
        .Then(
            Tween::Scale(v, 1.f, 0.3f).Ease(Ease::Linear).OnComplete([&] { order.push_back(3); }));
    EXPECT_EQ(Tweens::Count(v), 3);
    Seconds(0.25f);
    EXPECT_NEAR(v->localScale().x, 1.f - 0.5f * 0.25f / 0.3f, 1e-4f);  // only the first runs
    Seconds(0.25f);  // 0.5 s: the second is 0.2 s in (the first frame's overshoot kept)
    EXPECT_NEAR(v->localScale().x, 0.5f + 1.5f * 0.2f / 0.3f, 1e-4f);
    Seconds(0.5f);  // 1 s: all done, none ran twice
    EXPECT_EQ(v->localScale(), vec3(1));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(TweenTest, KillingAChainHeadKillsWhatWaitsOnIt) {
    Node* a = MakeNode("A");
    Node* b = MakeNode("B");
    int completed = 0;
    Tween::LocalMoveX(a, 1.f, 0.5f).Then(Tween::LocalMoveX(b, 1.f, 0.5f).OnComplete([&] {
        ++completed;
    }));
    Frames(1, kStep);
    Tweens::Kill(a);
    Seconds(1.f);
    EXPECT_EQ(b->localPosition().x, 0.f);
    EXPECT_EQ(completed, 0);

    // With completion, the head completes and lets its follower run.
    Tween::LocalMoveX(a, 2.f, 0.5f).Then(Tween::LocalMoveX(b, 2.f, 0.5f).Ease(Ease::Linear));
    Frames(1, kStep);
    Tweens::Kill(a, true);
    EXPECT_EQ(a->localPosition().x, 2.f);
    Seconds(0.25f);
    EXPECT_NEAR(b->localPosition().x, 1.f, 1e-5f);  // from 0, where it was killed

    // A destroyed head takes its waiting follower with it.
    Node* c = MakeNode("C");
    Node* d = MakeNode("D");
    Tween::LocalMoveX(c, 1.f, 0.5f).Then(Tween::LocalMoveX(d, 1.f, 0.5f));
    scene->Destroy(c);
    Seconds(1.f);
    EXPECT_EQ(d->localPosition().x, 0.f);
    EXPECT_EQ(Tweens::Count(d), 0);
}

TEST_F(TweenTest, CallbacksMayKillAndCreateDuringTheStep) {
    Node* n = MakeNode();
    Node* other = MakeNode("Other");
    int updates = 0;
    // The first tween's update kills the other node's tweens and starts new ones on
    // every frame; none of that may disturb the walk over the list.
    Tween::LocalMoveX(n, 1.f, 1.f).OnUpdate([&] {
        ++updates;
        Tweens::Kill(other, true);
        for (int i = 0; i < 50; ++i) Tween::LocalMoveY(other, float(updates), 10.f);
    });
    Seconds(1.f);
    EXPECT_EQ(updates, 8);
    EXPECT_EQ(Tweens::Count(other), 50);
    // The kill-with-completion in the last update completed the previous frame's
    // tweens: their end value is the update count before.
    EXPECT_FLOAT_EQ(other->localPosition().y, 7.f);
}

TEST_F(TweenTest, CompletionCallbackKillingItsOwnTarget) {
    // "Tween the shot's scale to 0.1; when done, stop its tweens and remove it."
    Node* shot = MakeNode();
    Tween::Move(shot, {0, 0, 150}, 5.f);
    Tween::Scale(shot, 0.1f, 0.25f).OnComplete([this, shot] {
        EXPECT_EQ(Tweens::Kill(shot), 1);
        scene->Destroy(shot);
    });
    Seconds(0.5f);
    EXPECT_EQ(system().ActiveCount(), 0u);
}

TEST_F(TweenTest, EmptyHandlesAndBadInputAreHarmless) {
    Tween none = Tween::Scale(nullptr, 1.f, 1.f).Ease(Ease::OutBack).OnComplete([] { FAIL(); });
    EXPECT_FALSE(none.IsActive());
    EXPECT_EQ(platform::Log::CountRecent(LogLevel::Warn, "no target"), 1);
    none.Kill(true);
    Tween().Delay(1.f).Then(Tween()).Kill();
    EXPECT_EQ(Tweens::Kill(nullptr), 0);

    // A negative duration is bad data: the tween ends at once on its end value.
    Node* n = MakeNode();
    Tween::Scale(n, 2.f, -1.f);
    Frames(1, kStep);
    EXPECT_EQ(n->localScale(), vec3(2));
    // Endless loops of nothing would never end a frame: they play once.
    Tween::Scale(n, 3.f, 0.f).Loops(-1);
    Frames(1, kStep);
    EXPECT_EQ(n->localScale(), vec3(3));
    EXPECT_EQ(Tweens::Count(n), 0);
}

TEST_F(TweenTest, HandleOutlivingItsSceneIsHarmless) {
    Tween t;
    {
        Node* n = MakeNode();
        t = Tween::Scale(n, 2.f, 1.f);
        EXPECT_TRUE(t.IsActive());
    }
    scene.reset();
    EXPECT_FALSE(t.IsActive());
    t.Ease(Ease::Linear).Kill(true);
}

TEST_F(TweenTest, CompletingAChainOnOneTargetRunsItToTheLastStep) {
    Node* v = MakeNode();
    std::vector<int> order;
    Tween::Scale(v, 0.9f, 0.1f)
        .OnComplete([&] { order.push_back(1); })
        .Then(Tween::Scale(v, 1.07f, 0.1f).Delay(0.5f).OnComplete([&] { order.push_back(2); }))
        .Then(Tween::Scale(v, 1.f, 0.07f).OnComplete([&] { order.push_back(3); }));
    Frames(1, kStep / 4);
    EXPECT_EQ(Tweens::Kill(v, true), 3);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(v->localScale(), vec3(1));
    Seconds(1.f);
    EXPECT_EQ(order.size(), 3u);
}

TEST_F(TweenTest, ImageFillAndTint) {
    auto* bar = MakeNode("Life")->AddComponent<ui::Image>();
    bar->fillAmount = 1.f;
    // The health bar eases to the new share; a red blink there and back.
    Tween::ImageFill(bar, 0.25f, 0.5f).Ease(Ease::Linear);
    Tween::ImageColor(bar, {1, 0, 0, 1}, 0.25f).Then(Tween::ImageColor(bar, vec4(1), 0.125f));
    Seconds(0.25f);
    EXPECT_NEAR(bar->fillAmount, 0.625f, 1e-5f);
    EXPECT_EQ(bar->color, vec4(1, 0, 0, 1));
    Seconds(0.25f);
    EXPECT_FLOAT_EQ(bar->fillAmount, 0.25f);
    EXPECT_EQ(bar->color, vec4(1));

    // An overshooting curve never pushes the fill past full.
    float most = 0.f;
    Tween::ImageFill(bar, 1.f, 0.5f).Ease(Ease::OutBack);
    for (int i = 0; i < 32; ++i) {
        Frames(1, 1.f / 64.f);
        most = std::max(most, bar->fillAmount);
    }
    EXPECT_FLOAT_EQ(most, 1.f);

    Tween::ImageFill(bar, 0.f, 1.f);
    EXPECT_EQ(Tweens::Kill(bar), 1);
    EXPECT_EQ(Tween::ImageFill(nullptr, 1.f, 1.f).IsActive(), false);
}

TEST_F(TweenTest, MaterialColourBlinksAndDarkens) {
    // A hit: complete what runs, blink red twice, then a step darker.
    auto mat = std::make_shared<Material>(vec4(0.5f, 0.5f, 0.5f, 1.f));
    auto hit = [&] {
        Tweens::Kill(mat.get(), true);
        Tween::MaterialColor(mat.get(), {1, 0, 0, 1}, 0.5f).Ease(Ease::Flash, 4);
    };
    hit();
    Seconds(0.125f);
    EXPECT_EQ(mat->color, vec4(1, 0, 0, 1));
    hit();  // the first blink completes back on grey
    EXPECT_EQ(mat->color, vec4(0.5f, 0.5f, 0.5f, 1.f));
    Tweens::Kill(mat.get(), true);
    vec4 c = mat->color;
    Tween::MaterialColor(mat.get(), {c.r - 0.25f, c.g - 0.25f, c.b - 0.25f, 1.f}, 0.125f);
    Seconds(0.125f);
    EXPECT_NEAR(mat->color.r, 0.25f, 1e-6f);

    // A material freed with its renderer ends its tweens without touching it.
    Tween::MaterialColor(mat.get(), {0, 0, 0, 1}, 1.f);
    Frames(1, kStep);
    mat.reset();
    Seconds(1.f);
    EXPECT_EQ(system().ActiveCount(), 0u);
}
