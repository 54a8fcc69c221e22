/*
 * Turns each haptic request into a preset plus a prefixed key and sends it through one gate, which
 * checks the settings, then a per-key deadline, before anything reaches the device.
 */
#include "services/VibrationManager.h"

#include "platform/scene/Time.h"
#include "services/QVConfig.h"
#include "services/QVDataManager.h"
#include "services/QVManager.h"

namespace Quavel::GameUtils {

using namespace platform;

void VibrationManager::_Vibrate(const std::string& key, Preset preset, float delta) {
    auto* hub = qvManager();
    // Tested before the map is touched, so a request refused here starts no throttle; a missing
    // manager just means silence.
    if (!config().Vibration || !hub || !hub->dataManager || !hub->dataManager->GetVibration())
        return;
    const float now = Time::time();
    auto it = _vibrations.find(key);
    if (it != _vibrations.end() && now < it->second) return;
    // Only a played request moves the deadline, using its own delta: played at 2.0 with 0.5, it
    // drops a call at 2.25 and lets one at 2.5 through.
    _vibrations[key] = now + delta;
    sdk::Haptics::Play(preset);
}

// The prefix keeps presets from throttling each other; callers that pass no key share
// "Selection-".
void VibrationManager::Selection(float d, const std::string& k) {
    _Vibrate("Selection-" + k, Preset::Selection, d);
}
void VibrationManager::Success(float d, const std::string& k) {
    _Vibrate("Success-" + k, Preset::Success, d);
}
void VibrationManager::Warning(float d, const std::string& k) {
    _Vibrate("Warning-" + k, Preset::Warning, d);
}
void VibrationManager::Failure(float d, const std::string& k) {
    _Vibrate("Failure-" + k, Preset::Failure, d);
}
void VibrationManager::LightImpact(float d, const std::string& k) {
    _Vibrate("LightImpact-" + k, Preset::LightImpact, d);
}
void VibrationManager::MediumImpact(float d, const std::string& k) {
    _Vibrate("MediumImpact-" + k, Preset::MediumImpact, d);
}
void VibrationManager::HeavyImpact(float d, const std::string& k) {
    _Vibrate("HeavyImpact-" + k, Preset::HeavyImpact, d);
}
void VibrationManager::RigidImpact(float d, const std::string& k) {
    _Vibrate("RigidImpact-" + k, Preset::RigidImpact, d);
}
void VibrationManager::SoftImpact(float d, const std::string& k) {
    _Vibrate("SoftImpact-" + k, Preset::SoftImpact, d);
}

void VibrationManager::SmartImpact(float impact, float delta, const std::string& key) {
    // Bounds are strict, so 0.66 plays medium. Each strength has its own deadline: 0.7 then 0.5
    // under one key can both play.
    if (impact > 0.66f)
        HeavyImpact(delta, key);
    else if (impact > 0.33f)
        MediumImpact(delta, key);
    else
        LightImpact(delta, key);
}

}  // namespace Quavel::GameUtils
