// The battle in the real game: a scripted headless run from the home screen that
// drives, turns the turret, fires and fells the tree ahead; and every arena seen from
// the battle camera (pictures under battle/ in the build's test-pictures folder).
#include "TestEnv.h"
#include "battle/DestroyTree.h"
#include "battle/Map.h"
#include "battle/Player.h"
#include "content/GameScene.h"
#include "flow/Game.h"
#include "foundation/DataManager.h"
#include "foundation/ResourcesManager.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/resources/Resources.h"
#include "services/QVConfig.h"
#include "services/QVServices.h"

#include <fmt/format.h>

#include <fstream>
#include <sstream>

using namespace platform;
using namespace Quavel;

namespace {

TEST(ScriptedBattle, DrivesTurnsTheTurretFiresAndFellsTheTreeAhead) {
    tftest::TempDir dir;
    const std::string script = dir.path() + "/battle.tfscript";
    const std::string picture = dir.path() + "/battle.png";
    std::ofstream(script) << "wait 2\n"
                             "tap @bPlay\n"
                             "wait 1.5\n"
                             "stick moveJoystick 0 1 0.6     # toward the tree ahead\n"
                             "wait 0.7\n"
                             "stick rotateJoystick 1 0 0.3   # the turret a little right\n"
                             "wait 0.35\n"
                             "stick rotateJoystick -1 0 0.3  # and back\n"
                             "wait 0.35\n"
                             "click bShoot\n"
                             "wait 1.2\n"
                             "screenshot "
                          << picture << "\n";
    auto r = tftest::RunGame("--headless --dev --seed 11 --data-dir " + dir.path() +
                             "/data --script " + script);
    ASSERT_EQ(r.status, 0) << r.output;
    std::ifstream log(dir.path() + "/data/tankfoundry.log");
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find("tree felled"), std::string::npos) << text.str().substr(0, 4000);
    EXPECT_TRUE(std::filesystem::exists(picture));
}

class ArenaPictureTest : public tftest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        render = OpenPhoneScreen();
        if (!render) GTEST_SKIP() << kNoOffscreen;
        Resources::SetRoot(TF_SOURCE_ASSETS);
        ASSERT_TRUE(content::BuildGameScene(*scene).ok());
        Frames(10);
    }
    RenderSystem* render = nullptr;
};

TEST_F(ArenaPictureTest, EveryArenaFromTheBattleCamera) {
    Game* game = QVBehaviour::GAME.get();
    ASSERT_NE(game, nullptr);
    const int maps = QVBehaviour::RESOURCESMANAGER->numberMaps;
    ASSERT_GE(maps, 8);
    std::vector<vec4> looks;
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    const vec4 homeSky = cam->skyTop;
    for (int i = 0; i < maps; ++i) {
        SCOPED_TRACE(i);
        // The level that plays map i, a fresh choice, and a new home entry to clone it.
        while (QVBehaviour::DATAMANAGER->GetLevel() < i + 1) QVBehaviour::DATAMANAGER->NextLevel();
        QVBehaviour::RESOURCESMANAGER->mapLast.reset();
        game->set_state(Game::States::Lose);  // any state but Home, then Home again
        game->set_state(Game::States::Home);
        Frames(5);
        EXPECT_EQ(cam->skyTop, homeSky) << "home keeps its own sky";
        ASSERT_NE(Map::Current(), nullptr);
        game->set_state(Game::States::Playing);
        Frames(45);  // the camera has moved to the tank
        ASSERT_TRUE(
            render->SaveScreenshot(tftest::PicturePath(fmt::format("battle/arena{}.png", i))).ok());
        EXPECT_EQ(game->state(), Game::States::Playing) << "a quiet start";
        // The floor around the tank shows the arena's own ground colour (a spot 4 m
        // to the tank's left, clear of its ring).
        Node& tank = QVBehaviour::PLAYER->node();
        const vec3 floor = cam->WorldToScreenPoint(tank.position() - tank.right() * 4.f);
        looks.push_back(render->ReadPixel(int(floor.x), int(floor.y)));
        Node* arena = game->mapNode();
        ASSERT_NE(arena, nullptr);
        EXPECT_GE(int(arena->GetComponentsInChildren<DestroyTree>().size()), 8);
    }
    for (int i = 0; i < maps; ++i)
        for (int k = i + 1; k < maps; ++k)
            EXPECT_GT(glm::length(vec3(looks[i]) - vec3(looks[k])), 0.01f)
                << "arenas " << i << " and " << k << " look alike";
}

}  // namespace
