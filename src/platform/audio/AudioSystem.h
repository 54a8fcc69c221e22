// Audio: OpenAL Soft behind a scene system, with players (AudioSource) and an ear
// (AudioListener) as components.
//
// AudioSystem owns the sound device and its context. It opens the device on the first
// play request, not at start-up. When no device opens (no sound card, or silence
// forced with SetSilent) it writes one information line, "no sound device; running
// silent", and every operation still keeps its state: players report isPlaying, their
// clip time runs and ends, pause holds it, so game logic behaves the same with or
// without sound.
//
// Timing: a player's clock runs on real time (unscaled), so a time scale of 0 does not
// pause sounds; the game pauses what it wants explicitly. State moves at the end of each
// frame, when 3D players also follow their nodes.
//
// 3D: each player is placed relative to the listener and attenuated by its own roll-off
// curve (see RolloffGain), so the curves are the same on every backend. The world's
// conventions (y up, forward +z, right +x) are mapped onto OpenAL's here.
//
// Switches: SetSilent (no device), SetMasterVolume / SetMuted (for every scene, also
// before any system exists); all three belong to the current engine context.
// Depends on: OpenAL (inside AudioSystem.cpp only).
#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/scene/Scene.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

class AudioSource;
class AudioListener;

// How a 3D player's volume falls with distance d from the listener (min = minDistance,
// max = maxDistance, in metres). Full volume up to min in every mode.
enum class AudioRolloff {
    Logarithmic,  // min / d, held at its value beyond max (the usual "real world" curve)
    Linear,       // straight from 1 at min to 0 at max
    Custom,       // the min / d shape, scaled so it reaches 0 at max: near sounds loud,
                  // silence at the maximum distance (the game's 3D effects use this)
};

class AudioSystem : public SceneSystem {
public:
    explicit AudioSystem(Scene& scene);
    ~AudioSystem() override;

    // Opens the device once (later calls answer the first result). True when sound
    // reaches a device. Players call this themselves on their first play.
    bool EnsureDevice();
    bool hasDevice() const;
    // The device's name ("" when silent).
    std::string deviceName() const;

    // Voices currently holding a device source (playing, paused or finishing).
    int deviceVoiceCount() const;

    // Global volume 0..1 applied on top of every player, and a mute switch.
    static void SetMasterVolume(float volume);
    static float masterVolume();
    static void SetMuted(bool muted);
    static bool muted();
    // Process-wide: systems opened after this never try a device (tests of the silent
    // path, a --mute option). Systems that already opened one keep it.
    static void SetSilent(bool silent);
    static bool silent();
    // True once any system in this process has called into the sound library. OpenAL
    // Soft reads its driver settings (ALSOFT_DRIVERS, ALSOFT_CONF) only on that first
    // call, so a test that needs other settings must run in a fresh process.
    static bool libraryStarted();

    // Volume factor 0..1 for a listener at `distance` metres.
    static float RolloffGain(AudioRolloff mode, float distance, float minDistance,
                             float maxDistance);

    void EndOfFrame() override;
    void OnApplicationPause(bool paused) override;

private:
    friend class AudioSource;
    friend class AudioListener;
    struct Impl;

    // Used by the players (see AudioSource.cpp). A voice is a device source, named by a
    // non-zero number; 0 stands for "no device voice" and every call accepts it.
    struct VoiceParams {
        float gain = 1.f;
        float pitch = 1.f;
        bool loop = false;
        vec3 relative{0.f};  // listener-relative position, world axes
    };
    void Register(AudioSource* s);
    void Unregister(AudioSource* s);
    void AddListener(AudioListener* l);
    void RemoveListener(AudioListener* l);
    unsigned StartVoice(const std::shared_ptr<const AudioClip>& clip, const VoiceParams& p);
    void SetVoice(unsigned voice, const VoiceParams& p);
    void PauseVoice(unsigned voice);
    void ResumeVoice(unsigned voice);
    void ReleaseVoice(unsigned voice);  // stops it and returns it to the pool
    void DrainVoice(unsigned voice, std::shared_ptr<const AudioClip> clip);  // free once done
    unsigned AcquireVoice();
    unsigned BufferFor(const std::shared_ptr<const AudioClip>& clip);  // uploads once
    void Bind();                                                       // makes this context current
    // Listener-relative placement and distance gain of a node's position.
    void Place(const AudioSource& s, vec3& relative, float& gain) const;

    Scene& scene_;
    std::unique_ptr<Impl> impl_;
    std::vector<AudioSource*> sources_;
    std::vector<AudioListener*> listeners_;
};

}  // namespace platform
