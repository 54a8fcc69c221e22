// The ads service on the local ad network: pacing, rewarded ads, the frozen game,
// impressions and their small-revenue map, consent and the mended failure paths.
#include "services/ServicesTestEnv.h"

#include "platform/ui/Button.h"
#include "platform/ui/Toggle.h"

#include "platform/scene/Time.h"
#include "platform/sdk/LocalAdPresenter.h"
#include "platform/ui/Image.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

using namespace tftest;
using platform::LogLevel;
using platform::Time;
using platform::sdk::AdInfo;
using platform::sdk::ConsentRulesApply;
using platform::sdk::CountryFromLocale;
using platform::sdk::LocalAdNetwork;
using platform::sdk::ParseLocalAdCreatives;
using Quavel::GameUtils::AdsManager;

// Frames of 0.25 s: the interval arithmetic stays exact in floats.
constexpr float kDt = 0.25f;

// Fixture for the ads tests: the hub runs against the local ad network, and time moves only by the
// frames a test asks for. A test sets the network's options, calls Start, then alternates requests
// with Run and CloseAd.
class Ads : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        // The options are set before any launch, so the first loads already follow them. Tests
        // that need other start-up behaviour change them before calling Start.
        net = &LocalAdNetwork::Reset();
        net->options.loadLatency = 0.f;  // loads answer in the next network step
        net->options.fillRate = 1.f;
        net->options.countryCode = "US";
    }
    // `banner` false leaves the banner out (its impressions would add to the revenues).
    static void EnableAds(bool banner = true) {
        platform::sdk::ServiceSettings::Set("AndroidInterstitial", "local-interstitial");
        platform::sdk::ServiceSettings::Set("AndroidRewarded", "local-rewarded");
        platform::sdk::ServiceSettings::Set("AndroidBanner", banner ? "local-banner" : "");
        platform::sdk::ServiceSettings::Set("DataPrivacyUrl", "https://example.com/privacy");
    }
    // Starts the hub with ads; the SDK has started and every ad kind has loaded after it.
    AdsManager* Start(bool banner = true) {
        // The unit ids must be in place before the launch: a hub started without them leaves the
        // ads uninitialised for that run.
        EnableAds(banner);
        Launch();
        ads = hub->adsManager.get();
        Run(kDt * 2);  // frame 1: started (interval begins); frame 2: loaded
        return ads;
    }
    // Rounds to whole frames, so 20 s at the default step is 80 frames and kDt is one.
    void Run(float seconds, float dt = kDt) { Frames(int(std::lround(seconds / dt)), dt); }
    // Presses the ad's close button as the player would, once it is offered.
    void CloseAd() {
        // A failing ASSERT leaves only this helper, not the test that called it.
        auto* p = net->presenter();
        ASSERT_NE(p, nullptr);
        ASSERT_NE(p->closeButton(), nullptr);
        ASSERT_TRUE(p->closeButton()->node().activeInHierarchy()) << "close not offered yet";
        ASSERT_TRUE(p->closeButton()->Press());
        // Two frames let the close reach the manager and the next load begin before the test goes
        // on.
        Run(kDt * 2);
    }
    std::vector<platform::sdk::SdkEvent> Impressions() const {
        std::vector<platform::sdk::SdkEvent> out;
        for (const auto& e : platform::sdk::EventLog::Events())
            if (e.event == "ad_impression") out.push_back(e);
        return out;
    }

    LocalAdNetwork* net = nullptr;
    // Belongs to the current hub, so a test that relaunches must fetch it again. It is null until
    // Start, which the case loops use to recognise their first pass.
    AdsManager* ads = nullptr;
};

