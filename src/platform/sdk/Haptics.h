// Haptics: the preset patterns of the haptics package. On this platform a pattern
// becomes a short rumble of the first game controller that can rumble; with none
// connected nothing is felt. Every request is recorded for tests either way.
#pragma once

#include <vector>

namespace platform::sdk {

enum class HapticPattern {
    Selection = 0,
    Success = 1,
    Warning = 2,
    Failure = 3,
    LightImpact = 4,
    MediumImpact = 5,
    HeavyImpact = 6,
    RigidImpact = 7,
    SoftImpact = 8,
};

class Haptics {
public:
    static void Play(HapticPattern pattern);
    // Requests since the last ClearRequests (oldest first).
    static const std::vector<HapticPattern>& Requests();
    static void ClearRequests();
    // Whether a rumble reached a controller on the last request.
    static bool lastRumbled();
};

}  // namespace platform::sdk
