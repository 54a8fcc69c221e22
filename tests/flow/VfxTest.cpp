// The effects catalogue: lookups, rank pictures, where and how big a clone is, the
// recolouring rules, and the game's nine effects, each cleaning itself up.
#include "FlowTestEnv.h"
#include "content/Effects.h"
#include "flow/VfxManager.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/UIParticles.h"

using namespace platform;
using namespace Quavel;

namespace {

// Fills a VfxManager's tables by hand and checks what its lookups, clone placement and recolouring
// give back, then does the same for the catalogue that content::BuildEffects makes. The hand-made
// templates mark or fit out the root of their clone, so a test can tell from the clone which entry
// was used. The last test plays the effects by name and steps frames until they are gone or the
// time limit is reached. Resources gets its root before the manager is created, so pictures can be
// loaded by path.
class VfxTest : public tftest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        Resources::SetRoot(TF_SOURCE_ASSETS);
        vfx = scene->CreateNode("Vfx")->AddComponent<VfxManager>();
    }
    // The build function writes the tag on the clone's root, which shows later which entry it came
    // from. The tag is captured by value because the lambda outlives this call's argument.
    static Template Named(const std::string& tag) {
        return Template{tag, [tag](Node& root) { root.tag = tag; }};
    }
    VfxManager* vfx = nullptr;
};

TEST_F(VfxTest, LookupsTakeTheFirstEntryOfAName) {
    vfx->prefabs = {{"Boom", Named("first")}, {"Boom", Named("second")}, {"boom", Named("lower")}};
    Node* a = vfx->GetNPlayVfxCustomParent("Boom", vec3(0.f), quat(1, 0, 0, 0), nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->tag, "first");
    EXPECT_EQ(vfx->GetPrefab("boom").name, "lower") << "names are case-sensitive";
    // The misses below are expected, so the log is silenced for them alone. EXPECT does not leave
    // the test on failure, so the call that turns it on again is still reached.
    Log::SetQuiet(true);
    EXPECT_FALSE(vfx->GetPrefab("Missing"));
    EXPECT_EQ(vfx->GetNPlayVfxCustomParent("Missing", vec3(0.f), quat(1, 0, 0, 0), nullptr),
              nullptr);
    Log::SetQuiet(false);
    vfx->colors = {{"Red", {1, 0, 0, 1}}, {"Red", {0, 1, 0, 1}}};
    EXPECT_EQ(vfx->GetColor("Red"), vec4(1, 0, 0, 1));
}

TEST_F(VfxTest, RankPicturesClampPastTheLast) {
    for (int i = 0; i < 10; ++i) {
        auto s = std::make_shared<ui::Sprite>();
        s->name = "R" + std::to_string(i);
        vfx->ranks.push_back({s->name, s, {}});
    }
    for (int level = 1; level <= 9; ++level)
        EXPECT_EQ(vfx->GetSpriteRank(level - 1)->name, "R" + std::to_string(level - 1));
    // The pictures are R0 to R9. Level 10 asks for index 9, the real last one; levels 11 and 50
    // ask for 10 and 49, past the end, and must also get R9.
    for (int level : {10, 11, 50}) EXPECT_EQ(vfx->GetSpriteRank(level - 1)->name, "R9");
}

TEST_F(VfxTest, ACloneKeepsItsWorldPlaceUnderItsParentAtItsSize) {
    vfx->prefabs = {{"Fx", Named("fx")}};
    Node* parent = scene->CreateNode("Parent");
    parent->SetPosition({10, 0, 0});
    parent->SetLocalScale(vec3(0.5f));
    const quat turn = Euler({0, 90, 0});
    // The parent is moved and halved on purpose: a position wrongly taken as local would land at
    // (10.5, 1, 1.5). The size, in contrast, is expected as the local scale, untouched by the
    // parent's 0.5.
    Node* fx = vfx->GetNPlayVfxCustomParent("Fx", {1, 2, 3}, turn, parent, 2.f);
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->parent(), parent);
    EXPECT_LT(glm::distance(fx->position(), vec3(1, 2, 3)), 1e-4);
    // A quaternion and its negative are the same rotation, hence the absolute value of the dot
    // product.
    EXPECT_GT(std::abs(glm::dot(fx->rotation(), turn)), 0.9999f);
    EXPECT_EQ(fx->localScale(), vec3(2.f));
}

