// SoundManager: named sound effects and music. Effects are looked up by clip name in
// "Sounds/Effects", played on one reusable player per name + key, throttled per
// name + key (a request within `delta` seconds of game time of the previous accepted
// one is dropped), played once or looping, optionally attached in 3D to a node.
// Music plays on one looping player. Both obey the configuration's switch and the
// player's setting in the data store.
//
//   QVMANAGER->soundManager->PlayEffect("Click", 1.f);
//   QVMANAGER->soundManager->PlayEffect("Merge", 0.7f, 0.6f);             // with a pitch
//   QVMANAGER->soundManager->PlayEffect("Drive", {.volume = 0.6f, .loop = true, .key = key});
//   QVMANAGER->soundManager->PlayEffect("MoteurTank",
//       {.volume = 0.5f, .loop = true, .key = key, .spacialParent = tank, .spacialMaxDistance =
//       25});
//   QVMANAGER->soundManager->PauseEffect("Drive" + key);
//
// Looping and 3D effects are asked for only through the setup struct, by field name:
// a positional `bool loop` overload beside the `key` ones let a string-literal key
// ("" converts to true) turn a one-shot into an endless loop.
#pragma once

#include "foundation/AResourcesManager.h"
#include "services/AudioBridge.h"
#include "services/BaseManager.h"

#include <map>
#include <string>

namespace Quavel::GameUtils {

// The effect and music clips, keyed by clip name.
class SoundResourcesManager : public AResourcesManager {
public:
    static inline const std::string PATH_EFFECTS = "Sounds/Effects";
    static inline const std::string PATH_MUSICS = "Sounds/Musics";

    std::map<std::string, Asset<AudioClip>> effects;
    std::map<std::string, Asset<AudioClip>> musics;

    void Awake() override;
};

class SoundManager : public BaseManager {
public:
    // Fields in the order designated initializers must name them.
    struct SoundEffectSetup {
        float volume = 1.f;
        float pitch = 1.f;
        bool loop = false;    // loop the clip instead of playing it once
        std::string key;      // appended to the name: one player and throttle per name + key
        float delta = 0.03f;  // seconds of game time
        Ref<platform::Node> spacialParent;  // attach the player here, fully 3D
        float spacialMaxDistance = 10.f;
    };
    struct SoundElement {
        Ref<AudioSource> audioSource;
        float time = 0.f;  // game time before which a new request is ignored
        int plays = 0;     // accepted requests
    };

    void Awake() override;

    // One-shot effects.
    void PlayEffect(const std::string& song, float volume = 1.f, const std::string& key = "",
                    float delta = 0.03f);
    void PlayEffect(const std::string& song, float volume, float pitch, const std::string& key = "",
                    float delta = 0.03f);
    // Any effect, looping and 3D ones included; the common play step.
    void PlayEffect(const std::string& song, const SoundEffectSetup& setup);

    // `name` is the effect name followed by the key.
    void PauseEffect(const std::string& name);
    void UnPauseEffect(const std::string& name);
    void StopEffect(const std::string& name);
    AudioSource* GetEffectAudioSource(const std::string& name);
    // The element of effect name + key, or none (tests and tools).
    const SoundElement* GetEffectElement(const std::string& name) const;

    std::shared_ptr<const AudioClip> GetEffectAudioClip(const std::string& song) const;
    std::shared_ptr<const AudioClip> GetMusicAudioClip(const std::string& song) const;

    bool CanMusic() const;
    void PlayMusic(const std::string& song, float volume = 0.5f);
    void PauseMusic();
    void UnPauseMusic();
    void StopMusic();
    void CheckStartStopMusic();
    AudioSource* musicSource() const { return _audioSourceMusics.get(); }

private:
    bool EffectsOn() const;
    Ref<AudioSource> _audioSourceMusics;
    std::map<std::string, SoundElement> _effects;
    Ref<SoundResourcesManager> _rc;
};

}  // namespace Quavel::GameUtils
