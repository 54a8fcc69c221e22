// ABTestingManager: puts each install, once and for good, into one sample of the A/B
// test the configuration describes (ABVersion, ABSamples), and answers whether the
// player is in a given sample. A sample text is "<ABVersion>-<name>" ("1-control");
// the stored text is kept across runs and versions, so a player whose sample carries
// an older version answers false to every question.
#pragma once

#include "services/BaseManager.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Quavel::GameUtils {

class ABTestingManager : public BaseManager {
public:
    static inline const std::string PLAYER_SAMPLE = "QV_PLAYER_SAMPLE";

    void Start() override;

    bool IsPlayerSample(const std::string& a);
    bool IsPlayerSampleContains(const std::string& a);
    std::string GetPlayerSample();
    std::string ConvertSample(const std::string& sample, bool allVersion = false) const;
    std::vector<std::string> GetABSamples() const;
    float GetABPercent() const;
    void GenerateSample();
    std::string GetSample() const;
    // Stores any text ("" included); nullopt deletes the stored sample.
    void SetSample(const std::optional<std::string>& sample);
    bool IsSample() const;
    static bool ABSamplesContain(const std::vector<std::string>& abSamples,
                                 const std::string& test);

private:
    std::map<std::string, bool> _results;
    std::optional<std::string> _sample;
};

}  // namespace Quavel::GameUtils