TEST_F(Ads, HelloWorldTheFirstRequestArmsAndTheNextOneShowsAnInterstitial) {
    Start();
    Run(20.f);  // the interval after start-up
    int ran = 0;
    EXPECT_FALSE(ads->ShowInterstitial([&] { ++ran; }));
    EXPECT_EQ(ran, 1);  // the first request of a run only arms the pacing
    EXPECT_TRUE(ads->canDisplayInterstitial());

    EXPECT_TRUE(ads->ShowInterstitial([&] { ++ran; }));
    Run(kDt);
    EXPECT_TRUE(ads->interstitialVisible());
    EXPECT_EQ(Time::timeScale(), 0.f);
    EXPECT_EQ(ran, 1);  // waits for the close
    EXPECT_EQ(hub->dataManager->GetInterstitialsNb(), 1);
    EXPECT_EQ(hub->analyticsManager->events().at("interstitial_show"), 1);

    // The game is frozen here, so the close delay has to run on real time for the button to
    // appear.
    Run(net->options.interstitialCloseDelay);
    CloseAd();
    EXPECT_FALSE(ads->interstitialVisible());
    EXPECT_EQ(Time::timeScale(), 1.f);
    EXPECT_EQ(ran, 2);
    // CloseAd has already run two frames, so up to 0.5 s of the new 20 s interval is gone; more
    // than 19 s must remain.
    EXPECT_GT(ads->delayInterstitial(), ads->GetInterstitialDelay() - 1.f);  // a new interval
}

TEST_F(Ads, TheIntervalIsRealTimeFromStartUpAndFromEachCloseEvenWhileFrozen) {
    Start();
    ads->ShowInterstitial();  // arms
    // Start-up: 19 s after the SDK started is too early, 20 s is not.
    Run(19.f - kDt);
    // The second frame of Start already counted towards the interval: 0.25 + 18.75 = 19 s. The
    // next full second brings it to 20 s.
    EXPECT_FALSE(ads->IsInterstitial());
    EXPECT_TRUE(ads->IsInterstitial(true));  // force ignores only the interval
    Run(1.f);
    EXPECT_TRUE(ads->IsInterstitial());

    ASSERT_TRUE(ads->ShowInterstitial());
    Run(net->options.interstitialCloseDelay + kDt);
    CloseAd();
    // After the close: the game frozen (as by another full-screen ad) for the whole
    // interval still counts it down.
    Time::SetTimeScale(0.f);
    // The two frames in CloseAd add at most 0.5 s, so 19 s more is still under the 20 s interval,
    // and the second after that passes it.
    Run(19.f);
    EXPECT_FALSE(ads->IsInterstitial());
    Run(1.f);
    EXPECT_TRUE(ads->IsInterstitial());
    Time::SetTimeScale(1.f);
    EXPECT_FLOAT_EQ(ads->GetInterstitialDelay(), 20.f);
    ads->delayInterstitialOverride = 5.f;
    EXPECT_FLOAT_EQ(ads->GetInterstitialDelay(), 5.f);
}

// The interval restarts at the close, before the caller goes on: a request made from
// the closing ad's own action (the next screen asking for its ad) waits its turn
// instead of showing a second ad straight after the first.
TEST_F(Ads, ARequestFromTheClosingAdsActionWaitsForTheNextInterval) {
    Start();
    ads->ShowInterstitial();  // arms
    Run(20.f);
    bool again = true;
    ASSERT_TRUE(ads->ShowInterstitial([&] { again = ads->ShowInterstitial(); }));
    Run(net->options.interstitialCloseDelay + kDt);
    CloseAd();
    EXPECT_FALSE(again);
    EXPECT_FALSE(ads->interstitialVisible());
    EXPECT_EQ(hub->dataManager->GetInterstitialsNb(), 1);
}

TEST_F(Ads, NoInterstitialWhileTheRatePopupIsOpenOrNothingIsLoaded) {
    Start();
    ads->ShowInterstitial();
    Run(20.f);
    ASSERT_TRUE(ads->IsInterstitial());
    platform::sdk::RatePopup::Show(true);
    ASSERT_TRUE(platform::sdk::RatePopup::IsOpen());
    int ran = 0;
    // A refused request returns false but still runs the action at once, so a caller can continue
    // its flow from the callback in either case.
    EXPECT_FALSE(ads->ShowInterstitial([&] { ++ran; }));
    EXPECT_EQ(ran, 1);
    platform::sdk::RatePopup::Close(false);
    EXPECT_TRUE(ads->IsInterstitial());
    // A failed load retries after 2 s of game time, and not before.
    ASSERT_TRUE(ads->ShowInterstitial());
    Run(net->options.interstitialCloseDelay + kDt);
    // Set before the close, because closing starts the next load and that load has to fail. It is
    // cleared straight afterwards so that the retry can succeed.
    net->options.failLoads = true;
    CloseAd();
    net->options.failLoads = false;
    EXPECT_FALSE(net->IsInterstitialReady("local-interstitial"));
    Run(1.5f);
    EXPECT_FALSE(net->IsInterstitialReady("local-interstitial"));
    Run(1.f);
    EXPECT_TRUE(net->IsInterstitialReady("local-interstitial"));
}

