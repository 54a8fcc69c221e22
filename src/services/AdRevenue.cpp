/*
 * Keeps small amounts per key in held_ until their sum is reportable: Load replaces the whole map,
 * Add grows or clears one entry.
 */
#include "services/AdRevenue.h"

#include <cmath>

namespace Quavel::GameUtils {

int AdRevenue::Load(const std::map<std::string, double>& stored) {
    held_.clear();
    int dropped = 0;
    for (const auto& [k, v] : stored) {
        if (std::isfinite(v) && v >= 0.0)
            held_[k] = v;
        else
            ++dropped;
    }
    return dropped;
}

std::optional<double> AdRevenue::Add(const std::string& key, double revenue) {
    // With 0.00006 held, adding 0.00006 returns 0.00012 and clears the key; adding 0.00003 keeps
    // 0.00009.
    if (auto it = held_.find(key); it != held_.end()) revenue += it->second;
    if (revenue >= kReportThreshold) {
        held_.erase(key);
        return revenue;
    }
    held_[key] = revenue;
    return std::nullopt;
}

}  // namespace Quavel::GameUtils
