#include "services/ServicesTestEnv.h"

#include "platform/ui/Image.h"

using namespace platform;
using namespace platform::sdk;
using namespace Quavel::GameUtils;

namespace {

class Haptic : public tftest::ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        Launch();
        // The configuration switch is forced on, and the player's setting is on by default, so a
        // preset plays unless a test turns one of them off.
        hub->qvConfig->Vibration = true;
        vib = hub->vibrationManager.get();
    }
    VibrationManager* vib = nullptr;
};

TEST_F(Haptic, HelloWorldAPresetPlaysItsPattern) {
    vib->Success();
    EXPECT_EQ(Haptics::Requests(), std::vector<HapticPattern>{HapticPattern::Success});
}

TEST_F(Haptic, SmartImpactPicksTheStrengthByThreshold) {
    // The values sit on both sides of each step: 0.33 is still light and 0.34 medium, 0.66 is
    // still medium and 0.67 heavy. The ends 0 and 1 are included.
    const std::pair<float, HapticPattern> cases[] = {
        {0.f, HapticPattern::LightImpact},    {0.33f, HapticPattern::LightImpact},
        {0.34f, HapticPattern::MediumImpact}, {0.66f, HapticPattern::MediumImpact},
        {0.67f, HapticPattern::HeavyImpact},  {1.f, HapticPattern::HeavyImpact},
    };
    for (const auto& [impact, pattern] : cases) {
        Haptics::ClearRequests();
        // No frame passes between the calls, so each value gets its own key (0.33 gives
        // "0.330000") and throttling cannot drop a request.
        vib->SmartImpact(impact, 0.f, std::to_string(impact));
        EXPECT_EQ(Haptics::Requests(), std::vector<HapticPattern>{pattern}) << impact;
    }
}

TEST_F(Haptic, RequestsAreThrottledPerPresetAndKey) {
    vib->LightImpact();
    vib->LightImpact();               // same key within 0.03 s: dropped
    vib->LightImpact(0.03f, "tank");  // another key
    vib->HeavyImpact();               // another preset
    // A step of 0.05 s outlasts the 0.03 s window, so the next call with the first key goes
    // through. Of the five calls one is dropped, which leaves four.
    Frames(1, 0.05f);
    vib->LightImpact();
    EXPECT_EQ(Haptics::Requests().size(), 4u);
}

TEST_F(Haptic, HapticsNeedBothTheConfigurationAndThePlayersSetting) {
    // First the player's setting alone is off, then the configuration alone. Either one is enough
    // to silence the request.
    hub->dataManager->SetVibration(false);
    vib->Warning();
    hub->dataManager->SetVibration(true);
    hub->qvConfig->Vibration = false;
    vib->Warning();
    EXPECT_TRUE(Haptics::Requests().empty());
}

class Settings : public tftest::ServicesTest {
protected:
    // The game's settings panel, with the features switched before it first opens.
    SettingManager* Panel(bool effects, bool music, bool vibration) {
        Launch();
        // The panel is still closed after Launch, so these switches are in place by the time it
        // first opens and decides which buttons to show.
        hub->qvConfig->SoundEffect = effects;
        hub->qvConfig->SoundMusic = music;
        hub->qvConfig->Vibration = vibration;
        return hub->settingManager.get();
    }
    static vec4 Tint(const Ref<ui::Button>& b) { return b->GetComponent<ui::Image>()->color; }
    // Reads the flag from the separate flag image when the panel has one, and otherwise from the
    // language button's own image. The result is an empty name when no sprite is set, so a
    // comparison fails instead of crashing.
    static std::string Flag(SettingManager* s) {
        ui::Image* img =
            s->imgLangFlag ? s->imgLangFlag.get() : s->bLang->GetComponent<ui::Image>();
        auto sprite = img->sprite;
        return sprite ? sprite->name : "";
    }
};