// The two cases share one run: the ad loaded after the first close is the one shown in the second
// pass.
TEST_F(Ads, ARewardedAdGivesTrueOnlyWhenWatchedToTheEnd) {
    struct Case {
        const char* name;
        float closeAfter;  // seconds on screen before the player closes it
        bool expected;
    };
    for (const Case c : {Case{"closed early", 5.f, false}, Case{"watched", 10.f, true}}) {
        SCOPED_TRACE(c.name);
        if (!ads) Start();
        ASSERT_TRUE(ads->IsRewardBasedVideo());
        std::vector<bool> got;
        EXPECT_TRUE(ads->ShowRewarded([&](bool w) { got.push_back(w); }));
        Run(kDt);
        EXPECT_TRUE(ads->rewardedVisible());
        EXPECT_TRUE(ads->IsInterstitialOrRewardedVisible());
        EXPECT_EQ(Time::timeScale(), 0.f);
        Run(c.closeAfter);
        // Even a fully watched ad reports nothing until it is closed, so the reward never arrives
        // while the game is still frozen.
        EXPECT_TRUE(got.empty());
        CloseAd();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0], c.expected);
        EXPECT_EQ(Time::timeScale(), 1.f);
        Run(kDt * 2);  // the next one loads
    }
    // Both ads count as shown, including the one closed early that gave no reward.
    EXPECT_EQ(hub->dataManager->GetRewardedsNb(), 2);
    // Rewarded ads are not paced, but with nothing loaded the answer is false at once.
    net->options.failLoads = true;
    // The ad already loaded still shows; failLoads only stops its successor, which leaves nothing
    // ready for the request after the close.
    ASSERT_TRUE(ads->ShowRewarded([](bool) {}));
    Run(10.f + kDt);
    CloseAd();
    std::vector<bool> got;
    EXPECT_FALSE(ads->ShowRewarded([&](bool w) { got.push_back(w); }));
    EXPECT_EQ(got, std::vector<bool>{false});
}

// A slow SDK (the display-delay switch): the shown ad is spent at once, but it comes on
// screen, freezes the game and counts its length only after the delay.
TEST_F(Ads, ASlowDisplayKeepsTheGameRunningUntilTheAdIsOnScreen) {
    platform::sdk::ServiceSettings::Set("LocalAdsDisplayDelay", "2");
    Start();
    EXPECT_FLOAT_EQ(net->options.displayDelay, 2.f) << "read from the setting at start";
    std::vector<bool> got;
    ASSERT_TRUE(ads->ShowRewarded([&](bool w) { got.push_back(w); }));
    Run(2.f - kDt);
    EXPECT_FALSE(ads->rewardedVisible());
    EXPECT_FALSE(net->IsShowingFullscreenAd());
    EXPECT_EQ(Time::timeScale(), 1.f);
    EXPECT_FALSE(ads->IsRewardBasedVideo()) << "the ad on its way is not offered again";
    std::vector<bool> second;
    EXPECT_FALSE(ads->ShowRewarded([&](bool w) { second.push_back(w); }));
    EXPECT_EQ(second, std::vector<bool>{false});
    Run(kDt * 2);
    EXPECT_TRUE(ads->rewardedVisible());
    EXPECT_EQ(Time::timeScale(), 0.f);
    Run(10.f);
    CloseAd();
    EXPECT_EQ(got, std::vector<bool>{true}) << "its length counts from the display";
    EXPECT_EQ(Time::timeScale(), 1.f);
}

