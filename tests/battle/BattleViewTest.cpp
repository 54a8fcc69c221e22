// The battle as a player sees it: every arena at battle start and mid-battle, on a
// tall phone (9:19.5), a common one (9:16) and a wide window (3:4). The checks project
// the tanks through the camera that drew the picture and hold them against the open
// part of the screen measured from the widgets themselves (below the back and sound
// buttons, the health bar and the ranking rows that show; above the sticks). Pictures
// go to test-pictures/battleview/ in the build folder.
#include "TestEnv.h"
#include "battle/BattleFx.h"
#include "battle/BattleMarkers.h"
#include "battle/Bullet.h"
#include "battle/ClearSightLine.h"
#include "battle/EnemyTank.h"
#include "battle/FloatingNumber.h"
#include "battle/Map.h"
#include "battle/Player.h"
#include "battle/RankingManager.h"
#include "battle/RankingView.h"
#include "battle/TankController.h"
#include "content/BattleRig.h"
#include "content/GameScene.h"
#include "content/RankingList.h"
#include "flow/Cam.h"
#include "flow/Game.h"
#include "flow/MenuGame.h"
#include "foundation/DataManager.h"
#include "foundation/ResourcesManager.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/VirtualCamera.h"
#include "platform/resources/Resources.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UI.h"
#include "platform/ui/Widgets.h"

#include <fmt/format.h>

using namespace platform;
using namespace Quavel;

