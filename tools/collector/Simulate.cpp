/*
 * Generates made-up play sessions and hands them to a CollectorStore in batches. It takes one
 * device at a time and walks the days from its install to the last day, drawing whether it has
 * churned, plays that day, wins and sees ads. Each session is built as JSON, dumped to text,
 * parsed back by ParseSessionRecord and queued together with that text. One seeded generator
 * supplies the draws in sequence, so adding, removing or moving a draw changes the traffic that
 * follows for the same seed. SimulatedRetention works from the same constants as the day loop, so
 * the two must change together.
 */
#include "Simulate.h"

#include "Report.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <ctime>
#include <random>

namespace collector {

namespace {

// Per day after the install, a device is still playing with probability
// survive^n, and a playing device opens the game that day with probability kActive.
constexpr double kActive = 0.8;

// The chance of staying from one day to the next; a name other than "1-sticky" gets the control's
// 0.85.
double Survive(const std::string& sample) {
    return sample == "1-sticky" ? 0.93 : 0.85;
}

// Fills 32 hex digits and leaves the four dashes from the constructor in place. Keys come from the
// seeded generator, so the same seed and options repeat them.
std::string Uuid(std::mt19937_64& rng) {
    static const char* kHex = "0123456789abcdef";
    std::string s(36, '-');
    for (size_t i = 0; i < 36; ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23) continue;
        s[i] = kHex[rng() & 15];
    }
    // A version 4 UUID has 4 at this place, and 8, 9, a or b at index 19.
    s[14] = '4';
    s[19] = kHex[8 + (rng() & 3)];
    return s;
}

}  // namespace

// Holds for n of 1 or more, since a device always plays on its install day. For n = 1 the control
// gives 0.8 * 0.85 = 0.68 and "1-sticky" 0.8 * 0.93 = 0.744.
double SimulatedRetention(const std::string& sample, int n) {
    return kActive * std::pow(Survive(sample), n);
}

long long Simulate(CollectorStore& store, const SimulateOptions& o) {
    std::mt19937_64 rng(o.seed);
    std::uniform_real_distribution<double> u(0, 1);
    std::string last = o.lastDay;
    if (last.empty()) {
        std::time_t t = std::time(nullptr);
        std::tm tm{};
        gmtime_r(&t, &tm);
        char b[16];
        std::strftime(b, sizeof b, "%Y-%m-%d", &tm);
        last = b;
    }
    const auto lastN = DayNumber(last);
    if (!lastN || o.days < 1 || o.devices < 1) return -1;
    // Both ends count: 30 days ending on day 100 start on day 71.
    const long long firstN = *lastN - o.days + 1;
    const char* versions[] = {"0.1.0", "0.1.1"};
    const char* countries[] = {"US", "DE", "FR", "BR", "JP", "IN"};
    long long stored = 0;
    std::vector<CollectorStore::Item> batch;
    auto flush = [&] {
        // Results come back per item; those marked Failed are left out of the total and the others
        // count.
        for (auto s : store.AddBatch(batch))
            if (s != CollectorStore::Stored::Failed) ++stored;
        batch.clear();
    };
    for (int d = 0; d < o.devices; ++d) {
        const std::string device = "sim-" + std::to_string(d);
        const std::string sample = d % 2 ? "1-sticky" : "1-control";
        const std::string country = countries[rng() % 6];
        // Installs spread over the days, more at the start (a launch).
        const long long install = firstN + (long long)(std::pow(u(rng), 1.6) * o.days);
        const double survive = Survive(sample);
        bool first = true;
        // Declared outside the day loop, so progress carries over between sessions and days.
        int level = 1;
        for (long long day = install; day <= *lastN; ++day) {
            const long long n = day - install;
            // The quotient is just survive, so passing n daily draws has probability survive^n.
            // The n > 0 test keeps the install day free of churn.
            if (n > 0 && u(rng) > std::pow(survive, double(n)) / std::pow(survive, double(n - 1)))
                break;  // churned
            // An idle day is skipped, not ended: the device may play again later.
            if (n > 0 && u(rng) > kActive) continue;
            const int sessions = 1 + int(rng() % 3);
            for (int s = 0; s < sessions; ++s) {
                nlohmann::ordered_json games = nlohmann::ordered_json::array();
                int won = 0, lost = 0;
                long long playMs = 0;
                const int nGames = int(rng() % 5);
                for (int g = 0; g < nGames; ++g) {
                    // The chance of a win falls from 0.73 at level 1 to 0.35 at level 20 and stays
                    // there; without the cap it would go below zero from level 38.
                    const bool win = u(rng) < 0.75 - 0.02 * std::min(level, 20);
                    const int ms = 40000 + int(rng() % 80000);
                    playMs += ms;
                    games.push_back({{"level", level},
                                     {"score", 0},
                                     {"status", win ? "WIN" : "LOSE"},
                                     {"playtime", ms}});
                    (win ? won : lost)++;
                    if (win) ++level;
                }
                // Adds 20 to 220 seconds outside games, so a session without games still has play
                // time.
                playMs += 20000 + (long long)(rng() % 200000);
                nlohmann::ordered_json inter = nlohmann::ordered_json::array();
                nlohmann::ordered_json rewarded = nlohmann::ordered_json::array();
                // One ad is drawn per game and may land in both lists, in one or in neither, as
                // the two draws are independent.
                for (int g = 0; g < nGames; ++g) {
                    const bool house = u(rng) < 0.2;
                    nlohmann::ordered_json ad = {
                        {"revenue", house ? 0.0005 : 0.004 + 0.01 * u(rng)},
                        {"country_code", country},
                        {"network_name", house ? "LocalHouse" : "SimNetwork"},
                        {"ad_unit_id", "sim-unit"},
                        {"network_placement", "after_battle"},
                        {"placement", "battle_end"},
                        {"creative_id", "sim"}};
                    if (u(rng) < 0.6) inter.push_back(ad);
                    if (u(rng) < 0.2) rewarded.push_back(ad);
                }
                nlohmann::ordered_json rec = {
                    {"device_key", device},
                    {"device_platform", 2},
                    {"game_key", "tankfoundry"},
                    {"game_version", versions[day - firstN > o.days / 2 ? 1 : 0]},
                    {"game_ab_testing", sample},
                    {"sdk_version", "1.35.0"},
                    {"session",
                     {{"key", Uuid(rng)},
                      {"is_first", first},
                      {"nb_start", 0},
                      {"nb_win", won},
                      {"nb_lose", lost},
                      {"playtime", playMs},
                      {"events", nlohmann::ordered_json::object()},
                      {"games", games},
                      {"ads_interstitial", inter},
                      {"ads_rewarded", rewarded},
                      {"ads_banner", nlohmann::ordered_json::array()}}}};
                // Cleared once the first record is built, so a device has a single session with
                // is_first true.
                first = false;
                const std::string body = rec.dump();
                // The stored numbers are read back from the very text stored beside them, so the
                // two agree.
                auto parsed = ParseSessionRecord(body, nullptr);
                if (!parsed) return -1;
                const std::string dayText = DayText(day);
                batch.push_back(
                    {*parsed, body, dayText, dayText + "T12:00:00Z", dayText + "T12:00:05Z"});
                if (batch.size() >= 500) flush();
            }
        }
    }
    // Stores the last batch of fewer than 500, which the loop leaves behind.
    flush();
    return stored;
}

}  // namespace collector