TEST_F(Ads, AFullScreenAdFreezesTheGameAndPausesTheMusicUntilItCloses) {
    Start();
    auto* rc = hub->soundManager->node()
                   .Find("SoundResourcesManager")
                   ->GetComponent<Quavel::GameUtils::SoundResourcesManager>();
    rc->musics["Theme"] = TestClip("Theme");
    hub->qvConfig->SoundMusic = true;
    hub->soundManager->PlayMusic("Theme");
    auto* music = hub->soundManager->musicSource();
    ASSERT_TRUE(music && music->isPlaying());
    Time::SetTimeScale(0.5f);  // a slow motion in progress comes back as it was
    ASSERT_TRUE(ads->ShowRewarded([](bool) {}));
    // The music stops with the request itself, before the frame that displays the ad.
    EXPECT_FALSE(music->isPlaying());
    const float gameTime = Time::time();
    Run(10.f);
    // At half speed that one frame adds 0.5 * 0.25 = 0.125 s of game time; the other 39 frames add
    // nothing.
    EXPECT_FLOAT_EQ(Time::time(), gameTime + 0.5f * kDt);  // only the frame before display
    CloseAd();
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);
    EXPECT_TRUE(music->isPlaying());
}

// Calls the SDK's revenue callback directly, so the amounts are exact and no ad has to be shown.
// The running sum is held in the data manager until it is large enough to report.
TEST_F(Ads, SmallRevenuesAddUpPerFormatNetworkAndCountryUntilWorthReporting) {
    Start(false);
    auto& sdk = platform::sdk::AdMediation::Get();
    AdInfo i{"local-interstitial", "INTER", "LocalHouse", "p", "", "c", 0.00004};
    // The key joins format, network and country without separators. The country comes from the
    // network's options, not from the AdInfo.
    const std::string key = "INTERLocalHouseUS";
    sdk.interstitial.onRevenuePaid("local-interstitial", i);
    EXPECT_DOUBLE_EQ(hub->dataManager->GetZivUvarRevenue().at(key), 0.00004);
    sdk.interstitial.onRevenuePaid("local-interstitial", i);
    EXPECT_DOUBLE_EQ(hub->dataManager->GetZivUvarRevenue().at(key), 0.00008);
    // A sum of 0.00008 is still held back, while the third payment makes 0.00012 and is reported
    // as one event carrying the whole sum.
    EXPECT_TRUE(Impressions().empty());
    sdk.interstitial.onRevenuePaid("local-interstitial", i);
    ASSERT_EQ(Impressions().size(), 1u);
    // Impressions returns by value, so the list is kept in a local for the reference below to stay
    // valid.
    const auto shown = Impressions();
    const auto& p = shown[0].params;
    std::vector<std::string> names;
    for (auto it = p.begin(); it != p.end(); ++it) names.push_back(it.key());
    // The comparison covers the order of the parameters as well as their names.
    EXPECT_EQ(names, (std::vector<std::string>{"ad_platform", "ad_source", "ad_unit_name",
                                               "ad_format", "value", "currency"}));
    EXPECT_NEAR(p["value"].get<double>(), 0.00012, 1e-12);
    EXPECT_EQ(p["ad_platform"], "LocalAdNetwork");
    EXPECT_EQ(p["ad_source"], "LocalHouse");
    EXPECT_EQ(p["ad_format"], "INTER");
    EXPECT_EQ(p["currency"], "USD");
    // The entry is removed once reported; otherwise the same money would be counted again in the
    // next sum.
    EXPECT_EQ(hub->dataManager->GetZivUvarRevenue().count(key), 0u);

    // Bad amounts from the SDK are never reported or stored.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), -0.002}) {
        i.revenue = bad;
        sdk.interstitial.onRevenuePaid("local-interstitial", i);
    }
    EXPECT_EQ(Impressions().size(), 1u);
    EXPECT_TRUE(hub->dataManager->GetZivUvarRevenue().empty());

    // A held-back amount carries over to the next run.
    sdk.rewarded.onRevenuePaid(
        "local-rewarded", AdInfo{"local-rewarded", "REWARDED", "LocalPlay", "", "", "", 0.00005});
    // The new manager has to read the held-back amount from storage, since nothing in memory
    // passes from one hub to the next.
    Relaunch();
    ads = hub->adsManager.get();
    Run(kDt * 2);
    EXPECT_DOUBLE_EQ(ads->tooSmallRevenues().at("REWARDEDLocalPlayUS"), 0.00005);
}

