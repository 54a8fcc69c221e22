// The process's exit path. Generated sprites, loaded textures and the glyph atlas sit
// in static caches that go after main returns, in an order nobody controls; their GPU
// copies are queued for release as they go. A child copy of this test binary draws
// the user interface once and exits: it must exit cleanly (under the sanitizers a
// write into an already destroyed release queue aborts it, which a per-test process
// that never reaches this order would not show).
#include "GlTarget.h"
#include "UITestEnv.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Sprite.h"

#include <cstdlib>
#include <filesystem>

namespace {

using namespace platform;
using namespace platform::ui;

constexpr const char* kChildVariable = "TF_EXIT_PATH_CHILD";

class ExitPathChild : public tftest::UITest {};

// Only runs inside the child started below.
TEST_F(ExitPathChild, DrawsTheInterfaceThenLeaves) {
    if (!std::getenv(kChildVariable)) GTEST_SKIP() << "run by ExitPath.StaticCachesGoCleanly";
    tftest::GlTarget gl(270, 585);
    ASSERT_TRUE(gl.ok()) << gl.error();
    Node* canvas = CreateCanvas(*scene, "Canvas");
    Image* panel = CreatePanel(canvas, "Panel", RectDef::Stretch(60));
    Resources::SetRoot(TF_SOURCE_ASSETS);
    // A picture drawn, then unloaded: its GPU copy is released during the run.
    {
        Image* gone = CreateImage(&panel->node(), "Gone", RectDef::At({0.5f, 0.3f}, {300, 200}),
                                  Sprite::Load("I18n/DE"));
        Frames(1);
        ui->Draw(270, 585);
        scene->Destroy(&gone->node());
        Frames(1);
        AssetCache::Get().UnloadUnused();
        ui->Draw(270, 585);
    }
    // Then pictures that stay to the end: from the asset cache, generated, and text.
    SpritePtr flag = Sprite::Load("I18n/EN");
    ASSERT_TRUE(flag);
    CreateImage(&panel->node(), "Flag", RectDef::At({0.5f, 0.7f}, {300, 200}), flag);
    CreateImage(&panel->node(), "Ring", RectDef::At({0.5f, 0.5f}, {260, 260}), Sprite::Ring(0.25f),
                vec4(1, 0.8f, 0.1f, 1));
    CreateButton(&panel->node(), "Play", RectDef::At({0.5f, 0.2f}, {640, 200}), "PLAY");
    Frames(1);
    ui->Draw(270, 585);
    // Leaves with the textures uploaded: their GPU copies are released at exit.
}

TEST(ExitPath, StaticCachesGoCleanly) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string cmd = std::string(kChildVariable) + "=1 '" + self +
                      "' --gtest_filter=ExitPathChild.* >/dev/null 2>&1";
    int st = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(st)) << "the child ended by a signal";
    EXPECT_EQ(WEXITSTATUS(st), 0) << "the child draws, passes and must then exit cleanly";
}

}  // namespace
