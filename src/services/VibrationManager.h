// VibrationManager: the haptics presets, each throttled per preset + key (a request
// within `delta` seconds of game time of the previous one for that key is dropped),
// played only when the game has haptics (QVConfig.Vibration) and the player's
// vibration setting is on.
#pragma once

#include "platform/sdk/Haptics.h"
#include "services/BaseManager.h"

#include <map>
#include <string>

namespace Quavel::GameUtils {

class VibrationManager : public BaseManager {
public:
    using Preset = platform::sdk::HapticPattern;

    void SoftImpact(float delta = 0.03f, const std::string& key = "");
    void LightImpact(float delta = 0.03f, const std::string& key = "");
    void MediumImpact(float delta = 0.03f, const std::string& key = "");
    void HeavyImpact(float delta = 0.03f, const std::string& key = "");
    void RigidImpact(float delta = 0.03f, const std::string& key = "");
    void Failure(float delta = 0.03f, const std::string& key = "");
    void Selection(float delta = 0.03f, const std::string& key = "");
    void Success(float delta = 0.03f, const std::string& key = "");
    void Warning(float delta = 0.03f, const std::string& key = "");
    // impact in [0, 1]: above 0.66 heavy, above 0.33 medium, otherwise light.
    void SmartImpact(float impact, float delta = 0.03f, const std::string& key = "");

private:
    void _Vibrate(const std::string& key, Preset preset, float delta);
    std::map<std::string, float> _vibrations;
};

}  // namespace Quavel::GameUtils