TEST_F(Ads, AShownAdPaysAnImpressionWithItsNetworkPlacementAndCountry) {
    net->options.countryCode = "FR";
    Start();
    std::vector<Quavel::GameUtils::AdData> paid;
    ads->onPaidImpression.Subscribe(
        [&](Quavel::GameUtils::AdKind k, const Quavel::GameUtils::AdData& d) {
            // The banner is enabled in this run and pays impressions of its own, so only the
            // rewarded kind is collected.
            if (k == Quavel::GameUtils::AdKind::Rewarded) paid.push_back(d);
        });
    ads->ShowRewarded([](bool) {});
    Run(kDt);
    ASSERT_EQ(paid.size(), 1u);
    EXPECT_EQ(paid[0].country_code, "FR");
    EXPECT_EQ(paid[0].ad_unit_id, "local-rewarded");
    EXPECT_FALSE(paid[0].network_name.empty());
    EXPECT_GT(paid[0].revenue, 0.f);
    EXPECT_LT(paid[0].revenue, 0.02f);  // a few tenths of a cent
    ASSERT_TRUE(ads->sdkConfiguration().has_value());
    EXPECT_EQ(ads->sdkConfiguration()->consentDialogState, 1);  // France: consent rules apply
}

TEST_F(Ads, DataPrivacyOpensThePageOrTheConsentPanelAndHandsTheAnswerOn) {
    struct Case {
        int consentDialogState;
        bool opensPage;
    };
    for (const Case c : {Case{2, true}, Case{1, false}}) {
        SCOPED_TRACE(c.consentDialogState);
        openedUrls.clear();
        net = &LocalAdNetwork::Reset();
        net->options.loadLatency = 0.f;
        net->options.consentDialogState = c.consentDialogState;
        // A returning player who answered before (a first launch asks on its own).
        platform::Prefs::Current().SetInt("GDPR_ADS1", 1);
        platform::Prefs::Current().SetInt("GDPR_ANALYTICS1", 1);
        if (ads) {
            Relaunch();
            ads = hub->adsManager.get();
            Run(kDt * 2);
        } else {
            Start();
        }
        EXPECT_EQ(ads->hasDataPrivacy(), !c.opensPage);
        ASSERT_TRUE(net->bannerShown());
        EXPECT_TRUE(ads->iBanner->node().activeSelf()) << "the backdrop follows the banner";
        hub->dataManager->SetGdprAds(false);  // the panel's answer
        ads->DisplayGDPR();
        if (c.opensPage) {
            EXPECT_EQ(openedUrls, std::vector<std::string>{"https://example.com/privacy"});
            EXPECT_TRUE(net->hasUserConsent());
        } else {
            EXPECT_TRUE(openedUrls.empty());
            // The consent panel is up: the player refuses personalised ads in step 3.
            auto& gdpr = *hub->gdprManager;
            ASSERT_TRUE(gdpr.isShown());
            gdpr.ShowStep3();
            gdpr.togAds->SetIsOn(false);
            ASSERT_TRUE(gdpr.bS3Accept->Press());
            EXPECT_FALSE(net->hasUserConsent());  // handed on when the panel closed
            EXPECT_TRUE(net->bannerShown());      // and the banner is back
        }
        hub->dataManager->SetGdprAds(true);
    }
}

TEST_F(Ads, ConsentIsHandedToTheSdkAtStart) {
    EnableAds();
    Launch();
    // The first launch only provides a data manager to store the refusal with; the second one has
    // to read it back and pass it on.
    hub->dataManager->SetGdprAds(false);
    Relaunch();
    Run(kDt * 2);
    EXPECT_FALSE(net->hasUserConsent());
    EXPECT_FALSE(net->ageRestricted());
    EXPECT_EQ(net->userId(), platform::Device::DeviceId());
}

