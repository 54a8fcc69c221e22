// Fixture for the service layer: the hub built as the game builds it, a simulated
// UTC clock, and relaunches (a new scene on the same data folder) for the
// behaviour across runs and days.
#pragma once

#include "TestEnv.h"

#include "content/Services.h"
#include "platform/audio/AudioClip.h"
#include "platform/device/Device.h"
#include "platform/device/UtcClock.h"
#include "platform/resources/Resources.h"
#include "platform/sdk/Attribution.h"
#include "platform/sdk/EventLog.h"
#include "platform/sdk/Haptics.h"
#include "platform/sdk/LocalAdNetwork.h"
#include "platform/sdk/ServiceSettings.h"
#include "platform/sdk/Social.h"
#include "services/QVServices.h"

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tftest {

class ServicesTest : public SceneTest {
protected:
    using QVManager = Quavel::GameUtils::QVManager;

    void SetUp() override {
        SceneTest::SetUp();
        UseAssets(TF_SOURCE_ASSETS);
        ResetSdks();
        platform::Device::OverrideLanguage(platform::SystemLanguage::English);
        platform::Device::OverrideNetworkReachable(true);
        platform::Device::OverrideUrlOpener(
            [this](const std::string& url) { openedUrls.push_back(url); });
    }
    void TearDown() override {
        if (scene) scene->Quit();
        SceneTest::TearDown();
        ResetSdks();
        platform::Device::OverrideLanguage(std::nullopt);
        platform::Device::OverrideNetworkReachable(std::nullopt);
        platform::Device::OverrideUrlOpener(nullptr);
        UseAssets(TF_SOURCE_ASSETS);
    }
    // Points the resource folder elsewhere (cached assets of the old one are dropped).
    static void UseAssets(const std::string& root) {
        if (platform::Resources::Root() == root) return;
        platform::Resources::SetRoot(root);
        platform::AssetCache::Get().Clear();
    }
    static void ResetSdks() {
        platform::sdk::EventLog::Clear();
        platform::sdk::Analytics::SetConsent(true);
        platform::sdk::AttributionPrimary::Reset();
        platform::sdk::AttributionSecondary::Reset();
        platform::sdk::Social::Reset();
        platform::sdk::Notifications::Reset();
        platform::sdk::RatePopup::Reset();
        platform::sdk::Haptics::ClearRequests();
        platform::sdk::LocalAdNetwork::Reset();
        platform::sdk::ServiceSettings::ClearSetValues();
        platform::sdk::ServiceSettings::Reload();
    }
    // Lets the attribution providers start (an ad unit id) and the secondary one
    // record events (its API key).
    static void EnableAttribution() {
        platform::sdk::ServiceSettings::Set("AndroidInterstitial", "test-interstitial-unit");
        platform::sdk::ServiceSettings::Set("MmpSecondaryApiKey",
                                            "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
    }

    // Builds the hub; `tune` may change the configuration record before it wakes.
    QVManager* Launch() {
        platform::Node* n = content::BuildServices(*scene);
        hub = n->GetComponent<QVManager>();
        return hub;
    }
    // Quits this run and starts the next one on the same data folder.
    QVManager* Relaunch() {
        scene->Quit();
        scene.reset();
        platform::Prefs::Close();
        EXPECT_TRUE(platform::Prefs::Open(dir.path()).ok());
        scene = std::make_unique<platform::Scene>();
        return Launch();
    }
    // A one-second mono clip (a quiet square wave) standing in for an asset.
    static std::shared_ptr<platform::AudioClip> TestClip(const std::string& name) {
        std::vector<int16_t> samples(8000);
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = (i / 20) % 2 ? 800 : -800;
        return platform::AudioClip::FromPcm16(name, 8000, 1, std::move(samples));
    }
    std::vector<std::string> Attribution() const {
        return platform::sdk::EventLog::Names(platform::sdk::AttributionSecondary::kSdk);
    }
    std::vector<std::string> Analytics() const {
        return platform::sdk::EventLog::Names(platform::sdk::Analytics::kSdk);
    }

    platform::UtcClock::Override clock{platform::UtcClock::FromDate(2024, 3, 10)};
    QVManager* hub = nullptr;
    std::vector<std::string> openedUrls;
};

}  // namespace tftest
