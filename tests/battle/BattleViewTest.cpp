// The battle as a player sees it: every arena at battle start and mid-battle, on a
// tall phone (9:19.5), a common one (9:16) and a wide tablet-like window (3:4).
#include "TestEnv.h"
#include "battle/EnemyTank.h"
#include "battle/Map.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "battle/Player.h"
#include "content/GameScene.h"
#include "flow/Game.h"
#include "foundation/DataManager.h"
#include "foundation/ResourcesManager.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/resources/Resources.h"

#include <fmt/format.h>

using namespace platform;
using namespace Quavel;

namespace {

struct Screen {
    const char* name;
    int w, h;
};

class BattleViewTest : public tftest::SceneTest, public ::testing::WithParamInterface<Screen> {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // Drawn only when a picture is read: the frames between run in full otherwise.
        auto& rs = scene->GetOrAddSystem<RenderSystem>();
        RenderSettings settings;
        settings.width = GetParam().w;
        settings.height = GetParam().h;
        settings.drawEveryFrame = false;
        if (!rs.Open(settings).ok() || rs.backend() != RenderBackendKind::Offscreen)
            GTEST_SKIP() << kNoOffscreen;
        render = &rs;
        Resources::SetRoot(TF_SOURCE_ASSETS);
        ASSERT_TRUE(content::BuildGameScene(*scene).ok());
        Frames(10);
    }
    void Shot(const std::string& what) {
        ASSERT_TRUE(render->SaveScreenshot(tftest::PicturePath(
                                               fmt::format("battleview/{}-{}.png", what, GetParam().name)))
                        .ok());
    }
    RenderSystem* render = nullptr;
};

TEST_P(BattleViewTest, EveryArena) {
    Game* game = QVBehaviour::GAME.get();
    ASSERT_NE(game, nullptr);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        while (QVBehaviour::DATAMANAGER->GetLevel() < i + 1) QVBehaviour::DATAMANAGER->NextLevel();
        QVBehaviour::RESOURCESMANAGER->mapLast.reset();
        game->set_state(Game::States::Lose);
        game->set_state(Game::States::Home);
        Frames(5);
        game->set_state(Game::States::Playing);
        Frames(60);
        Shot(fmt::format("arena{}-start", i));
        {
            Camera* cam = Camera::main();
            for (auto& n : game->map()->enemyList) {
                if (!n) continue;
                auto* e = n->GetComponent<EnemyTank>();
                vec3 s = cam->WorldToScreenPoint(n->position());
                vec3 l = cam->WorldToScreenPoint(e->nameGO->position());
                auto* g = e->nameGO->GetComponentInChildren<ui::CanvasGroup>();
                std::printf("enemy %s dead %d at %.0f %.0f %.1f label %.0f a %.2f active %d\n", e->pseudoText->text.c_str(), e->_dead, s.x, s.y, s.z, l.y, g ? g->alpha : -1.f, e->nameGO->activeInHierarchy());
            }
        }
        Frames(240);
        Shot(fmt::format("arena{}-mid", i));
    }
}

INSTANTIATE_TEST_SUITE_P(Aspects, BattleViewTest,
                         ::testing::Values(Screen{"tall", 540, 1170}, Screen{"phone", 540, 960},
                                           Screen{"wide", 720, 960}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