// Mended: the Part's display-failed path only reloaded, leaving the caller waiting.
TEST_F(Ads, ALoadedAdThatFailsToDisplayStillRunsTheCallersActionOnce) {
    Start();
    ads->ShowInterstitial();
    Run(20.f);
    // Set only after both ads have loaded, so the requests are accepted and the failure comes at
    // display time.
    net->options.failDisplays = true;
    int ran = 0;
    std::vector<bool> rewarded;
    ASSERT_TRUE(ads->ShowInterstitial([&] { ++ran; }));
    ASSERT_TRUE(ads->ShowRewarded([&](bool w) { rewarded.push_back(w); }));
    Run(5.f);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(rewarded, std::vector<bool>{false});
    EXPECT_EQ(Time::timeScale(), 1.f);
    EXPECT_FALSE(ads->IsInterstitialOrRewardedVisible());
    // One warning for each of the two ads.
    EXPECT_EQ(platform::Log::CountRecent(LogLevel::Warn, "failed to display"), 2);
    // The failed ad was not seen: the interval is not restarted, the next one can show.
    net->options.failDisplays = false;
    Run(kDt * 2);
    EXPECT_TRUE(ads->IsInterstitial());
}

// Mended: the frozen time scale was restored only by the hidden event.
TEST_F(Ads, TheGameNeverStaysFrozenWhenTheAdErrsOrGoesWithoutClosing) {
    struct Case {
        const char* name;
        bool errorWhileShowing, dropHidden;
    };
    for (const Case c : {Case{"sdk error while showing", true, false},
                         Case{"hidden event never comes", false, true}}) {
        SCOPED_TRACE(c.name);
        if (!ads) Start();
        net->options.errorWhileShowing = c.errorWhileShowing;
        net->options.dropHidden = c.dropHidden;
        int ran = 0;
        ASSERT_TRUE(ads->ShowRewarded([&](bool) { ++ran; }));
        Run(kDt);
        // Proves that the ad did freeze the game; without this the check for a scale of 1 further
        // down could pass with no ad shown.
        ASSERT_EQ(Time::timeScale(), 0.f);
        Run(5.f);
        // The player does close the ad, but the network withholds the hidden event, so the manager
        // must notice by itself that the ad is gone. In the other case the SDK error alone has to
        // end it.
        if (c.dropHidden) CloseAd();
        Run(1.f);
        EXPECT_EQ(Time::timeScale(), 1.f);
        EXPECT_FALSE(ads->rewardedVisible());
        EXPECT_EQ(ran, 1);
        // Waits long enough to catch a late second call of the same callback.
        Run(10.f);
        EXPECT_EQ(ran, 1);
        // Cleared before the next frames so that the following case begins with a normally loaded
        // ad.
        net->options.errorWhileShowing = net->options.dropHidden = false;
        Run(kDt * 2);
    }
}

// Launches without EnableAds, so no unit ids are set. Callers must still get their callbacks, or
// the game would wait for an ad that cannot come.
TEST_F(Ads, WithoutAdUnitIdsTheGamePlaysOnWithNoAds) {
    Launch();
    ads = hub->adsManager.get();
    EXPECT_EQ(platform::Log::CountRecent(LogLevel::Warn, "[Ads] not init"), 1);
    // Longer than the 20 s start-up interval, so pacing is not what refuses the requests below.
    Run(25.f);
    int ran = 0;
    std::vector<bool> got;
    // Asked twice because the first request of a run is refused anyway to arm the pacing; the
    // second is the one that could have shown an ad.
    for (int i = 0; i < 2; ++i) EXPECT_FALSE(ads->ShowInterstitial([&] { ++ran; }));
    EXPECT_FALSE(ads->ShowRewarded([&](bool w) { got.push_back(w); }));
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(got, std::vector<bool>{false});
    ads->HideBanner(false);
    // The four calls since start-up add just one warning between them, so the log is not flooded.
    EXPECT_EQ(platform::Log::CountRecent(LogLevel::Warn, "[Ads] not init"), 2);
    EXPECT_EQ(net->presenter(), nullptr);  // the ad network was never started
}

