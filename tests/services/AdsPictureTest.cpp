// The local ad network's ads as the player sees them, drawn offscreen and written to
// test-pictures/services/ad-*.png in the build folder.
#include "services/ServicesTestEnv.h"

#include "platform/render/RenderSystem.h"
#include "platform/sdk/LocalAdPresenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UI.h"

#include <filesystem>

using namespace platform;
using namespace Quavel::GameUtils;

namespace {

class AdsPicture : public tftest::ServicesTest {};

TEST_F(AdsPicture, AnInterstitialARewardedAdAndTheBannerAreDrawnFullSized) {
    RenderSystem* screen = OpenPhoneScreen(true);
    if (!screen) GTEST_SKIP() << kNoOffscreen;
    auto& render = *screen;

    auto& net = sdk::LocalAdNetwork::Reset();
    net.options.loadLatency = 0.f;
    net.options.fillRate = 1.f;
    net.Seed(7);
    for (const char* k : {"AndroidInterstitial", "AndroidRewarded", "AndroidBanner"})
        sdk::ServiceSettings::Set(k, "local-unit");
    Launch();
    AdsManager* ads = hub->adsManager.get();
    Frames(4, 0.25f);
    ASSERT_TRUE(net.bannerShown());
    ASSERT_TRUE(render.SaveScreenshot(tftest::PicturePath("services/ad-banner.png")).ok());

    ads->ShowInterstitial();
    Frames(80, 0.25f);  // the interval
    ASSERT_TRUE(ads->ShowInterstitial());
    Frames(4, 0.25f);
    auto* p = net.presenter();
    ASSERT_NE(p->card(), nullptr);
    ASSERT_TRUE(render.SaveScreenshot(tftest::PicturePath("services/ad-interstitial.png")).ok());
    // The card covers the screen: its middle shows the creative, not the game.
    EXPECT_GT(render.ReadPixel(270, 585).a, 0.99f);
    Frames(12, 0.25f);
    ASSERT_TRUE(p->closeButton()->Press());
    Frames(4, 0.25f);

    ASSERT_TRUE(ads->ShowRewarded([](bool) {}));
    Frames(16, 0.25f);  // 4 s in: the countdown before the close button
    ASSERT_NE(p->rewardText(), nullptr);
    EXPECT_EQ(p->rewardText()->text, "Reward in 6 s");
    ASSERT_TRUE(render.SaveScreenshot(tftest::PicturePath("services/ad-rewarded.png")).ok());
}

// The house ads speak the player's language: the card's headline, text, call to action,
// badge and reward line, and the banner, all from the language tables. Past the close
// button's delay and before the reward, the reward line also says closing now gives none.
TEST_F(AdsPicture, TheHouseAdsSpeakThePlayersLanguage) {
    // Drawn only for the pictures it writes: six languages of frames stay quick.
    RenderSystem* screen = &scene->GetOrAddSystem<RenderSystem>();
    RenderSettings settings;
    settings.drawEveryFrame = false;
    if (!screen->Open(settings).ok() || screen->backend() != RenderBackendKind::Offscreen)
        GTEST_SKIP() << kNoOffscreen;
    auto& ui = scene->GetOrAddSystem<ui::UISystem>();
    screen->AddOverlay([&ui](int w, int h) { ui.Draw(w, h); });
    auto& net = sdk::LocalAdNetwork::Reset();
    net.options.loadLatency = 0.f;
    net.options.fillRate = 1.f;
    net.Seed(7);
    for (const char* k : {"AndroidInterstitial", "AndroidRewarded", "AndroidBanner"})
        sdk::ServiceSettings::Set(k, "local-unit");
    Launch();
    I18nManager* i18n = hub->i18nManager.get();
    AdsManager* ads = hub->adsManager.get();
    Frames(4, 0.25f);
    for (const std::string lang : {"EN", "DE", "ES", "FR", "RU", "ZH"}) {
        SCOPED_TRACE(lang);
        while (i18n->GetLanguage() != lang) i18n->NextLanguages();
        auto say = [&](const std::string& key) { return i18n->GetString(key); };
        ASSERT_TRUE(ads->ShowRewarded([](bool) {}));
        Frames(4, 0.25f);
        auto* p = net.presenter();
        ASSERT_NE(p->card(), nullptr);
        Node* card = p->card();
        const std::string headline = card->Find("Headline")->GetComponent<ui::Text>()->text;
        EXPECT_EQ(headline.rfind(say("ad_house_"), 0), std::string::npos);
        bool known = false;
        for (const char* id : {"merge", "forge", "arena", "bubble", "chest"})
            known |= headline == say(std::string("ad_house_") + id + "_headline");
        EXPECT_TRUE(known) << headline;
        EXPECT_EQ(card->Find("AdBadge/Label")->GetComponent<ui::Text>()->text, say("ad_badge"));
        // The badge holds its word on one line ("Anzeige" once broke into "Anz" / "eige").
        auto badgeHoldsItsWord = [&](Node* root, const char* where) {
            Node* b = root ? root->Find("AdBadge") : nullptr;
            ASSERT_NE(b, nullptr) << where;
            auto* t = b->Find("Label")->GetComponent<ui::Text>();
            const float width = b->GetComponent<ui::RectTransform>()->rect().size().x;
            EXPECT_EQ(t->layout().lineWidths.size(), 1u) << where << ": " << t->text;
            EXPECT_LE(t->layout().size.x, width) << where << ": " << t->text;
        };
        badgeHoldsItsWord(card, "card");
        auto line = [&](const char* key, int seconds) {
            std::string s = say(key);
            s.replace(s.find("{s}"), 3, std::to_string(seconds));
            return s;
        };
        EXPECT_EQ(p->rewardText()->text, line("ad_reward_in", 9));
        Frames(16, 0.25f);  // 5 s: the close button is there, the reward is not yet
        ASSERT_TRUE(p->closeButton() && p->closeButton()->node().activeInHierarchy());
        EXPECT_EQ(p->rewardText()->text, line("ad_reward_in_close", 5));
        if (lang == "ZH" || lang == "EN" || lang == "DE") {
            ASSERT_TRUE(screen
                            ->SaveScreenshot(
                                tftest::PicturePath("services/ad-rewarded-close-" + lang + ".png"))
                            .ok());
        }
        Frames(24, 0.25f);
        EXPECT_EQ(p->rewardText()->text, say("ad_reward_granted"));
        ASSERT_TRUE(p->closeButton()->Press());
        Frames(80, 0.25f);  // the interval before the next interstitial
        // The banner in this language (as a start in it shows it).
        p->HideBanner();
        p->ShowBanner(net.creatives().front());
        Frames(1, 0.25f);
        badgeHoldsItsWord(p->bannerNode(), "banner");
        if (lang == "DE") {
            ASSERT_TRUE(
                screen->SaveScreenshot(tftest::PicturePath("services/ad-banner-DE.png")).ok());
        }
    }
}

}  // namespace