TEST_F(Settings, HelloWorldThePanelOpensWithItsButtonsAndClosesAgain) {
    SettingManager* s = Panel(true, false, true);
    EXPECT_FALSE(s->node().activeSelf());
    s->Show();
    // Checked before any frame runs: Show itself has to set the flag, or the panel would appear
    // for one frame without it.
    EXPECT_EQ(Flag(s), "Sprites/I18n/EN") << "the frame the panel opens in shows the flag";
    Frames(1);
    EXPECT_TRUE(s->node().activeInHierarchy());
    EXPECT_TRUE(s->bSoundEffect->node().activeSelf());
    EXPECT_FALSE(s->bSoundMusic->node().activeSelf());  // the game has no music
    EXPECT_TRUE(s->bVibration->node().activeSelf());
    EXPECT_TRUE(s->bLang->node().activeSelf());  // six languages ship
    EXPECT_EQ(Flag(s), "Sprites/I18n/EN");
    EXPECT_TRUE(s->panelBts->activeSelf());
    EXPECT_EQ(s->bSoundEffect->node().Find("Label")->GetComponent<ui::Text>()->text, "Sound");
    EXPECT_TRUE(s->bClose->Press());
    EXPECT_FALSE(s->node().activeSelf());
    s->Show();  // opens again as it was
    Frames(1);
    EXPECT_TRUE(s->bSoundEffect->node().activeSelf());
}

// Each toggle flips the player's setting and retints its button; the feature itself
// works only while both the configuration and the setting are on.
TEST_F(Settings, TogglesFlipTheSettingAndItsTint) {
    SettingManager* s = Panel(true, true, true);
    s->Show();
    Frames(1);
    // The saved setting and the tint are checked together after each press, since either could
    // change without the other.
    auto* data = hub->dataManager.get();
    EXPECT_EQ(Tint(s->bSoundEffect), SettingManager::COLOR_ON);

    s->bSoundEffect->Press();
    EXPECT_FALSE(data->GetSoundEffect());
    EXPECT_EQ(Tint(s->bSoundEffect), SettingManager::COLOR_OFF);
    s->bSoundEffect->Press();
    EXPECT_TRUE(data->GetSoundEffect());
    EXPECT_EQ(Tint(s->bSoundEffect), SettingManager::COLOR_ON);

    // The setting is stored before the impact is requested, which is why switching off stays
    // silent and switching on is felt.
    s->bVibration->Press();  // off: the confirmation impact is not felt
    EXPECT_FALSE(data->GetVibration());
    EXPECT_EQ(Tint(s->bVibration), SettingManager::COLOR_OFF);
    EXPECT_TRUE(Haptics::Requests().empty());
    // Moves past the 0.03 s throttle window, so the impact of the second press cannot be dropped
    // as a repeat.
    Frames(1, 0.05f);
    s->bVibration->Press();  // on again: felt
    EXPECT_EQ(Haptics::Requests(), std::vector<HapticPattern>{HapticPattern::LightImpact});

    // Music: turning it off in the panel pauses the playing music at once.
    auto* rc = hub->soundManager->node()
                   .Find("SoundResourcesManager")
                   ->GetComponent<SoundResourcesManager>();
    // The clip is placed in the resource manager's table under the name that PlayMusic looks up,
    // so no music asset is needed.
    rc->musics["Theme"] = TestClip("Theme");
    hub->soundManager->PlayMusic("Theme");
    s->bSoundMusic->Press();
    EXPECT_FALSE(hub->soundManager->musicSource()->isPlaying());
    EXPECT_EQ(Tint(s->bSoundMusic), SettingManager::COLOR_OFF);
    s->bSoundMusic->Press();
    // Switching music back on resumes it without another PlayMusic call.
    EXPECT_TRUE(hub->soundManager->musicSource()->isPlaying());
}

TEST_F(Settings, TheConfigurationSwitchHidesTheButtonAndSilencesTheFeature) {
    SettingManager* s = Panel(false, false, false);
    // Has to happen before Show: with one language there is nothing to cycle through, so the
    // language button is hidden too and the whole group closes.
    hub->i18nManager->i18NResourcesManager->codes.resize(1);  // a single language
    s->Show();
    Frames(1);
    EXPECT_FALSE(s->bSoundEffect->node().activeSelf());
    EXPECT_FALSE(s->bLang->node().activeSelf());
    EXPECT_FALSE(s->panelBts->activeSelf());  // nothing left to show in the group
    // The player's setting is still on, so the silence checked below comes from the configuration
    // alone.
    EXPECT_TRUE(hub->dataManager->GetSoundEffect());
    hub->soundManager->PlayEffect("Click");
    // A missing element shows that PlayEffect stopped before creating anything for "Click".
    EXPECT_EQ(hub->soundManager->GetEffectElement("Click"), nullptr);
}