// A first launch where consent rules apply: the panel asks on the first frame, the
// SDK starts with consent refused and the banner waits; the answers reach the SDK
// when the panel closes. Elsewhere nothing asks and consent stays the default.
TEST_F(Ads, AFirstLaunchWhereConsentRulesApplyAsksBeforeAnything) {
    struct Case {
        const char* country;
        bool asks;
    };
    for (const Case c : {Case{"DE", true}, Case{"CH", true}, Case{"US", false}}) {
        SCOPED_TRACE(c.country);
        platform::Prefs::Current().DeleteAll();
        net = &LocalAdNetwork::Reset();
        net->options.loadLatency = 0.f;
        net->options.fillRate = 1.f;
        net->options.countryCode = c.country;
        if (ads) {
            EnableAds();
            Relaunch();
            ads = hub->adsManager.get();
            Run(kDt * 2);
        } else {
            Start();
        }
        auto& gdpr = *hub->gdprManager;
        EXPECT_EQ(gdpr.isShown(), c.asks);
        EXPECT_EQ(net->hasUserConsent(), !c.asks) << "refused until answered";
        EXPECT_EQ(platform::sdk::Analytics::consent(), !c.asks);
        EXPECT_EQ(net->bannerShown(), !c.asks) << "the banner waits for the answer";
        if (!c.asks) continue;
        ASSERT_TRUE(gdpr.bS1Accept->Press());
        EXPECT_TRUE(net->hasUserConsent());
        EXPECT_TRUE(platform::sdk::Analytics::consent());
        EXPECT_TRUE(net->bannerShown());
        EXPECT_TRUE(hub->dataManager->HasGdprAnswers());
    }
}

TEST_F(Ads, AMalformedStoredRevenueMapReadsAsEmptyWithOneLogLine) {
    // Written before the launch because the map is read at start-up; the text is cut off and is
    // not valid JSON.
    platform::Prefs::Current().SetString("ZIVUVAR_REVENUE1", "{\"INTER\": oops");
    Start(false);
    EXPECT_TRUE(ads->tooSmallRevenues().empty());
    EXPECT_EQ(platform::Log::CountRecent(LogLevel::Error, "ZIVUVAR_REVENUE"), 1);
}

// ---- the local ad network itself ----

TEST(LocalAdNetwork, CountryComesFromTheLocaleAndDecidesTheConsentRules) {
    struct Case {
        const char* locale;
        const char* country;
    };
    for (const Case c : {Case{"fr_FR.UTF-8", "FR"}, Case{"en_US", "US"}, Case{"de-CH", "CH"},
                         Case{"C.UTF-8", ""}, Case{"POSIX", ""}, Case{"", ""}})
        EXPECT_EQ(CountryFromLocale(c.locale), c.country) << c.locale;
    EXPECT_TRUE(ConsentRulesApply("FR"));
    EXPECT_TRUE(ConsentRulesApply("GB"));
    EXPECT_FALSE(ConsentRulesApply("US"));
}

