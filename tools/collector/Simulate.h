// Simulate: realistic traffic for demos and tests, stored as if posted. Devices
// install over the days, play a few sessions a day (games won and lost by level, ads
// seen, some house ads), and churn; half the installs are in the sample "1-control",
// half in "1-sticky", whose players churn less: its D1 and D7 retention are higher
// by a known amount (SimulatedRetention), which the report must find.
#pragma once

#include "CollectorStore.h"

#include <cstdint>
#include <string>

namespace collector {

struct SimulateOptions {
    int days = 30;
    int devices = 1000;
    uint64_t seed = 1;
    std::string lastDay;  // "yyyy-mm-dd" of the last simulated day ("" = today, UTC)
};

// The chance that a device of that sample that installed is active n days later
// (the model's own figure, for checking the report against what was put in).
double SimulatedRetention(const std::string& sample, int n);

// Stores the traffic; the number of sessions stored, -1 when the store failed.
long long Simulate(CollectorStore& store, const SimulateOptions& options);

}  // namespace collector
