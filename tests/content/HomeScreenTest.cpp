// The home screen as the player first sees it, drawn offscreen through the game's own
// home camera: the header (title, level badge, settings button), the forge with its
// display tank and the merge grid. The picture goes to test-pictures/home/home.png in
// the build folder for a look; the checks read
// pixels where each piece must be drawn and measure where the pieces sit.
#include "TestEnv.h"
#include "content/GameScene.h"
#include "flow/ChestManager.h"
#include "flow/Game.h"
#include "flow/HomeGuide.h"
#include "forge/ForgeMenu.h"
#include "forge/ForgeSlot.h"
#include "forge/SO_Stats.h"
#include "forge/Tank.h"
#include "forge/TankStatsReadout.h"
#include "foundation/DataManager.h"
#include "merge/MergeGrid.h"
#include "merge/MergeGridObject.h"
#include "merge/MergeGridObjectMergeable.h"
#include "merge/MergeGridSlot.h"
#include "merge/MergeTypes.h"
#include "merge/SO_MergeDatas.h"
#include "merge/TierLabel.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/resources/Resources.h"
#include "platform/script/ScriptedInput.h"
#include "platform/ui/Font.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UI.h"
#include "services/I18nManager.h"
#include "services/QVServices.h"
#include "services/SettingManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <string>

using namespace platform;
using namespace Quavel;

namespace {

class HomeScreenTest : public tftest::SceneTest {
protected:
    vec2 screen{540, 1170};  // the portrait layout the home view is framed for
    int glyphsBefore = 0;    // glyphs the font had made itself before the scene was built
    void SetUp() override {
        SceneTest::SetUp();
        render = OpenPhoneScreen(false, int(screen.x), int(screen.y));
        if (!render) GTEST_SKIP() << kNoOffscreen;
        Resources::SetRoot(TF_SOURCE_ASSETS);
        glyphsBefore = ui::Font::Default().rasterisedGlyphs();
        ASSERT_TRUE(content::BuildGameScene(*scene).ok());
        Frames(60);  // the home entry, the gauges' fill and the parts' pop are over
        camera = Camera::main();
        ASSERT_NE(camera, nullptr);
        ASSERT_TRUE(render->SaveScreenshot(tftest::PicturePath("home/home.png")).ok());
    }

    // A widget's rectangle; null (and a failure) when the widget is missing.
    ui::RectTransform* Widget(const char* path) {
        Node* n = scene->Find(path);
        auto* rt = n ? n->GetComponent<ui::RectTransform>() : nullptr;
        EXPECT_NE(rt, nullptr) << path;
        return rt;
    }
    vec2 Screen(vec3 world) const { return vec2(camera->WorldToScreenPoint(world)); }
    vec4 PixelAt(vec2 p) { return render->ReadPixel(int(p.x), int(p.y)); }
    // The colours along a widget's middle row.
    std::vector<vec4> Row(ui::RectTransform* rt) {
        std::vector<vec4> out;
        if (!rt) return out;
        auto c = rt->GetWorldCorners();  // bottom-left, bottom-right, top-right, top-left
        const float y = (c[0].y + c[2].y) / 2.f;
        for (float x = c[0].x + 2.f; x < c[1].x - 2.f; x += 1.f) out.push_back(PixelAt({x, y}));
        return out;
    }
    // Screen-space box of every mesh drawn under a node: the 3D node's footprint.
    ui::Rect Footprint(Node& root) {
        ui::Rect r{vec2(1e9f), vec2(-1e9f)};
        for (MeshRenderer* m : root.GetComponentsInChildren<MeshRenderer>()) {
            if (!m->mesh) continue;
            const vec3 lo = m->mesh->boundsMin, hi = m->mesh->boundsMax;
            for (float x : {lo.x, hi.x})
                for (float y : {lo.y, hi.y})
                    for (float z : {lo.z, hi.z}) {
                        vec2 p = Screen(m->node().TransformPoint({x, y, z}));
                        r.min = glm::min(r.min, p);
                        r.max = glm::max(r.max, p);
                    }
        }
        return r;
    }