namespace {

struct Screen {
    const char* name;
    int w, h;
};

struct Box {
    float left, right, bottom, top;
    bool Holds(vec3 p) const {
        return p.z > 0.f && p.x >= left && p.x <= right && p.y >= bottom && p.y <= top;
    }
    Box Grown(float px) const { return {left - px, right + px, bottom - px, top + px}; }
};
// Pixels around the open area's border where a tank may count as in or out: the
// interface's top band ends a few pixels below the lowest ranking row.
constexpr float kBorder = 12.f;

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
        Prefs::Current().SetString("PlayerName1", "Anna");
        Resources::SetRoot(TF_SOURCE_ASSETS);
        ASSERT_TRUE(content::BuildGameScene(*scene).ok());
        Frames(10);
        game = QVBehaviour::GAME.get();
        ASSERT_NE(game, nullptr);
        markers = scene->FindObjectsOfType<BattleMarkers>().at(0);
    }
    void Shot(const std::string& what) {
        // The camera at rest for the picture (a shot's shake would move it by pixels).
        if (Cam* rig = QVBehaviour::CAM.get(); rig && rig->noiseMainCam)
            rig->noiseMainCam->amplitudeGain = 0.f;
        Frames(1);
        ASSERT_TRUE(render
                        ->SaveScreenshot(tftest::PicturePath(
                            fmt::format("battleview/{}-{}.png", what, GetParam().name)))
                        .ok());
    }
    static ui::Rect Corners(const Node& n) {
        auto c = n.GetComponent<ui::RectTransform>()->GetWorldCorners();
        ui::Rect r{vec2(c[0]), vec2(c[0])};
        for (auto& p : c) {
            r.min = glm::min(r.min, vec2(p));
            r.max = glm::max(r.max, vec2(p));
        }
        return r;
    }
    // The battle controls' controller, on the overlay's controls node.
    TankController* Controls() const {
        return game->menuGame->controls->GetComponent<TankController>();
    }
    // The open area, from the widgets a player sees.
    Box OpenArea() const {
        MenuGame* menu = game->menuGame.get();
        Box b{0.f, float(GetParam().w), 0.f, float(GetParam().h)};
        std::vector<const Node*> top{&menu->bBack->node(), menu->node().Find("HealthPlate")};
        if (menu->bSound->node().activeInHierarchy()) top.push_back(&menu->bSound->node());
        auto* ranking = menu->node().GetComponentInChildren<RankingManager>(true);
        auto* view = ranking->node().GetComponent<RankingView>();
        for (auto& row : ranking->itemRankList)
            if (row && row->activeInGame && view->IsShown(*row)) top.push_back(&row->bgImg->node());
        for (const Node* n : top) b.top = std::min(b.top, Corners(*n).min.y);
        TankController* controls = Controls();
        for (ui::Joystick* j : {controls->moveJoystick.get(), controls->rotateJoystick.get()})
            b.bottom = std::max(b.bottom, Corners(j->node()).max.y);
        return b;
    }
    // A point's screen position within the screen's width, `margin` pixels in from its sides.
    bool Across(vec3 world, float margin = 0.f) const {
        const vec3 p = Camera::main()->WorldToScreenPoint(world);
        return p.z > 0.f && p.x >= margin && p.x <= float(GetParam().w) - margin;
    }
    std::vector<EnemyTank*> Living() const {
        std::vector<EnemyTank*> out;
        for (auto& n : Map::Current()->enemyList)
            if (n)
                if (auto* e = n->GetComponent<EnemyTank>(); e && !e->_dead) out.push_back(e);
        return out;
    }
    // What a player must find in the picture just drawn.
    void Check(const std::string& when) {
        SCOPED_TRACE(when);
        Camera* cam = Camera::main();
        const Box area = OpenArea();
        ASSERT_LT(area.bottom, area.top);
        Node& tank = QVBehaviour::PLAYER->node();
        const vec3 t = cam->WorldToScreenPoint(tank.position() + vec3(0, 0.8f, 0));
        EXPECT_TRUE(area.Holds(t)) << "the player's tank at " << t.x << ", " << t.y << " outside "
                                   << area.bottom << ".." << area.top;
        EXPECT_GT(t.x, area.left + 0.3f * (area.right - area.left)) << "in the middle";
        EXPECT_LT(t.x, area.left + 0.7f * (area.right - area.left));
        EXPECT_LT(t.y, area.bottom + 0.5f * (area.top - area.bottom)) << "in the lower half";
        // The ring under it, shown and on the tank.
        Node* ring = tank.Find("PlayerRing");
        ASSERT_NE(ring, nullptr);
        EXPECT_TRUE(ring->activeInHierarchy());
        const vec3 r = cam->WorldToScreenPoint(ring->position());
        EXPECT_LT(glm::length(vec2(r) - vec2(cam->WorldToScreenPoint(tank.position()))), 2.f);
        int inside = 0;
        for (EnemyTank* e : Living()) {
            // A name label never draws over the top band (the health bar, the list).
            const vec3 l = cam->WorldToScreenPoint(e->nameGO->position());
            const float alpha = e->nameGO->GetComponentInChildren<ui::CanvasGroup>()->alpha;
            if (l.z > 0.f && l.y > area.top + 3.f * kBorder) {
                EXPECT_LT(alpha, 0.05f) << e->pseudoText->text << "'s label under the top band";
            } else if (l.z > 0.f && l.y < area.top - 3.f * kBorder &&
                       Across(e->node().position(), kBorder)) {
                EXPECT_GT(alpha, 0.95f) << e->pseudoText->text << "'s label in the open";
            }
            const vec3 s = cam->WorldToScreenPoint(e->node().position() + vec3(0, 1.f, 0));
            if (area.Holds(s)) ++inside;
            if (area.Grown(-kBorder).Holds(s)) {
                EXPECT_EQ(markers->ArrowOf(*e), nullptr) << "no arrow for an enemy in view";
                continue;
            }
            if (area.Grown(kBorder).Holds(s)) continue;  // on the border: either
            ui::Image* arrow = markers->ArrowOf(*e);
            ASSERT_NE(arrow, nullptr)
                << e->pseudoText->text << " off screen at " << s.x << ", " << s.y;
            ++arrows;
            const vec3 a = arrow->node().position();
            EXPECT_TRUE(area.Holds({a.x, a.y, 1.f})) << "the arrow sits on the open area's border";
            const float health = std::clamp(e->currentHp / e->maxHp, 0.f, 1.f);
            EXPECT_EQ(arrow->color, MenuGame::HealthColor(health)) << "tinted by its health";
        }
        EXPECT_GE(inside, 1) << "at least one enemy in the open area";
    }

    RenderSystem* render = nullptr;
    Game* game = nullptr;
    BattleMarkers* markers = nullptr;
    int arrows = 0;
};

