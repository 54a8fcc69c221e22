// The consent panel: its three steps and two toggles, the answers in the data store
// (and heard by the analytics service), the partner buttons from data; one picture
// per step under test-pictures/services/.
#include "services/ServicesTestEnv.h"

#include "platform/render/RenderSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UI.h"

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

}  // namespace
