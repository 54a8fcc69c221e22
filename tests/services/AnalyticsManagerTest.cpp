// The usage recorder: the session record's lifecycle, counters and frame rates, the
// record's exact field order, the outbox (quit, offline start, damaged entries) and
// the analytics consent, posting to a real tankfoundry-collector on a free port.
#include "TestEnv.h"
#include "services/ServicesTestEnv.h"
#include "tools/CollectorServers.h"

#include "platform/scene/Time.h"
#include "platform/web/Hmac.h"
#include "platform/web/WebClient.h"

#include <fstream>
#include <limits>
#include <set>

using namespace platform;
using namespace Quavel::GameUtils;
using nlohmann::json;
using platform::sdk::ServiceSettings;

namespace {

class AnalyticsTest : public tftest::ServicesTest {
protected:
    AnalyticsManager& am() { return *hub->analyticsManager; }
    // Frames until the recorder's post was answered (or a bound on real time).
    void UntilSent() {
        for (int i = 0; i < 600 && (am().isSending() || hub->requestManager->pending() > 0); ++i) {
            Frames(1);
            usleep(5000);
        }
    }
    // The last record the outbox holds, as JSON.
    json LastQueued() {
        auto& e = am().outbox().entries();
        return e.empty() ? json() : json::parse(e.back().record);
    }
};

TEST_F(AnalyticsTest, HelloSessionRecord) {
    Launch();
    Frames(1);  // first frame: the app record and a session
    ASSERT_TRUE(am().hasSession());
    const std::string key = am().GetSession().key;
    EXPECT_EQ(key.size(), 36u);
    EXPECT_EQ(key[14], '4');  // version 4
    hub->OnGameStarted(3);
    Frames(30);
    hub->OnGameFinished(true);
    scene->Pause(true);  // to the background: finished and queued (no back end set)
    EXPECT_FALSE(am().hasSession());
    json r = LastQueued();
    EXPECT_EQ(r["session"]["key"], key);
    EXPECT_EQ(r["session"]["nb_win"], 1);
    EXPECT_EQ(r["sdk_version"], "1.35.0");
    EXPECT_EQ(r["device_platform"], 2);
    scene->Pause(false);  // back: a new session, a new key
    EXPECT_NE(am().GetSession().key, key);
}

// Start, finish (won), start, background: one abandoned game counted in nb_start.
TEST_F(AnalyticsTest, AnOpenGameAtSessionEndKeepsItsPlayTimeAndNoStatus) {
    Launch();
    Frames(1);
    hub->OnGameStarted(1);
    Frames(60);
    hub->OnGameFinished(true, 0.f);
    hub->OnGameStarted(2);
    Frames(30);
    scene->Pause(true);
    json s = LastQueued()["session"];
    EXPECT_EQ(s["nb_start"], 1);
    EXPECT_EQ(s["nb_win"], 1);
    EXPECT_EQ(s["nb_lose"], 0);
    ASSERT_EQ(s["games"].size(), 2u);
    EXPECT_EQ(s["games"][0]["status"], "WIN");
    EXPECT_EQ(s["games"][0]["level"], 1);
    EXPECT_NEAR(s["games"][0]["playtime"].get<int>(), 1000, 20);
    EXPECT_TRUE(s["games"][1]["status"].is_null());
    EXPECT_NEAR(s["games"][1]["playtime"].get<int>(), 500, 20);
    EXPECT_GT(s["playtime"].get<int>(), 1400);
}

TEST_F(AnalyticsTest, BackgroundTwicePostsOnceAndEventsCount) {
    Launch();
    Frames(1);
    for (int i = 0; i < 3; ++i) am().InterstitialShow();
    am().AddCustomEvent(16);  // outside 0..15: nothing
    am().AddCustomEvent(-1);
    am().AddCustomEvent(3, 2);
    scene->Pause(true);
    scene->Pause(true);  // no resume in between: nothing more
    ASSERT_EQ(am().outbox().size(), 1u);
    json ev = LastQueued()["session"]["events"];
    EXPECT_EQ(ev, json({{"custom_event_3", 2}, {"interstitial_show", 3}}));
}

// Frames of 0.1 s with a full-screen ad up for 20 of 120: both rates are 10.
TEST_F(AnalyticsTest, FrameRatesWithAndWithoutAFullScreenAd) {
    auto& net = sdk::LocalAdNetwork::Reset();
    net.options.loadLatency = 0.f;
    net.options.fillRate = 1.f;
    net.options.countryCode = "US";
    ServiceSettings::Set("AndroidRewarded", "local-rewarded");
    Launch();
    for (int i = 0; i < 100; ++i) Frames(1, 0.1f);
    // A real rewarded ad from the local network, held up for 20 frames.
    AdsManager& ads = *hub->adsManager;
    int adFrames = 0;
    bool shown = false;
    for (int i = 0; i < 600 && adFrames < 20; ++i) {
        if (!shown && ads.IsRewardBasedVideo()) shown = ads.ShowRewarded([](bool) {});
        Frames(1, 0.1f);
        if (ads.IsInterstitialOrRewardedVisible()) ++adFrames;
    }
    ASSERT_EQ(adFrames, 20) << "the local ad network showed no rewarded ad";
    scene->Pause(true);
    json s = LastQueued()["session"];
    EXPECT_EQ(s["fps_ads"], 10);
    EXPECT_EQ(s["fps_no_ads"], 10);
    EXPECT_EQ(s["fps"], 10);
    EXPECT_EQ(s["time_load"], 1);  // the first 10 frames
    EXPECT_EQ(s["time_ads"], 2);
}

// Every field, in order, under its name; texts never set are null.
TEST_F(AnalyticsTest, TheRecordHasEveryFieldInOrder) {
    Launch();
    Frames(1);
    hub->OnGameStarted(4);
    hub->OnGameFinished(false, 2.5f);
    AdData ad;
    ad.revenue = 0.25f;
    ad.network_name = "local";
    am().AddImpression(AdKind::Interstitial, ad);
    scene->Pause(true);
    const std::string text = am().outbox().entries().back().record;
    auto j = OrderedJson::parse(text);
    auto keys = [](const OrderedJson& o) {
        std::vector<std::string> k;
        for (auto it = o.begin(); it != o.end(); ++it) k.push_back(it.key());
        return k;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(keys(j), (V{"device_key", "device_platform", "device_advertising_id", "device_model",
                          "device_os_version", "device_memory_size", "device_processor_count",
                          "device_processor_frequency", "device_processor_type", "game_key",
                          "game_version", "game_ab_testing", "sdk_version", "session"}));
    const OrderedJson& s = j["session"];
    EXPECT_EQ(keys(s), (V{"key",
                          "is_first",
                          "is_consent_flow_shown",
                          "consent_flow_status",
                          "nb_start",
                          "nb_win",
                          "nb_lose",
                          "playtime",
                          "time_load",
                          "time_no_ads",
                          "time_ads",
                          "fps",
                          "fps_no_ads",
                          "fps_ads",
                          "app_tracking_status",
                          "push_notif_status",
                          "attribution_secondary",
                          "bundleID",
                          "mmp",
                          "mediation",
                          "installerName",
                          "events",
                          "games",
                          "ads_interstitial",
                          "ads_rewarded",
                          "ads_banner"}));
    EXPECT_EQ(
        keys(s["attribution_secondary"]),
        (V{"is_init", "advertising_id", "ad_network", "campaign_id", "campaign_name", "site_id",
           "referrer", "deferred_deeplink_url", "is_clicked", "is_first_session"}));
    EXPECT_TRUE(s["attribution_secondary"]["campaign_id"].is_null());
    EXPECT_EQ(keys(s["games"][0]), (V{"level", "score", "status", "playtime"}));
    EXPECT_EQ(s["games"][0]["status"], "LOSE");
    EXPECT_EQ(keys(s["ads_interstitial"][0]),
              (V{"revenue", "country_code", "network_name", "ad_unit_id", "network_placement",
                 "placement", "creative_id"}));
    EXPECT_TRUE(s["events"].is_object());
    EXPECT_TRUE(s["ads_banner"].is_array());
    EXPECT_EQ(s["is_first"], true);  // first launch of this data folder
    EXPECT_EQ(s["bundleID"], Device::PackageId());
}

TEST_F(AnalyticsTest, GetUrlEncodesEveryValue) {
    Launch();
    ServiceSettings::Set("URL_PROD", "https://collector.example/v");
    hub->qvConfig->gameQvId = "tank foundry&x=1";
    hub->dataManager->SetAdvertisingId("a/b?c");
    RequestManager& r = *hub->requestManager;
    EXPECT_EQ(r.GetUrlEmpty("analytics/session"), "https://collector.example/v6/analytics/session");
    const std::string url = r.GetUrl("ping", "&x=1");
    EXPECT_EQ(url.rfind("https://collector.example/v6/ping?&game_key=tank%20foundry%26x%3D1"
                        "&game_version=",
                        0),
              0u)
        << url;
    EXPECT_NE(url.find("&device_platform=2&device_key="), std::string::npos);
    EXPECT_NE(url.find("&device_advertising_id=a%2Fb%3Fc&x=1"), std::string::npos) << url;
    EXPECT_EQ(WebClient::UrlEncode("é~-._ "), "%C3%A9~-._%20");
}

// Posted to a real collector: the stored record is the one sent, and acknowledged
// records leave the outbox.
TEST_F(AnalyticsTest, PostsToTheCollectorAndTheStoredRecordIsTheOneSent) {
    tftest::CollectorProcess collector(dir.path());
    ASSERT_GT(collector.port(), 0);
    ServiceSettings::Set("URL_PROD", collector.base());
    Launch();
    Frames(1);
    hub->OnGameStarted(2);
    Frames(10);
    hub->OnGameFinished(true);
    scene->Pause(true);
    ASSERT_EQ(am().outbox().size(), 1u);
    const std::string sent = am().outbox().entries().front().record;
    UntilSent();
    EXPECT_EQ(am().outbox().size(), 0u);
    const std::string key = json::parse(sent)["session"]["key"];
    EXPECT_EQ(collector.RecordOf(key), sent);
    json sum = collector.Summary();
    EXPECT_EQ(sum["sessions"], 1);
    EXPECT_EQ(sum["games"], 1);
    EXPECT_EQ(sum["wins"], 1);
    EXPECT_EQ(sum["losses"], 0);
}

// Offline: the record waits in the save; the next start with a back end sends it once.
TEST_F(AnalyticsTest, AnOfflineSessionIsSentOnTheNextStartAndOnlyOnce) {
    ServiceSettings::Set("URL_PROD", "http://127.0.0.1:1/v");  // nothing listens there
    Launch();
    hub->requestManager->connectTimeoutMs = 500;
    Frames(1);
    hub->OnGameStarted(1);
    hub->OnGameFinished(false);
    scene->Pause(true);
    UntilSent();  // refused
    EXPECT_EQ(am().outbox().size(), 1u);
    Relaunch();  // in the background when it quit: no second session
    EXPECT_EQ(Prefs::Current().HasKey(AnalyticsOutbox::KEY), true);

    tftest::CollectorProcess collector(dir.path());
    ASSERT_GT(collector.port(), 0);
    ServiceSettings::Set("URL_PROD", collector.base());
    Frames(1);  // first frame: what waits goes out
    UntilSent();
    EXPECT_EQ(am().outbox().size(), 0u);
    json sum = collector.Summary();
    EXPECT_EQ(sum["sessions"], 1);
    EXPECT_EQ(sum["losses"], 1);
    // Quitting: this run's session is stored, then taken by the collector in the quit
    // step; the next start has nothing to resend.
    Relaunch();
    EXPECT_FALSE(Prefs::Current().HasKey(AnalyticsOutbox::KEY));
    Frames(1);
    UntilSent();
    EXPECT_EQ(collector.Summary()["sessions"], 2);
}

TEST_F(AnalyticsTest, RefusedConsentPostsNothingAndEmptiesTheOutbox) {
    Launch();
    Frames(1);
    scene->Pause(true);
    scene->Pause(false);
    ASSERT_EQ(am().outbox().size(), 1u);
    hub->dataManager->SetGdprAnalytics(false);
    am().OnAnalyticsConsent(false);
    EXPECT_EQ(am().outbox().size(), 0u);
    EXPECT_FALSE(Prefs::Current().HasKey(AnalyticsOutbox::KEY));
    scene->Pause(true);
    EXPECT_EQ(am().outbox().size(), 0u);
}

// The stored outbox comes from the save: damage is dropped with one line, never sent.
TEST_F(AnalyticsTest, DamagedOutboxEntriesAreDroppedWithOneLogLine) {
    const std::string good = R"({"session":{"key":"x"}})";
    json box = {{"next_id", 9},
                {"records",
                 {{{"id", 1}, {"record", good}},
                  {{"id", 2}, {"record", "{not json"}},
                  {{"id", "3"}, {"record", good}},
                  7}}};
    struct Case {
        const char* name;
        std::string text;
        size_t kept;
    };
    for (const Case& c : {Case{"entries", box.dump(), 1u}, Case{"whole", "[[[", 0u}}) {
        Prefs::Current().SetString(AnalyticsOutbox::KEY, c.text);
        Log::ClearRecent();
        AnalyticsOutbox o;
        EXPECT_EQ(o.size(), c.kept) << c.name;
        EXPECT_EQ(Log::CountRecent(LogLevel::Error, "analytics outbox"), 1) << c.name;
    }
}

// Ids from the save at the top of the 64-bit range: counting on from them overflowed,
// and a new record took the id of a stored one (acknowledging one then removed both).
// Ids past 2^53 are damage: that entry and such a next_id are dropped, and new
// records get fresh ids.
TEST_F(AnalyticsTest, OutboxIdsAtTheTopOfTheirRangeAreDamage) {
    const std::string good = R"({"session":{"key":"x"}})";
    constexpr int64_t kTop = std::numeric_limits<int64_t>::max();
    json box = {{"next_id", kTop},
                {"records", {{{"id", 1}, {"record", good}}, {{"id", kTop}, {"record", good}}}}};
    Prefs::Current().SetString(AnalyticsOutbox::KEY, box.dump());
    Log::ClearRecent();
    AnalyticsOutbox o;
    EXPECT_EQ(o.size(), 1u);
    EXPECT_EQ(Log::CountRecent(LogLevel::Error, "analytics outbox"), 1);
    const int64_t a = o.Push(good), b = o.Push(good);
    EXPECT_GT(a, 1);
    EXPECT_GT(b, a);
    std::set<int64_t> ids;
    for (const auto& e : o.entries()) ids.insert(e.id);
    EXPECT_EQ(ids.size(), o.size()) << "every id once";
}

TEST_F(AnalyticsTest, TheOutboxIsCappedOldestFirst) {
    AnalyticsOutbox o;
    for (size_t i = 0; i < AnalyticsOutbox::kMaxRecords + 3; ++i)
        o.Push("{\"n\":" + std::to_string(i) + "}");
    EXPECT_EQ(o.size(), AnalyticsOutbox::kMaxRecords);
    EXPECT_EQ(o.entries().front().record, "{\"n\":3}");
    AnalyticsOutbox reread;  // as the next start reads it
    EXPECT_EQ(reread.size(), AnalyticsOutbox::kMaxRecords);
}

// The outbox's bounds, each at and just past its value: 20 records, 65536 bytes for
// one record, 262144 bytes in all. A push past a bound drops the oldest.
TEST_F(AnalyticsTest, TheOutboxBoundsAtTheirEdges) {
    auto record = [](size_t bytes, int n) {
        std::string r = "{\"n\":" + std::to_string(n) + "}";
        return r + std::string(bytes - r.size(), ' ');
    };
    struct Case {
        const char* name;
        int pushes;
        size_t bytes;   // of each record
        size_t kept;    // records in the outbox after the pushes
        int firstKept;  // n of the oldest left (-1: none)
    };
    const Case cases[] = {
        {"20 records", 20, 10, 20, 0},
        {"21 records", 21, 10, 20, 1},
        {"a record of 65536 bytes", 1, 65536, 1, 0},
        {"a record of 65537 bytes", 1, 65537, 0, -1},
        {"262144 bytes in all", 4, 65536, 4, 0},
        {"262145 bytes in all", 5, 52429, 4, 1},
    };
    for (const Case& c : cases) {
        Prefs::Current().DeleteKey(AnalyticsOutbox::KEY);
        AnalyticsOutbox o;
        for (int i = 0; i < c.pushes; ++i) o.Push(record(c.bytes, i));
        EXPECT_EQ(o.size(), c.kept) << c.name;
        if (c.firstKept >= 0 && !o.empty()) {
            EXPECT_EQ(json::parse(o.entries().front().record)["n"], c.firstKept) << c.name;
        }
        AnalyticsOutbox reread;  // as the next start reads it
        EXPECT_EQ(reread.size(), c.kept) << c.name;
    }
}

// An outbox stored over its bounds (written by a build with larger bounds, or edited)
// is trimmed, oldest first, when it is read, and stored trimmed.
TEST_F(AnalyticsTest, AnOutboxStoredOverItsBoundsIsTrimmedOnLoad) {
    struct Case {
        const char* name;
        int records;
        size_t bytes;  // of each record
        size_t kept;
    };
    const Case cases[] = {
        {"20 records", 20, 20, 20},
        {"21 records", 21, 20, 20},
        {"262144 bytes", 4, 65536, 4},
        {"262145 bytes", 5, 52429, 4},
    };
    for (const Case& c : cases) {
        json box = {{"next_id", c.records + 1}, {"records", json::array()}};
        for (int i = 0; i < c.records; ++i) {
            std::string r = "{\"n\":" + std::to_string(i) + "}";
            r += std::string(c.bytes - r.size(), ' ');
            box["records"].push_back({{"id", i + 1}, {"record", r}});
        }
        Prefs::Current().SetString(AnalyticsOutbox::KEY, box.dump());
        AnalyticsOutbox o;
        EXPECT_EQ(o.size(), c.kept) << c.name;
        EXPECT_EQ(o.entries().back().id, c.records) << c.name;  // the newest stay
        const json stored = json::parse(Prefs::Current().GetString(AnalyticsOutbox::KEY));
        EXPECT_EQ(stored["records"].size(), c.kept) << c.name;
    }
}

TEST_F(AnalyticsTest, RepeatedAndLongOutboxEntriesAreDropped) {
    const std::string good = R"({"session":{"key":"x"}})";
    std::string longest = R"({"a":1})";
    longest += std::string(65536 - longest.size(), ' ');
    json box = {{"records",
                 {{{"id", 1}, {"record", good}},
                  {{"id", 1}, {"record", good}},
                  {{"id", 0}, {"record", good}},
                  {{"id", 2}, {"record", longest}},
                  {{"id", 3}, {"record", longest + " "}}}}};
    Prefs::Current().SetString(AnalyticsOutbox::KEY, box.dump());
    Log::ClearRecent();
    AnalyticsOutbox o;
    ASSERT_EQ(o.size(), 2u);
    EXPECT_EQ(o.entries()[0].id, 1);
    EXPECT_EQ(o.entries()[1].id, 2);
    EXPECT_EQ(Log::CountRecent(LogLevel::Error, "analytics outbox"), 1);
    EXPECT_GT(o.Push(good), 2);  // a new id past every one kept
}

TEST_F(AnalyticsTest, TheWaitingLineCountsRecordsInGoodGrammar) {
    struct Case {
        int records;
        const char* line;
    };
    for (const Case& c : {Case{1, "1 usage record waits in the outbox"},
                          Case{2, "2 usage records wait in the outbox"}}) {
        {
            AnalyticsOutbox o;
            o.Clear();
            for (int i = 0; i < c.records; ++i) o.Push("{}");
        }
        Log::ClearRecent();
        Relaunch();
        Frames(1);
        EXPECT_EQ(Log::CountRecent(LogLevel::Info, c.line), 1) << c.records;
    }
}

// A session of 300 games, each with an interstitial, stays under the record limit of
// 65536 bytes: its first games and impressions are listed, the rest counted, and the
// collector takes the record and counts every game and every impression.
TEST_F(AnalyticsTest, ALongSessionsRecordStaysWithinTheLimit) {
    tftest::CollectorProcess collector(dir.path());
    ASSERT_GT(collector.port(), 0);
    ServiceSettings::Set("URL_PROD", collector.base());
    Launch();
    Frames(1);
    AdData ad;
    ad.revenue = 0.01f;
    ad.country_code = "US";
    ad.network_name = "local";
    ad.ad_unit_id = "ca-app-pub-0000000000000000/0000000000";
    ad.network_placement = "interstitial_after_battle";
    ad.placement = "battle_end";
    ad.creative_id = "creative-0000000000000000";
    for (int i = 0; i < 300; ++i) {
        hub->OnGameStarted(1 + i % 30);
        Frames(1);
        hub->OnGameFinished(i % 3 != 0, 12.5f);
        am().AddImpression(AdKind::Interstitial, ad);
    }
    hub->OnGameStarted(31);  // open when the session ends
    scene->Pause(true);
    ASSERT_EQ(am().outbox().size(), 1u);
    const std::string text = am().outbox().entries().front().record;
    EXPECT_LE(text.size(), 65536u);
    json s = json::parse(text)["session"];
    EXPECT_EQ(s["nb_win"], 200);
    EXPECT_EQ(s["nb_lose"], 100);
    EXPECT_EQ(s["nb_start"], 1);
    EXPECT_EQ(s["games"].size(), 200u);
    EXPECT_EQ(s["events"]["games_not_listed"], 101);
    EXPECT_EQ(s["ads_interstitial"].size(), 40u);
    EXPECT_EQ(s["events"]["ads_interstitial_not_listed"], 260);
    EXPECT_EQ(s["events"]["ads_interstitial_not_listed_revenue_micros"], 260 * 10000);
    UntilSent();
    EXPECT_EQ(am().outbox().size(), 0u);
    json sum = collector.Summary();
    EXPECT_EQ(sum["sessions"], 1);
    EXPECT_EQ(sum["games"], 301);
    EXPECT_EQ(sum["wins"], 200);
    EXPECT_EQ(sum["ad_impressions"], 300);
    EXPECT_NEAR(sum["ad_revenue"].get<double>(), 3.0, 1e-4);
}

// Impressions with very long texts: the lists are cut until the record fits.
TEST_F(AnalyticsTest, ARecordOfLongTextsIsCutToTheLimit) {
    Launch();
    Frames(1);
    AdData ad;
    ad.revenue = 0.5f;
    ad.creative_id = std::string(3000, 'c');
    for (int i = 0; i < 40; ++i) am().AddImpression(AdKind::Rewarded, ad);
    scene->Pause(true);
    ASSERT_EQ(am().outbox().size(), 1u);
    const std::string text = am().outbox().entries().front().record;
    EXPECT_LE(text.size(), 65536u);
    json s = json::parse(text)["session"];
    const int listed = int(s["ads_rewarded"].size());
    EXPECT_GT(listed, 10);
    EXPECT_EQ(listed + s["events"]["ads_rewarded_not_listed"].get<int>(), 40);
}

// A record the back end refuses for itself (422 here: not the record's shape) is
// dropped with one line; the record behind it goes out. One that waits on a fault of
// the moment (no back end) is kept.
TEST_F(AnalyticsTest, ARecordRefusedWithA4xxIsDroppedAndTheNextOneSent) {
    tftest::CollectorProcess collector(dir.path());
    ASSERT_GT(collector.port(), 0);
    {
        AnalyticsOutbox o;
        o.Push(R"({"session":{"key":"not a record"}})");
    }
    ServiceSettings::Set("URL_PROD", collector.base());
    Log::ClearRecent();
    Launch();
    Frames(1);  // the refused one goes first
    hub->OnGameStarted(1);
    hub->OnGameFinished(true);
    scene->Pause(true);
    UntilSent();
    for (int i = 0; i < 200 && !am().outbox().empty(); ++i) {
        Frames(1);
        usleep(5000);
    }
    EXPECT_EQ(am().outbox().size(), 0u);
    EXPECT_EQ(Log::CountRecent(LogLevel::Warn, "refused by the back end (HTTP 422): dropped"), 1);
    json sum = collector.Summary();
    EXPECT_EQ(sum["sessions"], 1);
    EXPECT_EQ(sum["wins"], 1);
}

// The record goes with its session's end time and, with a key set, its signature; a
// collector holding the same key takes it, and one holding another refuses it (401)
// while the game keeps the record for a later try.
TEST_F(AnalyticsTest, PostsCarryTheEndTimeAndTheSignature) {
    for (const char* collectorKey : {"shared-key", "another-key"}) {
        tftest::TempDir box;
        const std::string keyFile = box.path() + "/key";
        std::ofstream(keyFile) << collectorKey;
        tftest::CollectorProcess collector(box.path(), {"--signing-key-file", keyFile});
        ASSERT_GT(collector.port(), 0);
        Prefs::Current().DeleteKey(AnalyticsOutbox::KEY);
        ServiceSettings::Set("URL_PROD", collector.base());
        ServiceSettings::Set(AnalyticsManager::SIGNING_KEY_SETTING, "shared-key");
        Relaunch();
        Frames(1);
        hub->OnGameStarted(1);
        hub->OnGameFinished(true);
        scene->Pause(true);
        ASSERT_EQ(am().outbox().size(), 1u);
        const AnalyticsOutbox::Entry e = am().outbox().entries().front();
        const auto headers = AnalyticsManager::PostHeaders(e);
        ASSERT_EQ(headers.size(), 2u);
        EXPECT_EQ(headers[0], std::make_pair(AnalyticsManager::SESSION_END_HEADER,
                                             std::string("2024-03-10T00:00:00Z")));
        EXPECT_EQ(headers[1].first, "X-Signature");
        EXPECT_EQ(headers[1].second,
                  "sha256=" + HmacSha256Hex("shared-key", "2024-03-10T00:00:00Z\n" + e.record));
        UntilSent();
        const bool same = std::string(collectorKey) == "shared-key";
        EXPECT_EQ(am().outbox().size(), same ? 0u : 1u) << collectorKey;
        json sum = collector.Summary();
        EXPECT_EQ(sum["sessions"], same ? 1 : 0) << collectorKey;
        EXPECT_EQ(sum["rejected"], same ? 0 : 1) << collectorKey;
    }
}

}  // namespace