TEST_P(BattleViewTest, EveryArenaShowsTheTankAnEnemyTheRingArrowsAndDamage) {
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        // The level that plays map i, a fresh choice, and a new home entry to clone it.
        while (QVBehaviour::DATAMANAGER->GetLevel() < i + 1) QVBehaviour::DATAMANAGER->NextLevel();
        QVBehaviour::RESOURCESMANAGER->mapLast.reset();
        game->set_state(Game::States::Lose);
        game->set_state(Game::States::Home);
        Frames(5);
        game->set_state(Game::States::Playing);
        Frames(60);
        Shot(fmt::format("arena{}-start", i));
        Check("start");
        Frames(240);
        ASSERT_EQ(game->state(), Game::States::Playing);
        // A hit of the player's on the nearest enemy in view: its number rises there.
        Camera* cam = Camera::main();
        EnemyTank* target = nullptr;
        float best = 1e9f;
        const Box area = OpenArea();
        for (EnemyTank* e : Living()) {
            const float d =
                glm::length(e->node().position() - QVBehaviour::PLAYER->node().position());
            if (area.Holds(cam->WorldToScreenPoint(e->node().position())) && d < best) {
                best = d;
                target = e;
            }
        }
        ASSERT_NE(target, nullptr) << "an enemy in view mid-battle";
        if (target->currentHp > 3.f) target->TakeDamage(3.f, "Player");
        Frames(12);
        Shot(fmt::format("arena{}-mid", i));
        Check("mid");
        bool number = false;
        for (FloatingNumber* f : scene->FindObjectsOfType<FloatingNumber>()) {
            if (f->text->text != "-3") continue;
            number = true;
            EXPECT_TRUE(OpenArea().Holds(Camera::main()->WorldToScreenPoint(f->node().position())))
                << "the damage number shows in the open area";
        }
        EXPECT_TRUE(number) << "a damage number over the hit enemy";
    }
    EXPECT_GE(arrows, 1) << "some enemy off screen got its arrow";
    // The player's name is on the controls.
    EXPECT_EQ(Controls()->textName->text, "Anna");
}

// Aiming and firing as a player reads it: the aim line while the turret stick is
// held, the shot's bright tracer leaving the muzzle with its flash.
TEST_P(BattleViewTest, AimLineTracerAndMuzzleFlash) {
    game->set_state(Game::States::Playing);
    Frames(60);
    TankController* controls = Controls();
    controls->rotateJoystick->Hold({0.3f, 0});
    Frames(12);
    ASSERT_TRUE(controls->aimLine && controls->aimLine->activeInHierarchy());
    controls->OnShoot();
    Frames(9);  // 0.15 s: the shell a few metres out, its trail behind it
    Shot("aim-and-fire");
    Camera* cam = Camera::main();
    Node* shell = nullptr;
    for (auto* b : scene->FindObjectsOfType<Bullet>()) shell = &b->node();
    ASSERT_NE(shell, nullptr) << "the shot is in flight";
    const vec3 s = cam->WorldToScreenPoint(shell->position());
    const Box area = OpenArea();
    EXPECT_TRUE(area.Holds(s)) << "the tracer shows in the open area";
    // The shell's glow is bright on the picture.
    const vec4 px = render->ReadPixel(int(s.x), int(s.y));
    EXPECT_GT(px.r + px.g, 1.6f) << "a bright tracer: " << px.r << " " << px.g << " " << px.b;
    controls->rotateJoystick->ReleaseHold();
    Frames(3);
    EXPECT_FALSE(controls->aimLine->activeInHierarchy());
}

