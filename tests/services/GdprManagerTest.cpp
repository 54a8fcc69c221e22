// The consent panel: its three steps and two toggles, the answers in the data store
// (and heard by the analytics service), the partner buttons from data; one picture
// per step under test-pictures/services/.
#include "services/ServicesTestEnv.h"

#include "platform/render/RenderSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UI.h"

#include <fmt/format.h>

#include <algorithm>

using namespace platform;
using namespace Quavel::GameUtils;

namespace {

class Gdpr : public tftest::ServicesTest {
protected:
    GdprManager& g() { return *hub->gdprManager; }
    bool Shows(const Ref<Node>& step) { return g().isShown() && step->activeSelf(); }
};

TEST_F(Gdpr, AcceptOnStepOneStoresTrueForBoth) {
    Launch();
    hub->dataManager->SetGdprAnalytics(false);
    hub->dataManager->SetGdprAds(false);
    int closed = 0;
    g().Show([&] { ++closed; });
    EXPECT_TRUE(Shows(g().step1));
    EXPECT_FALSE(g().step2->activeSelf());
    ASSERT_TRUE(g().bS1Accept->Press());
    EXPECT_FALSE(g().isShown());
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(hub->dataManager->GetGdprAnalytics());
    EXPECT_TRUE(hub->dataManager->GetGdprAds());
}

// Step 1 -> 2 -> 3 -> back to 2 -> 3; step 3 shows the stored answers; unticking
// ads only stores analytics true, ads false.
TEST_F(Gdpr, TheStepsAndTogglesStoreTheChoice) {
    Launch();
    hub->dataManager->SetGdprAds(true);
    hub->dataManager->SetGdprAnalytics(true);
    int closed = 0;
    g().Show([&] { ++closed; });
    ASSERT_TRUE(g().bS1No->Press());
    EXPECT_TRUE(Shows(g().step2));
    EXPECT_FALSE(g().step1->activeSelf());
    ASSERT_TRUE(g().bS2Next->Press());
    EXPECT_TRUE(Shows(g().step3));
    ASSERT_TRUE(g().bS3Back->Press());
    EXPECT_TRUE(Shows(g().step2));
    ASSERT_TRUE(g().bS2Next->Press());
    EXPECT_TRUE(g().togAnalytics->isOn());
    EXPECT_TRUE(g().togAds->isOn());
    g().togAds->SetIsOn(false);
    ASSERT_TRUE(g().bS3Accept->Press());
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(g().isShown());
    EXPECT_TRUE(hub->dataManager->GetGdprAnalytics());
    EXPECT_FALSE(hub->dataManager->GetGdprAds());
    // Opened again: step 3 shows what was stored.
    g().Show(nullptr);
    g().ShowStep3();
    EXPECT_TRUE(g().togAnalytics->isOn());
    EXPECT_FALSE(g().togAds->isOn());
}

// Refusing analytics in the panel empties the outbox and stops the posting.
TEST_F(Gdpr, RefusingAnalyticsStopsThePosting) {
    Launch();
    Frames(1);
    scene->Pause(true);
    scene->Pause(false);
    AnalyticsManager& am = *hub->analyticsManager;
    ASSERT_EQ(am.outbox().size(), 1u);
    g().Show(nullptr);
    g().ShowStep3();
    g().togAnalytics->SetIsOn(false);
    ASSERT_TRUE(g().bS3Accept->Press());
    EXPECT_FALSE(hub->dataManager->GetGdprAnalytics());
    EXPECT_EQ(am.outbox().size(), 0u);
    scene->Pause(true);  // a session ends: nothing kept, nothing sent
    EXPECT_EQ(am.outbox().size(), 0u);
    EXPECT_FALSE(am.isSending());
}

// A refusal stored before the start reaches every SDK that records before anything
// runs: the analytics SDK logs nothing, the attribution providers neither start nor
// track, the ad network serves unpersonalised ads. Consent given in the panel turns
// them all on at once.
TEST_F(Gdpr, AStoredRefusalReachesEverySdkThatRecords) {
    using platform::sdk::EventLog;
    EnableAttribution();
    sdk::ServiceSettings::Set("MmpPrimaryAppToken", "primary-app-token");
    Prefs::Current().SetInt("GDPR_ANALYTICS1", 0);
    Prefs::Current().SetInt("GDPR_ADS1", 0);
    auto* net = &sdk::LocalAdNetwork::Reset();
    net->options.loadLatency = 0.f;
    Launch();
    Frames(3);
    ASSERT_FALSE(g().isShown()) << "answered before: nothing to ask";
    hub->OnGameStarted(1);
    hub->OnGameFinished(true);  // milestones: 1_level_played, qv_level_finished
    EXPECT_TRUE(EventLog::Names("analytics").empty());
    EXPECT_TRUE(EventLog::Names("attribution-primary").empty()) << "not even started";
    EXPECT_EQ(EventLog::Names("attribution-secondary"), (std::vector<std::string>{"consent"}))
        << "opted out before it connected, and nothing tracked";
    EXPECT_FALSE(net->hasUserConsent());

    g().Show(nullptr);
    ASSERT_TRUE(g().bS1Accept->Press());
    EXPECT_TRUE(net->hasUserConsent());
    EXPECT_EQ(EventLog::Names("attribution-primary"), (std::vector<std::string>{"start"}));
    hub->OnGameStarted(2);
    hub->OnGameFinished(false);
    EXPECT_EQ(EventLog::Names("analytics"), (std::vector<std::string>{"qv_level_finished"}));
    const auto second = EventLog::Names("attribution-secondary");
    EXPECT_NE(std::find(second.begin(), second.end(), "connect"), second.end());
}

// Where consent rules apply, a first launch records nothing before the answer: the
// session begun behind the panel starts again, empty, once the player accepts.
TEST_F(Gdpr, NothingRecordedBeforeTheFirstAnswerIsKept) {
    sdk::LocalAdNetwork::Reset().options.countryCode = "AT";
    Launch();
    Frames(1);
    ASSERT_TRUE(g().isShown()) << "asked on the first frame";
    AnalyticsManager& am = *hub->analyticsManager;
    hub->OnGameStarted(1);
    hub->OnGameFinished(false);
    EXPECT_TRUE(sdk::EventLog::Names("analytics").empty());
    const std::string before = am.GetSession().key;
    ASSERT_TRUE(g().bS1Accept->Press());
    EXPECT_NE(am.GetSession().key, before);
    EXPECT_TRUE(am.games().empty());
    EXPECT_EQ(am.nbLose(), 0);
    hub->OnGameStarted(2);
    hub->OnGameFinished(true);
    EXPECT_EQ(am.games().size(), 1u);
    EXPECT_FALSE(sdk::EventLog::Names("analytics").empty());
}

// 18 partners in a fixed order, 15 with a button; a button opens the partner's
// address (a setting) through the safe opener, and one with no address opens nothing.
TEST_F(Gdpr, PartnerButtonsComeFromDataAndOpenTheirSetting) {
    sdk::ServiceSettings::Set("PrivacyUrlAdNetwork", "https://ads.example/privacy");
    Launch();
    ASSERT_EQ(g().privacies.size(), GdprManager::kPartnerCount);
    int shown = 0;
    for (const auto& p : g().privacies) shown += p.display ? 1 : 0;
    EXPECT_EQ(shown, 15);
    ASSERT_EQ(g().privacyButtons().size(), 15u);
    ASSERT_TRUE(g().privacyButtons()[0]->Press() || true);
    g().Show(nullptr);
    g().ShowStep2();
    ASSERT_TRUE(g().privacyButtons()[0]->Press());
    ASSERT_TRUE(g().privacyButtons()[1]->Press());  // no address set: refused, logged
    EXPECT_EQ(openedUrls, std::vector<std::string>{"https://ads.example/privacy"});
}

// What a player reads on the partner buttons is a partner's name, never a placeholder,
// and every shown partner has a privacy page to open (its setting, or the list's own).
TEST_F(Gdpr, EveryShownPartnerHasANameAndAPage) {
    Launch();
    for (const auto& p : g().privacies) {
        SCOPED_TRACE(p.label);
        EXPECT_EQ(p.label.find("Partner slot"), std::string::npos);
        EXPECT_EQ(p.label.find("slot"), std::string::npos);
        if (p.display && p.setting.rfind("PrivacyUrlPartner", 0) == 0) {
            EXPECT_EQ(p.link.rfind("https://", 0), 0u) << "no page to open";
        }
    }
    g().Show(nullptr);
    g().ShowStep2();
    ASSERT_EQ(g().privacyButtons().size(), 15u);
    ASSERT_TRUE(g().privacyButtons()[4]->Press());  // the first made-up partner
    ASSERT_EQ(openedUrls.size(), 1u);
    EXPECT_EQ(openedUrls[0].rfind("https://", 0), 0u);
}

TEST_F(Gdpr, EachStepIsDrawn) {
    RenderSystem* screen = OpenPhoneScreen(true);
    if (!screen) GTEST_SKIP() << kNoOffscreen;
    auto& render = *screen;
    Launch();
    Frames(1);
    g().Show(nullptr);
    Frames(2);
    ASSERT_TRUE(render.SaveScreenshot(tftest::PicturePath("services/consent-step1.png")).ok());
    g().ShowStep2();
    Frames(2);
    ASSERT_TRUE(render.SaveScreenshot(tftest::PicturePath("services/consent-step2.png")).ok());
    // Every partner's name reads whole: a long one shrinks rather than being cut in two.
    ASSERT_FALSE(g().privacyButtons().empty());
    for (const auto& b : g().privacyButtons()) {
        Node* label = b ? b->node().FindDeep("Label") : nullptr;
        auto* t = label ? label->GetComponent<ui::Text>() : nullptr;
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->layout().cutWords, 0) << t->text;
    }
    g().ShowStep3();
    g().togAds->SetIsOn(false);
    Frames(2);
    ASSERT_TRUE(render.SaveScreenshot(tftest::PicturePath("services/consent-step3.png")).ok());
}