    RenderSystem* render = nullptr;
    Camera* camera = nullptr;
};

bool IsGold(vec4 c) {
    return c.r > 0.85f && c.g > 0.6f && c.b < 0.45f;
}
bool IsGrass(vec4 c) {
    return c.g > c.r + 0.1f && c.g > c.b + 0.15f;
}

TEST_F(HomeScreenTest, TheHeaderIsDrawnOverTheBoardAndTheForge) {
    // The title's letters are gold; the badge shows light words on a dark pill; the
    // settings button is blue round its white bars.
    auto title = Row(Widget("HomeHud/Title"));
    EXPECT_GT(std::count_if(title.begin(), title.end(), IsGold), 40) << "no gold title letters";
    auto badge = Row(Widget("HomeHud/LevelBadge/Inner"));
    auto light = [](vec4 c) { return c.r > 0.85f && c.g > 0.85f && c.b > 0.85f; };
    auto dark = [](vec4 c) { return c.r < 0.3f && c.g < 0.3f; };
    EXPECT_GT(std::count_if(badge.begin(), badge.end(), light), 10) << "no level text";
    EXPECT_GT(std::count_if(badge.begin(), badge.end(), dark), 40) << "no badge";
    Node* levelText = scene->Find("HomeHud/LevelBadge/Inner/Text");
    ASSERT_NE(levelText, nullptr);
    auto* level = levelText->GetComponent<ui::Text>();
    EXPECT_EQ(level->text, "Level 1");  // the fresh install's level, in English
    const int next = QVBehaviour::DATAMANAGER->NextLevel();  // a battle won meanwhile
    Frames(1);
    EXPECT_EQ(level->text, "Level " + std::to_string(next));
    ui::RectTransform* settings = Widget("HomeHud/bSettings");
    ASSERT_NE(settings, nullptr);
    vec3 gear = settings->worldCenter();
    vec4 rim = PixelAt({gear.x - 24.f, gear.y});
    EXPECT_GT(rim.b, rim.r + 0.3f) << "settings button missing";

    // The board: a tile is cream, not grass; an empty forge plate is slate.
    vec4 tile = PixelAt(Screen(scene->Find("Slot 1,1")->position()));
    EXPECT_FALSE(IsGrass(tile));
    EXPECT_GT(tile.r, 0.7f);
    ForgeMenu* forge = QVBehaviour::GAME->menuForge.get();
    ASSERT_NE(forge, nullptr);
    Node& plate = *forge->slots[0]->slotBackground->node().parent();
    vec4 slate = PixelAt(Screen(plate.TransformPoint({0.33f, 0.07f, 0.33f})));
    EXPECT_LT(slate.r, 0.4f);
    EXPECT_LT(slate.g, 0.4f);
}

// The first-launch gift: the chest opens in the middle of the screen in front of
// everything; the hint and the stats row that live there step aside until it leaves,
// and "A gift for you!" shows over it.
TEST_F(HomeScreenTest, TheOpenChestIsInFrontOfTheHintAndTheStats) {
    Frames(36);  // 1.6 s: open, the gift about to leave
    ASSERT_TRUE(render->SaveScreenshot(tftest::PicturePath("home/chest-open.png")).ok());
    ChestManager* chest = QVBehaviour::GAME->chestManager.get();
    ASSERT_NE(chest, nullptr);
    const ui::Rect box = Footprint(*chest->chest);
    const vec2 middle{screen.x / 2.f, screen.y / 2.f};
    EXPECT_LT(glm::distance(box.center(), middle), screen.y * 0.12f) << "in the middle";
    for (const char* path : {"HomeHud/Hint", "HomeHud/TankStats"}) {
        Node* n = scene->Find(path);
        ASSERT_NE(n, nullptr) << path;
        if (!n->activeInHierarchy() || n->localScale().x < 0.01f) continue;  // not drawn
        auto c = n->GetComponent<ui::RectTransform>()->GetWorldCorners();
        const bool overlap =
            c[0].x < box.max.x && c[2].x > box.min.x && c[0].y < box.max.y && c[2].y > box.min.y;
        EXPECT_FALSE(overlap) << path << " is drawn over the open chest";
    }
    Node* gift = scene->Find("ChestCounter/giftTitle");
    ASSERT_NE(gift, nullptr);
    EXPECT_TRUE(gift->activeInHierarchy());
    EXPECT_EQ(gift->GetComponent<ui::Text>()->text, "A gift for you!");
    // Once the gift has landed and the chest has gone, the hint and the stats are back.
    Frames(150);
    for (const char* path : {"HomeHud/Hint", "HomeHud/TankStats"}) {
        EXPECT_TRUE(scene->Find(path)->activeInHierarchy()) << path;
        EXPECT_NEAR(scene->Find(path)->localScale().x, 1.f, 1e-3f) << path;
    }
    EXPECT_FALSE(gift->activeInHierarchy());
}

// Whatever the canon slot holds, from the smallest part to the tallest, the rank badge
// beside the level keeps clear of it.
TEST_F(HomeScreenTest, TheRankBadgeKeepsClearOfAFilledCanonSlot) {
    ForgeSlot* canon = QVBehaviour::GAME->menuForge->slots[0].get();
    MergeGrid* grid = scene->FindObjectOfType<MergeGrid>();
    ui::RectTransform* badge = Widget("HomeHud/newRank");
    ASSERT_NE(badge, nullptr);
    for (int tier = 0; tier < 8; ++tier) {
        SCOPED_TRACE(tier);
        MergeGridSlot* free = grid->_GetEmptyGridSlot();
        ASSERT_NE(free, nullptr);
        MergeGridObject* part =
            grid->Add(MergeFamily::CubeTest, tier, free->cellPos().x, free->cellPos().y);
        canon->EquipMaterial(part);
        Frames(16);  // the slot's pop is over
        if (tier == 7) {
            ASSERT_TRUE(
                render->SaveScreenshot(tftest::PicturePath("home/canon-slot-filled.png")).ok());
        }
        const ui::Rect part2d = Footprint(part->node());
        auto c = badge->GetWorldCorners();
        const bool overlap = c[0].x < part2d.max.x && c[2].x > part2d.min.x &&
                             c[0].y < part2d.max.y && c[2].y > part2d.min.y;
        EXPECT_FALSE(overlap) << "the badge spans " << c[0].x << ".." << c[2].x << " x " << c[0].y
                              << ".." << c[2].y << ", the part " << part2d.min.x << ".."
                              << part2d.max.x << " x " << part2d.min.y << ".." << part2d.max.y;
        canon->UnequipMaterial();
        scene->Destroy(&part->node());
        Frames(2);
    }
}

// A merge reads as a reward: a burst and flash at the cell, the new tier's number pops
// in, and the sparkle's pitch rises with the tier.
TEST_F(HomeScreenTest, AMergeBurstsFlashesAndPopsItsNumber) {
    MergeGrid* grid = scene->FindObjectOfType<MergeGrid>();
    auto* sound = QVBehaviour::QVMANAGER->soundManager.get();
    ASSERT_NE(sound, nullptr);
    float lastPitch = 0.f;
    for (int tier : {0, 2, 5}) {
        SCOPED_TRACE(tier);
        auto* a =
            dynamic_cast<MergeGridObjectMergeable*>(grid->Add(MergeFamily::CubeTest, tier, 1, 2));
        auto* b =
            dynamic_cast<MergeGridObjectMergeable*>(grid->Add(MergeFamily::CubeTest, tier, 2, 2));
        ASSERT_TRUE(a && b);
        Frames(12);
        Node* cell = scene->Find("Slot 2,2");
        a->MergeWith(b);
        MergeGridObject* result = grid->GetSlot(2, 2, true)->gridObject();
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->tier(), tier + 1);
        auto* src = sound->GetEffectAudioSource("MergeTier");
        ASSERT_NE(src, nullptr);
        EXPECT_GT(src->pitch, lastPitch) << "higher tiers ring higher";
        lastPitch = src->pitch;
        if (tier == 2) {
            Frames(6);  // 0.1 s: the flash at its brightest, the number on its way in
            ASSERT_TRUE(render->SaveScreenshot(tftest::PicturePath("home/merge-burst.png")).ok());
            // The flash: near-white over the cell where a cream tile was.
            const vec2 at = Screen(cell->position() + vec3(0, 0.45f, 0));
            int bright = 0;
            for (int dx = -20; dx <= 20; dx += 4)
                for (int dy = -20; dy <= 20; dy += 4) {
                    const vec4 c = PixelAt(at + vec2(dx, dy));
                    bright += c.r > 0.95f && c.g > 0.93f && c.b > 0.8f;
                }
            EXPECT_GT(bright, 20) << "no flash at the cell";
            auto* label = result->GetComponent<TierLabel>();
            ASSERT_TRUE(label && label->pill());
            EXPECT_LT(label->pill()->localScale().x, 1.f) << "the number pops in";
            Frames(28);
            EXPECT_NEAR(label->pill()->localScale().x, 1.f, 0.01f);
        }
        scene->Destroy(&result->node());
        Frames(2);
    }
}