// An enemy at the screen's side: its name and life bar slide inward, whole on the
// screen, still over the tank; an enemy past the side shows no label (its arrow does).
TEST_P(BattleViewTest, NameLabelsStayWholeOnTheScreen) {
    game->set_state(Game::States::Playing);
    Frames(60);
    std::vector<EnemyTank*> living = Living();
    ASSERT_FALSE(living.empty());
    EnemyTank* enemy = living.front();
    Camera* cam = Camera::main();
    Node& tank = QVBehaviour::PLAYER->node();
    const float w = float(GetParam().w);
    struct Case {
        const char* where;
        float screenX;  // the enemy's middle, fraction of the screen's width
        bool labelShown;
    };
    const Case cases[] = {{"left edge", 0.03f, true},
                          {"right edge", 0.97f, true},
                          {"middle", 0.5f, true},
                          {"near left", 0.12f, true},
                          {"past the right", 1.08f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // Nine metres ahead of the player's tank, slid sideways until the camera sees
        // the enemy's middle at the wanted x (the screen's x is linear in the slide).
        vec3 ahead = cam->node().forward();
        ahead.y = 0.f;
        ahead = glm::normalize(ahead);
        vec3 right = cam->node().right();
        right.y = 0.f;
        right = glm::normalize(right);
        auto placeAt = [&] {
            const vec3 base = tank.position() + ahead * 9.f;
            const float x0 = cam->WorldToScreenPoint(base).x,
                        x1 = cam->WorldToScreenPoint(base + right).x;
            const float slide = (c.screenX * w - x0) / (x1 - x0);
            enemy->node().SetPosition(vec3(base.x, enemy->node().position().y, base.z) +
                                      right * slide);
        };
        for (int f = 0; f < 30; ++f) {
            placeAt();
            Frames(1);
        }
        placeAt();
        Frames(1);
        Shot(fmt::format("labels-{}", c.screenX));
        Node* face = enemy->nameGO->GetChild(0);
        const float alpha = face->GetComponent<ui::CanvasGroup>()->alpha;
        if (!c.labelShown) {
            EXPECT_LT(alpha, 0.05f) << "the label of a tank off the side";
            continue;
        }
        EXPECT_GT(alpha, 0.95f);
        // The life bar (240 units, always drawn) and the name as laid out, both whole.
        auto span = [&](ui::RectTransform* rt, float width) {
            auto k = rt->GetWorldCorners();
            const vec3 mid = (k[0] + k[2]) * 0.5f,
                       side = glm::normalize(k[1] - k[0]) * (width / 2.f);
            return std::pair{cam->WorldToScreenPoint(mid - side).x,
                             cam->WorldToScreenPoint(mid + side).x};
        };
        auto* bar = face->Find("LifeBack")->GetComponent<ui::RectTransform>();
        const float barWidth = glm::length(bar->GetWorldCorners()[1] - bar->GetWorldCorners()[0]);
        ui::Text* name = enemy->pseudoText.get();
        auto* nameRect = name->node().GetComponent<ui::RectTransform>();
        const float unit =
            glm::length(nameRect->GetWorldCorners()[1] - nameRect->GetWorldCorners()[0]) /
            nameRect->sizeDelta.x;
        const float nameWidth =
            std::min(name->preferredSize().x * name->usedSize() / name->fontSize,
                     nameRect->sizeDelta.x) *
            unit;
        for (auto [what, s] : {std::pair{"life bar", span(bar, barWidth)},
                               std::pair{"name", span(nameRect, nameWidth)}}) {
            EXPECT_GE(std::min(s.first, s.second), 0.f) << what << " cut at the left";
            EXPECT_LE(std::max(s.first, s.second), w) << what << " cut at the right";
        }
        // Still over its tank: the tank's middle under the bar.
        const auto s = span(bar, barWidth);
        const float tankX = cam->WorldToScreenPoint(enemy->node().position()).x;
        EXPECT_GE(tankX, std::min(s.first, s.second) - 1.f);
        EXPECT_LE(tankX, std::max(s.first, s.second) + 1.f);
    }
}

INSTANTIATE_TEST_SUITE_P(Aspects, BattleViewTest,
                         ::testing::Values(Screen{"tall", 540, 1170}, Screen{"phone", 540, 960},
                                           Screen{"wide", 720, 960}),
                         [](const auto& info) { return std::string(info.param.name); });

// A wall or prop between the camera and the tank fades while it is in the way and
// comes back as authored once it is not.
class SightLineTest : public tftest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        Resources::SetRoot(TF_SOURCE_ASSETS);
        ASSERT_TRUE(content::BuildGameScene(*scene).ok());
        Frames(10);
    }
};

