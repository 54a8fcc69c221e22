// The engine context: each one owns its systems' state, the newest live one is current,
// and its state goes with it in reverse order of creation.
#include "TestEnv.h"

#include "foundation/QVBehaviour.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/render/Mesh.h"
#include "platform/ui/Font.h"
#include "platform/ui/Sprite.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using platform::Engine;

struct Counter {
    int value = 0;
};

TEST(Engine, HelloWorldEachContextOwnsItsOwnState) {
    Engine outer;
    Engine::Current().Get<Counter>().value = 7;
    {
        Engine inner;
        EXPECT_EQ(&Engine::Current(), &inner);
        EXPECT_EQ(inner.Find<Counter>(), nullptr) << "a new context starts from nothing";
        EXPECT_EQ(Engine::Current().Get<Counter>().value, 0);
        Engine::Current().Get<Counter>().value = 3;
    }
    EXPECT_EQ(&Engine::Current(), &outer);
    EXPECT_EQ(Engine::Current().Get<Counter>().value, 7);
}

// Contexts may go in any order: the current one is always the newest live one.
TEST(Engine, DestroyingAnOlderContextFirstLeavesTheNewestCurrent) {
    auto a = std::make_unique<Engine>();
    auto b = std::make_unique<Engine>();
    a.reset();
    EXPECT_EQ(&Engine::Current(), b.get());
    b.reset();
    Engine c;
    EXPECT_EQ(&Engine::Current(), &c);
}

// What a system's state does when it goes: records into a log that outlives the context.
std::vector<std::string>* g_goneLog = nullptr;
struct First {
    ~First() { g_goneLog->push_back("first"); }
};
struct Late {
    ~Late() { g_goneLog->push_back("late"); }
};
struct Second {
    // Its destructor reaches a state nothing asked for yet: it is made, then goes too.
    ~Second() {
        Engine::Current().Get<Late>();
        g_goneLog->push_back("second");
    }
};

TEST(Engine, StateGoesInReverseOrderAndStateMadeDuringTeardownGoesToo) {
    std::vector<std::string> gone;
    g_goneLog = &gone;
    {
        Engine e;
        e.Get<First>();
        e.Get<Second>();
    }
    EXPECT_EQ(gone, (std::vector<std::string>{"second", "late", "first"}));
    g_goneLog = nullptr;
}

// The settings and the systems reached through their static APIs are the context's.
TEST(Engine, TheTestBuildFlagAndTheRandomSourceBelongToTheContext) {
    Engine outer(tftest::TestBuild());
    platform::Random::Seed(99);
    const uint64_t first = platform::Random::NextBits();
    {
        Engine inner;
        EXPECT_FALSE(platform::Application::isTestBuild());
        platform::Random::Seed(99);
        EXPECT_EQ(platform::Random::NextBits(), first) << "the same seed replays in any context";
        platform::Random::Seed(5);
    }
    EXPECT_TRUE(platform::Application::isTestBuild());
    EXPECT_EQ(platform::Random::CurrentSeed(), 99u);
}

// Scenes are the context's too: a new context has no current scene until it makes one.
TEST(Engine, EachContextHasItsOwnCurrentScene) {
    Engine outer;
    platform::Scene a;
    {
        Engine inner;
        EXPECT_EQ(platform::Scene::Current(), nullptr);
        platform::Scene b;
        EXPECT_EQ(platform::Scene::Current(), &b);
    }
    EXPECT_EQ(platform::Scene::Current(), &a);
}

// The game's registry slots are cells of the context: a new one starts with them empty.
class Registered : public Quavel::QVBehaviour {};
struct Tag {};

TEST(Engine, RegistrySlotsAreEmptyInEveryNewContext) {
    static constexpr Quavel::RegistrySlot<Registered, Tag> kSlot{};
    Engine outer;
    platform::Scene scene;
    auto* r = scene.CreateNode("R")->AddComponent<Registered>();
    kSlot = r;
    {
        Engine inner;
        EXPECT_FALSE(kSlot);
        EXPECT_EQ(kSlot, nullptr);
    }
    EXPECT_EQ(kSlot.get(), r);
    EXPECT_EQ(platform::Ref<Quavel::QVBehaviour>(kSlot).get(), r);
}

// The generated sprites and the cached primitive meshes are the context's: a new context
// makes its own, and dropping a context lets its ones go (their GPU copies with them).
TEST(Engine, GeneratedSpritesAndPrimitiveMeshesGoWithTheirContext) {
    Engine outer;
    const platform::ui::SpritePtr outerWhite = platform::ui::Sprite::White();
    std::weak_ptr<const platform::ui::Sprite> innerWhite;
    std::weak_ptr<const platform::Mesh> innerBox;
    {
        Engine inner;
        auto white = platform::ui::Sprite::White();
        auto box = platform::Mesh::Primitive(platform::PrimitiveShape::Box);
        EXPECT_NE(white, outerWhite);
        EXPECT_EQ(platform::ui::Sprite::White(), white) << "made once per context";
        EXPECT_EQ(platform::Mesh::Primitive(platform::PrimitiveShape::Box), box);
        innerWhite = white;
        innerBox = box;
    }
    EXPECT_TRUE(innerWhite.expired());
    EXPECT_TRUE(innerBox.expired());
    EXPECT_EQ(platform::ui::Sprite::White(), outerWhite);
}

// The default font (its atlas and glyphs) is the context's too: glyphs one context
// rasterises are not counted by, nor kept for, the next.
TEST(Engine, EachContextHasItsOwnDefaultFont) {
    Engine outer;
    platform::ui::Font& outerFont = platform::ui::Font::Default();
    {
        Engine inner;
        platform::ui::Font& innerFont = platform::ui::Font::Default();
        EXPECT_NE(&innerFont, &outerFont);
        EXPECT_EQ(&platform::ui::Font::Default(), &innerFont) << "made once per context";
        EXPECT_EQ(innerFont.ok(), outerFont.ok());
    }
    EXPECT_EQ(&platform::ui::Font::Default(), &outerFont);
}

}  // namespace
