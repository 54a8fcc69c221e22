#include "services/ABTestingManager.h"

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/json/Json.h"
#include "platform/prefs/Prefs.h"
#include "services/QVConfig.h"
#include "services/QVManager.h"

namespace Quavel::GameUtils {

using namespace platform;

namespace {
std::string Trim(const std::string& s) {
    const char* ws = " \t\r\n\f\v";
    const size_t b = s.find_first_not_of(ws);
    if (b == std::string::npos) return "";
    const size_t e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}
}  // namespace

void ABTestingManager::Start() {
    if (config().ABDebugLog) Log::Info("GameUtils", "[AB Testing] : {}", GetPlayerSample());
}

// With ABVersion 2, " blue " becomes "2-blue", or plain "blue" when allVersion is set.
std::string ABTestingManager::ConvertSample(const std::string& sample, bool allVersion) const {
    const std::string name = Trim(sample);
    if (allVersion) return name;
    return std::to_string(config().ABVersion) + "-" + name;
}

std::vector<std::string> ABTestingManager::GetABSamples() const {
    std::vector<std::string> out;
    const auto& names = config().ABSamples;
    // Without configured names there is no test, so "control" is not listed alone.
    if (names.empty()) return out;
    out.push_back(ConvertSample("control"));
    for (const auto& n : names) out.push_back(ConvertSample(n));
    return out;
}

float ABTestingManager::GetABPercent() const {
    const size_t n = GetABSamples().size();
    return n ? 1.f / float(n) : 0.f;
}

void ABTestingManager::GenerateSample() {
    if (IsSample()) return;
    const auto samples = GetABSamples();
    const int n = int(samples.size());
    const float r = Random::Range(0.f, 1.f);
    std::string picked;
    for (int i = 0; i < n; ++i) {
        // Single-precision thresholds, as the draw itself.
        if (r < (1.f / float(n)) * float(i + 1)) {
            picked = samples[size_t(i)];
            break;
        }
    }
    // The draw includes 1 and the last threshold is 1 (or just under it in single
    // precision): such a draw belongs to the last candidate, or the player would be
    // stored in no sample for good.
    if (picked.empty() && n > 0) picked = samples.back();
    Prefs::Current().SetString(PLAYER_SAMPLE, picked);
}

std::string ABTestingManager::GetPlayerSample() {
    if (_sample) return *_sample;
    // A sample name is short text the publisher wrote ("3-ab-SoundBase"): one that is not
    // UTF-8, or longer than any sample name, would end up in every usage record (whose
    // writer refuses it). Refused with one line and drawn anew.
    constexpr size_t kMaxSampleBytes = 64;
    if (const std::string stored = GetSample();
        IsSample() && (stored.size() > kMaxSampleBytes || !IsValidUtf8(stored))) {
        Log::Error(
            "AB",
            "[AB Testing] : stored sample {} ({} bytes) is not a sample name; a new one is drawn",
            PLAYER_SAMPLE, stored.size());
        Prefs::Current().DeleteKey(PLAYER_SAMPLE);
    }
    GenerateSample();
    _sample = GetSample();
    if (Application::isTestBuild() && !config().ABForcedSample.empty())
        _sample = ConvertSample(config().ABForcedSample);
    return *_sample;
}

bool ABTestingManager::IsPlayerSample(const std::string& a) {
    auto it = _results.find(a);
    if (it == _results.end()) it = _results.emplace(a, GetPlayerSample() == ConvertSample(a)).first;
    return it->second;
}

bool ABTestingManager::IsPlayerSampleContains(const std::string& a) {
    const std::string sample = GetPlayerSample();
    const std::string prefix = std::to_string(config().ABVersion) + "-";
    // The rfind call is a starts-with test, and the dash in the prefix keeps version 1 from
    // matching "12-blue".
    return sample.rfind(prefix, 0) == 0 && sample.find(a) != std::string::npos;
}

std::string ABTestingManager::GetSample() const {
    return Prefs::Current().GetString(PLAYER_SAMPLE, "");
}

void ABTestingManager::SetSample(const std::optional<std::string>& sample) {
    if (sample)
        Prefs::Current().SetString(PLAYER_SAMPLE, *sample);
    else if (IsSample())
        Prefs::Current().DeleteKey(PLAYER_SAMPLE);
}

bool ABTestingManager::IsSample() const {
    return Prefs::Current().HasKey(PLAYER_SAMPLE);
}

bool ABTestingManager::ABSamplesContain(const std::vector<std::string>& abSamples,
                                        const std::string& test) {
    for (const auto& s : abSamples) {
        if (s == test) return true;
    }
    return false;
}

}  // namespace Quavel::GameUtils
