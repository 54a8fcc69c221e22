/*
 * Keeps the persistent counters and reports the milestones they hit. Each Increment method raises
 * the stored value with PlusOne, saves it and hands the new value to CheckMmpEvent, which sends
 * events when it equals an entry of the milestone list.
 */
#include "services/QVDataManager.h"

#include "platform/device/UtcClock.h"
#include "platform/json/Json.h"
#include "platform/sdk/AdMediation.h"
#include "platform/sdk/EventLog.h"
#include "services/MmpManager.h"
#include "services/QVManager.h"

#include <limits>

namespace Quavel::GameUtils {

using namespace platform;

void QVDataManager::Awake() {
    ADataManager::Awake();
    // Written only while the key is absent, so later launches keep the first time stamp and
    // GetDiffTimestamp goes on counting from it.
    if (!HasKey(TIMESTAMP)) SetInt(TIMESTAMP, GetTimestamp());
}

bool QVDataManager::ConsentRulesApply() {
    return sdk::AdMediation::Get().ConsentRulesMayApply();
}

int QVDataManager::PlusOne(int n) {
    return n < std::numeric_limits<int>::max() ? n + 1 : n;
}

int32_t QVDataManager::GetTimestamp() {
    return static_cast<int32_t>(UtcClock::UnixSeconds(UtcClock::Now()));
}

int QVDataManager::GetDiffTimestamp() const {
    return GetTimestamp() - GetInt(TIMESTAMP, 0);
}

void QVDataManager::CheckMmpEvent(int value, const std::vector<int>& milestones,
                                  const std::string& endString) {
    for (int m : milestones) {
        // Only an exact match counts: with milestones 10, 15 and 20, a count of 10 sends
        // "10_interstitials_watched" through the hub and "qv_10_interstitials_watched" to
        // analytics, while 11 sends nothing. The analytics event goes out even without a hub.
        if (m != value) continue;
        const std::string name = std::to_string(value) + endString;
        if (auto* hub = qvManager(); hub && hub->mmpManager) hub->mmpManager->SendEvent(name);
        sdk::Analytics::LogEvent("qv_" + name);
        return;
    }
}

std::map<std::string, double> QVDataManager::GetZivUvarRevenue() const {
    return GetObject<std::map<std::string, double>>(ZIVUVAR_REVENUE, "{}");
}

void QVDataManager::SetZivUvarRevenue(const std::map<std::string, double>& revenues) {
    SetObject(ZIVUVAR_REVENUE, revenues);
}

void QVDataManager::IncrementInterstitialsNb() {
    const int n = PlusOne(GetInterstitialsNb());
    SetInt(INTERSTITIALS_NB, n);
    CheckMmpEvent(n, interstitialsWatchedMilestones, "_interstitials_watched");
}

void QVDataManager::IncrementRewardedsNb() {
    const int n = PlusOne(GetRewardedsNb());
    SetInt(REWARDEDS_NB, n);
    CheckMmpEvent(n, rewardedsWatchedMilestones, "_rewardeds_watched");
}

void QVDataManager::IncrementLevelPlayed(bool win) {
    const int played = PlusOne(GetLevelPlayed());
    SetInt(LEVEL_PLAYED, played);
    CheckMmpEvent(played, levelPlayedMilestones, "_level_played");
    // Won levels have their own counter and milestones, so one win can report both a played and a
    // reached milestone.
    if (win) {
        const int won = PlusOne(GetLevelWon());
        SetInt(LEVEL_WON, won);
        CheckMmpEvent(won, _levelsReachedMilestones, "_level_reached");
    }
    sdk::Analytics::LogEvent("qv_level_finished");
}

}  // namespace Quavel::GameUtils
