// SoundManager: named sound effects and music. Effects are looked up by clip name in
// "Sounds/Effects", played on one reusable player per name + key, throttled per
// name + key (a request within `delta` seconds of game time of the previous accepted
// one is dropped), played once or looping, optionally attached in 3D to a node.
// Music plays on one looping player. Both obey the configuration's switch and the
// player's setting in the data store.
//
//   QVMANAGER->soundManager->PlayEffect("Click", 1.f);
//   QVMANAGER->soundManager->PlayEffect("Drive", 0.6f, 1.f, true, key);   // looping
//   QVMANAGER->soundManager->PauseEffect("Drive" + key);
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
    struct SoundEffectSetup {
        float delta = 0.03f;  // seconds of game time
        std::string key;
        float volume = 1.f;
        float pitch = 1.f;
        bool loop = false;
        Ref<platform::Node> spacialParent;
        float spacialMaxDistance = 10.f;
    };
    struct SoundElement {
        Ref<AudioSource> audioSource;
        float time = 0.f;  // game time before which a new request is ignored
        int plays = 0;     // accepted requests
    };

    void Awake() override;

    void PlayEffect(const std::string& song, float volume = 1.f, const std::string& key = "",
                    float delta = 0.03f);
    void PlayEffect(const std::string& song, float volume, float pitch, const std::string& key = "",
                    float delta = 0.03f);
    void PlayEffect(const std::string& song, float volume, float pitch, bool loop,
                    const std::string& key = "", float delta = 0.03f);
    void PlayEffect(const std::string& song, float volume, float pitch,
                    platform::Node* spacialParent, float spacialMaxDistance, bool loop = false,
                    const std::string& key = "", float delta = 0.03f);
    // The common play step.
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