// An equipped part makes the stats tick up to their new sums: mid-way the number is
// between the old and the new one and green; then it rests on the new sum, white.
TEST_F(HomeScreenTest, TheStatsTickUpToANewPartsValues) {
    auto* readout = scene->FindObjectOfType<TankStatsReadout>();
    ASSERT_NE(readout, nullptr);
    using R = TankStatsReadout;
    const float before = readout->displayed(R::kDamage);
    MergeGrid* grid = scene->FindObjectOfType<MergeGrid>();
    MergeGridObject* part = grid->Add(MergeFamily::CubeTest, 4, 3, 3);
    QVBehaviour::GAME->menuForge->slots[0]->EquipMaterial(part);  // the canon: more damage
    Frames(8);
    const float after = readout->shown().damageBullet;
    ASSERT_GT(after, before);
    EXPECT_TRUE(readout->ticking(R::kDamage));
    EXPECT_GT(readout->displayed(R::kDamage), before);
    EXPECT_LT(readout->displayed(R::kDamage), after);
    const vec4 green = readout->values[R::kDamage]->color;
    EXPECT_GT(green.g, green.r + 0.2f) << "a gain shows green while it ticks";
    Frames(40);
    EXPECT_FALSE(readout->ticking(R::kDamage));
    EXPECT_EQ(readout->values[R::kDamage]->text, R::Format(R::kDamage, after));
    EXPECT_EQ(readout->values[R::kDamage]->color, vec4(1.f));
}

// The header sits above the forge, the forge above the grid, and neither the forge, the
// board nor the trash bin runs off the screen's sides or bottom.
// Every character the home screen shows, symbols drawn from code included
// (assets/Texts/Symbols.txt), is in the prepared glyph atlas: a new glyph costs
// milliseconds of the first frame.
TEST_F(HomeScreenTest, ItsTextsNeedNoGlyphMadeAtRunTime) {
    EXPECT_EQ(ui::Font::Default().rasterisedGlyphs(), glyphsBefore);
}