TEST_F(VfxTest, RecolouringKeepsWhiteStartsAndAlphas) {
    Node* root = scene->CreateNode("Fx");
    auto* white = scene->CreateNode("White", root)->AddComponent<ParticleSystem>();
    white->main.startColor = {1, 1, 1, 0.5f};
    auto* red = scene->CreateNode("Red", root)->AddComponent<ParticleSystem>();
    red->main.startColor = {1, 0, 0, 0.8f};
    // The middle key at 0.6 and the alpha falling from 1 to 0 are there to show that recolouring
    // leaves key times and the alpha keys alone.
    for (ParticleSystem* ps : {white, red})
        ps->colorOverLifetime.color.SetKeys(
            {{vec4(1.f), 0.f}, {vec4(0.5f), 0.6f}, {vec4(0.f), 1.f}}, {{1.f, 0.f}, {0.f, 1.f}});
    const vec4 blue{0, 0, 1, 1};
    VfxManager::SetColorAll(root, blue);
    EXPECT_EQ(white->main.startColor, vec4(1, 1, 1, 0.5f)) << "white stays white";
    EXPECT_EQ(red->main.startColor, vec4(0, 0, 1, 0.8f)) << "its own alpha kept";
    for (ParticleSystem* ps : {white, red}) {
        const auto& keys = ps->colorOverLifetime.color.colorKeys();
        ASSERT_EQ(keys.size(), 3u);
        // The white system's gradient turns blue as well: the exception for white covers the start
        // colour only.
        for (const auto& k : keys) EXPECT_EQ(vec3(k.color), vec3(blue));
        EXPECT_FLOAT_EQ(keys[1].time, 0.6f);
        ASSERT_EQ(ps->colorOverLifetime.color.alphaKeys().size(), 2u);
        EXPECT_FLOAT_EQ(ps->colorOverLifetime.color.alphaKeys()[1].alpha, 0.f);
    }
    // The start-colour tint of a coloured play recolours white starts too.
    vfx->prefabs = {{"Spark", Template{"Spark", [](Node& r) {
                                           auto* ps = r.AddComponent<ParticleSystem>();
                                           ps->main.startColor = {1, 1, 1, 0.3f};
                                       }}}};
    Node* clone = vfx->PlayVfxWithColorGM(vfx->GetPrefab("Spark"), vec3(0.f), quat(1, 0, 0, 0), 1.f,
                                          {0, 1, 0, 1}, nullptr);
    EXPECT_EQ(clone->GetComponent<ParticleSystem>()->main.startColor, vec4(0, 1, 0, 0.3f));
}

// Every effect the game plays is in the built catalogue, plays particles, and is gone
// once it has played.
TEST_F(VfxTest, TheGamesEffectsPlayAndCleanUp) {
    VfxManager* built = content::BuildEffects(*scene);
    EXPECT_GE(built->ranks.size(), 10u);
    // Rank pictures load when first asked for, each its own.
    for (int rank = 0; rank < int(built->ranks.size()); ++rank) {
        // The name is the resource path, so rank 3 must give Rank3; one picture shared by several
        // ranks would fail here.
        ui::SpritePtr picture = built->GetSpriteRank(rank);
        ASSERT_NE(picture, nullptr) << "rank " << rank;
        EXPECT_EQ(picture->name, "Sprites/Ranks/Rank" + std::to_string(rank));
    }
    for (const char* name : content::kEffectNames) {
        SCOPED_TRACE(name);
        Node* fx = built->GetNPlayVfxCustomParent(name, vec3(0.f), quat(1, 0, 0, 0), nullptr);
        ASSERT_NE(fx, nullptr);
        // The effect may destroy its node during a frame, so later code asks this reference and
        // not the raw pointer.
        Ref<Node> ref(fx);
        // A screen effect keeps its picture in the row; its sparkles go.
        const bool screen = std::string(name) == "Trophy";
        // Stays true once set, because the particle counts are back at zero by the time the effect
        // ends.
        bool emitted = false;
        auto alive = [&] {
            if (!ref) return false;
            if (!screen) return true;
            return !ref->GetComponentsInChildren<ui::UIParticles>(true).empty();
        };
        // 720 frames, the 12 s of the message below at 60 frames a second; the loop ends early
        // once the effect is over.
        for (int i = 0; i < 60 * 12 && alive(); ++i) {
            Frames(1);
            if (!ref) break;
            for (ParticleSystem* ps : ref->GetComponentsInChildren<ParticleSystem>(true))
                emitted = emitted || ps->particleCount() > 0;
            for (ui::UIParticles* ps : ref->GetComponentsInChildren<ui::UIParticles>(true))
                emitted = emitted || ps->aliveCount() > 0;
        }
        EXPECT_TRUE(emitted);
        EXPECT_FALSE(alive()) << "still playing after 12 s";
        if (screen) {
            ASSERT_TRUE(ref);
            EXPECT_NE(ref->Find("Cup"), nullptr);
        }
    }
}

}  // namespace
