// The four screens as a player sees them, in English and Chinese, on a portrait phone,
// a narrow phone and a wide (3:4) window: home, the battle overlay, the win screen and
// the defeat screen. The pictures go to test-pictures/menus/ in the build folder for a
// look; the checks read the pixels where each screen's key pieces must be drawn.
#include "FlowTestEnv.h"
#include "flow/MenuHome.h"
#include "flow/MenuLose.h"
#include "flow/MenuWin.h"
#include "merge/BubbleOfferLabel.h"
#include "merge/TierLabel.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widgets.h"
#include "services/QVServices.h"

#include <fmt/format.h>

using namespace platform;
using namespace Quavel;

namespace {

struct Shape {
    const char* name;
    int w, h;
};
constexpr Shape kPhone{"phone", 540, 1170}, kNarrow{"narrow", 360, 1300}, kWide{"wide", 720, 960};

class MenusPicture : public tftest::FlowTest,
                     public ::testing::WithParamInterface<std::tuple<const char*, Shape>> {
protected:
    static const char* Language() { return std::get<0>(GetParam()); }
    static Shape Screen() { return std::get<1>(GetParam()); }
    void SetUp() override {
        FlowTest::SetUp();
        render = OpenPhoneScreen(false, Screen().w, Screen().h);
        if (!render) GTEST_SKIP() << kNoOffscreen;
        Prefs::Current().SetString("PlayerName1", "Anna");
        Build();
        // The player's language, as the settings panel's flag button sets it.
        QVBehaviour::QVMANAGER->i18nManager->SetLanguage(Language());
        for (auto* e : scene->FindObjectsOfType<GameUtils::I18nElement>(true)) e->UpdateText();
    }
    void Shot(const char* what) {
        scene->RunRender();
        ASSERT_TRUE(render
                        ->SaveScreenshot(tftest::PicturePath(
                            fmt::format("menus/{}-{}-{}.png", what, Language(), Screen().name)))
                        .ok());
    }
    vec4 Centre(const Node* n) {
        auto* rt = n->GetComponent<ui::RectTransform>();
        vec3 c = rt->worldCenter();
        return render->ReadPixel(int(c.x), int(c.y));
    }
    // A point of a widget's rectangle: fractions across (0 left .. 1 right, 0 bottom .. 1 top).
    vec4 At(const Node* n, float fx, float fy) {
        auto c = n->GetComponent<ui::RectTransform>()->GetWorldCorners();
        const vec3 p = c[0] + (c[1] - c[0]) * fx + (c[3] - c[0]) * fy;
        return render->ReadPixel(int(p.x), int(p.y));
    }
    // A button's face beside its label.
    vec4 Face(const Node* n) { return At(n, 0.12f, 0.5f); }
    static bool Near(vec4 a, vec4 b, float tol = 0.12f) {
        return std::abs(a.r - b.r) < tol && std::abs(a.g - b.g) < tol && std::abs(a.b - b.b) < tol;
    }
    std::string TextOf(Node* root, const char* name) {
        Node* n = root->FindDeep(name);
        auto* t = n ? n->GetComponent<ui::Text>() : nullptr;
        return t ? t->text : "";
    }
    // The parts' screen labels (tier numbers, a bubble's offer) drawn now.
    std::vector<std::string> PartLabelsDrawn() {
        std::vector<std::string> out;
        for (auto* l : scene->FindObjectsOfType<TierLabel>(true))
            if (l->pill() && l->pill()->activeInHierarchy())
                out.push_back("tier " + l->text()->text);
        for (auto* l : scene->FindObjectsOfType<BubbleOfferLabel>(true))
            if (l->pill() && l->pill()->activeInHierarchy()) out.push_back("bubble offer");
        return out;
    }
    RenderSystem* render = nullptr;
};

TEST_P(MenusPicture, HomeBattleWinAndDefeatReadAtAGlance) {
    const bool zh = std::string(Language()) == "ZH";
    // ---- home, the gift delivered and the play button unlocked
    Seconds(3.5f);
    MenuHome* home = game()->menuHome.get();
    Shot("home");
    EXPECT_TRUE(home->bPlay->interactable);
    EXPECT_TRUE(Near(Face(&home->bPlay->node()), ui::Theme::Default().primary, 0.2f))
        << "the play button is warm orange";
    EXPECT_EQ(TextOf(&home->bPlay->node(), "Text"), zh ? "开始" : "Play");
    EXPECT_EQ(home->inputName->text(), "Anna");
    EXPECT_GT(Centre(&home->newRank->node()).a, 0.5f);
    EXPECT_FALSE(Near(Centre(&home->newRank->node()), {0.55f, 0.76f, 0.45f, 1}, 0.08f))
        << "the rank badge is drawn over the grass";
    // The grass reaches the screen's top corners on every shape: on a narrow phone the
    // view opens up, and an edge of the ground with pale sky over it looks unfinished.
    for (int x : {3, Screen().w - 4}) {
        const vec4 c = render->ReadPixel(x, Screen().h - 4);
        EXPECT_TRUE(c.g > c.r + 0.08f && c.g > c.b + 0.08f)
            << "grass in the top corner at x " << x << ": " << c.r << " " << c.g << " " << c.b;
    }

    // ---- battle overlay
    game()->set_state(Game::States::Playing);
    Seconds(0.5f);
    MenuGame* battle = game()->menuGame.get();
    Shot("battle");
    // The home board is still in the world behind the arena: none of its labels shows.
    EXPECT_EQ(PartLabelsDrawn(), std::vector<std::string>{});
    EXPECT_TRUE(Near(Centre(&battle->fillLife->node()), {0.30f, 0.74f, 0.29f, 1}, 0.15f))
        << "the health bar is full and green";
    EXPECT_TRUE(Near(Face(&battle->bBack->node()), ui::Theme::Default().secondary, 0.25f));

    // ---- win, three tanks destroyed
    ranking()->deadCount = 3;
    game()->Win();
    Seconds(1.5f);
    MenuWin* win = game()->menuWin.get();
    Shot("win");
    EXPECT_EQ(PartLabelsDrawn(), std::vector<std::string>{});
    EXPECT_EQ(win->alignTrophies->childCount(), 3);
    EXPECT_EQ(TextOf(&win->node(), "Title"), zh ? "胜利！" : "Victory!");
    Node* cup = win->alignTrophies->GetChild(1)->Find("Cup");
    ASSERT_NE(cup, nullptr);
    const vec4 gold = Centre(cup);
    EXPECT_GT(gold.r, gold.b + 0.3f) << "a golden cup";
    EXPECT_TRUE(Near(Face(&win->bNext->node()), {0.30f, 0.74f, 0.29f, 1}, 0.2f));
    // What was earned: the three parts with their tiers, the new level, the rank reached
    // named, and the bar says what it measures.
    auto icons = [&](Node* card) {
        std::vector<std::string> out;
        Node* row = card->FindDeep("rewardIcons");
        EXPECT_NE(row, nullptr);
        if (!row) return out;
        for (auto& icon : row->children()) out.push_back(TextOf(icon.get(), "Text"));
        return out;
    };
    EXPECT_EQ(icons(&win->node()), (std::vector<std::string>{"1", "1", "2"}));
    EXPECT_EQ(TextOf(&win->node(), "levelLine"), std::string(zh ? "关卡" : "Level") + " 2");
    EXPECT_EQ(TextOf(&win->node(), "textNewRank"), zh ? "达到军衔 2" : "Rank 2 reached");
    EXPECT_EQ(TextOf(&win->node(), "LootLabel"), zh ? "获得的奖励" : "Rewards earned");

    // ---- defeat, the player fifth in the ranking
    game()->set_state(Game::States::Home);
    Seconds(2.f);
    game()->set_state(Game::States::Playing);
    ranking()->deadCount = 2;
    ranking()->rankNameList = {"Rex", "Kai", "Mo", "Zed", "Anna", "Lu"};
    game()->Lose();
    Seconds(1.2f);
    MenuLose* lose = game()->menuLose.get();
    Shot("lose");
    ASSERT_NE(scene->FindObjectOfType<BubbleOfferLabel>(), nullptr) << "a bubble waits at home";
    EXPECT_EQ(PartLabelsDrawn(), std::vector<std::string>{}) << "home labels over the defeat card";
    EXPECT_EQ(lose->textLose->text, zh ? "你的排名 #5" : "Your rank #5");
    EXPECT_EQ(lose->alignTrophies->childCount(), 2);
    EXPECT_TRUE(Near(Face(&lose->bRetry->node()), {0.90f, 0.26f, 0.22f, 1}, 0.2f));
    EXPECT_NEAR(lose->FillLoot->fillAmount, 0.33f, 0.01f);
    EXPECT_EQ(icons(&lose->node()), (std::vector<std::string>{"1"})) << "the consolation part";
    EXPECT_EQ(TextOf(&lose->node(), "LootLabel"), zh ? "获得的奖励" : "Rewards earned");

    // ---- home again: the bubble on the board says what it offers, whole on the screen
    game()->set_state(Game::States::Home);
    Seconds(4.f);
    Shot("home-bubble");
    auto* offer = scene->FindObjectOfType<BubbleOfferLabel>();
    ASSERT_NE(offer, nullptr);
    ASSERT_TRUE(offer->pill()->activeInHierarchy()) << "the offer shows at home";
    auto c = offer->pill()->GetComponent<ui::RectTransform>()->GetWorldCorners();
    EXPECT_GE(std::min(c[0].x, c[2].x), 0.f);
    EXPECT_LE(std::max(c[0].x, c[2].x), float(Screen().w));
    EXPECT_GE(std::min(c[0].y, c[2].y), 0.f);
    EXPECT_LE(std::max(c[0].y, c[2].y), float(Screen().h));
    EXPECT_EQ(TextOf(offer->pill(), "Text"), zh ? "观看广告以打开" : "Watch an ad to open");
}

INSTANTIATE_TEST_SUITE_P(Languages, MenusPicture,
                         ::testing::Combine(::testing::Values("EN", "ZH"),
                                            ::testing::Values(kPhone, kNarrow, kWide)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param)) + "_" +
                                    std::get<1>(info.param).name;
                         });

}  // namespace