TEST_F(HomeScreenTest, PiecesAreStackedAndInsideTheScreen) {
    const float w = screen.x;
    ui::Rect forge = Footprint(*scene->Find("Forge"));
    ui::Rect frame = Footprint(*scene->Find("HomeBoard/BoardFrame"));
    ui::Rect bin = Footprint(*scene->Find("TrashBin"));
    ui::RectTransform* badge = Widget("HomeHud/LevelBadge");
    ASSERT_NE(badge, nullptr);
    const float badgeBottom = badge->GetWorldCorners()[0].y;
    EXPECT_LT(forge.max.y, badgeBottom) << "the forge runs under the header";
    EXPECT_LT(frame.max.y, forge.min.y + 40.f) << "the grid runs into the forge";
    for (const ui::Rect& r : {forge, frame, bin}) {
        EXPECT_GE(r.min.x, 0.f);
        EXPECT_LE(r.max.x, w);
        EXPECT_GE(r.min.y, 0.f);
    }
    // The tank is the hero: its stand is wider than a third of the screen.
    ui::Rect stand = Footprint(*scene->Find("Forge/TankStand"));
    EXPECT_GT(stand.max.x - stand.min.x, w / 3.f);
}

// Only the settings button takes the pointer: the header and the hint leave every
// slot, forge slot and the trash bin to the board.
TEST_F(HomeScreenTest, TheHeaderLeavesTheBoardToThePointer) {
    std::vector<std::string> targets{"TrashBin", "ForgeSlot canon", "ForgeSlot head",
                                     "ForgeSlot body", "ForgeSlot wheels"};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) targets.push_back(fmt::format("Slot {},{}", x, y));
    for (const std::string& name : targets) {
        Node* n = scene->Find(name);
        ASSERT_NE(n, nullptr) << name;
        EXPECT_FALSE(ui::UI::IsPointerOverUI(Screen(n->position()))) << name;
    }
    // Nor the strip between the forge and the grid, where the hint is and drags pass.
    ui::RectTransform* hintRect = Widget("HomeHud/Hint");
    ui::RectTransform* settings = Widget("HomeHud/bSettings");
    ASSERT_TRUE(hintRect && settings);
    vec3 hint = hintRect->worldCenter();
    EXPECT_FALSE(ui::UI::IsPointerOverUI({hint.x, hint.y}));
    vec3 gear = settings->worldCenter();
    EXPECT_TRUE(ui::UI::IsPointerOverUI({gear.x, gear.y}));
}

TEST_F(HomeScreenTest, TheSettingsButtonOpensTheSettingsPanel) {
    auto* hub = QVBehaviour::QVMANAGER.get();
    ASSERT_TRUE(hub && hub->settingManager);
    Node& panel = hub->settingManager->node();
    ASSERT_FALSE(panel.activeInHierarchy());
    std::string error;
    auto s = ScriptedInput::Parse("click bSettings\nframes 3", "test", &error);
    ASSERT_TRUE(s) << error;
    ScriptedInput* raw = s.get();
    scene->GetOrAddSystem<InputSystem>().SetSource(std::move(s));
    for (int i = 0; i < 60 && !raw->finished() && !raw->failed(); ++i) Frames(1);
    ASSERT_FALSE(raw->failed()) << raw->error();
    EXPECT_TRUE(panel.activeInHierarchy());
}

// A taller, narrower phone: the view keeps the layout's width, so nothing is cut off
// at the sides.
class NarrowHomeScreenTest : public HomeScreenTest {
protected:
    NarrowHomeScreenTest() { screen = {540, 1400}; }
};

TEST_F(NarrowHomeScreenTest, TheForgeBoardAndBinStayInsideTheSides) {
    for (const char* name : {"Forge", "HomeBoard/BoardFrame", "TrashBin"}) {
        ui::Rect r = Footprint(*scene->Find(name));
        EXPECT_GE(r.min.x, 0.f) << name;
        EXPECT_LE(r.max.x, screen.x) << name;
        EXPECT_GE(r.min.y, 0.f) << name;
        EXPECT_LE(r.max.y, screen.y) << name;
    }
    // The hint follows the 3D gap between the forge and the grid.
    ui::RectTransform* hint = Widget("HomeHud/Hint");
    ASSERT_NE(hint, nullptr);
    auto c = hint->GetWorldCorners();
    EXPECT_GT(c[0].y, Footprint(*scene->Find("HomeBoard/BoardFrame")).max.y)
        << "hint over the grid";
    EXPECT_LT(c[2].y, Footprint(*scene->Find("Forge")).min.y + 40.f) << "hint over the forge";
}

// A landscape window: the chest waiting for its next delivery is nowhere on the
// picture (it used to peek in at the left edge); the first-launch gift's chest comes in
// and the picture shows it opening in the middle.
class WideHomeScreenTest : public HomeScreenTest {
protected:
    WideHomeScreenTest() { screen = {1170, 540}; }
};

TEST_F(WideHomeScreenTest, TheChestWaitsOffThePictureAndOpensInTheMiddle) {
    Frames(36);  // 1.6 s: the gift's chest is open
    ASSERT_TRUE(render->SaveScreenshot(tftest::PicturePath("home/wide-chest-open.png")).ok());
    ChestManager* chest = QVBehaviour::GAME->chestManager.get();
    const ui::Rect open = Footprint(*chest->chest);
    EXPECT_GT(open.min.x, 0.f);
    EXPECT_LT(open.max.x, screen.x);
    Frames(150);  // the gift has landed, the chest has left
    ASSERT_TRUE(render->SaveScreenshot(tftest::PicturePath("home/wide-chest-gone.png")).ok());
    const ui::Rect gone = Footprint(*chest->chest);
    const bool onPicture =
        gone.max.x > 0.f && gone.min.x < screen.x && gone.max.y > 0.f && gone.min.y < screen.y;
    EXPECT_FALSE(onPicture) << "x " << gone.min.x << ".." << gone.max.x;
}

}  // namespace

