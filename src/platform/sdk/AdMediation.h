// AdMediation: the ad mediation SDK as the game calls it — start-up with a key and a
// user id, consent flags, a banner, interstitial and rewarded ads keyed by ad unit id,
// and their events. Every event is raised on the main thread, inside a frame.
//
// The backend installed by default is the LocalAdNetwork (an ad network that runs in
// the game and draws its ads with our own widgets); a phone build installs the real
// mediation SDK's binding here with Install().
//
// Event order of one full-screen ad: Displayed, RevenuePaid, (RewardReceived,) Hidden.
// A show that cannot happen raises DisplayFailed instead of Displayed.
#pragma once

#include "platform/scene/Event.h"

#include <memory>
#include <string>

namespace platform::sdk {

enum class AdFormat { Banner, Interstitial, Rewarded };
// The format names the SDK reports ("BANNER", "INTER", "REWARDED").
const char* AdFormatName(AdFormat format);

// What the SDK says about one ad (a loaded, shown or paid one).
struct AdInfo {
    std::string adUnitIdentifier;
    std::string adFormat;  // AdFormatName
    std::string networkName;
    std::string networkPlacement;
    std::string placement;
    std::string creativeIdentifier;
    double revenue = 0.0;  // US dollars, for RevenuePaid; may be negative or NaN from a bad SDK
};

struct AdError {
    int code = 0;
    std::string message;
};

// Reported once the SDK has started.
struct SdkConfiguration {
    // 0 unknown, 1 consent rules apply to this player, 2 they do not.
    int consentDialogState = 0;
    std::string countryCode;  // two upper-case letters
};

// The events of one ad kind; the first argument is always the ad unit id.
struct AdEvents {
    Event<const std::string&, const AdInfo&> onLoaded;
    Event<const std::string&, const AdError&> onLoadFailed;
    Event<const std::string&, const AdInfo&> onDisplayed;
    Event<const std::string&, const AdError&, const AdInfo&> onDisplayFailed;
    Event<const std::string&, const AdInfo&> onHidden;
    Event<const std::string&, const AdInfo&> onClicked;
    Event<const std::string&, const AdInfo&> onRevenuePaid;
    Event<const std::string&, const AdInfo&> onRewardReceived;  // rewarded ads only
};

enum class BannerPosition { BottomCenter, TopCenter };

class AdMediation {
public:
    virtual ~AdMediation() = default;

    // The installed backend (the local network unless one was installed).
    static AdMediation& Get();
    static void Install(std::unique_ptr<AdMediation> backend);

    // The mediation platform's name, as analytics report it.
    virtual std::string PlatformName() const = 0;

    Event<const SdkConfiguration&> onSdkInitialized;
    AdEvents banner, interstitial, rewarded;

    // Start-up: key and user id first, then Initialize (answers onSdkInitialized).
    virtual void SetSdkKey(const std::string& key) = 0;
    virtual void SetUserId(const std::string& userId) = 0;
    virtual void SetVerboseLogging(bool verbose) = 0;
    virtual void Initialize() = 0;
    virtual bool IsInitialized() const = 0;
    // Whether consent rules (EEA, UK, Switzerland) are to be assumed for this player
    // now, before or without start-up: what the game must ask before it records
    // anything. After start-up the configuration's consentDialogState says it too.
    // A binding that cannot tell before start-up answers true.
    virtual bool ConsentRulesMayApply() const = 0;
    // Consent flags (may change at any time after start-up).
    virtual void SetHasUserConsent(bool consent) = 0;
    virtual void SetIsAgeRestrictedUser(bool restricted) = 0;

    virtual void CreateBanner(const std::string& unitId, BannerPosition position,
                              const std::string& placement) = 0;
    virtual void ShowBanner(const std::string& unitId) = 0;
    virtual void HideBanner(const std::string& unitId) = 0;

    virtual void LoadInterstitial(const std::string& unitId) = 0;
    virtual bool IsInterstitialReady(const std::string& unitId) const = 0;
    virtual void ShowInterstitial(const std::string& unitId) = 0;

    virtual void LoadRewardedAd(const std::string& unitId) = 0;
    virtual bool IsRewardedAdReady(const std::string& unitId) const = 0;
    virtual void ShowRewardedAd(const std::string& unitId) = 0;

    // A full-screen ad of this SDK is on screen now.
    virtual bool IsShowingFullscreenAd() const = 0;
    // The SDK's test tool (the settings panel's version line, double tap).
    virtual void ShowMediationDebugger() = 0;
};

}  // namespace platform::sdk
