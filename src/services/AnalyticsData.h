// The usage record posted once per app session (AnalyticsManager): AppData holds the
// device and game facts and the current SessionData, which holds the session's
// counters, its games (GameData), its paid ad impressions (AdData) and the secondary
// attribution provider's install data (AttributionData).
//
// Every record is written with every field, in the order declared here, under the
// field's name; a text that was never set is null, lists are arrays and the event
// counters an object.
#pragma once

#include "platform/json/JsonFwd.h"
#include "services/AdData.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Quavel::GameUtils {

struct GameData {
    int level = 0;
    float score = 0.f;
    std::optional<std::string> status;  // "WIN", "LOSE"; none while open or abandoned
    int playtime = 0;                   // milliseconds of game time
};

struct AttributionData {
    bool is_init = false;
    std::optional<std::string> advertising_id, ad_network, campaign_id, campaign_name, site_id,
        referrer, deferred_deeplink_url;
    bool is_clicked = false;  // the provider's link-clicked flag
    bool is_first_session = false;

    // From the provider's deferred deep link data: each text from the entry of the
    // same name, the two flags true when their entry is the text "true".
    static AttributionData FromDeepLink(bool isInit,
                                        const std::map<std::string, std::string>& data);
};

struct SessionData {
    std::string key;  // version-4 UUID, new for each session
    bool is_first = false;
    bool is_consent_flow_shown = false;
    int consent_flow_status = 0;
    int nb_start = 0, nb_win = 0, nb_lose = 0;
    int playtime = 0;                                  // milliseconds of game time
    int time_load = 0, time_no_ads = 0, time_ads = 0;  // seconds
    int fps = 0, fps_no_ads = 0, fps_ads = 0;
    std::string app_tracking_status;
    std::string push_notif_status;
    AttributionData attribution;
    std::string bundleID;
    std::string mmp;
    std::string mediation;
    std::string installerName;
    std::map<std::string, int> events;
    std::vector<GameData> games;
    std::vector<AdData> ads_interstitial, ads_rewarded, ads_banner;
};

struct AppData {
    std::string device_key;
    int device_platform = 2;  // Android, as the back end counts platforms
    std::string device_advertising_id;
    std::string device_model;
    std::string device_os_version;
    int device_memory_size = 0;  // megabytes
    int device_processor_count = 0;
    int device_processor_frequency = 0;  // MHz
    std::string device_processor_type;
    std::string game_key;
    std::string game_version;
    std::string game_ab_testing;
    std::string sdk_version;
    std::optional<SessionData> session;  // none between sessions
};

// The records as JSON objects, fields in declared order.
platform::OrderedJson ToJson(const GameData& g);
platform::OrderedJson ToJson(const AdData& a);
platform::OrderedJson ToJson(const AttributionData& a);
platform::OrderedJson ToJson(const SessionData& s);
platform::OrderedJson ToJson(const AppData& a);

}  // namespace Quavel::GameUtils