namespace {

float Distance(vec4 a, vec4 b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// Parts of tiers 0, 2, 3, 8, 9 and 9 on the board: each shows its tier + 1 as a large
// number (the last tier "MAX"), stone and iron are told apart at a glance, the tier-0
// card stands out from its tile, and a tier-9 part held over the other does not light
// up as a merge.
TEST_F(HomeScreenTest, EveryPartShowsItsTierAsALargeNumber) {
    MergeGrid* grid = scene->FindObjectOfType<MergeGrid>();
    ASSERT_NE(grid, nullptr);
    struct Case {
        int tier, x, y;
        const char* label;
    };
    const Case cases[] = {{0, 0, 0, "1"}, {2, 1, 0, "3"},   {3, 2, 0, "4"},
                          {8, 0, 1, "9"}, {9, 1, 1, "MAX"}, {9, 2, 1, "MAX"}};
    for (const Case& c : cases) grid->Add(MergeFamily::CubeTest, c.tier, c.x, c.y);
    Frames(40);
    ASSERT_TRUE(render->SaveScreenshot(tftest::PicturePath("home/tiers.png")).ok());
    auto part = [&](int x, int y) { return grid->GetSlot(x, y, true)->gridObject(); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto* label = part(c.x, c.y)->GetComponent<TierLabel>();
        ASSERT_TRUE(label && label->text() && label->pill());
        EXPECT_EQ(label->text()->text, c.label);
        auto* rt = label->pill()->GetComponent<ui::RectTransform>();
        auto corners = rt->GetWorldCorners();
        const float height = corners[2].y - corners[0].y;
        EXPECT_GE(height, 32.f) << "a pill a thumb can read";
        EXPECT_LE(corners[2].x, screen.x);
        // The pill keeps to its own part's corner: the wider MAX pill too leaves the
        // part in the next cell to the right in view (it once hid half of it).
        const vec2 next = Screen(scene->Find(fmt::format("Slot {},{}", c.x + 1, c.y))->position());
        const vec2 own = Screen(scene->Find(fmt::format("Slot {},{}", c.x, c.y))->position());
        EXPECT_LT(corners[2].x, own.x + (next.x - own.x) * 0.85f)
            << "the pill reaches into the next cell's part, "
            << (corners[2].x - own.x) / (next.x - own.x) << " of a cell";
        // Light letters on the dark pill (dark on the gold MAX pill), drawn over the 3D.
        int light = 0, dark = 0;
        for (float x = corners[0].x + 4; x < corners[1].x - 4; x += 1.f) {
            vec4 p = PixelAt({x, (corners[0].y + corners[2].y) / 2.f});
            light += p.r > 0.8f && p.g > 0.6f;
            dark += p.r < 0.35f && p.g < 0.35f;
        }
        EXPECT_GT(light, 3);
        EXPECT_GT(dark, 3);
    }
    // Colours of the parts' own faces, a little above their base.
    auto face = [&](int x, int y) {
        return PixelAt(Screen(part(x, y)->node().position() + vec3(0, 0.3f, 0.25f)));
    };
    EXPECT_GT(Distance(face(1, 0), face(2, 0)), 0.3f) << "stone and iron look alike";
    const vec4 tile = PixelAt(Screen(scene->Find("Slot 3,3")->position()));
    EXPECT_GT(Distance(face(0, 0), tile), 0.3f) << "the card melts into its tile";

    // Hold one MAX part over the other: no merge highlight, and letting go merges nothing.
    std::string error;
    auto s = ScriptedInput::Parse("press @\"Slot 1,1\"\nmove @\"Slot 2,1\" 0.3\nframes 20\n",
                                  "test", &error);
    ASSERT_TRUE(s) << error;
    ScriptedInput* raw = s.get();
    scene->GetOrAddSystem<InputSystem>().SetSource(std::move(s));
    for (int i = 0; i < 120 && !raw->finished() && !raw->failed(); ++i) Frames(1);
    ASSERT_FALSE(raw->failed()) << raw->error();
    Node* target = part(2, 1)->_visualTransform.get();
    ASSERT_NE(target, nullptr);
    EXPECT_FLOAT_EQ(target->localScale().x, 1.f) << "the last tier lit up as mergeable";
    Application::ResetQuit();
}

}  // namespace

namespace {

// The hint between the forge and the grid, in each of the six languages at 540 px:
// never under 14 px, and every line inside its pill.
TEST_F(HomeScreenTest, TheHintStaysReadableInEveryLanguage) {
    auto* i18n = QVBehaviour::QVMANAGER->i18nManager.get();
    ASSERT_NE(i18n, nullptr);
    Node* hint = scene->Find("HomeHud/Hint/Text");
    ASSERT_NE(hint, nullptr);
    auto* text = hint->GetComponent<ui::Text>();
    const float scale = screen.x / 1248.f;
    for (const std::string lang : {"EN", "DE", "ES", "FR", "RU", "ZH"}) {
        SCOPED_TRACE(lang);
        for (int i = 0; i < 6 && i18n->GetLanguage() != lang; ++i) i18n->NextLanguages();
        ASSERT_EQ(i18n->GetLanguage(), lang);
        Frames(1);
        ASSERT_TRUE(render->SaveScreenshot(tftest::PicturePath("home/hint-" + lang + ".png")).ok());
        EXPECT_NE(text->text, "home_hint");
        EXPECT_GE(text->usedSize() * scale, 14.f) << text->text;
        const vec2 box = text->GetComponent<ui::RectTransform>()->rect().size();
        EXPECT_LE(text->layout().size.x, box.x + 1.f) << text->text;
        EXPECT_LE(text->layout().size.y, box.y + 1.f) << text->text;
    }
}

}  // namespace

namespace {

// The stats line under the hint reads the display tank's sums from the stats table,
// and while a part hovers a forge slot it shows what equipping it would change.
TEST_F(HomeScreenTest, TheTankStatsShowTheSumsAndWhatAHoveringPartWouldChange) {
    auto* readout = scene->FindObjectOfType<TankStatsReadout>();
    ASSERT_NE(readout, nullptr);
    auto row = [](const char* name) {
        auto s = SO_Stats::Find(name);
        EXPECT_TRUE(s) << name;
        return s ? *s : SO_Stats{};
    };
    const SO_Stats canon = row("CanonStarter"), head = row("HeadStarter"),
                   body = row("BodyStarter"), wheels = row("WheelsStarter"), canon3 = row("Canon3");
    auto text = [&](int i) { return readout->values[size_t(i)]->text; };
    auto delta = [&](int i) { return readout->deltas[size_t(i)]->text; };
    using R = TankStatsReadout;
    EXPECT_EQ(text(R::kHp), R::Format(R::kHp, canon.hp + head.hp + body.hp + wheels.hp));
    EXPECT_EQ(text(R::kDamage), R::Format(R::kDamage, canon.bulletDamage + head.bulletDamage +
                                                          body.bulletDamage + wheels.bulletDamage));
    EXPECT_EQ(text(R::kSpeed), R::Format(R::kSpeed, canon.tankSpeed + head.tankSpeed +
                                                        body.tankSpeed + wheels.tankSpeed));
    EXPECT_EQ(text(R::kReload),
              R::Format(R::kReload, canon.reloadCanonTimer + head.reloadCanonTimer +
                                        body.reloadCanonTimer + wheels.reloadCanonTimer));
    for (int i = 0; i < R::kStatCount; ++i) EXPECT_EQ(delta(i), "") << i;

    // A tier-3 part held over the canon slot: more damage, a shorter reload (both green).
    MergeGrid* grid = scene->FindObjectOfType<MergeGrid>();
    grid->Add(MergeFamily::CubeTest, 3, 0, 0);
    Frames(20);
    std::string error;
    auto s = ScriptedInput::Parse("press @\"Slot 0,0\"\nmove @\"ForgeSlot canon\" 0.3\nframes 10\n",
                                  "test", &error);
    ASSERT_TRUE(s) << error;
    ScriptedInput* raw = s.get();
    scene->GetOrAddSystem<InputSystem>().SetSource(std::move(s));
    for (int i = 0; i < 120 && !raw->finished() && !raw->failed(); ++i) Frames(1);
    ASSERT_FALSE(raw->failed()) << raw->error();
    ASSERT_TRUE(render->SaveScreenshot(tftest::PicturePath("home/stats-preview.png")).ok());
    EXPECT_TRUE(readout->previewing());
    EXPECT_EQ(delta(R::kDamage),
              R::FormatDelta(R::kDamage, canon3.bulletDamage - canon.bulletDamage));
    EXPECT_EQ(delta(R::kReload),
              R::FormatDelta(R::kReload, canon3.reloadCanonTimer - canon.reloadCanonTimer));
    EXPECT_EQ(delta(R::kReload).rfind("\u2212", 0), 0u) << delta(R::kReload);
    EXPECT_EQ(delta(R::kHp), "");
    for (int i : {int(R::kDamage), int(R::kReload)}) {
        const vec4 c = readout->deltas[size_t(i)]->color;
        EXPECT_GT(c.g, c.r) << "an improvement shows green";
    }
    // The labels in every language come from the tables.
    auto* i18n = QVBehaviour::QVMANAGER->i18nManager.get();
    for (const std::string lang : {"EN", "DE", "ES", "FR", "RU", "ZH"}) {
        for (int i = 0; i < 6 && i18n->GetLanguage() != lang; ++i) i18n->NextLanguages();
        for (ui::Text* t : scene->Find("HomeHud/TankStats")->GetComponentsInChildren<ui::Text>()) {
            if (t->node().name != "Label") continue;
            EXPECT_EQ(t->text.rfind("stats_", 0), std::string::npos) << lang << " " << t->text;
            EXPECT_LE(t->layout().size.x, t->GetComponent<ui::RectTransform>()->rect().size().x + 1)
                << lang << " " << t->text;
        }
    }
    Application::ResetQuit();
}

}  // namespace

namespace {

// A part dragged over the display tank is drawn over it: where the part is on the
// screen, its gold shows, not the tank's grey.
TEST_F(HomeScreenTest, ADraggedPartStaysVisibleOverTheTank) {
    MergeGrid* grid = scene->FindObjectOfType<MergeGrid>();
    grid->Add(MergeFamily::CubeTest, 4, 1, 3);  // gold
    Frames(20);
    MergeGridObject* part = grid->GetSlot(1, 3, true)->gridObject();
    std::string error;
    auto s = ScriptedInput::Parse("press @\"Slot 1,3\"\nmove @tBaseTank 0.4\nframes 20\n", "test",
                                  &error);
    ASSERT_TRUE(s) << error;
    ScriptedInput* raw = s.get();
    scene->GetOrAddSystem<InputSystem>().SetSource(std::move(s));
    for (int i = 0; i < 120 && !raw->finished() && !raw->failed(); ++i) Frames(1);
    ASSERT_FALSE(raw->failed()) << raw->error();
    ASSERT_TRUE(render->SaveScreenshot(tftest::PicturePath("home/drag-over-tank.png")).ok());
    // The part hangs over the tank's hull on the screen...
    ui::Rect tank = Footprint(*scene->Find("tBaseTank"));
    const vec2 at = Screen(part->_visualTransform->position() + vec3(0, 0.25f, 0));
    ASSERT_TRUE(tank.Contains(at)) << "the drag did not reach the tank";
    // ...and its gold is what the screen shows there.
    int gold = 0;
    for (int dx = -6; dx <= 6; dx += 3)
        for (int dy = -6; dy <= 6; dy += 3) gold += IsGold(PixelAt(at + vec2(dx, dy)));
    EXPECT_GE(gold, 10) << "the tank hides the dragged part";
    Application::ResetQuit();
}

}  // namespace

namespace {

bool Overlap(const ui::Rect& a, const ui::Rect& b, float margin = 0.f) {
    return a.min.x < b.max.x - margin && b.min.x < a.max.x - margin && a.min.y < b.max.y - margin &&
           b.min.y < a.max.y - margin;
}

// All four slots filled with tier-5, then tier-9 parts: the display tank stays on its
// stand, off the slots around it and under the header; a tier-0 tank keeps its size.
TEST_F(HomeScreenTest, BigTanksStayOnTheirStand) {
    ForgeMenu* forge = scene->FindObjectOfType<ForgeMenu>();
    ASSERT_NE(forge, nullptr);
    auto equipAll = [&](int tier) {
        for (auto& slot : forge->slots) {
            slot->UnequipMaterial();
            slot->EquipMaterial(SO_MergeDatas::CreateGridObject(MergeFamily::CubeTest, tier));
        }
        Frames(90);  // the fit eases in
    };
    equipAll(0);
    ASSERT_TRUE(forge->currentTank);
    EXPECT_FLOAT_EQ(forge->currentTank->node().localScale().x, 1.f) << "a small tank shrank";
    ui::RectTransform* badge = Widget("HomeHud/LevelBadge");
    ASSERT_NE(badge, nullptr);
    for (int tier : {5, 9}) {
        SCOPED_TRACE(tier);
        equipAll(tier);
        ASSERT_TRUE(
            render->SaveScreenshot(tftest::PicturePath(fmt::format("home/tank-tier{}.png", tier)))
                .ok());
        const ui::Rect tank = Footprint(forge->currentTank->node());
        const ui::Rect stand = Footprint(*scene->Find("Forge/TankStand/Plinth"));
        EXPECT_GE(tank.min.x, stand.min.x - 2.f);
        EXPECT_LE(tank.max.x, stand.max.x + 2.f);
        EXPECT_LT(tank.max.y, badge->GetWorldCorners()[0].y) << "into the header";
        for (auto& slot : forge->slots) {
            Node& plate = *slot->slotBackground->node().parent();
            ui::Rect r = Footprint(*plate.Find("Border"));
            EXPECT_FALSE(Overlap(tank, r, 4.f)) << plate.name;
        }
    }
}

// The guide's hand never hides a tier number on the row it shows, nor the header's
// level and rank: over a whole loop of the drag (the gift onto the tank, then the first
// merge with the first rewards beside it), each reads the same with the hand drawn as
// without it.
TEST_F(HomeScreenTest, TheGuideHandLeavesTheTierNumbersReadable) {
    Node* hand = scene->Find("Guide/Pointer");
    ASSERT_NE(hand, nullptr);
    auto* guide = scene->FindObjectOfType<HomeGuide>();
    ASSERT_NE(guide, nullptr);
    // What the hand must leave readable: every tier number shown and the header's
    // level badge and rank. Each is sampled on a 9 x 9 grid with and without the hand.
    auto readables = [&] {
        std::vector<std::pair<std::string, ui::RectTransform*>> out;
        for (TierLabel* l : scene->FindObjectsOfType<TierLabel>())
            if (l->pill() && l->pill()->activeInHierarchy())
                out.emplace_back("tier " + l->text()->text,
                                 l->pill()->GetComponent<ui::RectTransform>());
        for (const char* path : {"HomeHud/LevelBadge", "HomeHud/newRank"})
            out.emplace_back(path, Widget(path));
        return out;
    };
    auto sample = [&](ui::RectTransform* rt) {
        std::vector<vec4> px;
        auto c = rt->GetWorldCorners();
        for (float fx = 0.1f; fx < 0.95f; fx += 0.1f)
            for (float fy = 0.1f; fy < 0.95f; fy += 0.1f)
                px.push_back(PixelAt({glm::mix(c[0].x, c[2].x, fx), glm::mix(c[0].y, c[2].y, fy)}));
        return px;
    };
    // More than 5 % of a piece's samples changed by the hand: it covers that piece.
    auto covered = [&](std::vector<std::string>& where, const std::string& when) {
        std::vector<std::pair<std::string, std::vector<vec4>>> with;
        const auto pieces = readables();
        for (auto& [name, rt] : pieces) with.emplace_back(name, sample(rt));
        hand->SetActive(false);
        scene->RunRender();
        for (size_t k = 0; k < pieces.size(); ++k) {
            const std::vector<vec4> without = sample(pieces[k].second);
            int changed = 0;
            for (size_t i = 0; i < without.size(); ++i)
                changed += glm::length(vec3(without[i]) - vec3(with[k].second[i])) > 0.15f;
            if (changed * 100 > 5 * int(without.size()))
                where.push_back(when + ": " + pieces[k].first);
        }
        hand->SetActive(true);
    };
    struct Lesson {
        const char* name;
        std::function<void()> setUp;
    };
    MergeGrid* grid = scene->FindObjectOfType<MergeGrid>();
    const Lesson lessons[] = {
        {"equip", [] {}},
        {"merge",
         [&] {
             QVBehaviour::DATAMANAGER->SetBool("GuideEquip", true);
             QVBehaviour::DATAMANAGER->SetBool("GuidePlay", true);
             grid->Add(MergeFamily::CubeTest, 0, 1, 0);
             grid->Add(MergeFamily::CubeTest, 1, 2, 0);
             grid->Add(MergeFamily::CubeTest, 2, 3, 0);
         }},
    };
    Frames(150);  // the gift has landed
    for (const Lesson& lesson : lessons) {
        SCOPED_TRACE(lesson.name);
        lesson.setUp();
        Frames(20);
        std::vector<std::string> hidden;
        int shown = 0;
        for (int f = 0; f < 110; f += 5) {  // one loop of the drag, 1.8 s
            Frames(5);
            if (!guide->IsPointerShown()) continue;
            ++shown;
            if (f == 25 || f == 70) {
                ASSERT_TRUE(render
                                ->SaveScreenshot(tftest::PicturePath(
                                    fmt::format("home/guide-{}-{}.png", lesson.name, f)))
                                .ok());
            }
            covered(hidden, std::to_string(f) + " frames in");
        }
        EXPECT_GT(shown, 15) << "the hand shows the lesson";
        EXPECT_EQ(hidden, std::vector<std::string>{}) << "numbers under the hand";
    }
}

// The tap on the play button leaves its word readable in every language: the word's
// drawn lines read the same with the hand and its ring drawn as without them.
TEST_F(HomeScreenTest, TheTapOnPlayLeavesTheWordReadable) {
    Node* hand = scene->Find("Guide/Pointer");
    ASSERT_NE(hand, nullptr);
    auto* guide = scene->FindObjectOfType<HomeGuide>();
    QVBehaviour::DATAMANAGER->SetBool("GuideEquip", true);  // the lesson now: press Play
    Frames(150);
    auto* i18n = QVBehaviour::QVMANAGER->i18nManager.get();
    Node* label = scene->Find("HomeHud/bPlay/Text");
    ASSERT_NE(label, nullptr);
    auto* word = label->GetComponent<ui::Text>();
    for (const std::string lang : {"EN", "DE", "ES", "FR", "RU", "ZH"}) {
        SCOPED_TRACE(lang);
        while (i18n->GetLanguage() != lang) i18n->NextLanguages();
        for (int f = 0; f < 54; f += 6) {  // a whole press, 0.9 s
            Frames(6);
            ASSERT_TRUE(guide->IsPointerShown());
            // The word's drawn box (its lines are centred in the label).
            const vec3 mid = label->GetComponent<ui::RectTransform>()->worldCenter();
            const vec2 half = word->layout().size * label->lossyScale().x / 2.f;
            std::vector<vec4> with;
            for (float fx = 0.f; fx <= 1.f; fx += 0.05f)
                for (float fy = 0.1f; fy < 0.95f; fy += 0.1f)
                    with.push_back(PixelAt(vec2(mid) - half + vec2(fx, fy) * half * 2.f));
            hand->SetActive(false);
            scene->RunRender();
            int changed = 0, i = 0;
            for (float fx = 0.f; fx <= 1.f; fx += 0.05f)
                for (float fy = 0.1f; fy < 0.95f; fy += 0.1f) {
                    const vec4 p = PixelAt(vec2(mid) - half + vec2(fx, fy) * half * 2.f);
                    changed += glm::length(vec3(p) - vec3(with[size_t(i++)])) > 0.15f;
                }
            hand->SetActive(true);
            EXPECT_EQ(changed, 0) << "the hand over \"" << word->text << "\" " << f << " frames in";
            if (lang == "RU" && f == 0) {
                scene->RunRender();
                ASSERT_TRUE(
                    render->SaveScreenshot(tftest::PicturePath("home/guide-play-RU.png")).ok());
            }
        }
    }
}

}  // namespace