TEST_F(SightLineTest, ScenerybetweenTheCameraAndTheTankFadesAndComesBack) {
    Game* game = QVBehaviour::GAME.get();
    game->set_state(Game::States::Playing);
    Frames(30);
    auto* sight = scene->FindObjectsOfType<ClearSightLine>().at(0);
    Camera* cam = Camera::main();
    Node& tank = QVBehaviour::PLAYER->node();
    Node* props = game->mapNode()->FindDeep("Props");
    ASSERT_TRUE(props && props->childCount() > 0);
    Node* rock = props->GetChild(0);
    auto* look = rock->GetComponentInChildren<MeshRenderer>();
    const float authored = look->material()->color.a;
    const vec3 away = rock->position();
    // Halfway along the line of sight.
    rock->SetPosition(glm::mix(cam->node().position(), tank.position(), 0.6f));
    Frames(30);
    EXPECT_TRUE(sight->IsFaded(*rock));
    EXPECT_LT(look->material()->color.a, 0.3f) << "the tank shows through it";
    rock->SetPosition(away);
    Frames(30);
    EXPECT_FALSE(sight->IsFaded(*rock));
    EXPECT_FLOAT_EQ(look->material()->color.a, authored);
    // Faded again, then the battle ends: everything as authored.
    rock->SetPosition(glm::mix(cam->node().position(), tank.position(), 0.6f));
    Frames(30);
    EXPECT_LT(look->material()->color.a, 0.3f);
    game->set_state(Game::States::Lose);
    Frames(1);
    EXPECT_FLOAT_EQ(look->material()->color.a, authored);
}

// A small prop just in front of the tank, on the line to its near wheels only, fades
// too (it hid the near end of the hull while missing the lines to its middle and sides).
TEST_F(SightLineTest, APropInFrontOfTheHullsNearEndFades) {
    Game* game = QVBehaviour::GAME.get();
    game->set_state(Game::States::Playing);
    Frames(30);
    auto* sight = scene->FindObjectsOfType<ClearSightLine>().at(0);
    Camera* cam = Camera::main();
    Node& tank = QVBehaviour::PLAYER->node();
    Node* rock = game->mapNode()->FindDeep("Props")->GetChild(0);
    rock->SetLocalScale(rock->localScale() * 0.25f);
    for (int f = 0; f < 30; ++f) {
        const vec3 eye = cam->node().position();
        vec3 toward = tank.position() - eye;
        toward.y = 0.f;
        const vec3 nearEnd = tank.position() + vec3(0, 0.3f, 0) - glm::normalize(toward) * 0.9f;
        rock->SetPosition(glm::mix(eye, nearEnd, 0.93f));
        Frames(1);
    }
    EXPECT_TRUE(sight->IsFaded(*rock)) << "the prop over the hull's near end";
}

TEST_F(SightLineTest, TheNearWallFadesWhenTheTankDrivesAlongIt) {
    Game* game = QVBehaviour::GAME.get();
    game->set_state(Game::States::Playing);
    Frames(5);
    Player* player = QVBehaviour::PLAYER.get();
    // The turret toward +z, so the camera looks from -z; the tank just inside the wall
    // on that side (the arena is 56 m square, its walls a metre thick outside it).
    player->absoluteAngle = vec3(0.f);
    Node* arena = game->mapNode()->FindDeep("Arena");
    ASSERT_NE(arena, nullptr);
    Node& tank = player->node();
    tank.SetPosition(arena->position() + vec3(0.f, 0.f, -26.9f));
    tank.SetRotation(quat(1, 0, 0, 0));
    Frames(30);
    Node* walls = arena->Find("Walls");
    ASSERT_NE(walls, nullptr);
    auto* sight = scene->FindObjectsOfType<ClearSightLine>().at(0);
    Node* near = nullptr;
    for (const auto& w : walls->children())
        if (w->position().z < tank.position().z) near = w.get();
    ASSERT_NE(near, nullptr);
    EXPECT_TRUE(sight->IsFaded(*near)) << "the near wall, between the camera and the tank, fades";
    EXPECT_LT(near->GetComponent<MeshRenderer>()->material()->color.a, 0.3f);
    for (const auto& w : walls->children())
        if (w.get() != near) {
            EXPECT_FALSE(sight->IsFaded(*w)) << w->name << " is not in the way";
        }
}

// The health bar: its colour goes from green to red with the health left, and a hit's
// red blink returns to that colour (it used to return to white and stay white).
class HealthBarTest : public tftest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        scene->GetOrAddSystem<ui::UISystem>();
        Node* canvas = ui::CreateCanvas(*scene, "MenuGame");
        menu = canvas->AddComponent<MenuGame>();
        menu->fillLife = ui::CreateImage(canvas, "Fill", ui::RectDef::Stretch());
    }
    MenuGame* menu = nullptr;
};

