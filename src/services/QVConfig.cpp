/*
 * Builds the configuration record in two passes: Create reads the asset's fields through FromJson,
 * then ApplySettings fills the credentials from ServiceSettings. One list of names drives the
 * second pass, the warning about credentials found in the asset and the masked log text, while
 * SecretField maps a name to its member. The settings pass runs even when the asset is missing or
 * is not a JSON object, so the credentials do not depend on it.
 */
#include "services/QVConfig.h"

#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/json/Json.h"
#include "platform/resources/Resources.h"
#include "platform/sdk/ServiceSettings.h"

namespace Quavel::GameUtils {

using namespace platform;

// The order matters: SecretField pairs entry i here with entry i of its pointer array, so a new
// credential goes into both lists at the same position. A swap in just one of them would put one
// service's value into another's field without any error.
const std::vector<std::string>& QVConfig::SecretFieldNames() {
    static const std::vector<std::string> names = {
        "gameQvId",
        "SocialAppId",
        "SocialClientToken",
        "MmpPrimaryAppToken",
        "AdNetworkAndroidAppId",
        "AdNetworkIosAppId",
        "IosInterstitial",
        "IosRewarded",
        "IosBanner",
        "AndroidInterstitial",
        "AndroidRewarded",
        "AndroidBanner",
        "HbAndroidAppId",
        "HbAndroidInterstitial",
        "HbAndroidRewarded",
        "HbAndroidBanner",
        "HbIosAppId",
        "HbIosInterstitial",
        "HbIosRewarded",
        "HbIosBanner",
    };
    return names;
}

// Builds the pointers on each call because they refer to this object's own members. For
// "IosBanner" the loop stops at i = 8 and returns fields[8], which is &IosBanner; an unknown name
// gives null.
std::string* QVConfig::SecretField(const std::string& n) {
    std::string* fields[] = {
        &gameQvId,
        &SocialAppId,
        &SocialClientToken,
        &MmpPrimaryAppToken,
        &AdNetworkAndroidAppId,
        &AdNetworkIosAppId,
        &IosInterstitial,
        &IosRewarded,
        &IosBanner,
        &AndroidInterstitial,
        &AndroidRewarded,
        &AndroidBanner,
        &HbAndroidAppId,
        &HbAndroidInterstitial,
        &HbAndroidRewarded,
        &HbAndroidBanner,
        &HbIosAppId,
        &HbIosInterstitial,
        &HbIosRewarded,
        &HbIosBanner,
    };
    const auto& names = SecretFieldNames();
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == n) return fields[i];
    }
    return nullptr;
}

QVConfig QVConfig::FromJson(const Json& j, const std::string& source) {
    QVConfig c;
    if (!j.is_object()) {
        Log::Error("GameUtils", "[GameUtils][CONFIG] {}: not a JSON object; using defaults",
                   source);
        return c;
    }
    JsonReader r(j, source);
    // c starts with the member defaults declared in the class, so a key that is absent or mistyped
    // leaves its default in force.
    r.Optional("Vibration", c.Vibration);
    r.Optional("VibrationDebugLog", c.VibrationDebugLog);
    r.Optional("SoundEffect", c.SoundEffect);
    r.Optional("SoundMusic", c.SoundMusic);
    r.Optional("NotifAuthorizationAlert", c.NotifAuthorizationAlert);
    r.Optional("NotifAuthorizationBadge", c.NotifAuthorizationBadge);
    r.Optional("NotifAuthorizationSound", c.NotifAuthorizationSound);
    if (r.Has("NotificationsAuto")) {
        JsonReader list = r.Child("NotificationsAuto");
        for (size_t i = 0; i < list.Size(); ++i) {
            JsonReader e = list.Element(i);
            // A fresh record per element, so an entry that omits a key gets the default and not
            // the previous entry's value.
            Notification n;
            e.Optional("key", n.key);
            e.Optional("title", n.title);
            e.Optional("message", n.message);
            e.Optional("minutes", n.minutes);
            e.Optional("repeats", n.repeats);
            e.Optional("optionAlert", n.optionAlert);
            e.Optional("optionSound", n.optionSound);
            e.Optional("optionBadge", n.optionBadge);
            e.Optional("numberBadge", n.numberBadge);
            c.NotificationsAuto.push_back(n);
        }
    }
    r.Optional("ABVersion", c.ABVersion);
    r.Optional("ABForcedSample", c.ABForcedSample);
    r.Optional("ABSamples", c.ABSamples);
    r.Optional("ABDebugLog", c.ABDebugLog);
    r.Optional("RateBoxShow", c.RateBoxShow);
    r.Optional("BannerDisplayOnInit", c.BannerDisplayOnInit);
    r.Optional("BannerDisplayOnInitEditor", c.BannerDisplayOnInitEditor);
    r.Optional("InterstitialInterval", c.InterstitialInterval);
    r.Optional("activeLogs", c.activeLogs);
    r.Optional("Name", c.Name);
    r.Optional("appleId", c.appleId);
    r.Optional("MmpPrimary", c.MmpPrimary);
    r.Optional("MmpSecondary", c.MmpSecondary);
    for (const auto& name : SecretFieldNames()) {
        // Looks at the raw JSON, since these names are not handed to the reader above. The warning
        // gives the name and not the value, which keeps a credential out of the log.
        if (j.contains(name)) {
            Log::Warn("GameUtils",
                      "[GameUtils][CONFIG] {}: '{}' is a setting, not an asset field; ignored "
                      "(set it in the environment or the data folder's services file)",
                      source, name);
        }
    }
    return c;
}

std::shared_ptr<QVConfig> QVConfig::Create() {
    auto c = std::make_shared<QVConfig>();
    if (auto j = Resources::LoadJson(RESOURCE_NAME)) {
        *c = FromJson(*j, RESOURCE_NAME);
    } else {
        Log::Error("GameUtils", "[GameUtils][CONFIG] {} not found; using defaults", RESOURCE_NAME);
    }
    c->ApplySettings();
    return c;
}

void QVConfig::ApplySettings() {
    // The pointer is dereferenced unchecked, which holds because each name comes from the same
    // list that SecretField searches.
    for (const auto& name : SecretFieldNames())
        *SecretField(name) = sdk::ServiceSettings::Get(name);
}

std::string QVConfig::deviceKey() const {
    return Device::DeviceId();
}

std::string QVConfig::GetAndroidId() const {
    return Device::PackageId();
}

void QVConfig::LogWarning(const std::string& message) {
    Log::Warn("GameUtils", "[GameUtils][CONFIG]{}", message);
}

void QVConfig::LogDebug(const std::string& message) {
    Log::Debug("GameUtils", "[GameUtils][CONFIG]{}", message);
}

std::string QVConfig::DescribeSecrets() const {
    std::string out;
    // SecretField is non-const because ApplySettings writes through it; the cast lets this const
    // method share the lookup, and it only reads.
    auto* self = const_cast<QVConfig*>(this);
    for (const auto& name : SecretFieldNames()) {
        if (!out.empty()) out += ", ";
        out += name + " " + sdk::ServiceSettings::Mask(*self->SecretField(name));
    }
    return out;
}

}  // namespace Quavel::GameUtils