// Whatever rows the player's configuration shows, the panel ends a short way under the
// last of them (the privacy button and the version line below it): no empty band where
// hidden rows would be.
TEST_F(Settings, ThePanelFitsTheRowsItShows) {
    struct Case {
        bool effects, music, vibration;
        int rows;  // language included
    };
    // The row count is the number of enabled features plus the language row: effects and vibration
    // without music give 3.
    for (const Case c : {Case{true, true, true, 4}, Case{true, false, true, 3},
                         Case{false, false, true, 2}, Case{false, false, false, 1}}) {
        SCOPED_TRACE(c.rows);
        SettingManager* s = Panel(c.effects, c.music, c.vibration);
        s->Show();
        Frames(1);
        // Starts far above any real position so that the first visible row replaces it.
        float lowest = 1e9f, rowHeight = 0.f;
        int shown = 0;
        for (auto& row : s->panelBts->children()) {
            if (!row->activeSelf()) continue;
            ++shown;
            // Corner 0 gives the bottom edge and corner 2 the top edge, with y growing upwards.
            // Their difference is the row height, which keeps the limit below independent of the
            // screen scale.
            auto corners = row->GetComponent<ui::RectTransform>()->GetWorldCorners();
            lowest = std::min(lowest, corners[0].y);
            rowHeight = corners[2].y - corners[0].y;
        }
        ASSERT_EQ(shown, c.rows);
        const float privacyTop =
            s->bDataPrivacy->GetComponent<ui::RectTransform>()->GetWorldCorners()[2].y;
        EXPECT_GT(lowest, privacyTop) << "the rows stay clear of the privacy button";
        // Measures from the bottom of the last visible row to the top of the privacy button. If
        // hidden rows kept their space, the gap would grow with each feature switched off and
        // exceed two and a half rows.
        EXPECT_LT(lowest - privacyTop, 2.5f * rowHeight) << "an empty band under the rows";
        // Runs the fixture's own cycle so that the next case gets a fresh scene and hub. The
        // closing SetUp is matched by the TearDown that the test framework runs at the end; s is
        // invalid from here.
        TearDown();
        SetUp();
    }
}

TEST_F(Settings, TheLanguageButtonCyclesAndShowsTheNewFlag) {
    SettingManager* s = Panel(true, false, false);
    s->Show();
    Frames(1);
    // English is followed by Spanish in the table order. The flag and the labels must change
    // within the press, as no frame runs before the checks.
    s->bLang->Press();
    EXPECT_EQ(hub->i18nManager->GetLanguage(), "ES");  // tables: DE EN ES FR RU ZH
    EXPECT_EQ(Flag(s), "Sprites/I18n/ES");
    EXPECT_EQ(s->bSoundEffect->node().Find("Label")->GetComponent<ui::Text>()->text, "Sonido");
}

TEST_F(Settings, TheVersionLineCarriesTheAppAndLayerVersionsAndTheSample) {
    SettingManager* s = Panel(true, false, false);
    Prefs::Current().SetString("QV_PLAYER_SAMPLE", "");
    s->Show();
    EXPECT_EQ(s->tVersion->text, "v" + Device::AppVersion() + "  sdk1.35.0");

    Relaunch();
    Prefs::Current().SetString("QV_PLAYER_SAMPLE", "1-control");
    // Relaunch destroyed the panel that s points to, so the new one is taken from the hub.
    hub->settingManager->Show();
    EXPECT_EQ(hub->settingManager->tVersion->text,
              "v" + Device::AppVersion() + "  sdk1.35.0 (1-control)");
}

