// AdRevenue: the revenue of paid impressions, summed per reporting key (format,
// network and country) while each sum is too small to report. A sum is reported once
// it reaches kReportThreshold (US dollars) and then starts again from zero; the sums
// held back are stored by the caller (ZIVUVAR_REVENUE) so a restart keeps them.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace Quavel::GameUtils {

class AdRevenue {
public:
    static constexpr double kReportThreshold = 0.0001;  // US dollars

    // The sums held back, from the store. Entries that are not a finite amount >= 0
    // are dropped; returns how many.
    int Load(const std::map<std::string, double>& stored);
    // One impression's revenue (finite, >= 0) under `key`: the sum to report now, or
    // none while the sum stays below the threshold (it is held back).
    std::optional<double> Add(const std::string& key, double revenue);
    const std::map<std::string, double>& held() const { return held_; }

private:
    std::map<std::string, double> held_;
};

}  // namespace Quavel::GameUtils
