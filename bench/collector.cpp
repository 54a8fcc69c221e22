// Throughput of tankfoundry-collector on one machine: 50 clients post usage records
// (about 2 KB each, every one a new session) as fast as they are answered, for a few
// seconds, against a collector on SQLite and one on a PostgreSQL server this benchmark
// starts (a temporary cluster). Reported: posts acknowledged per second, and the
// median and p99 time from sending a post to its answer, in milliseconds.
//
//   build/release/bench_collector                    # both stores
//   build/release/bench_collector --benchmark_filter=sqlite
#include "../tests/tools/CollectorServers.h"

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kClients = 50;
constexpr double kSeconds = 5.0;

// Builds the JSON body of one post. The session key joins the client number in hex and its post
// counter, so client 10 with n = 3 gives 0000000a-0000-4000-8000-000000000003. No two posts of a
// run share a key as long as n never repeats within a client.
std::string Record(int client, int n) {
    char key[40];
    std::snprintf(key, sizeof key, "%08x-0000-4000-8000-%012d", client, n);
    nlohmann::json ad = {{"revenue", 0.004},
                         {"country_code", "US"},
                         {"network_name", "Network"},
                         {"ad_unit_id", "unit-0000000000"},
                         {"network_placement", "after_battle"},
                         {"placement", "battle_end"},
                         {"creative_id", "creative-0000"}};
    nlohmann::json games = nlohmann::json::array();
    // Games 0 and 3 are lost and the other four won, which agrees with nb_win 4 and nb_lose 2
    // below.
    for (int g = 0; g < 6; ++g)
        games.push_back({{"level", g + 1},
                         {"score", 0},
                         {"status", g % 3 ? "WIN" : "LOSE"},
                         {"playtime", 61000}});
    return nlohmann::json{{"device_key", "bench-" + std::to_string(client)},
                          {"device_platform", 2},
                          {"game_key", "tankfoundry"},
                          {"game_version", "0.1.0"},
                          {"game_ab_testing", "1-control"},
                          {"session",
                           {{"key", key},
                            {"is_first", n == 0},
                            {"nb_start", 0},
                            {"nb_win", 4},
                            {"nb_lose", 2},
                            {"playtime", 400000},
                            {"events", {{"interstitial_show", 4}}},
                            {"games", games},
                            {"ads_interstitial", {ad, ad, ad, ad}},
                            {"ads_rewarded", {ad}},
                            {"ads_banner", nlohmann::json::array()}}}}
        .dump();
}

// db is handed to the collector as its store: a file path for SQLite, a server URL for PostgreSQL.
// The store must start empty, because the keys begin again from n = 0 on every pass.
void Load(benchmark::State& state, const std::string& db) {
    // No rate or connection limits: one address plays all the clients.
    tftest::CollectorProcess c(
        "", {"--rate-address", "0", "--rate-device", "0", "--per-address", "0"}, db);
    if (c.port() <= 0) {
        state.SkipWithError("the collector did not start");
        return;
    }
    for (auto _ : state) {
        std::atomic<long> acknowledged{0}, failed{0};
        std::mutex lock;
        std::vector<double> latencies;
        // One deadline shared by all the clients, set before any thread exists, so starting the
        // threads uses up part of the five seconds.
        const auto end = Clock::now() + std::chrono::duration<double>(kSeconds);
        const auto start = Clock::now();
        std::vector<std::thread> clients;
        for (int t = 0; t < kClients; ++t)
            clients.emplace_back([&, t] {
                httplib::Client http("127.0.0.1", c.port());
                std::vector<double> mine;
                // A client sends its next post only after the last one is answered, so at most
                // kClients posts are outstanding. The deadline is checked between posts: one
                // already sent is still waited for and counted.
                for (int n = 0; Clock::now() < end; ++n) {
                    // Built before the clock is read, so serialising the record stays out of the
                    // latency, though it does slow the posting rate a little.
                    const std::string body = Record(t, n);
                    const auto sent = Clock::now();
                    auto r = http.Post("/v6/analytics/session", body, "application/json");
                    // Failed posts are timed too, so the percentiles cover them as well as the
                    // acknowledged ones.
                    mine.push_back(
                        std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
                    if (r && r->status == 201)
                        ++acknowledged;
                    else
                        ++failed;
                }
                // Merged once per client after its last post, so the lock never delays a request
                // being timed.
                std::lock_guard<std::mutex> l(lock);
                latencies.insert(latencies.end(), mine.begin(), mine.end());
            });
        for (auto& t : clients) t.join();
        // Measured after the joins, so it includes the posts that ran past the deadline; the rate
        // divides by this and not by kSeconds.
        const double took = std::chrono::duration<double>(Clock::now() - start).count();
        std::sort(latencies.begin(), latencies.end());
        // Takes the value at index q * size, rounded down: of 1000 sorted latencies, 0.99 picks
        // index 990. The clamp keeps the index inside the vector, and an empty vector gives 0.
        auto at = [&](double q) {
            return latencies.empty() ? 0.0
                                     : latencies[std::min(latencies.size() - 1,
                                                          size_t(q * double(latencies.size())))];
        };
        state.counters["posts_per_s"] = double(acknowledged) / took;
        state.counters["p50_ms"] = at(0.50);
        state.counters["p99_ms"] = at(0.99);
        state.counters["failed"] = double(failed);
    }
}

void BM_CollectorSqlite(benchmark::State& state) {
    const std::string dir = std::filesystem::temp_directory_path() / "tf-bench-collector";
    // Clears what an interrupted run may have left, since its session keys would be the same as
    // this run's.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Load(state, dir + "/collector.sqlite3");
    std::filesystem::remove_all(dir);
}

void BM_CollectorPostgresql(benchmark::State& state) {
    // Declared outside Load so that the server outlives the collector using it.
    tftest::PostgresServer pg;
    if (!pg.ok()) {
        state.SkipWithError(pg.why().c_str());
        return;
    }
    Load(state, pg.url());
}

// One iteration is enough, as a pass lasts kSeconds by itself. Real time is needed because the
// main thread mostly waits in join, and its CPU time would say nothing about the load.
BENCHMARK(BM_CollectorSqlite)
    ->Name("collector/sqlite")
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_CollectorPostgresql)
    ->Name("collector/postgresql")
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