TEST_F(HealthBarTest, TheBarsColourFollowsTheHealthLeftAndABlinkReturnsToIt) {
    const vec4 green = MenuGame::HealthColor(1.f), red = MenuGame::HealthColor(0.f);
    EXPECT_GT(green.g, green.r + 0.3f) << "full: green";
    EXPECT_GT(red.r, red.g + 0.5f) << "empty: red";
    const vec4 half = MenuGame::HealthColor(0.5f);
    EXPECT_GT(half.r, 0.8f) << "half: yellow";
    EXPECT_GT(half.g, 0.7f);
    EXPECT_EQ(MenuGame::HealthColor(-3.f), red) << "below empty reads empty";
    EXPECT_EQ(MenuGame::HealthColor(2.f), green);

    menu->UpdateHPBar(40, 40);
    Frames(40);
    EXPECT_EQ(menu->fillLife->color, green) << "a battle starts green";
    struct Hit {
        float healthAfter;
    };
    for (Hit h : {Hit{30}, Hit{20}, Hit{6}, Hit{-4}}) {
        SCOPED_TRACE(h.healthAfter);
        menu->UpdateHPBar(40, h.healthAfter);
        menu->BlinkRed();
        Frames(15);  // 0.25 s
        EXPECT_GT(menu->fillLife->color.r, 0.9f) << "the blink is red";
        EXPECT_LT(menu->fillLife->color.g, 0.15f);
        Frames(21);  // 0.6 s: blinked and back
        const vec4 c = menu->fillLife->color;
        EXPECT_LT(glm::length(c - MenuGame::HealthColor(h.healthAfter / 40.f)), 1e-3f)
            << "back to the colour of the health left, not white: " << c.r << " " << c.g << " "
            << c.b;
    }
    menu->UpdateHPBar(40, 40);
    EXPECT_EQ(menu->fillLife->color, green) << "a new battle's full bar is green at once";
}

// The compact ranking: at most four rows show, in the ranking's order; with more tanks
// the fourth place shown is the player's; the player's row is marked "you".
class RankingViewTest : public tftest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        scene->GetOrAddSystem<ui::UISystem>();
        Node* canvas = ui::CreateCanvas(*scene, "MenuGame");
        ranking = content::BuildRankingList(*canvas, 4);
        view = ranking->node().GetComponent<RankingView>();
    }
    RankingManager* ranking = nullptr;
    RankingView* view = nullptr;
};

TEST_F(RankingViewTest, FourRowsAtMostThePlayersAlwaysAmongThemMarkedYou) {
    ASSERT_NE(view, nullptr);
    struct Case {
        std::vector<std::string> enemies;
        std::vector<std::string> destroyed;
        std::vector<std::string> shown;  // top to bottom
    };
    const Case cases[] = {
        {{"Skull", "Razor"}, {}, {"Skull", "Razor", "Me"}},
        {{"A", "B", "C", "D", "E", "F"}, {}, {"A", "B", "C", "Me"}},
        {{"A", "B", "C", "D", "E", "F"}, {"B"}, {"A", "C", "D", "Me"}},
        {{"A", "B", "C", "D", "E", "F"}, {"A", "B", "C", "D"}, {"E", "F", "Me", "D"}},
        {{"A", "B", "C", "D", "E", "F"}, {"A", "B", "C", "D", "E", "F"}, {"Me", "F", "E", "D"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.back());
        ranking->ResetEverything();
        ranking->SetUpNameList(c.enemies, "Me");
        ranking->SetUpItemList();
        Frames(1);
        for (const auto& d : c.destroyed) {
            ranking->UpdateRankingList(d);
            Frames(150);
        }
        Frames(1);
        std::vector<std::pair<float, std::string>> shown;
        int marked = 0;
        for (auto& row : ranking->itemRankList) {
            if (!row->activeInGame || !view->IsShown(*row)) continue;
            shown.emplace_back(-row->bgImg->node().position().y, row->textName->text);
            const bool you = row->bgImg->node().Find("You")->activeSelf();
            EXPECT_EQ(you, row->textName->text == "Me") << row->textName->text;
            EXPECT_EQ(row->bgImg->node().Find("Badge")->activeSelf(), !you)
                << "the player's row shows no place number";
            marked += you;
        }
        std::sort(shown.begin(), shown.end());
        std::vector<std::string> names;
        for (auto& s : shown) names.push_back(s.second);
        EXPECT_EQ(names, c.shown);
        EXPECT_EQ(marked, 1);
        // Shown rows sit one under the other from the top, with no gap.
        for (size_t i = 1; i < shown.size(); ++i)
            EXPECT_NEAR(shown[i].first - shown[i - 1].first, shown[1].first - shown[0].first, 0.5f);
    }
}

}  // namespace

