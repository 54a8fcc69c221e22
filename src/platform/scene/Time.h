// Game time and real time of the current scene.
//
// Each frame adds real time × timeScale to game time, with the real frame time capped
// at maximumDeltaTime (1/3 s) so a long stall does not fast-forward the game. Fixed
// steps of fixedDeltaTime (0.02 s of game time) run the physics. Inside a fixed step
// deltaTime() answers the fixed step length, as physics code expects.
#pragma once

namespace platform {

class Time {
public:
    static constexpr float kFixedDeltaTime = 0.02f;
    static constexpr float kMaximumDeltaTime = 1.f / 3.f;

    // The current scene's clock (asserts that a scene exists).
    static float deltaTime();          // seconds of game time this frame (or the fixed step)
    static float unscaledDeltaTime();  // seconds of real time this frame (capped)
    static float fixedDeltaTime() { return kFixedDeltaTime; }
    static float time();          // game seconds since the scene started
    static float unscaledTime();  // real seconds since the scene started
    static int frameCount();
    static float timeScale();
    static void SetTimeScale(float scale);  // 0 stops game time; 1 is normal
};

// The state behind Time, one per scene.
struct Clock {
    float timeScale = 1.f;
    float deltaTime = 0.f;
    float unscaledDeltaTime = 0.f;
    double time = 0.0;
    double unscaledTime = 0.0;
    double fixedAccumulator = 0.0;
    int frameCount = 0;
    bool inFixedStep = false;
};

}  // namespace platform
