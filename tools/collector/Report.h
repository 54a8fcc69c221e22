// Report: what a publisher reads, computed for a date range from the stored records
// (no figure needs a change to the record the game posts).
//
//   - per day: daily active devices, new installs (a session with is_first), sessions,
//     sessions per device, session length (median, p90), games per session, ad
//     impressions per daily active device by format, revenue per daily active device
//     (ARPDAU) with the local house ads' revenue apart from a real network's;
//   - win rate by level;
//   - retention D1, D7, D30 by install-day cohort: of the devices installed that day,
//     the share seen again exactly n days later (a cohort too recent for day n has no
//     figure for it);
//   - every figure broken down by A/B sample, version, country (of the session's first
//     paid impression, "" when none) and platform; a device's install session decides
//     its cohort's group;
//   - the A/B comparison: each sample's D1/D7/D30 and revenue per device beside the
//     control's, the difference with a 95% confidence interval (normal approximation:
//     Wald for the retention shares, Welch for the revenue means), marked significant
//     when the interval leaves out 0.
// A day is the UTC day the session ended (as the game sent it), else the arrival day.
#pragma once

#include "CollectorStore.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace collector {

struct Figures {
    long long devices = 0;   // distinct devices active in the range or day
    long long installs = 0;  // devices with an is_first session
    long long sessions = 0;
    double dau = 0;                // mean daily active devices over the active days
    double sessionsPerDevice = 0;  // sessions / (device-days)
    double medianSessionS = 0, p90SessionS = 0;
    double gamesPerSession = 0;
    long long wins = 0, losses = 0;
    double winRate = 0;
    long long ads[3] = {};                 // interstitial, rewarded, banner
    double adsPerDau[3] = {};              // impressions per device-day
    double revenue = 0, houseRevenue = 0;  // US dollars; network = revenue - house
    double arpdau = 0, arpdauNetwork = 0, arpdauHouse = 0;
    std::optional<double> d1, d7, d30;  // retention shares of the cohorts
    long long cohort = 0;               // devices installed (the retention base)
};

struct Comparison {
    std::string sample;
    std::string metric;  // "D1", "D7", "D30", "revenue_per_device"
    double control = 0, value = 0, diff = 0, low = 0, high = 0;
    long long nControl = 0, n = 0;
    bool significant = false;
};

struct Report {
    std::string from, to;
    Figures total;
    std::vector<std::pair<std::string, Figures>> days;
    struct Cohort {
        std::string day;
        long long devices = 0;
        std::optional<double> d1, d7, d30;
    };
    std::vector<Cohort> cohorts;
    struct Level {
        int level = 0;
        long long wins = 0, losses = 0;
    };
    std::vector<Level> levels;
    // "ab", "version", "country", "platform" -> value -> figures
    std::map<std::string, std::map<std::string, Figures>> breakdowns;
    std::string control;
    std::vector<Comparison> ab;
};

// The range defaults to every stored day. `control` "" picks the sample named
// "<n>-control", else the first one.
Report BuildReport(CollectorStore& store, std::string from, std::string to,
                   const std::string& control = "");
std::string ReportText(const Report& r);
std::string ReportJson(const Report& r);
// Writes daily.csv, cohorts.csv, levels.csv, breakdowns.csv and ab.csv into `dir`
// (created); false with `error` filled.
bool WriteReportCsv(const Report& r, const std::string& dir, std::string* error);

// "yyyy-mm-dd" <-> days since 1970-01-01 (nullopt for anything else).
std::optional<long long> DayNumber(const std::string& day);
std::string DayText(long long number);

}  // namespace collector
