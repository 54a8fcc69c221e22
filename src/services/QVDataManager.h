// QVDataManager: the service layer's persistent store: the player's settings
// (effects, music, vibration, language), consent answers, the advertising id, ad and
// level counters, the first-run time stamp and the pending small ad revenues. Same
// key scheme as the game's store (prefix "", version 1: VIBRATION -> "VIBRATION1").
//
// Counters that reach a milestone send an attribution event (through the hub's
// MmpManager) and the analytics event "qv_" + the same name.
#pragma once

#include "foundation/ADataManager.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Quavel::GameUtils {

class QVDataManager : public ADataManager {
public:
    // These texts are part of the stored keys, so renaming one leaves the value saved under the
    // old name unread.
    static inline const std::string ADVERTISING_ID = "ADVERTISING_ID";
    static inline const std::string IOS_CONSENT_SHOWN = "IOS_CONSENT_SHOWN";
    static inline const std::string VIBRATION = "VIBRATION";
    static inline const std::string SOUNDEFFECT = "SOUNDEFFECT";
    static inline const std::string SOUNDMUSIC = "SOUNDMUSIC";
    static inline const std::string ZIVUVAR_REVENUE = "ZIVUVAR_REVENUE";
    static inline const std::string LANGUAGE = "LANGUAGE";
    static inline const std::string GDPR_ADS = "GDPR_ADS";
    static inline const std::string GDPR_ANALYTICS = "GDPR_ANALYTICS";
    static inline const std::string INTERSTITIALS_NB = "INTERSTITIALS_NB";
    static inline const std::string REWARDEDS_NB = "REWARDEDS_NB";
    static inline const std::string TIMESTAMP = "TIMESTAMP";
    static inline const std::string LEVEL_PLAYED = "LEVEL_PLAYED";
    static inline const std::string LEVEL_WON = "LEVEL_WON";
    // The switches are stored as integers, 1 for on; these values apply until the player changes
    // one.
    static constexpr int DEFAULT_VIBRATION = 1;
    static constexpr int DEFAULT_SOUNDEFFECT = 1;
    static constexpr int DEFAULT_SOUNDMUSIC = 1;
    static inline const std::string DEFAULT_LANGUAGE = "EN";

    // A total has to equal an entry to count: interstitial 15 sends an event, 16 sends none. The
    // order of entries doesn't matter, and a duplicate sends nothing extra.
    std::vector<int> interstitialsWatchedMilestones = {10, 15, 20};
    std::vector<int> rewardedsWatchedMilestones = {2, 5, 7};
    std::vector<int> levelPlayedMilestones = {1, 5, 10, 20, 50};

    // The version is part of the stored key, so raising it to 2 would look for VIBRATION2 and
    // leave the saved VIBRATION1 unread.
    QVDataManager() : ADataManager("", 1) {}

    void Awake() override;

    // Seconds since 1970-01-01 UTC (32-bit, truncated).
    static int32_t GetTimestamp();
    // Seconds since the first run.
    int GetDiffTimestamp() const;
    void CheckMmpEvent(int value, const std::vector<int>& milestones, const std::string& endString);

    std::string GetAdvertisingId() const { return GetString(ADVERTISING_ID, ""); }
    void SetAdvertisingId(const std::string& id) { SetString(ADVERTISING_ID, id); }
    bool GetIosConsentFlowShown() const { return GetBool(IOS_CONSENT_SHOWN, false); }
    // Takes no argument: once shown, the flow can't be marked unshown through this method.
    void SetIosConsentFlowShown() { SetBool(IOS_CONSENT_SHOWN, true); }

    // Only 1 reads as on; any other stored number counts as off.
    bool GetVibration() const { return GetInt(VIBRATION, DEFAULT_VIBRATION) == 1; }
    bool GetSoundEffect() const { return GetInt(SOUNDEFFECT, DEFAULT_SOUNDEFFECT) == 1; }
    bool GetSoundMusic() const { return GetInt(SOUNDMUSIC, DEFAULT_SOUNDMUSIC) == 1; }
    void SetVibration(bool enable) { SetInt(VIBRATION, enable ? 1 : 0); }
    void SetSoundEffect(bool enable) { SetInt(SOUNDEFFECT, enable ? 1 : 0); }
    void SetSoundMusic(bool enable) { SetInt(SOUNDMUSIC, enable ? 1 : 0); }
    // Goes through the getter, so with nothing stored it starts from the default of 1 and the
    // first toggle stores 0.
    void ToggleVibration() { SetInt(VIBRATION, GetVibration() ? 0 : 1); }
    void ToggleSoundEffect() { SetInt(SOUNDEFFECT, GetSoundEffect() ? 0 : 1); }
    void ToggleSoundMusic() { SetInt(SOUNDMUSIC, GetSoundMusic() ? 0 : 1); }

    std::map<std::string, double> GetZivUvarRevenue() const;
    void SetZivUvarRevenue(const std::map<std::string, double>& revenues);

    std::string GetLanguage() const { return GetString(LANGUAGE, DEFAULT_LANGUAGE); }
    void SetLanguage(const std::string& lang) { SetString(LANGUAGE, lang); }
    // Tells a chosen "EN" from no choice at all, which GetLanguage can't, as it returns "EN" for
    // both.
    bool HasLanguage() const { return HasKey(LANGUAGE); }

    // Consent answers. Where consent rules apply to the player (the EEA, the UK and
    // Switzerland, as the ad mediation SDK tells) an answer not given yet reads as
    // refused; elsewhere both default to true.
    bool GetGdprAds() const { return GetBool(GDPR_ADS, !ConsentRulesApply()); }
    void SetGdprAds(bool consent) { SetBool(GDPR_ADS, consent); }
    bool GetGdprAnalytics() const { return GetBool(GDPR_ANALYTICS, !ConsentRulesApply()); }
    void SetGdprAnalytics(bool analytics) { SetBool(GDPR_ANALYTICS, analytics); }
    // The player has answered the consent panel (it stores both answers at once).
    bool HasGdprAnswers() const { return HasKey(GDPR_ANALYTICS) && HasKey(GDPR_ADS); }
    // Consent rules apply to this player now (the ad mediation SDK's word).
    static bool ConsentRulesApply();
    // Consent rules apply and the player has not answered: the panel must ask before
    // anything is recorded.
    bool ConsentPending() const { return ConsentRulesApply() && !HasGdprAnswers(); }

    // One more of a stored count; a count at the top of the int range (an edited save)
    // stays there rather than overflowing.
    static int PlusOne(int n);

    int GetInterstitialsNb() const { return GetInt(INTERSTITIALS_NB, 0); }
    void IncrementInterstitialsNb();
    int GetRewardedsNb() const { return GetInt(REWARDEDS_NB, 0); }
    void IncrementRewardedsNb();
    int GetLevelPlayed() const { return GetInt(LEVEL_PLAYED, 0); }
    int GetLevelWon() const { return GetInt(LEVEL_WON, 0); }
    void IncrementLevelPlayed(bool win);

    const std::vector<int>& levelsReachedMilestones() const { return _levelsReachedMilestones; }

private:
    // Compared with levels won, not played, so a lost game doesn't move towards these.
    std::vector<int> _levelsReachedMilestones = {3, 5, 7, 10, 15, 20, 25, 30, 40, 50};
};

}  // namespace Quavel::GameUtils
