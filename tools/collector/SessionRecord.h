// SessionRecord: one usage record as the game posts it to /v6/analytics/session,
// checked and reduced to the numbers the collector sums. The record's whole text is
// kept as well (it is stored as received).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace collector {

struct SessionRecord {
    std::string sessionKey;  // the session's UUID: one stored record per key
    std::string deviceKey, gameKey, gameVersion;
    long long playtimeMs = 0;
    int games = 0, wins = 0, losses = 0;
    int adImpressions = 0;
    double adRevenue = 0.0;  // US dollars
    // For the report's breakdowns.
    std::string abSample;       // game_ab_testing ("" when null)
    std::string country;        // the first paid impression's country_code ("" when none)
    int platform = 0;           // device_platform
    bool isFirst = false;       // session.is_first: the install's first session
    int adsByFormat[3] = {};    // interstitial, rewarded, banner (listed and counted)
    double houseRevenue = 0.0;  // of the game's own house ads (network "Local...")
    std::vector<std::pair<int, int>> levels;  // listed games: level, +1 won / -1 lost / 0 open
};

// The record in `body`, or none with `error` saying what is wrong with it (short,
// never quoting the input).
std::optional<SessionRecord> ParseSessionRecord(const std::string& body, std::string* error);

}  // namespace collector