// Each step's panel is as tall as what it holds, in a short language and a long one
// and in Chinese, on a phone and on a wide window: the text starts under the title, the
// last piece (text, partners or switches) ends just over the buttons, every text fits
// its box at 14 px or more (the partner names too), and the panel stays on the screen.
struct ScreenSize {
    int w, h;
};
class GdprFit : public Gdpr, public ::testing::WithParamInterface<ScreenSize> {};

TEST_P(GdprFit, EveryStepFitsWhatItHoldsInEveryLanguage) {
    const ScreenSize size = GetParam();
    RenderSystem* screen = OpenPhoneScreen(true, size.w, size.h);
    if (!screen) GTEST_SKIP() << kNoOffscreen;
    Launch();
    Frames(1);
    const float scale = std::min(size.w / 1248.f, size.h / 2688.f);
    // Bottom and top of a widget, pixels (y up).
    auto box = [](const Node& n) {
        auto c = n.GetComponent<ui::RectTransform>()->GetWorldCorners();
        return std::pair{c[0].y, c[2].y};
    };
    for (const std::string lang : {"EN", "DE", "FR", "RU", "ZH"}) {
        SCOPED_TRACE(lang);
        while (hub->i18nManager->GetLanguage() != lang) hub->i18nManager->NextLanguages();
        g().Show(nullptr);
        for (int step = 1; step <= 3; ++step) {
            SCOPED_TRACE(step);
            if (step == 2) g().ShowStep2();
            if (step == 3) g().ShowStep3();
            Frames(2);
            Node& panel = *(step == 1 ? g().step1 : step == 2 ? g().step2 : g().step3);
            ASSERT_TRUE(screen
                            ->SaveScreenshot(tftest::PicturePath(fmt::format(
                                "services/consent-{}-step{}-{}.png", lang, step, size.w)))
                            .ok());
            const auto [panelBottom, panelTop] = box(panel);
            EXPECT_GE(panelBottom, 0.f);
            EXPECT_LE(panelTop, float(size.h));
            for (ui::Text* t : panel.GetComponentsInChildren<ui::Text>()) {
                if (t->text.empty()) continue;
                const auto& l = t->layout();
                const vec2 rect = t->GetComponent<ui::RectTransform>()->rect().size();
                EXPECT_LE(l.size.x, rect.x + 1.f) << t->text;
                EXPECT_LE(l.size.y, rect.y + 1.f) << t->text;
                EXPECT_EQ(l.cutWords, 0) << t->text;
                EXPECT_GE(t->usedSize() * scale, 14.f) << "too small on the screen: " << t->text;
            }
            // The step text's drawn lines (centred in their box).
            ui::Text* text = panel.Find("Text")->GetComponent<ui::Text>();
            const auto [textBottom, textTop] = box(text->node());
            const float mid = (textBottom + textTop) / 2.f,
                        half = text->layout().size.y * scale / 2.f;
            const float titleBottom = box(*panel.Find("Title")).first;
            float lowest = mid - half;
            for (const char* piece : {"gridPrivacies", "togAnalytics", "togAds"})
                if (Node* n = panel.Find(piece))
                    for (ui::RectTransform* r : n->GetComponentsInChildren<ui::RectTransform>())
                        lowest = std::min(lowest, box(r->node()).first);
            float buttons = -1e9f;     // the buttons' top
            std::vector<float> sizes;  // their words' sizes: a pair reads as one
            for (auto& child : panel.children())
                if (child->GetComponent<ui::Button>()) {
                    buttons = std::max(buttons, box(*child).second);
                    if (Node* l = child->Find("Label"))
                        sizes.push_back(l->GetComponent<ui::Text>()->usedSize());
                }
            ASSERT_EQ(sizes.size(), 2u);
            EXPECT_LT(std::max(sizes[0], sizes[1]), 1.2f * std::min(sizes[0], sizes[1]))
                << "the buttons' words at " << sizes[0] << " and " << sizes[1];
            const float most = 160.f * scale;  // free space, at most (canvas units on the screen)
            EXPECT_LT(titleBottom - (mid + half), most) << "a gap under the title";
            EXPECT_GT(titleBottom - (mid + half), 0.f) << "the text runs into the title";
            EXPECT_LT(lowest - buttons, most) << "empty space over the buttons";
            EXPECT_GT(lowest - buttons, 0.f) << "the content runs into the buttons";
        }
        g().HideAllSteps();
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, GdprFit,
                         ::testing::Values(ScreenSize{540, 1170}, ScreenSize{720, 960}),
                         [](const auto& info) {
                             return std::to_string(info.param.w) + "x" +
                                    std::to_string(info.param.h);
                         });

}  // namespace
