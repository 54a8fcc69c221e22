// Two collectors sharing one PostgreSQL under concurrent load: every acknowledged
// record is stored once (resends to either collector included), both give the same
// report, and the schema is made once although both start together.
#include "TestEnv.h"
#include "tools/CollectorServers.h"

#include <httplib.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

using nlohmann::json;

namespace {

json Record(const std::string& key, int device) {
    return {{"device_key", "dev-" + std::to_string(device)},
            {"device_platform", 2},
            {"game_key", "g"},
            {"game_version", "0.1.0"},
            {"game_ab_testing", device % 2 ? "1-control" : "1-other"},
            {"session",
             {{"key", key},
              {"is_first", true},
              {"nb_start", 0},
              {"nb_win", 1},
              {"nb_lose", 0},
              {"playtime", 1000},
              {"events", json::object()},
              {"games", {{{"level", 1}, {"score", 0}, {"status", "WIN"}, {"playtime", 900}}}},
              {"ads_interstitial", {{{"revenue", 0.01}, {"network_name", "Net"}}}},
              {"ads_rewarded", json::array()},
              {"ads_banner", json::array()}}}};
}

TEST(CollectorPostgres, TwoCollectorsShareOneDatabase) {
    tftest::PostgresServer pg;
    ASSERT_TRUE(pg.ok()) << pg.why();
    tftest::TempDir dir;
    // Both start at once: the schema is created by one of them, under its lock.
    const std::vector<std::string> args = {"--rate-address", "0", "--rate-device", "0",
                                           "--per-address",  "0"};
    std::unique_ptr<tftest::CollectorProcess> a, b;
    std::thread ta(
        [&] { a = std::make_unique<tftest::CollectorProcess>(dir.path(), args, pg.url()); });
    std::thread tb(
        [&] { b = std::make_unique<tftest::CollectorProcess>(dir.path(), args, pg.url()); });
    ta.join();
    tb.join();
    ASSERT_GT(a->port(), 0);
    ASSERT_GT(b->port(), 0);
    EXPECT_EQ(pg.Psql("SELECT version FROM schema_version;"), "2\n");

    // 8 clients, 50 posts each, alternating collectors; every fifth post resends an
    // earlier session of the same client (a lost acknowledgement).
    std::mutex lock;
    std::set<std::string> acknowledged;
    std::atomic<int> failures{0};
    std::vector<std::thread> clients;
    for (int t = 0; t < 8; ++t)
        clients.emplace_back([&, t] {
            httplib::Client ca("127.0.0.1", a->port()), cb("127.0.0.1", b->port());
            std::vector<std::string> mine;
            for (int i = 0; i < 50; ++i) {
                char key[40];
                std::snprintf(key, sizeof key, "%08x-0000-4000-8000-%012d", t, i);
                std::string k = key;
                if (i % 5 == 4) k = mine[size_t(i) / 2];
                httplib::Client& c = (i + t) % 2 ? ca : cb;
                auto r = c.Post("/v6/analytics/session", Record(k, t * 100 + i % 7).dump(),
                                "application/json");
                if (r && (r->status == 201 || r->status == 200)) {
                    std::lock_guard<std::mutex> l(lock);
                    acknowledged.insert(k);
                    mine.push_back(k);
                } else {
                    ++failures;
                    mine.push_back(k);
                }
            }
        });
    for (auto& c : clients) c.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(acknowledged.size(), 8u * 40u);
    // Stored once each: as many rows as acknowledged keys, none twice, each found.
    EXPECT_EQ(
        pg.Psql("SELECT COUNT(*), COUNT(DISTINCT session_key) FROM sessions;"),
        std::to_string(acknowledged.size()) + "|" + std::to_string(acknowledged.size()) + "\n");
    json sa = a->Summary(), sb = b->Summary();
    EXPECT_EQ(sa["sessions"], acknowledged.size());
    EXPECT_EQ(sa, sb);
    EXPECT_EQ(a->Run("--report --json"), b->Run("--report --json"));
    json rep = json::parse(a->Run("--report --json"));
    EXPECT_EQ(rep["total"]["sessions"], acknowledged.size());
    EXPECT_EQ(a->RecordOf(*acknowledged.begin()).empty(), false);

    // The server restarts: the collectors' connections are cut; a post may fail while
    // it does (503, the game keeps the record), then posts are stored again.
    ASSERT_TRUE(pg.Restart());
    httplib::Client http("127.0.0.1", a->port());
    int status = 0;
    for (int i = 0; i < 5 && status != 201; ++i) {
        auto r =
            http.Post("/v6/analytics/session",
                      Record("ffffffff-0000-4000-8000-000000000001", 1).dump(), "application/json");
        status = r ? r->status : -1;
        EXPECT_TRUE(status == 201 || status == 503) << status;
    }
    EXPECT_EQ(status, 201);
}

}  // namespace