namespace {

// The controls on screens from a narrow window to a wide one: the sticks, the fire
// button and the name plate between the sticks never overlap.
TEST(BattleControlsLayout, NothingOverlapsTheSticksOnAnyScreen) {
    struct Size {
        int w, h;
    };
    const Size before{Application::screenWidth(), Application::screenHeight()};
    for (Size size : {Size{360, 1300}, Size{540, 1170}, Size{540, 960}, Size{720, 960}}) {
        SCOPED_TRACE(size.w * 10000 + size.h);
        tftest::TempDir dir;
        Application::SetDataDir(dir.path());
        ASSERT_TRUE(Prefs::Open(dir.path()).ok());
        {
            Scene scene;
            Application::SetScreenSize(size.w, size.h);
            scene.GetOrAddSystem<ui::UISystem>();
            Node* canvas = ui::CreateCanvas(scene, "Overlay");
            TankController* c = content::BuildBattleControls(*canvas);
            scene.Frame(1.f / 60.f);
            auto rect = [](const Node& n) {
                auto k = n.GetComponent<ui::RectTransform>()->GetWorldCorners();
                return ui::Rect{glm::min(vec2(k[0]), vec2(k[2])), glm::max(vec2(k[0]), vec2(k[2]))};
            };
            const std::vector<std::pair<const char*, ui::Rect>> parts{
                {"move", rect(c->moveJoystick->node())},
                {"turret", rect(c->rotateJoystick->node())},
                {"fire", rect(c->bShoot->node())},
                {"name", rect(*canvas->FindDeep("NamePlate"))}};
            for (size_t i = 0; i < parts.size(); ++i) {
                const ui::Rect& a = parts[i].second;
                EXPECT_GE(a.min.x, 0.f) << parts[i].first;
                EXPECT_LE(a.max.x, float(size.w)) << parts[i].first;
                for (size_t k = i + 1; k < parts.size(); ++k) {
                    const ui::Rect& b = parts[k].second;
                    const bool overlap = a.min.x < b.max.x && b.min.x < a.max.x &&
                                         a.min.y < b.max.y && b.min.y < a.max.y;
                    EXPECT_FALSE(overlap) << parts[i].first << " over " << parts[k].first;
                }
            }
        }
        Prefs::Close();
    }
    Application::SetScreenSize(before.w, before.h);
}

}  // namespace

namespace {

// A hit tank lights up and comes back to its own look: each material's glow returns
// to what it was (a glowing lamp stays lit, a second hit in the middle of the first
// flash still ends at the material's own glow) and colour tweens on it run on.
class HitFlashTest : public tftest::SceneTest {};

TEST_F(HitFlashTest, TheTankLightsUpAndReturnsToItsOwnGlow) {
    Node* tank = scene->CreateNode("Tank");
    struct Part {
        const char* name;
        float glow;
    };
    std::vector<Material*> mats;
    for (Part p : {Part{"Hull", 0.f}, Part{"Badge", 0.3f}, Part{"Lamp", 1.f}}) {
        auto* r = scene->CreateNode(p.name, tank)->AddComponent<MeshRenderer>();
        r->material()->emissive = p.glow;
        mats.push_back(r->material());
    }
    Tween::MaterialColor(mats[0], {1, 0, 0, 1}, 1.f);  // a long red blink already running
    BattleFx::HitFlash(*tank);
    Frames(2);
    EXPECT_GT(mats[0]->emissive, 0.5f) << "lit up";
    EXPECT_GT(mats[1]->emissive, 0.5f);
    BattleFx::HitFlash(*tank);  // a second hit mid-flash
    Frames(30);
    EXPECT_FLOAT_EQ(mats[0]->emissive, 0.f);
    EXPECT_FLOAT_EQ(mats[1]->emissive, 0.3f) << "back to its own glow, not to none";
    EXPECT_FLOAT_EQ(mats[2]->emissive, 1.f) << "the lamp stays lit";
    EXPECT_TRUE(Tweens::IsTweening(mats[0])) << "the colour tween runs on";
}

}  // namespace