TEST_F(Settings, ADoubleTapOnTheVersionLineAsksForTheTestTool) {
    SettingManager* s = Panel(true, false, false);
    s->Show();
    Frames(30);
    s->bVersion->Press();
    // The gap of 0.5 s is too long for a double tap, but this press becomes the first tap of the
    // next pair. The third press comes 0.1 s after it and completes the pair.
    Frames(1, 0.5f);
    s->bVersion->Press();  // 0.5 s later: a single tap
    EXPECT_EQ(s->testToolOpened(), 0);
    Frames(1, 0.1f);
    s->bVersion->Press();
    EXPECT_EQ(s->testToolOpened(), 1);
}

TEST_F(Settings, TheDataPrivacyButtonOpensThePrivacyPageWhenConsentRulesDoNotApply) {
    // Set before Panel launches the hub, so the address is known from the start of the run.
    ServiceSettings::Set("DataPrivacyUrl", "https://example.com/privacy");
    SettingManager* s = Panel(true, false, false);
    s->Show();
    Frames(1);
    s->bDataPrivacy->Press();
    EXPECT_EQ(openedUrls, std::vector<std::string>{"https://example.com/privacy"});
}

// With no address set (the shipped game) the button opens the game's own privacy
// page in the player's language, never nothing.
TEST_F(Settings, WithNoAddressSetTheDataPrivacyButtonOpensTheGamesOwnPage) {
    struct Case {
        const char* language;
        const char* page;
    };
    for (const Case c : {Case{"EN", "EN.html"}, Case{"RU", "RU.html"}, Case{"ZH", "ZH.html"},
                         Case{"IT", "EN.html"}}) {  // no Italian page: the English one
        SCOPED_TRACE(c.language);
        openedUrls.clear();
        // On the first pass no hub exists and the fixture's empty scene is used. Later passes
        // replace the scene but, unlike Relaunch, leave the preferences open, so each case sets
        // its language explicitly.
        if (hub) {  // each case on a fresh scene: one hub per scene
            scene->Quit();
            scene = std::make_unique<Scene>();
        }
        SettingManager* s = Panel(true, false, false);
        hub->i18nManager->SetLanguage(c.language);
        s->Show();
        Frames(1);
        s->bDataPrivacy->Press();
        ASSERT_EQ(openedUrls.size(), 1u);
        const std::string& url = openedUrls.front();
        EXPECT_EQ(url.rfind("file://", 0), 0u) << url;
        EXPECT_NE(url.find("/Privacy/Policy/" + std::string(c.page)), std::string::npos) << url;
        EXPECT_TRUE(Device::IsOpenableUrl(url));
    }
}

class SmallServices : public tftest::ServicesTest {};

TEST_F(SmallServices, TheConnectivityPanelShowsExactlyWhileOffline) {
    Launch();
    auto* nim = hub->noInternetManager.get();
    ASSERT_TRUE(nim->canvas);
    EXPECT_FALSE(nim->canvas->activeSelf());
    Device::OverrideNetworkReachable(false);
    // The override alone moves nothing here; the panel follows when CheckInternet reads the
    // network state.
    nim->CheckInternet();
    EXPECT_TRUE(nim->canvas->activeSelf());
    Device::OverrideNetworkReachable(true);
    nim->CheckInternet();
    EXPECT_FALSE(nim->canvas->activeSelf());
}

TEST_F(SmallServices, TheSocialSdkStartsOnlyWithAnAppIdAndPausesTheGameWhenHidden) {
    Launch();
    EXPECT_FALSE(Social::activated());
    ServiceSettings::Set("SocialAppId", "1234567890");
    // The app id is picked up while the hub starts, so setting it takes effect on the next run.
    Relaunch();
    EXPECT_TRUE(Social::activated());
    // The event carries whether the game is shown: false freezes the time scale at 0, and true
    // brings it back to 1.
    Social::onHideUnity().Raise(false);
    EXPECT_EQ(Time::timeScale(), 0.f);
    Social::onHideUnity().Raise(true);
    EXPECT_EQ(Time::timeScale(), 1.f);
    // The app id must not appear in any recent log line, including those written while the SDK
    // started.
    for (const auto& line : Log::Recent()) EXPECT_EQ(line.find("1234567890"), std::string::npos);
}