// A browser whose first language has no region ("de", as Firefox sends it) gives the
// locale "de.UTF-8": the player is taken to be where that language is mainly spoken,
// and is asked for consent there. Languages spoken mostly elsewhere ("en", "es", "pt")
// and a locale with no language ("C") still read as the United States.
TEST(LocalAdNetwork, ALocaleWithALanguageButNoCountryGivesTheLanguagesCountry) {
    struct Case {
        const char* lang;
        const char* country;
    };
    const char* saved[3] = {};
    std::string keep[3];
    const char* vars[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    for (int i = 0; i < 3; ++i)
        if ((saved[i] = std::getenv(vars[i]))) keep[i] = saved[i];
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    for (const Case c : {Case{"de.UTF-8", "DE"}, Case{"fr", "FR"}, Case{"it.UTF-8", "IT"},
                         Case{"nl", "NL"}, Case{"pl.UTF-8", "PL"}, Case{"sv", "SE"},
                         Case{"de_AT.UTF-8", "AT"}, Case{"en.UTF-8", "US"}, Case{"es", "US"},
                         Case{"pt.UTF-8", "US"}, Case{"C.UTF-8", "US"}, Case{"POSIX", "US"}}) {
        setenv("LANG", c.lang, 1);
        EXPECT_EQ(platform::sdk::DeviceCountry(), c.country) << c.lang;
    }
    for (int i = 0; i < 3; ++i) {
        if (saved[i])
            setenv(vars[i], keep[i].c_str(), 1);
        else
            unsetenv(vars[i]);
    }
}

// Consent rules apply in every country of the European Economic Area (the 27 of the
// European Union, Iceland, Liechtenstein, Norway), the United Kingdom and Switzerland;
// not in their neighbours outside it, nor elsewhere.
TEST(LocalAdNetwork, ConsentRulesApplyInEveryEeaCountryTheUkAndSwitzerland) {
    const char* const region[] = {"AT", "BE", "BG", "HR", "CY", "CZ", "DK", "EE", "FI", "FR", "DE",
                                  "GR", "HU", "IE", "IT", "LV", "LT", "LU", "MT", "NL", "PL", "PT",
                                  "RO", "SK", "SI", "ES", "SE", "IS", "LI", "NO", "GB", "CH"};
    EXPECT_EQ(std::size(region), 32u);
    for (const char* cc : region) EXPECT_TRUE(ConsentRulesApply(cc)) << cc;
    for (const char* cc : {"US", "CA", "BR", "CN", "JP", "IN", "RU", "UA", "TR", "RS", "AL", "MC",
                           "SM", "AD", "VA", "", "EU", "XX"})
        EXPECT_FALSE(ConsentRulesApply(cc)) << cc;
    // The network's own answer before it starts follows the country it reports.
    LocalAdNetwork net;
    for (const char* cc : {"CH", "US"}) {
        net.options.countryCode = cc;
        EXPECT_EQ(net.ConsentRulesMayApply(), ConsentRulesApply(cc)) << cc;
    }
    net.options.consentDialogState = 2;  // a test switch: rules off whatever the country
    net.options.countryCode = "DE";
    EXPECT_FALSE(net.ConsentRulesMayApply());
}

TEST(LocalAdNetwork, HouseAdsAreDataAndBadEntriesAreSkipped) {
    platform::Resources::SetRoot(TF_SOURCE_ASSETS);
    auto text = platform::Resources::LoadText(platform::sdk::kLocalAdCreativesPath);
    ASSERT_TRUE(text.has_value());
    auto creatives = ParseLocalAdCreatives(*text, "HouseAds.json");
    for (const char* f : {"BANNER", "INTER", "REWARDED"}) {
        int n = 0;
        for (const auto& c : creatives) n += std::count(c.formats.begin(), c.formats.end(), f);
        EXPECT_GE(n, 2) << f;
    }
    for (const auto& c : creatives) {
        EXPECT_FALSE(c.headline.empty());
        EXPECT_FALSE(c.icon.empty()) << c.id;
    }
    auto some = ParseLocalAdCreatives(
        R"({"creatives": [{"id": "a", "headline": "A", "formats": ["INTER"]}, {"id": 3}, 7]})",
        "test");
    ASSERT_EQ(some.size(), 1u);
    EXPECT_EQ(some[0].id, "a");
    EXPECT_TRUE(ParseLocalAdCreatives("[1, 2", "test").empty());
}

TEST_F(Ads, TheCloseButtonComesAfterItsDelayButNeverLaterThanFiveSeconds) {
    net->options.interstitialCloseDelay = 9.f;  // capped
    Start();
    ads->ShowInterstitial();
    Run(20.f);
    ASSERT_TRUE(ads->ShowInterstitial());
    Run(kDt);
    auto* p = net->presenter();
    ASSERT_NE(p->card(), nullptr);
    EXPECT_FALSE(p->closeButton()->node().activeInHierarchy());
    EXPECT_FALSE(p->closeButton()->Press());
    // The countdown starts from the capped 5 s, not from the 9 s in the options.
    EXPECT_EQ(p->countdownText()->text, "5");
    // After 4.5 s more the button is still hidden; the next two frames cross the 5 s mark.
    Run(5.f - kDt * 2);
    EXPECT_FALSE(p->closeButton()->node().activeInHierarchy());
    Run(kDt * 2);
    EXPECT_TRUE(p->closeButton()->node().activeInHierarchy());
    CloseAd();
    // The presenter outlives the ad, and only its card goes away.
    EXPECT_EQ(p->card(), nullptr);
}

}  // namespace
