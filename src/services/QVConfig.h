// QVConfig: the service layer's configuration record, the asset "QVConfigData"
// (assets/QVConfigData.json). It says which features the game has (sound effects,
// music, vibration, rate popup...), describes the A/B test and the notifications,
// and carries the credentials of the publisher's services.
//
// Credentials, tokens and ad unit ids are not in the asset: they are ServiceSettings
// (environment or <data dir>/services.json), empty by default, and never logged in
// the clear.
#pragma once

#include "platform/json/JsonFwd.h"

#include <memory>
#include <string>
#include <vector>

namespace Quavel::GameUtils {

// Optional log categories (flags).
enum QVLogCategories : int {
    None = 0,
    GUResourceLoad = 1,  // resource loader messages
    GURequests = 2,      // back-end request messages
    AdMediation = 4,     // verbose logging inside the ad mediation SDK
};

struct Notification {
    std::string key, title, message;
    int minutes = 0;
    bool repeats = false;
    bool optionAlert = true, optionSound = true, optionBadge = true;
    int numberBadge = 0;
};

class QVConfig {
public:
    static inline const std::string VERSION = "1.35.0";
    static inline const std::string RESOURCE_NAME = "QVConfigData";

    std::string gameQvId;
    bool Vibration = false;
    bool VibrationDebugLog = false;
    bool SoundEffect = false;
    bool SoundMusic = false;
    bool NotifAuthorizationAlert = true;
    bool NotifAuthorizationBadge = true;
    bool NotifAuthorizationSound = true;
    std::vector<Notification> NotificationsAuto;
    int ABVersion = 1;
    std::string ABForcedSample;
    std::vector<std::string> ABSamples;
    bool ABDebugLog = true;
    bool RateBoxShow = false;
    bool BannerDisplayOnInit = true;
    bool BannerDisplayOnInitEditor = true;
    float InterstitialInterval = 20.f;  // seconds
    int activeLogs = QVLogCategories::None;
    std::string Name;
    std::string SocialAppId, SocialClientToken;
    std::string appleId;
    bool MmpPrimary = true;
    std::string MmpPrimaryAppToken;
    bool MmpSecondary = true;
    std::string AdNetworkAndroidAppId, AdNetworkIosAppId;
    std::string IosInterstitial, IosRewarded, IosBanner;
    std::string AndroidInterstitial, AndroidRewarded, AndroidBanner;
    // Header-bidding network: app id and unit ids per operating system (unused).
    std::string HbAndroidAppId, HbAndroidInterstitial, HbAndroidRewarded, HbAndroidBanner;
    std::string HbIosAppId, HbIosInterstitial, HbIosRewarded, HbIosBanner;

    // The names of the fields above that are settings rather than asset values.
    static const std::vector<std::string>& SecretFieldNames();

    // Loads "QVConfigData" and fills the secret fields from the settings. A missing or
    // damaged asset is logged and answered with a new record's defaults.
    static std::shared_ptr<QVConfig> Create();
    // The record from JSON (asset fields only; unknown fields are ignored, mistyped
    // ones logged and left at their default).
    static QVConfig FromJson(const platform::Json& j, const std::string& source);
    // Re-reads every secret field from the settings.
    void ApplySettings();

    // The device's unique identifier.
    std::string deviceKey() const;
    // The application's package identifier.
    std::string GetAndroidId() const;
    // "[GameUtils][CONFIG]" + message, as a warning.
    static void LogWarning(const std::string& message);
    // For what is expected on a desktop build (a service left unconfigured): seen with
    // --log-level debug (or --dev), not at every start.
    static void LogDebug(const std::string& message);

    bool HasLog(QVLogCategories c) const { return (activeLogs & c) != 0; }
    // The setting text of each secret field, masked, for a start-up log line.
    std::string DescribeSecrets() const;

private:
    std::string* SecretField(const std::string& name);
};

}  // namespace Quavel::GameUtils