TEST_F(SmallServices, NoAdsMeansEveryRequestContinuesAtOnce) {
    Launch();
    auto* ads = hub->adsManager.get();
    int continued = 0;
    // Starts as true so that the false read below proves the callback ran and reported an
    // unwatched ad.
    bool watched = true;
    // The return value says that no ad was shown, yet the callback still runs before the call
    // returns. A game waiting on it would otherwise stay stuck.
    EXPECT_FALSE(ads->ShowInterstitial([&] { ++continued; }));
    EXPECT_FALSE(ads->ShowInterstitial([&] { ++continued; }));
    EXPECT_FALSE(ads->ShowRewarded([&](bool w) { watched = w; }));
    EXPECT_EQ(continued, 2);
    EXPECT_FALSE(watched);
    EXPECT_FALSE(ads->IsInterstitialOrRewardedVisible());
}

TEST_F(SmallServices, ConfiguredNotificationsAreScheduledOnTheFirstFrame) {
    Launch();
    Notification n;
    n.key = "comeback";
    n.minutes = 1440;
    // Set after Launch but before any frame: the list is read on the first frame, so a change made
    // later than that would miss it.
    hub->qvConfig->NotificationsAuto = {n};
    Frames(1);
    ASSERT_EQ(Notifications::Scheduled().size(), 1u);
    EXPECT_EQ(Notifications::Scheduled()[0].key, "comeback");
    EXPECT_EQ(hub->pushNotificationManager->GetStatus(), "");
}

TEST_F(SmallServices, SecretsAreNeverReadFromTheConfigurationAsset) {
    Log::SetQuiet(true);
    // The record mixes a secret with an ordinary field. The secret is skipped with a warning, and
    // the ordinary field still loads.
    QVConfig c =
        QVConfig::FromJson(Json::parse(R"({"MmpPrimaryAppToken":"leak","ABVersion":3})"), "test");
    Log::SetQuiet(false);
    EXPECT_EQ(c.MmpPrimaryAppToken, "");
    EXPECT_EQ(c.ABVersion, 3);
    // The warning is counted although the log was quiet when it was raised, so quiet mode does not
    // keep lines out of the recent list.
    EXPECT_EQ(Log::CountRecent(LogLevel::Warn, "'MmpPrimaryAppToken' is a setting"), 1);
    ServiceSettings::Set("MmpPrimaryAppToken", "from-settings");
    // Copies the values from the service settings into the record; this is the way in for the
    // token. Its description must then still not contain the value.
    c.ApplySettings();
    EXPECT_EQ(c.MmpPrimaryAppToken, "from-settings");
    EXPECT_EQ(c.DescribeSecrets().find("from-settings"), std::string::npos);
}

}  // namespace

namespace {

class RatePopupPanel : public tftest::ServicesTest {};

TEST_F(RatePopupPanel, ThePanelShowsWhileThePopupIsOpenAndRatingOpensTheStorePage) {
    Launch();
    auto* rate = hub->rateManager.get();
    ASSERT_TRUE(rate->panel);
    EXPECT_FALSE(rate->panel->activeSelf());
    // Turned on after the launch; the rate manager consults it when a game finishes, so no
    // relaunch is needed.
    hub->qvConfig->RateBoxShow = true;
    // The lost game comes first, while the popup is enabled, so its silence is due to the result
    // and not to the configuration.
    rate->OnGameFinished(false);  // a lost game asks nothing
    EXPECT_FALSE(rate->IsShow());
    rate->OnGameFinished(true);
    EXPECT_TRUE(rate->IsShow());
    EXPECT_TRUE(rate->panel->activeSelf());
    rate->panel->Find("Panel/bRate")->GetComponent<ui::Button>()->Press();
    EXPECT_FALSE(rate->IsShow());
    EXPECT_FALSE(rate->panel->activeSelf());
    // One press both closes the popup and opens a single address, and the ASSERT protects the
    // indexed read below it. The address is checked just for the package id, so the rest of its
    // form may change.
    ASSERT_EQ(openedUrls.size(), 1u);
    EXPECT_NE(openedUrls[0].find(Device::PackageId()), std::string::npos);
}

}  // namespace
