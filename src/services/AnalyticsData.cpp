/*
 * Turns the usage record's structs into ordered JSON and builds the install data from a deep
 * link's name-value map. The order of the statements in a ToJson is the order of the keys in the
 * text, so moving a line changes the bytes that AnalyticsManager signs and posts. The conversions
 * nest: the one for AppData calls the one for the session, which in turn converts its attribution
 * data, games and ad lists. The functions share no state and check no values.
 */
#include "services/AnalyticsData.h"

#include "platform/json/Json.h"

namespace Quavel::GameUtils {

using platform::OrderedJson;

namespace {

// A text that was set but is empty stays "", so a reader can tell it from one that was not set.
OrderedJson Text(const std::optional<std::string>& s) {
    return s ? OrderedJson(*s) : OrderedJson(nullptr);
}

// Begins with an explicit array so that an empty vector is written as [] and not as null. A new
// item type needs its own ToJson overload.
template <class T>
OrderedJson List(const std::vector<T>& items) {
    OrderedJson a = OrderedJson::array();
    for (const T& i : items) a.push_back(ToJson(i));
    return a;
}

}  // namespace

AttributionData AttributionData::FromDeepLink(bool isInit,
                                              const std::map<std::string, std::string>& data) {
    AttributionData a;
    // Comes from the caller, not from the map. With an empty map this is the one field that can be
    // true: the texts stay unset and both flags are false.
    a.is_init = isInit;
    // An entry that is present with an empty value gives an empty string, not nullopt.
    auto text = [&data](const char* name) -> std::optional<std::string> {
        auto it = data.find(name);
        if (it == data.end()) return std::nullopt;
        return it->second;
    };
    // The match is exact and case-sensitive: "True", "1" and a missing entry all give false.
    auto flag = [&data](const char* name) {
        auto it = data.find(name);
        return it != data.end() && it->second == "true";
    };
    a.advertising_id = text("advertising_id");
    a.ad_network = text("ad_network");
    a.campaign_id = text("campaign_id");
    a.campaign_name = text("campaign_name");
    a.site_id = text("site_id");
    a.referrer = text("referrer");
    a.deferred_deeplink_url = text("deferred_deeplink_url");
    a.is_clicked = flag("is_clicked");
    a.is_first_session = flag("is_first_session");
    return a;
}

OrderedJson ToJson(const GameData& g) {
    OrderedJson j = OrderedJson::object();
    j["level"] = g.level;
    j["score"] = g.score;
    j["status"] = Text(g.status);
    j["playtime"] = g.playtime;
    return j;
}

OrderedJson ToJson(const AdData& a) {
    OrderedJson j = OrderedJson::object();
    j["revenue"] = a.revenue;
    j["country_code"] = a.country_code;
    j["network_name"] = a.network_name;
    j["ad_unit_id"] = a.ad_unit_id;
    j["network_placement"] = a.network_placement;
    j["placement"] = a.placement;
    j["creative_id"] = a.creative_id;
    return j;
}

OrderedJson ToJson(const AttributionData& a) {
    OrderedJson j = OrderedJson::object();
    j["is_init"] = a.is_init;
    j["advertising_id"] = Text(a.advertising_id);
    j["ad_network"] = Text(a.ad_network);
    j["campaign_id"] = Text(a.campaign_id);
    j["campaign_name"] = Text(a.campaign_name);
    j["site_id"] = Text(a.site_id);
    j["referrer"] = Text(a.referrer);
    j["deferred_deeplink_url"] = Text(a.deferred_deeplink_url);
    j["is_clicked"] = a.is_clicked;
    j["is_first_session"] = a.is_first_session;
    return j;
}

OrderedJson ToJson(const SessionData& s) {
    OrderedJson j = OrderedJson::object();
    j["key"] = s.key;
    j["is_first"] = s.is_first;
    j["is_consent_flow_shown"] = s.is_consent_flow_shown;
    j["consent_flow_status"] = s.consent_flow_status;
    j["nb_start"] = s.nb_start;
    j["nb_win"] = s.nb_win;
    j["nb_lose"] = s.nb_lose;
    j["playtime"] = s.playtime;
    j["time_load"] = s.time_load;
    j["time_no_ads"] = s.time_no_ads;
    j["time_ads"] = s.time_ads;
    j["fps"] = s.fps;
    j["fps_no_ads"] = s.fps_no_ads;
    j["fps_ads"] = s.fps_ads;
    j["app_tracking_status"] = s.app_tracking_status;
    j["push_notif_status"] = s.push_notif_status;
    // Named after the provider that fills it (the secondary attribution SDK).
    j["attribution_secondary"] = ToJson(s.attribution);
    j["bundleID"] = s.bundleID;
    j["mmp"] = s.mmp;
    j["mediation"] = s.mediation;
    j["installerName"] = s.installerName;
    // The counters come out sorted by name, since std::map iterates in key order, whatever order
    // the events happened in. Starting from an explicit object keeps a session without events at
    // {} instead of null.
    OrderedJson events = OrderedJson::object();
    for (const auto& [k, v] : s.events) events[k] = v;
    j["events"] = std::move(events);
    // The lists keep the order in which entries were added, oldest first. When a record is cut to
    // size its lists lose entries from the end, so what is written here is the early part of the
    // session.
    j["games"] = List(s.games);
    j["ads_interstitial"] = List(s.ads_interstitial);
    j["ads_rewarded"] = List(s.ads_rewarded);
    j["ads_banner"] = List(s.ads_banner);
    return j;
}

OrderedJson ToJson(const AppData& a) {
    OrderedJson j = OrderedJson::object();
    j["device_key"] = a.device_key;
    j["device_platform"] = a.device_platform;
    j["device_advertising_id"] = a.device_advertising_id;
    j["device_model"] = a.device_model;
    j["device_os_version"] = a.device_os_version;
    j["device_memory_size"] = a.device_memory_size;
    j["device_processor_count"] = a.device_processor_count;
    j["device_processor_frequency"] = a.device_processor_frequency;
    j["device_processor_type"] = a.device_processor_type;
    j["game_key"] = a.game_key;
    j["game_version"] = a.game_version;
    j["game_ab_testing"] = a.game_ab_testing;
    j["sdk_version"] = a.sdk_version;
    // The optional is read only when it holds a session; otherwise the key is still written, with
    // null.
    j["session"] = a.session ? ToJson(*a.session) : OrderedJson(nullptr);
    return j;
}

}  // namespace Quavel::GameUtils
