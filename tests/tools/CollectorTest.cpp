// tankfoundry-collector as a publisher runs it: a good record is stored once (a
// resend of the same session is acknowledged and not counted twice); bad posts get a
// 4xx, are counted, and the collector carries on.
#include "tools/CollectorProcess.h"

#include <httplib.h>

using nlohmann::json;

namespace {

json GoodRecord(const std::string& key) {
    return {{"device_key", "d"},
            {"game_key", "g"},
            {"game_version", "0.1.0"},
            {"session",
             {{"key", key},
              {"nb_start", 0},
              {"nb_win", 1},
              {"nb_lose", 1},
              {"playtime", 61000},
              {"events", {{"interstitial_show", 2}}},
              {"games",
               {{{"level", 1}, {"score", 0}, {"status", "WIN"}, {"playtime", 30000}},
                {{"level", 2}, {"score", 0}, {"status", "LOSE"}, {"playtime", 20000}}}},
              {"ads_interstitial", {{{"revenue", 0.5}}, {{"revenue", 0.25}}}},
              {"ads_rewarded", json::array()},
              {"ads_banner", json::array()}}}};
}

// One collector and one database serve the whole test, so every step adds to the totals read at
// the end: a new key, its resend, the refusals, then a second new key.
TEST(Collector, StoresGoodRecordsOnceAndRefusesBadOnes) {
    tftest::TempDir dir;
    tftest::CollectorProcess c(dir.path());
    // The port stays 0 when the child printed no matching first line.
    ASSERT_GT(c.port(), 0);
    httplib::Client http("127.0.0.1", c.port());
    const char* path = "/v6/analytics/session";
    const std::string key = "0f8fad5b-d9cb-469f-a165-70867728950e";
    auto good = http.Post(path, GoodRecord(key).dump(), "application/json");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->status, 201);
    auto again = http.Post(path, GoodRecord(key).dump(), "application/json");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 200);  // acknowledged, not stored twice

    json noKey = GoodRecord(key);
    noKey["session"].erase("key");
    // The damaged copies from here on have keys of their own, so one accepted by mistake would
    // also show as an extra session in the summary.
    json badStatus = GoodRecord("1f8fad5b-d9cb-469f-a165-70867728950e");
    badStatus["session"]["games"][0]["status"] = "DRAW";
    json negative = GoodRecord("2f8fad5b-d9cb-469f-a165-70867728950e");
    negative["session"]["ads_banner"] = {{{"revenue", -1}}};
    json sqlish = GoodRecord("'); DROP TABLE sessions; --");
    struct Case {
        const char* name;
        std::string body;
        const char* type;
        int status;
    };
    // Size decides who refuses: 100 KiB of padding passes the server's 256 KiB cap but not the
    // handler's 64 KiB, while 2 MiB exceeds both. The 60000 brackets fit, reach the parser and
    // fail because the top level is an array.
    const Case cases[] = {
        {"not json", "{oops", "application/json", 422},
        {"array", "[1,2]", "application/json", 422},
        {"no key", noKey.dump(), "application/json", 422},
        {"bad status", badStatus.dump(), "application/json", 422},
        {"negative revenue", negative.dump(), "application/json", 422},
        {"key not a uuid", sqlish.dump(), "application/json", 422},
        {"wrong type", GoodRecord(key).dump(), "text/plain", 415},
        {"too large", std::string(100 * 1024, ' ') + GoodRecord(key).dump(), "application/json",
         413},
        {"far too large", std::string(2 << 20, ' '), "application/json", 413},
        {"deep", std::string(30000, '[') + std::string(30000, ']'), "application/json", 422},
    };
    for (const Case& k : cases) {
        auto r = http.Post(path, k.body, k.type);
        ASSERT_TRUE(r) << k.name;
        EXPECT_EQ(r->status, k.status) << k.name;
    }
    auto alive = http.Post(path, GoodRecord("3f8fad5b-d9cb-469f-a165-70867728950e").dump(),
                           "application/json");
    ASSERT_TRUE(alive);
    EXPECT_EQ(alive->status, 201);

    // Two stored records give 2 x 0.75 = 1.5 in revenue and 2 x 61000 ms = 122 s. Play time comes
    // from the session's own field, not from the games' 30000 + 20000.
    json s = c.Summary();
    EXPECT_EQ(s["sessions"], 2);
    EXPECT_EQ(s["games"], 4);
    EXPECT_EQ(s["wins"], 2);
    EXPECT_EQ(s["losses"], 2);
    EXPECT_EQ(s["ad_impressions"], 4);
    EXPECT_DOUBLE_EQ(s["ad_revenue"].get<double>(), 1.5);
    EXPECT_DOUBLE_EQ(s["playtime_s"].get<double>(), 122.0);
    // Each case must be counted exactly once, and the resend not at all.
    EXPECT_EQ(s["rejected"], std::size(cases));
    ASSERT_EQ(s["days"].size(), 1u);
    EXPECT_EQ(s["days"][0]["sessions"], 2);
}

}  // namespace
